// The memory the system can still give this process.
#pragma once

#include <QString>
#include <QtGlobal>

namespace vendaro
{

// The memory this process can still get, in bytes: the least of what the
// system has available and what the limits on this process leave it.
qint64 availableMemory();

#ifndef Q_OS_WIN
// What the control groups this process runs in still allow it, in bytes (-1:
// no limit): in version 1 of them ("memory.limit_in_bytes" less
// "memory.usage_in_bytes") or version 2 ("memory.max" less
// "memory.current"), the least from its own group up to the root. The
// groups are named in <root>/proc/self/cgroup and their files read below
// <root>/sys/fs/cgroup; an empty `root` is the system's own.
qint64 underGroupLimit(const QString &root = QString());
#endif

} // namespace vendaro
