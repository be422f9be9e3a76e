// The program at home on the desktop: Qt's own texts in Slovak, the faces
// the windows were drawn for, and files that come from outside the program
// (dropped on the main window).
#include "help/about.h"
#include "help/help.h"
#include "main/codepage.h"
#include "main/documentfile.h"
#include "support/files.h"
#include "support/program.h"
#include "support/suite.h"
#include "wizard/Unit2.h"

#include <QAbstractFileIconProvider>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeView>
#include <QUrl>

using namespace vendaro;
using namespace testing;

namespace
{

QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    return texts;
}

// Every character of the Windows-1250 code page that is drawn with ink.
QString codePageCharacters()
{
    QString characters;
    for (int byte = 0x21; byte <= 0xff; ++byte) {
        const QString c = decodeCp1250(QByteArray(1, char(byte)));
        if (c.size() == 1 && c[0].isPrint() && !c[0].isSpace() &&
            c[0] != QChar::ReplacementCharacter)
            characters += c;
    }
    return characters;
}

// Why the system lacks the editor's face, or "": Lucida Console itself,
// or in its place Wine's Courier (Debian package fonts-wine).
QString editorFaceMissing()
{
    const QString face = QFontInfo(Form1->Memo1->font()).family();
#ifdef Q_OS_WIN
    // Windows' own Lucida Console; under Wine there is none, and another
    // face stands in.
    if (face == QStringLiteral("Lucida Console"))
        return QString();
    return QStringLiteral("the system has no Lucida Console (as under Wine); the editor uses ") +
           face;
#else
    if (face == QStringLiteral("Lucida Console") ||
        QFile::exists(QStringLiteral("/usr/share/wine/fonts/courier.ttf")))
        return QString();
    return QStringLiteral("Wine's Courier is not installed (Debian package fonts-wine); the "
                          "editor uses ") +
           face;
#endif
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { initProgram(); }
    void cleanup() { cleanupProgram(); }

    // Qt's own texts speak Slovak: the editor's context menu, the file
    // dialogs (their buttons included) and the standard buttons.
    void qtTextsAreSlovak()
    {
        QScopedPointer<QMenu> menu(Form1->Memo1->createStandardContextMenu());
        QCOMPARE(actionTexts(menu.data()),
                 QStringList({"&Späť", "&Znovu", "Vys&trihnúť", "&Kopírovať", "&Vložiť", "Zmazať",
                              "Vybrať všetko"}));

        QFileDialog *dialog = Form1->openDialog();
        QStringList buttons;
        for (const QPushButton *button :
             dialog->findChildren<QDialogButtonBox *>().value(0)->findChildren<QPushButton *>())
            buttons << button->text();
        buttons.sort();
        QCOMPARE(buttons, QStringList({"&Otvoriť", "Zrušiť"}));
        QStringList labels;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            labels << label->text();
        QVERIFY2(labels.contains("&Názov súboru:"), qPrintable(labels.join(", ")));

        QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(m_dir.path())),
                 QStringLiteral("Priečinok"));

        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Close);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Zrušiť"));
        QCOMPARE(box.button(QDialogButtonBox::Close)->text(), QStringLiteral("Zavrieť"));
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    }

    // The file dialog gives sizes and dates in Slovak whatever the system's
    // language, with the plural that the number asks for, and its column
    // menu reads "Zobraziť Veľkosť".
    void fileDialogSizesAndDatesAreSlovak_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("size");
        QTest::newRow("no byte") << 0 << "0 bajtov";
        QTest::newRow("one byte") << 1 << "1 bajt";
        QTest::newRow("two bytes") << 2 << "2 bajty";
        QTest::newRow("four bytes") << 4 << "4 bajty";
        QTest::newRow("five bytes") << 5 << "5 bajtov";
        QTest::newRow("70 bytes") << 70 << "70 bajtov";
        QTest::newRow("1023 bytes") << 1023 << "1023 bajtov";
        QTest::newRow("2 KiB") << 2048 << "2,00 KiB";
    }
    void fileDialogSizesAndDatesAreSlovak()
    {
        QFETCH(int, bytes);
        QFETCH(QString, size);
#ifdef Q_OS_WIN
        QSKIP("Windows' own file dialog gives sizes and dates in the system's language");
#endif
        const QString folder = m_dir.filePath(QStringLiteral("sizes%1").arg(bytes));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/autorun.inf");
        putBytes(file, QByteArray(bytes, 'x'));
        // A date as long as a Slovak date gets: two-digit day and month.
        {
            QFile touched(file);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime(QDate(2026, 12, 28), QTime(22, 28)),
                                        QFileDevice::FileModificationTime));
        }

        QFileDialog *dialog = Form1->openDialog();
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        dialog->setDirectory(folder);
        const QAbstractItemModel *model = view->model();
        QModelIndex name;
        QTRY_VERIFY((name = model->index(0, 0, view->rootIndex())).isValid() &&
                    model->data(name).toString() == QStringLiteral("autorun.inf"));
        QCOMPARE(model->data(name.siblingAtColumn(1)).toString(), size);
        const QDateTime modified = QFileInfo(file).lastModified();
        QCOMPARE(
            model->data(name.siblingAtColumn(3)).toString(),
            QLocale(QLocale::Slovak, QLocale::Slovakia).toString(modified, QLocale::ShortFormat));
        // The date column is wide enough for the date, and the size column
        // for the size, without "…".
        const QAbstractItemView *items = view;
        for (const int column : {1, 3})
            QVERIFY2(view->header()->sectionSize(column) >= items->sizeHintForColumn(column),
                     qPrintable(QStringLiteral("column %1 is %2 pixels wide, its text needs %3")
                                    .arg(column)
                                    .arg(view->header()->sectionSize(column))
                                    .arg(items->sizeHintForColumn(column))));
        QStringList shown;
        for (const QAction *action : view->header()->actions())
            shown << action->text();
        QCOMPARE(shown, QStringList({"Zobraziť Veľkosť", "Zobraziť Typ", "Zobraziť Dátum úpravy"}));
    }

    // The widths the file dialog's columns had when it last closed come back
    // (Qt keeps them in its settings): a column left narrower than its
    // Slovak text, as the program's earlier versions left them, is widened
    // again, one the user made wider stays so.
    void fileDialogColumnsComeBackWideEnough()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows' own file dialog keeps its columns itself");
