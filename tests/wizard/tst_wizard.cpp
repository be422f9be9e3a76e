// The wizard window with Create, New and Edit.
#include "main/documentfile.h"
#include "support/files.h"
#include "support/program.h"
#include "support/reasons.h"

#include <QClipboard>
#include <QFileDialog>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTemporaryDir>

using namespace vendaro;
using namespace testing;

namespace
{

// Form2 keeps its answers from one run to the next, so tests of Edit clear them first. Otherwise
// old answers could pass for values read from the document. The index -1 leaves a group with no
// choice.
void clearWizard()
{
    for (QLineEdit *e :
         {Form2->Edit1, Form2->Edit2, Form2->Edit3, Form2->Edit4, Form2->Edit5, Form2->Edit6})
        e->clear();
    Form2->CheckBox1->setChecked(false);
    TForm2::setItemIndex(Form2->RadioGroup1, -1);
    TForm2::setItemIndex(Form2->RadioGroup2, -1);
}

// Takes the buttons in the group's child order, so index 0 is the first choice. An index out of
// range gives a null pointer.
QRadioButton *item(QGroupBox *group, int index)
{
    return group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly).value(index);
}

// Runs Create (or `start`) and, inside the wizard, `inside`; then Finish.
void runWizard(
    const std::function<void()> &inside, bool finish = true,
    const std::function<void()> &start = [] { Form1->BitBtn1->click(); })
{
    // Queued before start() runs, because start() returns only once the wizard is closed and
    // nothing after it could act inside. The lambda copies its functions, but those may refer to
    // the caller's locals, which live until runWizard returns.
    later([=] {
        QVERIFY(Form2->isVisible());
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form2; }));
        inside();
        // A failed check in inside() leaves only that function, so the wizard is still closed here
        // and start() can return. Button4 writes the document; close() abandons the run.
        if (finish)
            Form2->Button4->click();
        else
            Form2->close();
    });
    start();
    QVERIFY(!Form2->isVisible());
}

} // namespace

