// Standard output and standard error of the jobs run from the command line.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace vendaro
{

struct JobStreams {
    std::function<void(QByteArrayView)> writeOut;  // bytes to standard output, as they are
    std::function<void(const QString &)> printOut; // text to standard output
    std::function<void(const QString &)> printErr; // text to standard error
    // The system's reason why a write to standard output failed, "" while
    // none has; may be unset.
    std::function<QString()> outputFailure = {};
};

// The process's own streams: text in UTF-8, or on a Windows console in its
// own characters; bytes unchanged (no line ends added on Windows). On Windows
// the GUI program first joins the console of the process that started it
// (vendaro2.com).
JobStreams consoleStreams();

} // namespace vendaro
