// Renders every window of the program, every page of the tabbed ones, the
// open dialog and the editor's context menu to PNG files in the folder given
// on the command line (default: current one), on the palette named second
// (light, dark, "white on black", "black on white"; default: the style's
// own), at the scale QT_SCALE_FACTOR gives.
#include "app/startup.h"
#include "help/about.h"
#include "help/help.h"
#include "main/main.h"
#include "support/palettes.h"
#include "wizard/Unit2.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenu>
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

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    if (argc > 2)
        QApplication::setPalette(testing::paletteNamed(QString::fromLocal8Bit(argv[2])));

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
    Form1->Memo1MouseMove();
    ok &= save(Form1, folder, QStringLiteral("main-editing-toolbar"));

    Form2->show();
    ok &= savePages(Form2, Form2->PageControl1, folder, QStringLiteral("wizard"));
    Form2->hide();

    Form3->show();
    ok &= save(Form3, folder, QStringLiteral("about"));
    Form3->hide();

    Form4->show();
    if (auto *pages = Form4->findChild<QTabWidget *>(QStringLiteral("PageControl1")))
        ok &= savePages(Form4, pages, folder, QStringLiteral("help"));
    else
        ok &= save(Form4, folder, QStringLiteral("help"));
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
