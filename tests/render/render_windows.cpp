// Renders every window of the program, every page of the tabbed ones, the
// open dialog and the editor's context menu to PNG files in the folder given
// on the command line (default: current one), on the palette named second
// (light, dark, "white on black", "black on white"; default: the style's
// own), at the scale QT_SCALE_FACTOR gives.
// With "--fit" after them it also prints the device pixel ratio, each
// window's size in logical pixels and the editor's face, and every text cut
// by its control; it fails when a window passes 1093 x 614 logical pixels
// (1366 x 768 at 125 %) with room for a title bar, a text is cut, or, at a
// scale beyond 100 %, the editor's face lacks a letter of the Central
// European code page.
#include "app/startup.h"
#include "help/about.h"
#include "help/help.h"
#include "main/documenttext.h"
#include "main/main.h"
#include "support/palettes.h"
#include "wizard/Unit2.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QRawFont>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

namespace
{

bool save(QWidget *window, const QString &folder, const QString &name)
{
    window->ensurePolished();
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = window->grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
    return ok;
}

bool savePages(QWidget *window, QTabWidget *pages, const QString &folder, const QString &name)
{
    bool ok = true;
    const int kept = pages->currentIndex();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        ok &= save(window, folder, QStringLiteral("%1-page%2").arg(name).arg(i + 1));
    }
    pages->setCurrentIndex(kept);
    return ok;
}

// The texts `window` shows that its controls cut, as "name: needed x
// needed in given x given" (logical pixels).
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    const auto note = [&cut](const QWidget *w, QSize needed, QSize given) {
        if (needed.width() > given.width() || needed.height() > given.height())
            cut << QStringLiteral("%1 %2: %3 x %4 in %5 x %6")
                       .arg(w->window()->objectName(), w->objectName())
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(given.width())
                       .arg(given.height());
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty())
                continue;
            const QRect area = label->contentsRect();
            if (label->wordWrap())
                note(w, QSize(w->width(), label->heightForWidth(w->width())), w->size());
            else if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
                note(w,
                     label->fontMetrics()
                         .boundingRect(area, int(label->alignment()) | Qt::TextShowMnemonic,
                                       label->text())
                         .size(),
                     area.size());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->text().isEmpty())
                continue;
            QStyleOptionButton option;
            option.initFrom(button);
            QRect area = button->rect();
            if (qobject_cast<QRadioButton *>(w))
                area = w->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, w);
            else if (qobject_cast<QCheckBox *>(w))
                area = w->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, w);
            note(w,
                 button->fontMetrics()
                     .boundingRect(area, Qt::AlignCenter | Qt::TextShowMnemonic, button->text())
                     .size(),
                 area.size());
        }
    }
    return cut;
}

// The letters of the Central European code page that `font`'s own face
// has no glyph for (another face would draw them, in other metrics), as
// " U+017d U+017e".
QString lettersMissingFrom(const QFont &font)
{
    QByteArray upper;
    for (int byte = 0x80; byte <= 0xff; ++byte)
        upper += char(byte);
    const QRawFont face = QRawFont::fromFont(font);
    QString missing;
    for (const QChar letter : vendaro::documentToEditor(upper))
        if (letter.isLetter() && !face.supportsCharacter(letter))
            missing += QStringLiteral(" U+%1").arg(letter.unicode(), 4, 16, QLatin1Char('0'));
    return missing;
}

