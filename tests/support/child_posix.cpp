/*
 * Runs a piece of test code in a forked child and brings its list of strings back through a pipe,
 * written by QDataStream and read again by the parent. The child leaves by _exit, so it neither
 * returns into the test nor runs the test program's exit handlers. The limit functions change the
 * process that calls them, so they belong inside the work given to inChild. A MemoryGroup is made
 * by the parent before the fork and joined by the child; inChild waits for the child, so the group
 * is empty again when the object goes.
 */
#include "support/child.h"

#include "main/documentfile.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>

#include <exception>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing
{

QStringList inChild(const std::function<QStringList()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {QStringLiteral("<no pipe>")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(120);
        QStringList report;
        try {
            report = work();
        } catch (const vendaro::FileError &error) {
            // work() threw before its result was assigned, so the report holds this message alone.
            report << error.message();
        } catch (const std::exception &error) {
            report << QStringLiteral("<exception: %1>").arg(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            report << QStringLiteral("<exception>");
        }
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The stream keeps the bounds of the strings, so an entry may hold line breaks or be
        // empty.
        out << report;
        const char *data = bytes.constData();
        qsizetype left = bytes.size();
        // write may take fewer bytes than it was given; the loop goes on from the first byte not
        // yet taken.
        while (left > 0) {
            const ssize_t n = ::write(channel[1], data, size_t(left));
            if (n <= 0)
                break;
            data += n;
            left -= n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    // With the parent's own write end closed, read returns 0 once no process holds the other end
    // open. Reading comes before waitpid because a child with a report larger than the pipe's
    // buffer would block in write while the parent waited for it.
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A hang ends up here too: SIGALRM from alarm(120) ends the child by default.
    if (!WIFEXITED(status))
        return {QStringLiteral("<child ended by signal %1>").arg(WTERMSIG(status))};
    QStringList report;
    QDataStream in(bytes);
    in >> report;
    return report;
}

QStringList inChild(qint64 fileSizeLimit, const std::function<QStringList()> &work)
{
    return inChild([&] {
        // SIGXFSZ, which a write past the limit raises, keeps the
        // disposition the program gave it: by default it ends the process,
        // as "prlimit --fsize" ends a program that does not guard itself.
        const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
        // This runs after the fork, so the test process keeps its own limit. The hard limit is
        // lowered as well, and a process without privileges cannot raise that again. The report
        // still gets out, as the limit is on files, not pipes.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return QStringList{QStringLiteral("<setrlimit failed>")};
        return work();
    });
}

bool leaveNoFreeDescriptor()
{
    // The next descriptor would be this one: allow none from it on.
    const int next = ::dup(0);
    ::close(next);
    rlimit limit;
    if (next < 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    // dup gave the lowest free number, and the limit is one above the highest number allowed. With
    // 0 to 4 open, dup gives 5, and a limit of 5 leaves no number to hand out.
    limit.rlim_cur = rlim_t(next);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

bool limitAddressSpace(qint64 headroom)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    qint64 used = -1;
    // The value is in kilobytes: "VmSize: 20480 kB" gives 20480 * 1024 = 20971520 bytes. Without
    // such a line `used` stays -1 and the function returns false.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            used = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    rlimit limit;
    if (used < 0 || ::getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = rlim_t(used + headroom);
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

MemoryGroup::MemoryGroup(qint64 limit)
{
    QFile membership(QStringLiteral("/proc/self/cgroup"));
    if (!membership.open(QIODevice::ReadOnly)) {
        m_missing = QStringLiteral("no /proc/self/cgroup");
        return;
    }
    // The group of the memory controller: its own line in version 1, the
    // line "0::<group>" in version 2.
    QString parent, limitFile;
    for (const QByteArray &line : membership.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() != 3)
            continue;
        // "9:memory:/a" leads to /sys/fs/cgroup/memory/a, "0::/a" to /sys/fs/cgroup/a. Where both
        // lines are present the version 1 line wins: it ends the search, and it overwrites what a
        // version 2 line set before it.
        if (fields[1].split(',').contains("memory")) {
            parent = QStringLiteral("/sys/fs/cgroup/memory") + QFile::decodeName(fields[2]);
            limitFile = QStringLiteral("memory.limit_in_bytes");
            break;
        }
        if (fields[0] == "0" && fields[1].isEmpty()) {
            parent = QStringLiteral("/sys/fs/cgroup") + QFile::decodeName(fields[2]);
            limitFile = QStringLiteral("memory.max");
        }
    }
    if (parent.isEmpty()) {
        m_missing = QStringLiteral("this process is in no memory control group");
        return;
    }
    // In the root group the path would hold a double slash, which cleanPath removes. The process
    // id keeps test programs running at the same time apart.
    const QString folder =
        QDir::cleanPath(parent + QStringLiteral("/vendaro-test-%1").arg(::getpid()));
    if (!QDir().mkdir(folder)) {
        m_missing = QStringLiteral("no control group can be made in %1").arg(parent);
        return;
    }
    // Set once the folder exists, so the destructor removes it even when the limit is refused
    // below, and never a folder that this object did not make.
    m_folder = folder;
    QFile limitOf(folder + u'/' + limitFile);
    // QFile buffers the number, so a refusal by the kernel may show only at flush.
    if (!limitOf.open(QIODevice::WriteOnly) || limitOf.write(QByteArray::number(limit)) <= 0 ||
        !limitOf.flush()) {
        m_missing = QStringLiteral("the group %1 takes no memory limit").arg(folder);
        return;
    }
}

MemoryGroup::~MemoryGroup()
{
    // The kernel's control files do not hinder rmdir here, but a process still in the group does.
    if (!m_folder.isEmpty())
        QDir().rmdir(m_folder);
}

bool MemoryGroup::join() const
{
    if (!m_missing.isEmpty())
        return false;
    // getpid is that of the caller: called outside a child, this would move the test itself and
    // keep the group from being removed.
    QFile processes(m_folder + QStringLiteral("/cgroup.procs"));
    return processes.open(QIODevice::WriteOnly) &&
           processes.write(QByteArray::number(::getpid())) > 0 && processes.flush();
}

} // namespace testing
