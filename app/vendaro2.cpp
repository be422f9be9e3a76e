// The program: the start (app/startup.h), then the event loop until the main
// window closes. A file named on the command line (the desktop's "Open
// With") is opened as Open would.
#include "app/startup.h"

#include <QApplication>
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
    vendaro::startProgram(QApplication::arguments());
    const int result = app.exec();
    vendaro::endProgram();
    return result;
}