// Prints how `window` sits at this scale and what it cuts; false when it
// passes the smallest common screen or cuts a text.
bool fits(QWidget *window)
{
    const QSize size = window->frameGeometry().size();
    const bool small = size.width() <= 1093 && size.height() + 30 <= 614;
    std::printf("fit %s: %d x %d logical pixels at device pixel ratio %.2f%s\n",
                qPrintable(window->objectName()), size.width(), size.height(),
                window->devicePixelRatioF(), small ? "" : ", PASSES 1093 x 614");
    const QStringList cut = cutTexts(window);
    for (const QString &text : cut)
        std::printf("fit CUT %s\n", qPrintable(text));
    return small && cut.isEmpty();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    const bool fit = arguments.removeAll(QStringLiteral("--fit")) > 0;
    const QString folder = arguments.value(0, QDir::currentPath());
    QDir().mkpath(folder);
    if (arguments.size() > 1)
        QApplication::setPalette(testing::paletteNamed(arguments[1]));

    vendaro::startProgram();
    // The main window as it first appears: shown by the start.
    bool ok = QTest::qWaitForWindowExposed(Form1);
    ok &= save(Form1, folder, QStringLiteral("main-start"));

    Form1->setView(vendaro::MainView::EditingView);
    // Every Slovak letter with a mark, in the editor's one face.
    Form1->setDocumentBytes(
        "[autorun]\r\n\x8a\xc8\x8d\x8e \x9a\xe8\x9d\x9e \xbc\xc5\xc0 \xbe\xe5\xe0 "
        "\xc1\xc4\xc9\xcd\xd3\xd4\xda\xdd\r\n"
        "Open=\x8atart.exe\r\nIcon=Icon.ico\r\n"
        "Action=Spusti\x9d menu\r\nLabel=Software disk\r\n"
        "Shell\\Option1=webstr\xe1nka\r\n"
        "Shell\\Option1\\Command=cmd.exe /c \"start www.example.com\"\r\n");
    ok &= save(Form1, folder, QStringLiteral("main-editing"));
    if (fit) {
        const QFontInfo face(Form1->Memo1->font());
        const QString missing = lettersMissingFrom(Form1->Memo1->font());
        std::printf("fit editor face: %s, %d pixels%s%s\n", qPrintable(face.family()),
                    face.pixelSize(), missing.isEmpty() ? "" : ", LACKS", qPrintable(missing));
        // At 100 % the face is the one the windows were drawn for; beyond
        // it, one that scales and has every letter.
        ok &= (missing.isEmpty() || Form1->devicePixelRatioF() == 1.0) && fits(Form1);
    }
    Form1->Memo1MouseMove();
    ok &= save(Form1, folder, QStringLiteral("main-editing-toolbar"));

    Form2->show();
    ok &= savePages(Form2, Form2->PageControl1, folder, QStringLiteral("wizard"));
    for (int i = 0; fit && i < Form2->PageControl1->count(); ++i) {
        Form2->PageControl1->setCurrentIndex(i);
        ok &= fits(Form2);
    }
    Form2->hide();

    Form3->show();
    ok &= save(Form3, folder, QStringLiteral("about"));
    ok &= !fit || fits(Form3);
    Form3->hide();

    Form4->show();
    if (auto *pages = Form4->findChild<QTabWidget *>(QStringLiteral("PageControl1"))) {
        ok &= savePages(Form4, pages, folder, QStringLiteral("help"));
        for (int i = 0; fit && i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            ok &= fits(Form4);
        }
    } else {
        ok &= save(Form4, folder, QStringLiteral("help"));
        ok &= !fit || fits(Form4);
    }
    Form4->hide();

    // Qt's own windows, in the program's language: the file dialog and the
    // editor's context menu.
    QFileDialog *dialog = Form1->openDialog();
    dialog->resize(600, 400);
    QEventLoop listed;
    QTimer::singleShot(5000, &listed, &QEventLoop::quit);
    if (auto *model = dialog->findChild<QFileSystemModel *>()) {
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &listed, &QEventLoop::quit);
        dialog->setDirectory(QDir::rootPath());
        dialog->show();
        listed.exec();
    } else {
        dialog->show();
    }
    ok &= save(dialog, folder, QStringLiteral("open-dialog"));
    dialog->hide();
    {
        const std::unique_ptr<QMenu> menu(Form1->Memo1->createStandardContextMenu());
        menu->adjustSize();
        ok &= save(menu.get(), folder, QStringLiteral("editor-menu"));
    }

    vendaro::endProgram();
    return ok ? 0 : 1;
}
