#include "app/startup.h"

#include "cli/commandline.h"
#include "help/about.h"
#include "help/help.h"
#include "kit/accessibility.h"
#include "kit/commands.h"
#include "kit/language.h"
#include "kit/look.h"
#include "kit/pictures.h"
#include "kit/windowing.h"
#include "main/documentfile.h"
#include "main/main.h"
#include "version.h"
#include "wizard/Unit2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cstdlib>

namespace vendaro
{

namespace
{

// ---- The steps of the start ------------------------------------------------------

// The application's style, name and icon, its language and fonts; the end
// of the program is left to the main window.
void prepareApplication()
{
    QApplication::setStyle(newProgramStyle());
    installAccessibility();
    // A failed file command says what the document's file layer wrote.
    setFailureText([](const std::exception &failure) {
        const auto *file = dynamic_cast<const FileError *>(&failure);
        return file ? file->message() : QString();
    });
    QApplication::setApplicationName(QStringLiteral("vendaro2"));
    QApplication::setApplicationVersion(QStringLiteral(VENDARO_VERSION));
    // The desktop's task bar and switcher find the program's name and icon
    // in its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tatra.vendaro2"));
    installSlovak();
    // Above 100 % the icon drawn at twice the pixels too, for the title
    // bars and switchers that show it larger; at 100 % it would only add to
    // what each window hands the desktop.
    const QString iconPath = QStringLiteral(":/assets/vendaro2.png");
    QIcon icon(picture(iconPath));
    if (qApp->devicePixelRatio() > 1) {
        QPixmap large = picture(iconPath, 2);
        large.setDevicePixelRatio(1);
        icon.addPixmap(large);
    }
    QApplication::setWindowIcon(icon);
    // The main window decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    // A window made before its first display, as a file dialog is to be
    // given its owner, does not make its sibling controls native windows.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    installApplicationFonts();
}

// The files named on the command line; main() has answered "--help",
// "--version" and the jobs without windows before the program started.
QStringList filesOnCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("súbor"),
                                 QStringLiteral("Súbor autorun.inf, ktorý sa otvorí."),
                                 QStringLiteral("[súbor]"));
    parser.addOptions(programOptions());
    if (!parser.parse(arguments)) {
        consoleStreams().printErr(QStringLiteral("vendaro2: %1\n").arg(commandLineError(parser)));
        std::exit(1);
    }
    return parser.positionalArguments();
}

// Opens a file named on the command line as Open would. The system passes a
// name on as bytes; one that is no text in the system's encoding reaches the
// program with U+FFFD in the place of what could not be read, and its file
// cannot be found by it: that is said rather than "No such file".
void openNamedFile(const QString &file)
{
    if (file.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(file))
        throw FileError(cannotOpenText(
            file, QStringLiteral("Its name cannot be read in the system's encoding")));
    Form1->openDocument(file);
}

// The program holds one document: of several files named, the first opens
// and the user is told about the rest.
QString onlyOneFileText(const QStringList &files)
{
    const QString first = QDir::toNativeSeparators(QFileInfo(files.value(1)).absoluteFilePath());
    return files.size() == 2
               ? QStringLiteral("Only one file is opened at a time; \"%1\" was not opened")
                     .arg(first)
               : QStringLiteral(
                     "Only one file is opened at a time; \"%1\" and %2 more were not opened")
                     .arg(first)
                     .arg(files.size() - 2);
}

} // namespace

void startProgram(const QStringList &arguments, const StartStepDone &stepDone)
{
    const auto done = [&stepDone](const char *step) {
        if (stepDone)
            stepDone(step);
    };
    // Once for the application: tests start the program again and again.
    static QPointer<QCoreApplication> prepared;
    if (prepared != QCoreApplication::instance()) {
        prepareApplication();
        prepared = QCoreApplication::instance();
    }
    done("style, language, icon and fonts");
    const QStringList files = arguments.isEmpty() ? QStringList() : filesOnCommandLine(arguments);

    Form1 = new TForm1;
    setMainWindow(Form1);
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    done("four windows");

    showWindow(Form1);
    done("main window shown");
    if (!files.isEmpty()) {
        // Once the window is up, so that a failure shows over it.
        QTimer::singleShot(0, Form1, [files] {
            runCommand([&files] { openNamedFile(files.front()); });
            if (files.size() > 1)
                showErrorBox(onlyOneFileText(files));
        });
    }
}

void endProgram()
{
    delete std::exchange(Form4, nullptr);
    delete std::exchange(Form3, nullptr);
    delete std::exchange(Form2, nullptr);
    delete std::exchange(Form1, nullptr);
}

} // namespace vendaro
