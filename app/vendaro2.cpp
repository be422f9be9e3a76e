// Start-up: the application, its title and fonts, the four windows in their
// order, then the event loop until the main window closes. A file named on
// the command line (the desktop's "Open With") is opened as Open would.
#include "app/appshell.h"
#include "app/windowset.h"
#include "main/main.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace
{

// Without a display the platform plugin would abort with a long message;
// say in one line how to start the program instead.
bool displayAvailable()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fputs("vendaro2: no display found; start it on a desktop, or without one "
                   "under a virtual X server: xvfb-run -a vendaro2\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    vendaro::prepareApplication();

    vendaro::createWindowSet();

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("súbor"),
                                 QStringLiteral("Súbor autorun.inf, ktorý sa otvorí."),
                                 QStringLiteral("[súbor]"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    vendaro::showWindow(Form1);
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty()) {
        // Once the window is up, so that a failure shows over it.
        QTimer::singleShot(0, Form1, [path = files.front()] {
            vendaro::runCommand([&path] { Form1->openDocument(path); });
        });
    }
    const int result = app.exec();

    vendaro::destroyWindowSet();
    return result;
}
