// Opening a web address the way the program's links do: the command
// interpreter's start command with the address.
#pragma once

#include <QString>
#include <functional>

namespace vendaro
{

// Starts webCommandLine(address) with the normal window state; on a system
// without the Windows command interpreter the desktop opens the address.
// Whether it could be started is not reported.
void openWebAddress(const QString &address);

// Tests replace the starting: the starter receives the command line and the
// address instead. An empty starter brings the real one back.
using WebStarter = std::function<void(const QString &commandLine, const QString &address)>;
void setWebStarter(WebStarter starter);

// The real starting, the system's own: the command line on Windows, the
// address elsewhere.
void startWebCommand(const QString &commandLine, const QString &address);

} // namespace vendaro
