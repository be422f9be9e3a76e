// On Windows the command line itself is started.
#include "help/openweb.h"

#include <windows.h>

namespace vendaro
{

void startWebCommand(const QString &commandLine, const QString &address)
{
    Q_UNUSED(address);
    // The command line in the ANSI code page.
    WinExec(commandLine.toLocal8Bit().constData(), SW_SHOWNORMAL);
}

} // namespace vendaro
