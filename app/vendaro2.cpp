// The program: the start (app/startup.h), then the event loop until the main
// window closes. A file named on the command line (the desktop's "Open
// With") is opened as Open would. The help, the version and the jobs
// "check" and "create" are answered before that, without a display.
#include "app/startup.h"
#include "cli/commandline.h"

#include <QApplication>
#include <QCoreApplication>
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

// The command line as Qt will see it, for the choice of what to make.
QStringList rawArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    if (vendaro::answeredWithoutWindows(rawArguments(argc, argv))) {
        QCoreApplication app(argc, argv);
        return vendaro::runWithoutWindows(QCoreApplication::arguments(), vendaro::consoleStreams());
    }
    if (!displayAvailable()) {
        std::fputs("vendaro2: no display found; start it on a desktop, or without one "
                   "under a virtual X server: xvfb-run -a vendaro2\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    vendaro::startProgram(QApplication::arguments());
    const int result = app.exec();
    vendaro::endProgram();
    return result;
}
