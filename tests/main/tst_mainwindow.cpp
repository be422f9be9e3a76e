// The main window: start-up, views, tool bar, file commands, edit actions
// and the reach of its shortcuts.
#include "main/documentfile.h"
#include "support/files.h"
#include "support/program.h"
#include "support/reasons.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace vendaro;
using namespace testing;

// Drives the program's real windows through Qt Test and compares what widgets, actions, document
// state and files on disk then hold. Before each test function and data row, init makes a new
// folder, empties the dialog script and calls initProgram, and cleanup ends with cleanupProgram.
// File dialogs don't wait for a user: a runner installed once for the whole run takes its answers
// from m_dialogAnswers and notes each dialog in m_dialogsSeen. A test therefore sets its document,
// documentState and answers first, then triggers a command, then checks the records. Windows that
// block their caller are handled by work queued with later before the blocking call.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir; // a fresh folder for each test
    QStringList m_dialogAnswers;          // paths the file dialogs "choose"; "" cancels
    QStringList m_dialogsSeen;            // title and offered file of every dialog run

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Starts a new script and a new record together, so a later check of m_dialogsSeen covers just
    // the dialogs run since this call. An empty list works like a cancel for any dialog that does
    // run.
    void answerDialogs(QStringList answers)
    {
        m_dialogAnswers = std::move(answers);
        m_dialogsSeen.clear();
    }

    // Takes bytes as a file holds them, not text. It assigns no documentState itself, so a test
    // that saves afterwards sets the file name on its own.
    void setDocument(const QByteArray &bytes, MainView view = MainView::EditingView)
    {
        Form1->setView(view);
        Form1->setDocumentBytes(bytes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Stands in for running the dialog: the returned path counts as the user's choice, and an
        // empty one as cancel. The entry is the title, a bar and the bare file name, as in "Uložiť
        // autorun.inf|Autorun.inf". It is noted before an answer is taken, so cancelled dialogs
        // are recorded too; value(0) gives an empty name if nothing is offered.
        TForm1::setDialogRunner([this](QFileDialog *dialog) {
            const QStringList offered = dialog->selectedFiles();
            m_dialogsSeen << dialog->windowTitle() + u'|' + QFileInfo(offered.value(0)).fileName();
            return m_dialogAnswers.isEmpty() ? QString() : m_dialogAnswers.takeFirst();
        });
    }
    // The installed runner captures this, so it is taken out again before the test object goes.
    void cleanupTestCase() { TForm1::setDialogRunner({}); }
    void init()
    {
        // Assigning the new folder destroys the previous one, and QTemporaryDir then removes the
        // files the test before left in it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        answerDialogs({});
        initProgram();
    }
    void cleanup() { cleanupProgram(); }

    void startsInStartView()
    {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Vendaro2"));
        QCOMPARE(Form1->ClientArea->size(), QSize(538, 380));
        QCOMPARE(Form1->view(), MainView::StartView);
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form3->isVisible());
        QVERIFY(!Form4->isVisible());
        QVERIFY(!Form1->ToolBar1->isVisible());
        QCOMPARE(Form1->focusWidget(), Form1->BitBtn1);
        QVERIFY(documentState.needsFileName);
        QVERIFY(Form1->geometry().left() >= 0 && Form1->geometry().top() >= 0);
        QVERIFY(!Form1->isMaximized());
        QVERIFY(!(Form1->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);
    }

    void controlsHaveTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("Image1") << "Image1" << QRect(0, 0, 538, 380) << "";
        QTest::newRow("ToolBar1") << "ToolBar1" << QRect(0, 0, 538, 29) << "";
        QTest::newRow("Memo1") << "Memo1" << QRect(16, 16, 505, 273) << "";
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(200, 34, 129, 41) << "Vytvoriť autorun";
        QTest::newRow("BitBtn4") << "BitBtn4" << QRect(200, 82, 129, 41) << "Otvoriť";
        QTest::newRow("BitBtn2") << "BitBtn2" << QRect(40, 314, 129, 41) << "Uložiť";
        QTest::newRow("BitBtn3") << "BitBtn3" << QRect(360, 314, 129, 41) << "Upraviť";
        // The buttons stand side by side without gaps: the first starts at x = 0, the sixth at 5 *
        // 23 = 115 and ends at 138.
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(QStringLiteral("ToolButton%1").arg(i + 1)))
                << QStringLiteral("ToolButton%1").arg(i + 1) << QRect(i * 23, 2, 23, 22) << "";
    }
    void controlsHaveTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        auto *w = Form1->findChild<QWidget *>(name);
        QVERIFY(w);
        QCOMPARE(w->geometry(), geometry);
        // Just push buttons have their text compared; for the other widgets the empty text column
        // is a filler.
        if (auto *button = qobject_cast<QPushButton *>(w))
            QCOMPARE(button->text(), text);
    }

    // What the user sees: Windows' 8-point Tahoma in the window (11 pixels
    // at 96 dots per inch), a monospaced editor 13 pixels high, a bold Save
    // button, an editor that stands out from the window and text that is
    // easy to read on it.
    void fontsAndColoursAsSeen()
    {
        // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67 pixels, which rounds to 11.
        // QFontInfo tells of the font really in use, not the one asked for.
        QCOMPARE(QFontInfo(Form1->font()).pixelSize(), 11);
        const QFont editor = Form1->Memo1->font();
        QCOMPARE(QFontInfo(editor).pixelSize(), 13);
        const QFontMetrics metrics(editor);
        // A narrow and a wide letter of equal advance show a fixed pitch. The second pair repeats
        // this with a letter outside ASCII, which could come from another font with other widths
        // if the editor's font lacked it.
        QCOMPARE(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W'));
        QCOMPARE(metrics.horizontalAdvance(u'.'), metrics.horizontalAdvance(u'Ž'));
        QVERIFY(QFontInfo(Form1->BitBtn2->font()).bold());

        // WCAG's contrast ratio of two colours.
        const auto contrast = [](const QColor &a, const QColor &b) {
            // Relative luminance: each channel is first turned from its sRGB value into linear
            // light, then weighted by how bright the eye finds it. The weights add up to 1, so
            // white gives 1 and black 0.
            const auto luminance = [](const QColor &c) {
                const auto channel = [](double v) {
                    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
                };
                return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                       0.0722 * channel(c.blueF());
            };
            const double la = luminance(a), lb = luminance(b);
            // The lighter colour goes on top, so the order of the arguments doesn't matter. Equal
            // colours give 1, black and white (1 + 0.05) / (0 + 0.05) = 21.
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        const QPalette memo = Form1->Memo1->palette();
        const QColor window = Form1->palette().color(QPalette::Window);
        QVERIFY2(contrast(memo.color(QPalette::Base), window) >= 1.5, "editor and window alike");
        // 4.5 is WCAG's minimum for text of normal size. The check above needs less, as it only
        // has to tell two surfaces apart.
        QVERIFY2(contrast(memo.color(QPalette::Text), memo.color(QPalette::Base)) >= 4.5,
                 "editor text hard to read");
        // With no picture in the icon, value(0) gives an invalid size, so the compare fails
        // instead of reading past an empty list.
        QCOMPARE(Form1->ToolButton6->icon().availableSizes().value(0), QSize(16, 16));
    }

    void menuHasItemsAndShortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("Nov1") << "Nov1"
                              << "&Nový" << QKeySequence(QStringLiteral("Ctrl+N"));
        QTest::newRow("Otvori1") << "Otvori1"
                                 << "&Otvoriť" << QKeySequence(QStringLiteral("Ctrl+O"));
        QTest::newRow("Uloi1") << "Uloi1"
                               << "&Uložiť" << QKeySequence(QStringLiteral("Ctrl+S"));
        // An empty key sequence is compared as well: this row fails if the action ever gets a
        // shortcut.
        QTest::newRow("Koniec1") << "Koniec1"
                                 << "&Koniec" << QKeySequence();
        QTest::newRow("Pomoc2") << "Pomoc2"
                                << "&Pomoc" << QKeySequence(QStringLiteral("F1"));
        QTest::newRow("Domovskstrnka1")
            << "Domovskstrnka1"
            << "&Domovská stránka" << QKeySequence(QStringLiteral("F2"));
        QTest::newRow("Oprograme1") << "Oprograme1"
                                    << "&O programe" << QKeySequence();
    }
    void menuHasItemsAndShortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        auto *action = Form1->findChild<QAction *>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), shortcut);
        QVERIFY(action->isEnabled());
    }

    void menuOrder()
    {
        QStringList names;
        for (QAction *a : Form1->Sbor1->actions() + Form1->Pomoc1->actions())
            names << a->objectName();
        QCOMPARE(names, QStringList({"Nov1", "Otvori1", "Uloi1", "N1", "Koniec1", "Pomoc2",
                                     "Domovskstrnka1", "N2", "MakerSite1", "N3", "Oprograme1"}));
        QCOMPARE(Form1->Sbor1->title(), QStringLiteral("&Súbor"));
        QCOMPARE(Form1->Pomoc1->title(), QStringLiteral("&Pomoc"));
        QVERIFY(Form1->MakerSite1->text().startsWith(u'&'));
    }

    // ---- File commands ---------------------------------------------------------

    void saveAtStartAsksForANameAndCancelWritesNothing()
    {
        // A default state needs a file name, so the first save has to run the dialog.
        documentState = {};
        setDocument("", MainView::StartView);
        answerDialogs({QString()});
        Form1->Uloi1->trigger();
        // The record shows that the dialog did run and which name it offered; the checks after it
        // show that cancelling left both the state and the folder as they were.
        QCOMPARE(m_dialogsSeen, QStringList{"Uložiť autorun.inf|Autorun.inf"});
        QVERIFY(documentState.needsFileName);
        QVERIFY(documentState.currentFileName.isEmpty());
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());

        // Saved in the start view: the hidden editor's (empty) text.
        answerDialogs({path("empty")});
        QTest::keyClick(Form1, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(rawBytes(path("empty")), QByteArray());
        QVERIFY(!documentState.needsFileName);
        QCOMPARE(documentState.currentFileName, path("empty"));
    }

    void openNormalisesAndSaveWritesBack()
    {
        const QString file = path("autorun.inf");
        // Holds all three kinds of line end: a lone LF, a lone CR and CR LF. The bytes 8a and e1
        // are "Š" and "á" in Windows-1250, so the text check below also proves the decoding.
        putBytes(file, "[autorun]\nopen=a.exe\rlabel=\x8a\xe1r\r\n");
        documentState = {};
        setDocument("old", MainView::StartView);
        answerDialogs({file});
        // The button gets the focus first because the change of view takes it off the window,
        // which is what the focus checks below are about.
        Form1->BitBtn4->setFocus();
        Form1->BitBtn4->click();
        QCOMPARE(m_dialogsSeen, QStringList{"Otvoriť autorun.inf|autorun.inf"});
        QCOMPARE(Form1->view(), MainView::EditingView);
        QCOMPARE(Form1->Memo1->toPlainText(), QStringLiteral("[autorun]\nopen=a.exe\nlabel=Šár\n"));
        QVERIFY(!documentState.needsFileName);
        QCOMPARE(documentState.currentFileName, file);
        // Undo must not lead back from the opened file to the text "old" that was there before.
        QVERIFY(!Form1->Memo1->document()->isUndoAvailable());
        // The start button that had the focus is gone: no control has it
        // (the window keeps it itself), so the edit actions rest, until Tab
        // gives it to the editor.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Form1));
        QVERIFY(!Form1->EditSelectAll1->isEnabled());
        QTest::keyClick(Form1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
        QVERIFY(Form1->EditSelectAll1->isEnabled());

        // Clears the record, so that the empty list below proves that saving under a known name
        // runs no dialog. Each of the three line ends is then written as CR LF, while the letters
        // get their old bytes back.
        answerDialogs({});
        Form1->Uloi1->trigger();
        QVERIFY(m_dialogsSeen.isEmpty());
        QCOMPARE(rawBytes(file), QByteArray("[autorun]\r\nopen=a.exe\r\nlabel=\x8a\xe1r\r\n"));

        // The open dialog offers the path chosen last.
        answerDialogs({QString()});
        Form1->BitBtn4->click();
        QCOMPARE(m_dialogsSeen, QStringList{"Otvoriť autorun.inf|autorun.inf"});
        // The record keeps the bare file name only, so the full path is read from the dialog
        // itself.
        QCOMPARE(Form1->OpenDialog1->selectedFiles().value(0), file);
    }

    void openAnEmptyFile()
    {
        const QString file = path("empty.inf");
        putBytes(file, "");
        documentState = {};
        setDocument("x", MainView::StartView);
        answerDialogs({file});
        // An empty file is a valid document: the view changes and "x" gives way to nothing, just
        // as with a file that has content.
        Form1->BitBtn4->click();
        QCOMPARE(Form1->view(), MainView::EditingView);
        QCOMPARE(Form1->documentBytes(), QByteArray());
        QVERIFY(!documentState.needsFileName);
    }

    // A Save that fails changes nothing (tst_faults); the next Save asks for
    // a name, offering the save dialog, so that the text can go elsewhere,
    // whether the name was chosen in the dialog or the file was opened.
    void failedSaveAsksForANameNext()
    {
        ErrorBoxes boxes;
        // A folder can't be opened for writing as a file, so choosing its path makes the save fail
        // on any system.
        const QString folder = path("a-folder");
        QVERIFY(QDir().mkpath(folder));
        setDocument("text\r\n");
        documentState = {QString(), true};
        answerDialogs({folder});
        Form1->BitBtn2->click();
        QCOMPARE(boxes.texts.size(), 1);
        // The chosen name stays in the state although nothing was written; needsFileName alone
        // makes the next save ask again.
        QCOMPARE(documentState.currentFileName, folder);
        QVERIFY(documentState.needsFileName);

        // A file opened whose place then fails.
        const QString file = path("gone/autorun.inf");
        QVERIFY(QDir().mkpath(path("gone")));
        putBytes(file, "[autorun]\r\n");
        // Sets the state an opened file leaves, then removes its folder, so that the save has a
        // name but no place to write to. This save fails without a dialog; the one after it runs
        // the dialog.
        documentState = {file, false};
        QVERIFY(QDir(path("gone")).removeRecursively());
        m_dialogsSeen.clear();
        answerDialogs({});
        Form1->BitBtn2->click();
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY(m_dialogsSeen.isEmpty());
        QVERIFY(documentState.needsFileName);
        answerDialogs({path("elsewhere.inf")});
        Form1->BitBtn2->click();
        QCOMPARE(m_dialogsSeen.size(), 1);
        // Still two boxes: the save to the new place raised no error, and its success ends the
        // asking.
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(rawBytes(path("elsewhere.inf")), QByteArray("text\r\n"));
        QCOMPARE(documentState.currentFileName, path("elsewhere.inf"));
        QVERIFY(!documentState.needsFileName);
    }

    void nameTypedWithoutExtensionIsUsedAsTyped()
    {
        documentState = {};
        setDocument("a\r\n");
        answerDialogs({path("noext")});
        Form1->BitBtn2->click();
        QCOMPARE(rawBytes(path("noext")), QByteArray("a\r\n"));
        // The save dialog must not add an extension to a name typed without one.
        QVERIFY(!QFile::exists(path("noext.inf")));
    }

    // ---- Views and the tool bar --------------------------------------------------

    void toolBarFollowsTheEditor()
    {
        setDocument("abc");
        Form1->Image1Click();
        QVERIFY(!Form1->ToolBar1->isVisible());
        QCOMPARE(Form1->Memo1->y(), 16);

        // Tab moves the focus and does not reach the editor.
        Form1->BitBtn2->setFocus();
        // The key goes to the button, so the focus reaches the editor without the editor seeing a
        // key press. Focus alone doesn't show the tool bar.
        QTest::keyClick(Form1->BitBtn2, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
        QVERIFY(!Form1->ToolBar1->isVisible());

        // Even a modifier pressed alone counts as a key in the editor. The editor then moves down
        // from 16 to 32, clear of the 29-pixel tool bar, and keeps its height.
        QTest::keyClick(Form1->Memo1, Qt::Key_Shift);
        QVERIFY(Form1->ToolBar1->isVisible());
        QCOMPARE(Form1->Memo1->y(), 32);
        QCOMPARE(Form1->Memo1->height(), 273);

        // The point lies on bare background: the editor ends at x = 521, and the lower buttons at
        // x = 489 and y = 355.
        QTest::mouseClick(Form1->Image1, Qt::LeftButton, {}, QPoint(530, 370));
        QVERIFY(!Form1->ToolBar1->isVisible());
        QCOMPARE(Form1->Memo1->y(), 16);

        QTest::mouseMove(Form1->Memo1->viewport(), QPoint(20, 20));
        // The move may arrive through the window system a little later, so the check is repeated
        // until it holds or times out.
        QTRY_VERIFY(Form1->ToolBar1->isVisible());
    }

    void newHidesTheToolBar()
    {
        setDocument("abc");
        Form1->Memo1KeyDown();
        // Queued first, because the trigger below doesn't return while Form2 is open as a modal
        // window.
        later([] { Form2->close(); });
        Form1->Nov1->trigger();
        QCOMPARE(Form1->view(), MainView::StartView);
        QVERIFY(!Form1->ToolBar1->isVisible());
        QCOMPARE(Form1->Memo1->y(), 16);
        // Going back to the start view only hides the text; the document is kept.
        QCOMPARE(Form1->documentBytes(), QByteArray("abc"));
    }

    // ---- Edit actions --------------------------------------------------------------

    void editActionsFollowTheFocusedField()
    {
        setDocument("");
        Form1->BitBtn2->setFocus();
        QVERIFY(!Form1->EditCopy1->isEnabled());
        QVERIFY(!Form1->EditSelectAll1->isEnabled());

        Form1->Memo1->setFocus();
        QVERIFY(!Form1->EditUndo1->isEnabled());
        QVERIFY(!Form1->EditCut1->isEnabled());
        QTest::keyClicks(Form1->Memo1, "hello");
        QVERIFY(Form1->EditUndo1->isEnabled());
        QVERIFY(Form1->EditSelectAll1->isEnabled());
        QVERIFY(!Form1->EditCopy1->isEnabled());
        Form1->EditSelectAll1->trigger();
        QVERIFY(Form1->EditCut1->isEnabled());
        QVERIFY(Form1->EditCopy1->isEnabled());
        QVERIFY(Form1->EditDelete1->isEnabled());

        // Paste depends on the clipboard, not on the selection, so it is checked once empty and
        // once after the copy.
        QGuiApplication::clipboard()->clear();
        QVERIFY(!Form1->EditPaste1->isEnabled());
        Form1->ToolButton2->click(); // copy
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
        QVERIFY(Form1->EditPaste1->isEnabled());
        Form1->ToolButton5->click(); // delete
        QCOMPARE(Form1->Memo1->toPlainText(), QString());
        Form1->ToolButton3->click(); // paste
        // Two pastes make two undo steps: one undo takes "hellohello" back to "hello", not to the
        // empty text.
        Form1->ToolButton3->click();
        QCOMPARE(Form1->Memo1->toPlainText(), QStringLiteral("hellohello"));
        Form1->ToolButton4->click(); // undo
        QCOMPARE(Form1->Memo1->toPlainText(), QStringLiteral("hello"));
    }

    void deleteKeyWithoutSelectionDeletesTheNextCharacter()
    {
        setDocument("abc");
        Form1->Memo1->setFocus();
        Form1->Memo1->moveCursor(QTextCursor::Start);
        // Without a selection the action is disabled, so the key has to work through the editor
        // itself. Once "bc" is selected, the same key has to remove the whole selection.
        QVERIFY(!Form1->EditDelete1->isEnabled());
        QTest::keyClick(Form1->Memo1, Qt::Key_Delete);
        QCOMPARE(Form1->Memo1->toPlainText(), QStringLiteral("bc"));
        QTextCursor c = Form1->Memo1->textCursor();
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        Form1->Memo1->setTextCursor(c);
        QTest::keyClick(Form1->Memo1, Qt::Key_Delete);
        QCOMPARE(Form1->Memo1->toPlainText(), QString());
    }

    void editorKeepsToTheCodePage()
    {
        setDocument("");
        Form1->Memo1->setFocus();
        for (const QChar c : QStringLiteral("ľ€中")) {
            // Built by hand so that each character arrives as the text of a key press, whatever
            // the keyboard layout.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Form1->Memo1, &press);
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("a→b\nč"));
        Form1->Memo1->paste();
        // Characters outside Windows-1250 become "?" on their way in, typed or pasted: "中" and "→"
        // are replaced, while "ľ", "€" and "č" stay. What the editor shows is thus what a save can
        // write, here as the bytes be, 80 and e8.
        QCOMPARE(Form1->Memo1->toPlainText(), QStringLiteral("ľ€?a?b\nč"));
        QCOMPARE(Form1->documentBytes(), QByteArray("\xbe\x80?a?b\r\n\xe8"));
    }

    // ---- Shortcut reach --------------------------------------------------------------

    void shortcutsWorkFromTheHelpWindow()
    {
        const QString file = path("from-help.inf");
        // With the name known, Ctrl+S writes at once and no dialog comes between the key and the
        // check.
        documentState = {file, false};
        setDocument("saved from help\r\n");
        showWindow(Form4);
        // Shortcuts depend on which window is active, and activation can take a while, so the key
        // waits for it.
        QTRY_COMPARE(QApplication::activeWindow(), Form4);
        QTest::keyClick(Form4, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(rawBytes(file), QByteArray("saved from help\r\n"));

        // Alt+S there opens the main window's file menu.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Form4,
                        Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(Form1->Sbor1->isVisible());
        Form1->Sbor1->close();
        Form4->close();
    }

    void shortcutsRestWhileAModalWindowIsOpen()
    {
        const QString file = path("modal.inf");
        documentState = {file, false};
        setDocument("x\r\n");
        bool mainWasBlocked = false;
        // Shows the tool bar beforehand. A click on the background would hide it, so finding it
        // still visible at the end proves that the blocked window ignored the click.
        Form1->Memo1KeyDown();
        // Runs inside the modal window's own event loop, which BitBtn1Click enters below. A
        // failing QVERIFY in here leaves just the lambda; CloseAtEnd closes Form2 on that way out
        // too, or the call below would never return.
        later([&] {
            CloseAtEnd end{Form2};
            mainWasBlocked = isBlocked(Form1);
            QTest::keyClick(Form2, Qt::Key_S, Qt::ControlModifier);
            // Clicks that the window system brings to the blocked window's
            // background do nothing either.
            QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {},
                              Form1->Image1->mapTo(Form1, QPoint(530, 370)));
            // Its access keys don't reach it through the help window.
            showWindow(Form4);
            QTest::keyClick(Form4, Qt::Key_S, Qt::AltModifier);
            QVERIFY(!Form1->Sbor1->isVisible());
            Form4->close();
        });
        Form1->BitBtn1Click();
        // Also proves that the queued work ran at all, as the flag is set nowhere else.
        QVERIFY(mainWasBlocked);
        // The state has a name and needs no dialog, so a Ctrl+S that got through would have made
        // this file.
        QVERIFY(!QFile::exists(file));
        QVERIFY(Form1->ToolBar1->isVisible());
        QVERIFY(Form1->isVisible());
        QVERIFY(!isBlocked(Form1));
    }

    // The tool bar's buttons show pictures only: no text and no tooltip,
    // also once their actions have changed.
    void toolButtonsHaveNoTooltips()
    {
        setDocument("abc");
        Form1->Memo1->setFocus();
        Form1->Memo1KeyDown();
        // A QToolButton takes text and tooltip from its default action again whenever that action
        // changes, so the actions are made to change before the buttons are looked at.
        Form1->EditSelectAll1->trigger(); // cut, copy and delete come to life
        QVERIFY(Form1->ToolButton2->isEnabled());
        for (QToolButton *button : Form1->ToolBar1->findChildren<QToolButton *>()) {
            QVERIFY2(button->toolTip().isEmpty(), qPrintable(button->objectName()));
            // Asks for the tooltip directly, as resting the mouse on the button would, without
            // waiting for the delay.
            QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(button, &help);
            QVERIFY2(!QToolTip::isVisible(), qPrintable(button->objectName()));
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
