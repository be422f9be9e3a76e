// The memory left: what the system has available, the process's own limits
// and those of its control groups.
#include "memoryleft.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>
#include <sys/resource.h>
#include <tuple>

namespace vendaro
{

namespace
{

// A number from a "Name:   123 kB" line of a /proc or /sys file, in bytes;
// -1 when the file or the line is missing.
qint64 procValue(const char *file, QByteArrayView name)
{
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    const QByteArray text = proc.readAll();
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(name))
            continue;
        // simplified() turns the padding into single spaces, so "MemAvailable:   2048 kB" gives
        // the fields "2048" and "kB" and the result 2097152. A number with no "kB" after it is
        // returned as it stands.
        const QList<QByteArray> fields = line.mid(name.size()).simplified().split(' ');
        bool ok = false;
        const qint64 value = fields.value(0).toLongLong(&ok);
        if (!ok)
            return -1;
        return fields.value(1) == "kB" ? value * 1024 : value;
    }
    return -1;
}

// What a limit of this process leaves beyond what it uses (-1: no limit).
qint64 underLimit(int resource, qint64 used)
{
    struct rlimit limit;
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    // A `used` of -1, when procValue() found no figure, counts as nothing used. Use beyond the
    // limit gives 0, since a negative result would read as "no limit".
    return std::max<qint64>(qint64(limit.rlim_cur) - std::max<qint64>(used, 0), 0);
}

// The group one level up: "/a/b" gives "/a", and both "/a" and "/" give "/", so repeated calls on
// an absolute path end at the root.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

qint64 underGroupLimit(const QString &root)
{
    const QByteArray base = QFile::encodeName(root);
    QFile membership(QFile::decodeName(base + "/proc/self/cgroup"));
    if (!membership.open(QIODevice::ReadOnly))
        return -1;
    QByteArray group, hierarchy, limitName, usageName;
    for (const QByteArray &line : membership.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() != 3)
            continue;
        // A version 1 line such as "4:memory:/x" settles the search at once. A version 2 line,
        // "0::/x", is only noted, because a memory line further down takes precedence over it.
        if (fields[1].split(',').contains("memory")) {
            std::tie(group, hierarchy, limitName, usageName) = std::tuple(
                fields[2], QByteArray("/sys/fs/cgroup/memory"), QByteArray("memory.limit_in_bytes"),
                QByteArray("memory.usage_in_bytes"));
            break;
        }
        if (fields[0] == "0" && fields[1].isEmpty())
            std::tie(group, hierarchy, limitName, usageName) =
                std::tuple(fields[2], QByteArray("/sys/fs/cgroup"), QByteArray("memory.max"),
                           QByteArray("memory.current"));
    }
    // Still empty when no line matched. The leading slash is also what lets the loop below reach
    // "/" and stop.
    if (!group.startsWith('/'))
        return -1;
    const auto number = [](const QByteArray &file, bool *ok) {
        QFile value(QFile::decodeName(file));
        *ok = value.open(QIODevice::ReadOnly);
        return *ok ? value.readAll().trimmed().toLongLong(ok) : 0;
    };
    qint64 least = -1;
    for (;;) {
        // The root group adds nothing to the path, which would otherwise get a double slash.
        const QByteArray folder = base + hierarchy + (group == "/" ? QByteArray() : group) + '/';
        bool limited = false, counted = false;
        const qint64 limit = number(folder + limitName, &limited); // "max": no limit
        const qint64 used = number(folder + usageName, &counted);
        // A level counts only if both files were read as numbers; one that is missing or says
        // "max" sets no bound, and the walk goes on upwards.
        if (limited && counted) {
            const qint64 left = std::max<qint64>(limit - used, 0);
            least = least < 0 ? left : std::min(least, left);
        }
        // Tested after the reading, so that the root's own files are looked at too.
        if (group == "/")
            break;
        group = folderOf(group);
    }
    return least;
}

qint64 availableMemory()
{
    qint64 least = std::numeric_limits<qint64>::max();
    for (const qint64 bytes :
         {procValue("/proc/meminfo", "MemAvailable:"),
          underLimit(RLIMIT_AS, procValue("/proc/self/status", "VmSize:")),
          underLimit(RLIMIT_DATA, procValue("/proc/self/status", "VmData:")), underGroupLimit()}) {
        // 0 is a real answer, nothing left, while -1 is passed over. If all four are -1, the
        // result stays the largest qint64.
        if (bytes >= 0)
            least = std::min(least, bytes);
    }
    return least;
}

} // namespace vendaro
