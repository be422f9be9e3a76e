// Parts of a test run in a child process of their own, where limits,
// another user or a mount of its own touch nothing of the test itself
// (POSIX systems).
#pragma once

#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace testing
{

// Runs `work` in a child process and returns what it reported. The message
// of a FileError that `work` throws is added to the report; any other
// failure, a signal that ends the child, or a hang of two minutes is
// reported in its place. The child never returns into the test.
QStringList inChild(const std::function<QStringList()> &work);

// The same in a child whose files may grow to `fileSizeLimit` bytes. A write
// past it raises SIGXFSZ, which ends the child unless the code under test
// keeps it from doing so; then the write fails, as on a full disk.
QStringList inChild(qint64 fileSizeLimit, const std::function<QStringList()> &work);

// For the child: no file can be opened beyond those open now.
bool leaveNoFreeDescriptor();

// For the child: its address space limited to what it uses now and
// `headroom` bytes more, as "prlimit --as" does; only the soft limit, which
// the child may lift again.
bool limitAddressSpace(qint64 headroom);

// A memory control group of the test's own below the one this process runs
// in, limited to `limit` bytes: version 2 ("memory.max") or version 1
// ("memory.limit_in_bytes"), whichever holds the memory controller here.
// Made by the superuser where the system lets it; the group goes with this
// object, once the processes in it have ended.
class MemoryGroup
{
public:
    explicit MemoryGroup(qint64 limit);
    ~MemoryGroup();
    MemoryGroup(const MemoryGroup &) = delete;
    MemoryGroup &operator=(const MemoryGroup &) = delete;

    // Why there is none, or "" when there is.
    const QString &missing() const { return m_missing; }
    // For the child: moves the calling process into the group.
    bool join() const;

private:
    QString m_folder;
    QString m_missing;
};

} // namespace testing