// Drives the real forms with clicks and keys. Qt Test runs init and cleanup round each test and
// each data row, so each starts from a fresh call of initProgram, while the folder of m_runtime is
// shared by all of them. Many tests hand runWizard a function that reads values into locals, and
// compare these after the wizard has closed.
class TestWizard : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase()
    {
        // The temporary file goes to a runtime folder of the test's own.
        QVERIFY(m_runtime.isValid());
        usePrivateRuntimeFolder(m_runtime.path());
    }
    void init() { initProgram(); }
    void cleanup() { cleanupProgram(); }

    // Pins the window's layout and Slovak texts to exact values, so a change of size or wording in
    // the form has to be made here as well.
    void wizardHasItsShape()
    {
        QCOMPARE(Form2->windowTitle(), QStringLiteral("Vytvoriť nový autorun"));
        QCOMPARE(Form2->size(), QSize(394, 339));
        QCOMPARE(Form2->PageControl1->geometry(), QRect(24, 16, 337, 297));
        QCOMPARE(Form2->Image2->geometry(), QRect(377, 1, 16, 16));
        QCOMPARE(Form2->Image2->cursor().shape(), Qt::PointingHandCursor);
        QStringList tabs;
        for (int i = 0; i < Form2->PageControl1->count(); ++i)
            tabs << Form2->PageControl1->tabText(i);
        QCOMPARE(tabs, QStringList({"Krok 1", "Krok 2", "Krok 3", "Krok 4"}));
        for (QPushButton *b : {Form2->Button1, Form2->Button2, Form2->Button3, Form2->Button4}) {
            QCOMPARE(b->text(), QStringLiteral(">>"));
            QCOMPARE(b->geometry(), QRect(8, 224, 313, 25));
        }
        QCOMPARE(Form2->Edit6->geometry(), QRect(24, 192, 289, 21));
        QCOMPARE(Form2->Label12->text(),
                 QStringLiteral("napr. mojprogram.exe / www.example.com / mojasprava"));
        // The question mark's white corners are see-through.
        const QImage mark = Form2->Image2->pixmap().toImage();
        QVERIFY(!mark.isNull());
        QVERIFY(!Form2->Image2->pixmap().mask().isNull());
    }

    // A radio group looks like Windows' group box: its caption sits on the
    // frame's top line, which runs behind the caption's middle, and the
    // items share the room inside evenly, clear of the frame.
    void radioGroupsDrawTheCaptionOnTheFrame_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("page 1") << 0;
        QTest::newRow("page 4") << 3;
    }
    void radioGroupsDrawTheCaptionOnTheFrame()
    {
        QFETCH(int, page);
        QGroupBox *group = page == 0 ? Form2->RadioGroup1 : Form2->RadioGroup2;
        Form2->PageControl1->setCurrentIndex(page);
        Form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        // The parent is grabbed, not the group itself, so that the page's ground shows round the
        // frame. Row 0 of the image is the group's top row, which lets image rows be compared with
        // the items' y().
        const QImage image = group->parentWidget()->grab(group->geometry()).toImage();
        // The frame's top line: the first row that differs from the page's
        // ground at the right, away from the caption.
        const QRgb ground = image.pixel(image.width() - 12, 0);
        int frameTop = -1;
        for (int y = 0; y < image.height() && frameTop < 0; ++y)
            if (image.pixel(image.width() - 12, y) != ground)
                frameTop = y;
        // The caption's ink, left where it starts.
        const int captionWidth = group->fontMetrics().horizontalAdvance(group->title());
        // With no dark pixel found, inkTop stays at the image's height, below any frame line, so
        // the check fails and does not pass on nothing.
        int inkTop = image.height(), inkBottom = -1;
        const QList<QRadioButton *> items =
            group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(items.size(), 3);
        // The scan stops above the first item, so that item's label is not taken for the caption.
        // Gray below 96 of 255 counts as ink.
        for (int y = 0; y < items[0]->y(); ++y)
            for (int x = 4; x < 12 + captionWidth; ++x)
                if (qGray(image.pixel(x, y)) < 96) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        QVERIFY2(inkTop < frameTop && frameTop < inkBottom,
                 qPrintable(QStringLiteral("the frame's top line is at row %1, the caption's ink "
                                           "in rows %2 to %3")
                                .arg(frameTop)
                                .arg(inkTop)
                                .arg(inkBottom)));
        // The items: of one height, each right below the one before, the
        // first circle clear of the frame's top line.
        for (int i = 1; i < items.size(); ++i) {
            QCOMPARE(items[i]->height(), items[0]->height());
            // QRect::bottom() is the last row inside, y + height - 1. An item at row 20 with a
            // height of 17 ends at row 36, and the next must start at 37, with no gap or overlap.
            QCOMPARE(items[i]->y(), items[i - 1]->geometry().bottom() + 1);
        }
        // initFrom gives the option the item's own rectangle and state, so the style returns the
        // circle in the item's coordinates. Its row in the group is items[0]->y() plus
        // circle.top(); with the frame at row 7 it may be 10 at the earliest.
        QStyleOptionButton option;
        option.initFrom(items[0]);
        const QRect circle =
            items[0]->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, items[0]);
        QVERIFY2(items[0]->y() + circle.top() > frameTop + 2,
                 qPrintable(QStringLiteral("the first circle starts at row %1, the frame at %2")
                                .arg(items[0]->y() + circle.top())
                                .arg(frameTop)));
        // Keeps at least two rows free below the last item: in a group 100 high its last row may
        // be 97 at most.
        QVERIFY(items.last()->geometry().bottom() < group->height() - 2);
        Form2->hide();
    }

    void firstDisplayFocusesTheTabStrip()
    {
        QWidget *focused = nullptr;
        runWizard([&] { focused = QApplication::focusWidget(); }, false);
        QCOMPARE(focused, Form2->PageControl1->tabBar());
    }

    void finishWithNothingChosen()
    {
        Form1->setView(MainView::EditingView);
        // The old text and file name are set so that their loss shows: Finish replaces the whole
        // document, the [other] section too, and needsFileName turns true.
        Form1->setDocumentBytes("typed by hand\r\n[other]\r\nx=1\r\n");
        documentState = {QStringLiteral("/some/file.inf"), false};
        bool pointerNormalInside = false;
        runWizard([&] { pointerNormalInside = !isBusyPointer(); });
        QVERIFY(pointerNormalInside);
        // With no choice in RadioGroup1 there is no Open line at all, and without the tick there
        // are no Shell lines. Icon, Action and Label are written even when empty.
        QCOMPARE(Form1->documentBytes(), QByteArray("[autorun]\r\nIcon=\r\nAction=\r\nLabel=\r\n"));
        QCOMPARE(Form1->view(), MainView::EditingView);
        QVERIFY(documentState.needsFileName);
        // The new text does not count as an edit, so the replaced text cannot be brought back with
        // Undo.
        QVERIFY(!Form1->Memo1->document()->isUndoAvailable());
        QVERIFY(!Form1->EditUndo1->isEnabled());
        QVERIFY(!isBusyPointer());
    }

    void createFocusesTheEditorAtTheEnd()
    {
        Form1->BitBtn1->setFocus();
        runWizard([] { Form2->Edit1->setText(QStringLiteral("a.exe")); });
        QTRY_COMPARE(QApplication::focusWidget(), Form1->Memo1);
        // characterCount() includes the closing paragraph mark, so the last position is one less:
        // an empty document counts 1 and ends at position 0.
        QCOMPARE(Form1->Memo1->textCursor().position(),
                 Form1->Memo1->document()->characterCount() - 1);
    }

    void answersSurviveAndEveryRunStartsAtPageOne()
    {
        runWizard([] {
            Form2->Button1->click();
            Form2->Edit1->setText(QStringLiteral("first"));
            Form2->CheckBox1->setChecked(true);
            // Finishes from the last page, so that page 0 in the next run is a real return and not
            // just where the wizard was left.
            Form2->PageControl1->setCurrentIndex(3);
        });
        int page = -1;
        QString kept;
        bool ticked = false;
        runWizard(
            [&] {
                page = Form2->PageControl1->currentIndex();
                kept = Form2->Edit1->text();
                ticked = Form2->CheckBox1->isChecked();
            },
            false);
        QCOMPARE(page, 0);
        QCOMPARE(kept, QStringLiteral("first"));
        QVERIFY(ticked);
    }

    void closeBoxLeavesDocumentAndView()
    {
        Form1->setView(MainView::EditingView);
        Form1->setDocumentBytes("kept\r\n");
        documentState = {QStringLiteral("/x.inf"), false};
        runWizard([] { Form2->Edit1->setText(QStringLiteral("ignored")); }, false);
        QCOMPARE(Form1->documentBytes(), QByteArray("kept\r\n"));
        QCOMPARE(Form1->view(), MainView::EditingView);
        // An abandoned run keeps the text and the view, yet needsFileName still turns true. The
        // same happens after New, where the next Save asks for a name.
        QVERIFY(documentState.needsFileName);
    }

    void nextButtonsMoveTheFocus()
    {
        QStringList seen;
        runWizard(
            [&] {
                const auto note = [&] { seen << QApplication::focusWidget()->objectName(); };
                Form2->Button1->click();
                note();
                Form2->Button2->click();
                note();
                Form2->Button3->click();
                note();
                QCOMPARE(Form2->PageControl1->currentIndex(), 3);
            },
            false);
        QCOMPARE(seen, QStringList({"Edit1", "Edit2", "CheckBox1"}));
    }

    // A group with no choice takes the tab stop at its first item; one with
    // a choice at the chosen item.
    void tabReachesEveryRadioGroup()
    {
        QStringList order;
        runWizard(
            [&] {
                // Sends Tab to the widget that has the focus and notes where it lands, so each
                // call goes on from where the last one ended.
                const auto tab = [&] {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    order << QApplication::focusWidget()->objectName();
                };
                Form2->PageControl1->tabBar()->setFocus();
                tab();
                tab();
                Form2->PageControl1->setCurrentIndex(3);
                Form2->CheckBox1->setFocus();
                // From CheckBox1 the four presses reach Edit5, RadioGroup2Item0, Edit6 and
                // Button4. The group takes one press, not three, as just one of its items is a tab
                // stop.
                for (int i = 0; i < 4; ++i)
                    tab();
                item(Form2->RadioGroup2, 1)->setChecked(true);
                Form2->Edit5->setFocus();
                tab();
            },
            false);
        QCOMPARE(order, QStringList({"RadioGroup1Item0", "Button1", "Edit5", "RadioGroup2Item0",
                                     "Edit6", "Button4", "RadioGroup2Item1"}));
    }

    // The arrow keys choose, with or without a choice before.
    void arrowKeysChooseWithinARadioGroup_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after");
        QTest::newRow("first chosen, Down") << 0 << int(Qt::Key_Down) << 1;
        // With nothing chosen Tab lands on item 0 and the arrow moves on from there: Down gives 1,
        // not 0, and Up goes round to 2.
        QTest::newRow("nothing chosen, Down") << -1 << int(Qt::Key_Down) << 1;
        QTest::newRow("nothing chosen, Right") << -1 << int(Qt::Key_Right) << 1;
        QTest::newRow("nothing chosen, Up, round to the last") << -1 << int(Qt::Key_Up) << 2;
        QTest::newRow("last chosen, Down, round to the first") << 2 << int(Qt::Key_Down) << 0;
        QTest::newRow("second chosen, Left") << 1 << int(Qt::Key_Left) << 0;
    }
    void arrowKeysChooseWithinARadioGroup()
    {
        QFETCH(int, before);
        QFETCH(int, key);
        QFETCH(int, after);
        // -1 is a real answer of itemIndex, meaning no choice, so -2 marks a run that never got as
        // far as reading it.
        int chosen = -2;
        runWizard(
            [&] {
                TForm2::setItemIndex(Form2->RadioGroup1, before);
                Form2->PageControl1->tabBar()->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
                chosen = TForm2::itemIndex(Form2->RadioGroup1);
            },
            false);
        QCOMPARE(chosen, after);
    }

    void f1AsksTheQuestionMark()
    {
        int page = -1;
        bool shown = false;
        runWizard(
            [&] {
                Form2->PageControl1->setCurrentIndex(2);
                Form2->Edit3->setFocus();
                // Edit3 is on the page with index 2, and Form4 must open on the page with the same
                // index. keyClick returns while Form4 is still open, so it can be read and hidden
                // here before the wizard closes.
                QTest::keyClick(Form2->Edit3, Qt::Key_F1);
                shown = Form4->isVisible();
                page = Form4->PageControl1->currentIndex();
                Form4->hide();
            },
            false);
        QVERIFY(shown);
        QCOMPARE(page, 2);
    }

    void pageTwoHintsFollowTheChoice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label2");
        QTest::addColumn<QString>("label13");
        QTest::newRow("run") << 0 << "Program, ktorý sa má spustiť"
                             << "napr. mojprogram.exe";
        QTest::newRow("page") << 1 << "Webová stránka, ktorá sa má zobraziť"
                              << "napr. www.example.com";
        QTest::newRow("message") << 2 << "Správa, ktorá sa má zobraziť"
                                 << "napr. mojasprava";
    }
    void pageTwoHintsFollowTheChoice()
    {
        QFETCH(int, kind);
        QFETCH(QString, label2);
        QFETCH(QString, label13);
        QStringList byButton, byCtrlTab, unchanged;
        runWizard(
            [&] {
                item(Form2->RadioGroup1, kind)->setChecked(true);
                Form2->Button1->click();
                byButton << Form2->Label2->text() << Form2->Label13->text();
                // Back round with Ctrl+Shift+Tab from page 1 to page 4, 3, 2.
                Form2->PageControl1->setCurrentIndex(0);
                // Chooses another item first, since setting the item that is already chosen would
                // change nothing and send no signal. For kind 2 the other one is (2 + 1) % 3 = 0.
                TForm2::setItemIndex(Form2->RadioGroup1, (kind + 1) % 3);
                item(Form2->RadioGroup1, kind)->setChecked(true);
                Form2->PageControl1->tabBar()->setFocus();
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(Form2->PageControl1->tabBar(), Qt::Key_Backtab,
                                    Qt::ControlModifier | Qt::ShiftModifier);
                QCOMPARE(Form2->PageControl1->currentIndex(), 1);
                byCtrlTab << Form2->Label2->text() << Form2->Label13->text();
                // With no choice the hints stay.
                TForm2::setItemIndex(Form2->RadioGroup1, -1);
                // Three steps forward from index 1 give 2, 3 and 0. The fourth, below, enters page
                // 2 again with no choice made, so the hints must keep their earlier texts.
                QTest::keyClick(Form2->PageControl1->tabBar(), Qt::Key_Tab, Qt::ControlModifier);
                QTest::keyClick(Form2->PageControl1->tabBar(), Qt::Key_Tab, Qt::ControlModifier);
                QTest::keyClick(Form2->PageControl1->tabBar(), Qt::Key_Tab, Qt::ControlModifier);
                QCOMPARE(Form2->PageControl1->currentIndex(), 0); // wrapped
                QTest::keyClick(Form2->PageControl1->tabBar(), Qt::Key_Tab, Qt::ControlModifier);
                unchanged << Form2->Label2->text() << Form2->Label13->text();
            },
            false);
        QCOMPARE(byButton, QStringList({label2, label13}));
        QCOMPARE(byCtrlTab, byButton);
        QCOMPARE(unchanged, byButton);
    }

    void newKeepsTheHiddenTextForSave()
    {
        QTemporaryDir dir;
        Form1->setView(MainView::EditingView);
        Form1->setDocumentBytes("my text\r\n");
        documentState = {dir.filePath("a.inf"), false};
        // Closing the wizard after New leaves the start view showing, but the text stays in the
        // hidden editor and the name a.inf no longer counts.
        runWizard([] {}, false, [] { Form1->Nov1->trigger(); });
        QCOMPARE(Form1->view(), MainView::StartView);
        QVERIFY(documentState.needsFileName);
        // Stands in for the file dialog and answers with b.inf, which exists afterwards only if
        // Save asked for a name. The function refers to the local dir, so it is cleared right
        // after the save.
        TForm1::setDialogRunner([&](QFileDialog *) { return dir.filePath("b.inf"); });
        Form1->Uloi1->trigger();
        TForm1::setDialogRunner({});
        QFile saved(dir.filePath("b.inf"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("my text\r\n"));
    }

    void singleLineFieldsKeepOneLineAndTheCodePage()
    {
        runWizard(
            [] {
                Form2->Button1->click();
                Form2->Edit1->setText(QStringLiteral("ab"));
                // The cursor stands between a and b. The pasted arrow is not in the code page and
                // becomes ?, and the text from the line break on is dropped, or it would make an
                // Open line of its own in the file. So ab becomes aX?b.
                Form2->Edit1->setCursorPosition(1);
                QGuiApplication::clipboard()->setText(QStringLiteral("X→\nOpen=evil.exe"));
                Form2->Edit1->paste();
            },
            true);
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("aX?b"));
    }

    void generatedFromAllAnswers()
    {
        runWizard([] {
            item(Form2->RadioGroup1, 0)->setChecked(true);
            Form2->Edit1->setText(QStringLiteral("Start.exe"));
            Form2->Edit2->setText(QStringLiteral("Icon.ico"));
            Form2->Edit3->setText(QStringLiteral("Spustiť menu"));
            Form2->Edit4->setText(QStringLiteral("Software disk"));
            Form2->CheckBox1->setChecked(true);
            Form2->Edit5->setText(QStringLiteral("webstránka"));
            item(Form2->RadioGroup2, 1)->setChecked(true);
            Form2->Edit6->setText(QStringLiteral("www.example.com"));
        });
        // Choice 0 writes the program as typed, while choice 1 in RadioGroup2 wraps the page in
        // cmd.exe and start. Letters with accents become single Windows-1250 bytes, such as \x9d
        // for t with caron.
        QCOMPARE(Form1->documentBytes(),
                 QByteArray("[autorun]\r\nOpen=Start.exe\r\nIcon=Icon.ico\r\n"
                            "Action=Spusti\x9d menu\r\nLabel=Software disk\r\n"
                            "Shell\\Option1=webstr\xe1nka\r\n"
                            "Shell\\Option1\\Command=cmd.exe /c \"start www.example.com\"\r\n"));
    }

    // ---- Edit ----------------------------------------------------------------------

    void editRoundTrip()
    {
        // A text the wizard made comes back the same through Edit; lines
        // of other sections are dropped.
        runWizard([] {
            item(Form2->RadioGroup1, 2)->setChecked(true);
            Form2->Edit1->setText(QStringLiteral("Ahoj svet"));
            Form2->Edit2->setText(QStringLiteral("a b.ico"));
            // This text has an equals sign and a closing quote with no opening one, so reading it
            // back must split at the first sign of the line and leave the quotes alone.
            Form2->Edit3->setText(QStringLiteral("x=y \"q\""));
            Form2->Edit4->setText(QStringLiteral("Môj disk"));
            Form2->CheckBox1->setChecked(true);
            Form2->Edit5->setText(QStringLiteral("Čítaj"));
            item(Form2->RadioGroup2, 1)->setChecked(true);
            Form2->Edit6->setText(QStringLiteral("www.example.com"));
        });
        const QByteArray made = Form1->documentBytes();
        // The added section is there to be dropped, because Finish writes the text anew from the
        // answers.
        Form1->setDocumentBytes(made + "[other]\r\nkey=value\r\n");
        clearWizard();
        Form1->BitBtn3->setFocus();
        bool pointerNormalInside = false;
        QStringList fields;
        runWizard(
            [&] {
                pointerNormalInside = !isBusyPointer();
                fields << Form2->Edit1->text() << Form2->Edit6->text();
                QVERIFY(Form2->CheckBox1->isChecked());
                // Edit puts the whole command line into the field and selects choice 0, which
                // writes it as it stands. With choice 2, Finish would write msg * msg * Ahoj svet.
                QCOMPARE(TForm2::itemIndex(Form2->RadioGroup1), 0);
                QCOMPARE(TForm2::itemIndex(Form2->RadioGroup2), 0);
                QCOMPARE(Form2->PageControl1->currentIndex(), 0);
            },
            true, [] { Form1->BitBtn3->click(); });
        QVERIFY(pointerNormalInside);
        QCOMPARE(fields, QStringList({"msg * Ahoj svet", "cmd.exe /c \"start www.example.com\""}));
        QCOMPARE(Form1->documentBytes(), made);
        QVERIFY(!isBusyPointer());
        QTRY_COMPARE(QApplication::focusWidget(), Form1->BitBtn3);
        QVERIFY(documentState.needsFileName);

        // The temporary file holds the document as Save writes it.
        QFile temp(Form1->gettemp() + QStringLiteral("autorun.ini"));
        QVERIFY(temp.open(QIODevice::ReadOnly));
        // Edit writes this file before the wizard opens, so it still has the [other] section that
        // Finish dropped from the document.
        QCOMPARE(temp.readAll(), made + "[other]\r\nkey=value\r\n");
    }

    // A page's command line in each of its forms comes back whole into the
    // program field, and Finish writes the same bytes again.
    void editRoundTripOfPageForms_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("command");
        QTest::newRow("as typed") << "www.example.com"
                                  << "cmd.exe /c \"start www.example.com\"";
        // start takes a first quoted argument as the window's title, so an empty title has to come
        // before the quoted address. The quotes keep the & and the blank inside it.
        QTest::newRow("quoted")
            << "http://www.example.com/?a=1&b=2 x"
            << "cmd.exe /c \"start \"\" \"http://www.example.com/?a=1&b=2 x\"\"";
        // A target with quotes of its own is not put in quotes; each quote and the & get a caret,
        // so "x"&y becomes ^"x^"^&y.
        QTest::newRow("escaped") << "\"x\"&y"
                                 << "cmd.exe /c start \"\" ^\"x^\"^&y";
    }
    void editRoundTripOfPageForms()
    {
        QFETCH(QString, target);
        QFETCH(QString, command);
        runWizard([&] {
            item(Form2->RadioGroup1, 1)->setChecked(true);
            Form2->Edit1->setText(target);
            Form2->CheckBox1->setChecked(true);
            Form2->Edit5->setText(QStringLiteral("Web"));
            item(Form2->RadioGroup2, 1)->setChecked(true);
            Form2->Edit6->setText(target);
        });
        const QByteArray made = Form1->documentBytes();
        // The line ends on both sides make this a match of the whole line. toLatin1 is enough
        // because the rows are plain ASCII.
        QVERIFY2(made.contains("\r\nOpen=" + command.toLatin1() + "\r\n"), made);
        clearWizard();
        QStringList fields;
        runWizard([&] { fields << Form2->Edit1->text() << Form2->Edit6->text(); }, true,
                  [] { Form1->BitBtn3->click(); });
        QCOMPARE(fields, QStringList({command, command}));
        QCOMPARE(Form1->documentBytes(), made);
    }

    void editOfATextWithoutCustomEntry()
    {
        // Stands for answers left from an earlier run. Edit empties the field, as the document has
        // no custom entry, but does not touch the tick.
        Form2->CheckBox1->setChecked(true);
        Form2->Edit5->setText(QStringLiteral("old"));
        Form1->setView(MainView::EditingView);
        Form1->setDocumentBytes("[Autorun]\r\nOPEN=x.exe\r\n");
        QString open, custom;
        bool ticked = false;
        runWizard(
            [&] {
                open = Form2->Edit1->text();
                custom = Form2->Edit5->text();
                ticked = Form2->CheckBox1->isChecked();
            },
            true, [] { Form1->BitBtn3->click(); });
        QCOMPARE(open, QStringLiteral("x.exe"));
        QCOMPARE(custom, QString());
        QVERIFY(ticked); // left as it was
        // Because the tick stays, both Shell lines are written, empty, although the document had
        // none. Names come out in the wizard's own spelling, so OPEN becomes Open.
        QCOMPARE(Form1->documentBytes(),
                 QByteArray("[autorun]\r\nOpen=x.exe\r\nIcon=\r\nAction=\r\nLabel=\r\n"
                            "Shell\\Option1=\r\nShell\\Option1\\Command=\r\n"));
    }

    void editClosedWithoutFinishKeepsTheText()
    {
        Form1->setView(MainView::EditingView);
        Form1->setDocumentBytes("[autorun]\r\nopen=a\r\n");
        documentState = {QStringLiteral("/f.inf"), false};
        bool busyAfter = false;
        runWizard([] {}, false,
                  [&] {
                      Form1->BitBtn3->click();
                      // click() returns after the wizard has closed, so this sees whether Edit put
                      // the busy pointer back.
                      busyAfter = isBusyPointer();
                  });
        QCOMPARE(Form1->documentBytes(), QByteArray("[autorun]\r\nopen=a\r\n"));
        QVERIFY(documentState.needsFileName);
        QVERIFY(!busyAfter);
    }

    void editWithAnUnwritableTemporaryFile()
    {
        ErrorBoxes boxes;
        const QString temp = Form1->gettemp() + QStringLiteral("autorun.ini");
        // mkpath cannot make the folder while a file of that name exists, so one left by an
        // earlier test is removed first. Creating the file then fails.
        QFile::remove(temp);
        QVERIFY(QDir().mkpath(temp)); // a folder where the file should be
        Form2->Edit1->setText(QStringLiteral("kept"));
        Form1->setView(MainView::EditingView);
        Form1->setDocumentBytes("[autorun]\r\nopen=new\r\n");
        bool shown = false;
        // The wizard must not open. If it did, this would note it and close the window, so that
        // click() could return and the test fail without hanging.
        later([&] {
            shown = Form2->isVisible();
            Form2->close();
        });
        Form1->BitBtn3->click();
        QDir(temp).removeRecursively();
        QVERIFY(!shown);
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Cannot create file \"%1\". %2.")
                                              .arg(QDir::toNativeSeparators(temp),
                                                   testing::reason(testing::IsFolder))});
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("kept"));
        QVERIFY(!isBusyPointer());
        // Runs the queued function if it is still waiting, while shown, which it refers to, still
        // exists.
        QCoreApplication::processEvents();
    }

    void temporaryFolderIsPrivateAndEndsWithASeparator()
    {
        const QString folder = Form1->gettemp();
        // Callers add the file name directly, as in gettemp() + "autorun.ini", so without the
        // separator it would run into the folder's name.
        QVERIFY(folder.endsWith(u'/') || folder.endsWith(u'\\'));
        QCOMPARE(QDir(folder).absolutePath(), QDir(m_runtime.path()).absolutePath());
    }
};

QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
