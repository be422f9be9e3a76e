// Writes that stop part-way, as on a full disk, on every system.
#pragma once

#include <QStringList>
#include <functional>

namespace testing
{

// Runs `work` while no file it writes may grow beyond `bytes` bytes, and
// returns what it reported, with the message of a FileError it throws
// added. On POSIX systems `work` runs in a child process under a file-size
// limit (see inChild); on Windows, which has no such limit, in this process
// under the file code's own limit, whose failing write reports a full disk.
QStringList underFileSizeLimit(qint64 bytes, const std::function<QStringList()> &work);

} // namespace testing
