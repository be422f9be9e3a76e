// Without the Windows command interpreter the desktop opens the address.
#include "help/openweb.h"

#include <QDesktopServices>
#include <QUrl>

namespace vendaro
{

void startWebCommand(const QString &commandLine, const QString &address)
{
    Q_UNUSED(commandLine);
    // A bare host name gets a scheme here.
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

} // namespace vendaro
