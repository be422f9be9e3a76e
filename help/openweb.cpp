#include "help/openweb.h"

#include "help/weblinks.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDesktopServices>
#include <QUrl>
#endif

namespace vendaro
{

namespace
{
WebStarter g_webStarter;
} // namespace

void setWebStarter(WebStarter starter)
{
    g_webStarter = std::move(starter);
}

void openWebAddress(const QString &address)
{
    const QString commandLine = webCommandLine(address);
    if (g_webStarter) {
        g_webStarter(commandLine, address);
        return;
    }
#ifdef Q_OS_WIN
    // The command line in the ANSI code page.
    WinExec(commandLine.toLocal8Bit().constData(), SW_SHOWNORMAL);
#else
    // A bare host name gets a scheme here.
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
#endif
}

} // namespace vendaro
