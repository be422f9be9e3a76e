// Start-up: the application, its title and fonts, the four windows in their
// order, then the event loop until the main window closes.
#include "app/appshell.h"
#include "app/windowset.h"
#include "main/main.h"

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
    vendaro::prepareApplication();

    vendaro::createWindowSet();

    vendaro::showWindow(Form1);
    const int result = app.exec();

    vendaro::destroyWindowSet();
    return result;
}
