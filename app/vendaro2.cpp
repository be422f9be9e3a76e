// The program: the start (app/startup.h), then the event loop until the main
// window closes. A file named on the command line (the desktop's "Open
// With") is opened as Open would. The help, the version and the jobs
// "check" and "create" are answered before that, without a display.
#include "app/startup.h"
#include "cli/commandline.h"
#include "main/interruptedsaves.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// On a Wayland session the program runs on the session's X server
// (XWayland) unless the user names a platform (QT_QPA_PLATFORM or
// -platform): on Wayland the compositor alone places, minimises and
// activates windows, so the program could not keep its windows together.
// True when it chose X; the choice is not passed on to programs it starts.
bool chooseXOnWayland([[maybe_unused]] int argc, [[maybe_unused]] char *argv[])
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    if (!set("WAYLAND_DISPLAY") || !set("DISPLAY") || set("QT_QPA_PLATFORM"))
        return false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return false;
    return setenv("QT_QPA_PLATFORM", "xcb", 1) == 0;
#else
    return false;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (vendaro::answeredWithoutWindows(rawArguments(argc, argv))) {
        QCoreApplication app(argc, argv);
        QList<QByteArray> raw;
        for (int i = 0; i < argc; ++i)
            raw.append(QByteArray(argv[i]));
        return vendaro::runWithoutWindows(QCoreApplication::arguments(), vendaro::consoleStreams(),
                                          raw);
    }
    if (!displayAvailable()) {
        std::fputs("vendaro2: no display found; start it on a desktop, or without one "
                   "under a virtual X server: xvfb-run -a vendaro2\n",
                   stderr);
        return 1;
    }
    const bool xChosen = chooseXOnWayland(argc, argv);
    QApplication app(argc, argv);
    if (xChosen)
        qunsetenv("QT_QPA_PLATFORM");
    // What saves in place that were stopped (the program killed, the power
    // gone) left of any file is settled before a file can be opened.
    vendaro::settleInterruptedSaves();
    vendaro::startProgram(QApplication::arguments());
    const int result = app.exec();
    vendaro::endProgram();
    return result;
}