#endif
        const auto header = [] {
            return Form1->openDialog()
                ->findChild<QTreeView *>(QStringLiteral("treeView"))
                ->header();
        };
        const int sizeWidth = header()->sectionSize(1);
        const int dateWidth = header()->sectionSize(3);
        header()->resizeSection(1, 20);
        header()->resizeSection(3, dateWidth + 60);
        // Closing the program ends the dialog, which saves its state.
        delete std::exchange(Form1->OpenDialog1, nullptr);
        QCOMPARE(header()->sectionSize(3), dateWidth + 60);
        QCOMPARE(header()->sectionSize(1), sizeWidth);
    }

    // The editor's face has Lucida Console's metrics at 10 points: lines
    // 13 pixels apart and 8 pixels a character, so its 273 pixels show 21
    // lines (the last in part), as the window was drawn for.
    void editorShowsTheLinesItWasDrawnFor()
    {
        if (const QString missing = editorFaceMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        Form1->setView(MainView::EditingView);
        QString text;
        for (int i = 1; i <= 40; ++i)
            text += QStringLiteral("Line %1\n").arg(i);
        Form1->Memo1->setPlainText(text);
        const QFontMetrics metrics(Form1->Memo1->font());
        QCOMPARE(metrics.lineSpacing(), 13);
        QCOMPARE(metrics.horizontalAdvance(u'M'), 8);
        // The line under the viewport's last row of pixels is the last shown.
        const int viewportHeight = Form1->Memo1->viewport()->height();
        const int shown =
            Form1->Memo1->cursorForPosition(QPoint(4, viewportHeight - 1)).blockNumber() + 1;
        QCOMPARE(shown, 21);
        Form1->setView(MainView::StartView);
    }

    // Every character of the code page comes from the editor's one face, every
    // line is 13 pixels high, and every letter's ink stays within its own
    // line: no accent reaches into the line above, no descender into the line
    // below.
    void editorDrawsEveryCharacterInOneFace()
    {
        if (const QString missing = editorFaceMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        Form1->setView(MainView::EditingView);
        const QString characters = codePageCharacters();
        QVERIFY(characters.contains(u'Ž') && characters.contains(u'ž') && characters.size() > 200);
        QString text = QStringLiteral("[autorun]\n");
        for (qsizetype i = 0; i < characters.size(); i += 40)
            text += characters.mid(i, 40) + u'\n';
        Form1->Memo1->setPlainText(text);
        QCoreApplication::processEvents();

        const QFont font = Form1->Memo1->font();
        const QString face = QFontInfo(font).family();
        for (QTextBlock block = Form1->Memo1->document()->begin(); block.isValid();
             block = block.next()) {
            const QTextLayout *lines = block.layout();
            QVERIFY(lines->lineCount() > 0);
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                for (const QGlyphRun &run : line.glyphRuns())
                    QVERIFY2(run.rawFont().familyName().compare(face, Qt::CaseInsensitive) == 0,
                             qPrintable(QStringLiteral("\"%1\" is drawn partly in %2, not in %3")
                                            .arg(block.text(), run.rawFont().familyName(), face)));
                QCOMPARE(line.height(), 13.0);
            }
            // The next block starts right below its last line.
            if (block.next().isValid())
                QCOMPARE(Form1->Memo1->cursorRect(QTextCursor(block.next())).top() -
                             Form1->Memo1->cursorRect(QTextCursor(block)).top(),
                         13 * lines->lineCount());
        }

        // The rows each letter inks, counted from the top of its line (brackets
        // and bars may take the whole height, as in Lucida Console).
        const QFontMetrics metrics(font);
        const int spacing = metrics.lineSpacing();
        QImage image(4 * metrics.maxWidth(), 3 * spacing, QImage::Format_RGB32);
        int top = spacing, bottom = -spacing;
        QString highest, lowest;
        for (const QChar c : characters) {
            if (!c.isLetter())
                continue;
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(metrics.maxWidth(), spacing + metrics.ascent()), QString(c));
            painter.end();
            for (int y = 0; y < image.height(); ++y) {
                bool inked = false;
                for (int x = 0; x < image.width() && !inked; ++x)
                    inked = qGray(image.pixel(x, y)) < 224;
                if (!inked)
                    continue;
                if (y - spacing < top)
                    top = y - spacing, highest = c;
                if (y - spacing > bottom)
                    bottom = y - spacing, lowest = c;
            }
        }
        QVERIFY2(top >= 0 && bottom < spacing,
                 qPrintable(QStringLiteral("the ink of the letters takes rows %1 (%2) to %3 (%4) "
                                           "of a line of rows 0 to %5")
                                .arg(top)
                                .arg(highest)
                                .arg(bottom)
                                .arg(lowest)
                                .arg(spacing - 1)));
        Form1->setView(MainView::StartView);
    }

    // Labels in the window font, plain or bold, have their baseline where
    // Windows draws Tahoma 8 pt: 11 pixels below the label's top, in every
    // window alike.
    void labelBaselines_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("wizard") << "Form2";
        QTest::newRow("about box") << "Form3";
        QTest::newRow("help") << "Form4";
    }
    void labelBaselines()
    {
        QFETCH(QString, window);
        QWidget *shown = window == "Form2"   ? static_cast<QWidget *>(Form2)
                         : window == "Form3" ? static_cast<QWidget *>(Form3)
                                             : static_cast<QWidget *>(Form4);
        shown->ensurePolished();
        int checked = 0;
        for (const QLabel *label : shown->findChildren<QLabel *>()) {
            if (label->text().isEmpty() || label->font().pixelSize() != 11)
                continue;
            const QFontMetrics metrics(label->font());
            // The text fills the label's contents from their top.
            QCOMPARE(label->contentsRect().height(), metrics.height());
            QVERIFY2(label->contentsRect().top() + metrics.ascent() == 11,
                     qPrintable(QStringLiteral("%1 \"%2\" has its baseline at top + %3")
                                    .arg(label->objectName(), label->text())
                                    .arg(label->contentsRect().top() + metrics.ascent())));
            ++checked;
        }
        QVERIFY(checked >= 6);
    }

    // The pages of the tabbed windows start where Windows' page control puts
    // them: 4 pixels in from its sides and 24 below its top, 4 above its
    // bottom (so the wizard's 313-pixel ">>" at 8 leaves 8 on its right).
    void pagesStartWhereWindowsPutsThem_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("wizard") << "Form2";
        QTest::newRow("help") << "Form4";
    }
    void pagesStartWhereWindowsPutsThem()
    {
        QFETCH(QString, window);
        QWidget *shown = window == "Form2" ? static_cast<QWidget *>(Form2) : Form4;
        auto *pages = shown->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        QVERIFY(pages);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            const QWidget *page = pages->widget(i);
            QCOMPARE(QRect(page->mapTo(pages, QPoint(0, 0)), page->size()),
                     QRect(4, 24, pages->width() - 8, pages->height() - 28));
        }
        shown->hide();
    }

    // Bold is the regular face thickened at every size (Wine's Tahoma Bold
    // draws no heavier than the regular face), as wide as Tahoma Bold: a
    // fifth wider at the captions' size, an eighth at the titles' (the about
    // box's "Vendaro" then keeps clear of the buttons painted in the picture
    // behind it).
    void boldIsThickenedToTheBoldFacesWidths_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("width");
        QTest::newRow("button, 11 pixels") << "BitBtn2" << 32;
        QTest::newRow("about box title, 24 pixels") << "Form3.Label1" << 97;
        QTest::newRow("help title, 21 pixels italic") << "Form4.Label1" << 112;
    }
    void boldIsThickenedToTheBoldFacesWidths()
    {
        QFETCH(QString, label);
        QFETCH(int, width);
        if (QFontInfo(Form1->font()).family() != QStringLiteral("Tahoma"))
            QSKIP("Tahoma is not installed (Debian package fonts-wine)");
        if (testing::runningUnderWine())
            QSKIP("Under Wine the tests have only Wine's regular Tahoma, which FreeType thickens "
                  "to other widths; Windows has Tahoma Bold itself");
        QWidget *widget = label == "BitBtn2"        ? static_cast<QWidget *>(Form1->BitBtn2)
                          : label == "Form3.Label1" ? Form3->findChild<QLabel *>("Label1")
                                                    : Form4->findChild<QLabel *>("Label1");
        QVERIFY(widget);
        widget->window()->ensurePolished();
        const QFont font = widget->font();
        QVERIFY(font.bold());
        QCOMPARE(QFontInfo(font).styleName(), QStringLiteral("Regular"));
        const QString text =
            label == "BitBtn2" ? Form1->BitBtn2->text() : static_cast<QLabel *>(widget)->text();
        QCOMPARE(QFontMetrics(font).horizontalAdvance(text), width);
    }

    // Bold captions are as wide as in Tahoma Bold: Wine's bold face draws
    // small sizes thin and spaced out, so the regular face is thickened and
    // widened to the bold face's widths.
    void boldCaptionsHaveTheBoldFacesWidths()
    {
        if (QFontInfo(Form1->font()).family() != QStringLiteral("Tahoma"))
            QSKIP("Tahoma is not installed (Debian package fonts-wine)");
        if (testing::runningUnderWine())
            QSKIP("Under Wine the tests have only Wine's regular Tahoma, and FreeType's "
                  "thickened bold of \"Uložiť\" comes out 34 pixels wide, not 32; Windows has "
                  "Tahoma Bold itself");
        const QFontMetrics metrics(Form1->BitBtn2->font());
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Uložiť")), 32);
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Upraviť")), 41);
        QCOMPARE(QFontMetrics(Form1->font()).horizontalAdvance(QStringLiteral("Uložiť")), 27);
    }

    // A file dropped on the main window opens as Open opens it; a drag
    // that brings anything but one local file is refused.
    void droppedFileOpens_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one local file") << "file" << true;
        QTest::newRow("two local files") << "files" << false;
        QTest::newRow("a web address") << "web" << false;
        QTest::newRow("plain text") << "text" << false;
    }
    void droppedFileOpens()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        const QString file = m_dir.filePath("autorun.inf");
        putBytes(file, "[autorun]\nlabel=Dropped\n");
        documentState = {};
        Form1->setView(MainView::StartView);
        Form1->setDocumentBytes("before");

        QMimeData data;
        if (kind == "file")
            data.setUrls({QUrl::fromLocalFile(file)});
        else if (kind == "files")
            data.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file + "2")});
        else if (kind == "web")
            data.setUrls({QUrl("https://www.example.com/autorun.inf")});
        else
            data.setText(file);
        const QPoint at(100, 200);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form1, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form1, &drop);
        if (!accepted) {
            QTest::qWait(0);
            QCOMPARE(Form1->documentBytes(), QByteArray("before"));
            QCOMPARE(Form1->view(), MainView::StartView);
            return;
        }
        QTRY_COMPARE(Form1->documentBytes(), QByteArray("[autorun]\r\nlabel=Dropped\r\n"));
        QCOMPARE(Form1->view(), MainView::EditingView);
        QCOMPARE(documentState.currentFileName, file);
        QVERIFY(!documentState.needsFileName);
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
