// The POSIX half of the file code: reading and writing files with the
// system's own calls, the program's private file and its folder, the memory
// left, the system's error texts.
#include "documentfile_p.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <tuple>
#include <unistd.h>
#include <vector>
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace vendaro
{

using namespace fileparts;

namespace
{

int openRetrying(const char *name, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now; false when the system reports an error.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Opening flags that never wait: a named pipe opens at once, and a terminal
// does not become the program's own.
constexpr int NoWait = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

} // namespace

QByteArray fileparts::readFileBytes(const QString &path)
{
    const auto openError = [&](int error) {
        return FileError(cannotOpenText(path, systemReason(error)));
    };
    // Only a regular file is read, and what is none is not even opened:
    // opening a pipe would wait for a writer, opening a device may act on it.
    const auto refuseUnlessFile = [&](const struct stat &st) {
        if (S_ISDIR(st.st_mode))
            throw openError(EISDIR);
        if (!S_ISREG(st.st_mode))
            throw FileError(cannotOpenText(path, notAFileReason()));
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        throw openError(errno);
    refuseUnlessFile(st);
    if (!editorCanHold(st.st_size, 0))
        throw capacityError();
    const FileDescriptor file(openRetrying(name.constData(), O_RDONLY | NoWait));
    if (file.get() < 0)
        throw openError(errno);
    // The name may lead elsewhere by now.
    if (::fstat(file.get(), &st) != 0)
        throw openError(errno);
    refuseUnlessFile(st);
    if (!editorCanHold(st.st_size, 0))
        throw capacityError();

    QByteArray data(st.st_size > 0 ? qsizetype(st.st_size) + 1 : 65536, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size()) {
            // The file grew while it was read: weighed again.
            if (!editorCanHold(2 * used, 0))
                throw capacityError();
            data.resize(data.size() * 2);
        }
        const ssize_t got = ::read(file.get(), data.data() + used, size_t(data.size() - used));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw openError(errno);
        }
        if (got == 0)
            break;
        used += got;
        if (zeroRefusesFile(QByteArrayView(data).first(used), got))
            throw FileError(cannotOpenText(path, nulCharacterReason()));
    }
    data.truncate(used);
    return data;
}

namespace
{

// Writes all of the bytes at `offset`; `reached` grows to the end of what was
// written. False, with errno set, when the system takes no more.
bool writeAt(int fd, QByteArrayView bytes, off_t offset, off_t *reached = nullptr)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::pwrite(fd, data, size_t(qMin<qsizetype>(left, 1 << 30)), offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        data += done;
        left -= done;
        offset += done;
        if (reached)
            *reached = std::max(*reached, offset);
    }
    return true;
}

// The whole content of an open file. False, with errno set, on a failure.
bool readWhole(int fd, QByteArray &data)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    data.resize(qsizetype(st.st_size) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size())
            data.resize(2 * data.size());
        const ssize_t got = ::pread(fd, data.data() + used, size_t(data.size() - used), used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        used += got;
    }
    data.truncate(used);
    return true;
}

// Writes the new bytes into the open file itself, as careful editors do
// where a new file could not keep the earlier one's identity: the earlier
// bytes are kept, and should the write or the flush fail, they are written
// back.
void writeInPlace(int fd, QByteArrayView bytes, const QString &path)
{
    QByteArray earlier;
    if (!readWhole(fd, earlier))
        throw FileError(cannotCreateText(path, systemReason(errno)));
    off_t reached = 0;
    bool written = writeAt(fd, bytes, 0, &reached);
    bool cut = false;
    if (written && bytes.size() < earlier.size())
        cut = written = ::ftruncate(fd, off_t(bytes.size())) == 0;
    written = written && ::fsync(fd) == 0;
    if (written)
        return;
    // Back as far as the new bytes reached, or whole where the file was cut.
    const qsizetype back = cut ? earlier.size() : std::min<qsizetype>(reached, earlier.size());
    writeAt(fd, QByteArrayView(earlier).first(back), 0);
    [[maybe_unused]] const int truncated = ::ftruncate(fd, off_t(earlier.size()));
    ::fsync(fd);
    throw FileError(streamWriteErrorText());
}

// The kernel's rule for links in shared folders ("protected_symlinks"),
// applied whatever the system's setting: a link in a folder that is sticky
// and writable by everyone is followed only when it belongs to this user or
// to the folder's owner, so that no other user can lead a write elsewhere.
bool mayFollow(const QByteArray &folder, const struct stat &link)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat dir;
    if (::stat(folder.isEmpty() ? "/" : folder.constData(), &dir) != 0)
        return false;
    if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == dir.st_uid;
}

// An absolute path with every symbolic link on it followed where mayFollow
// allows it. Where it does not, the write is refused: "Permission denied".
// The last part may name a file yet to be made, or a link to one.
QByteArray resolveLinks(const QByteArray &absolute, const QString &shownPath)
{
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(shownPath, systemReason(error)));
    };
    QList<QByteArray> pending = absolute.split('/');
    QByteArray resolved; // "" stands for the root
    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray part = pending.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            resolved.truncate(std::max<qsizetype>(resolved.lastIndexOf('/'), 0));
            continue;
        }
        const QByteArray next = resolved + '/' + part;
        struct stat st;
        if (::lstat(next.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            // No link, or nothing yet: what follows meets any error.
            resolved = next;
            continue;
        }
        if (++links > 40)
            throw createError(ELOOP);
        if (!mayFollow(resolved, st))
            throw createError(EACCES);
        std::vector<char> buffer(4096);
        ssize_t n;
        while ((n = ::readlink(next.constData(), buffer.data(), buffer.size())) ==
               ssize_t(buffer.size()))
            buffer.resize(buffer.size() * 2);
        if (n < 0)
            throw createError(errno);
        const QByteArray link(buffer.data(), n);
        if (link.startsWith('/'))
            resolved.clear();
        pending = link.split('/') + pending;
    }
    return resolved.isEmpty() ? QByteArray("/") : resolved;
}

void syncFolder(const QByteArray &folder)
{
    const FileDescriptor dir(openRetrying(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Gives the new file the extended attributes of the earlier one, the access
// lists among them ("system.posix_acl_access"). False when one of them
// cannot be read or given.
bool copyExtendedAttributes(const QByteArray &from, int to)
{
#ifdef Q_OS_LINUX
    std::vector<char> names(1024);
    ssize_t size;
    while ((size = ::llistxattr(from.constData(), names.data(), names.size())) < 0 &&
           errno == ERANGE)
        names.resize(2 * names.size());
    if (size < 0)
        return errno == ENOTSUP; // a file system without them
    std::vector<char> value(4096);
    for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names.data() + at)) + 1) {
        const char *name = names.data() + at;
        ssize_t length;
        while ((length = ::lgetxattr(from.constData(), name, value.data(), value.size())) < 0 &&
               errno == ERANGE)
            value.resize(2 * value.size());
        if (length < 0 || ::fsetxattr(to, name, value.data(), size_t(length), 0) != 0)
            return false;
    }
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
    return true;
}

// Whether a new file put in the place of the existing one can keep its
// identity, as far as can be told before making it (replaceByNewFile asks
// the folder).
bool canReplace(const QByteArray &folder, const struct stat &st, qsizetype size)
{
    const uid_t me = ::geteuid();
    // The other names of a file with hard links would keep the old text.
    if (st.st_nlink != 1)
        return false;
    // Only the superuser can give a file to another owner; in a sticky
    // folder, only the file's owner may replace it.
    if (me != 0 && st.st_uid != me)
        return false;
    // No room for a second copy beside the first.
    struct statvfs fs;
    if (::statvfs(folder.constData(), &fs) == 0 &&
        qint64(fs.f_bavail) * qint64(fs.f_frsize) < qint64(size) + (qint64(64) << 10))
        return false;
    return true;
}

enum class Replaced { Yes, No };

bool outOfRoom(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// Writes the bytes to a new file beside the target and renames it over the
// target, through QSaveFile. For an existing target (`earlier`), the new file
// first takes its owner, group, extended attributes and mode; No, with
// nothing left behind, when it cannot take one of them or the folder has no
// room for it.
Replaced replaceByNewFile(const QByteArray &target, const struct stat *earlier,
                          QByteArrayView bytes, const QString &path)
{
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(path, systemReason(error)));
    };
    const QByteArray folder = folderOf(target);
    // QSaveFile's own texts are not the system's: the folder is asked first.
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        if (earlier && (errno == EACCES || errno == EPERM))
            return Replaced::No;
        throw createError(errno);
    }
    QSaveFile file(QFile::decodeName(target));
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno != 0 ? errno : EIO;
        if (earlier && (error == EACCES || error == EPERM || outOfRoom(error)))
            return Replaced::No;
        throw createError(error);
    }
    const int fd = file.handle();
    // A new document has 0666 less the umask from QSaveFile; in the place of
    // an earlier file the new one takes what that one had.
    if (earlier &&
        (::fchown(fd, earlier->st_uid, earlier->st_gid) != 0 ||
         !copyExtendedAttributes(target, fd) || ::fchmod(fd, earlier->st_mode & 07777) != 0))
        return Replaced::No; // QSaveFile removes the new file

    errno = 0;
    // QSaveFile::commit does not report a failed flush to disk: it is done
    // and checked here first.
    const bool written = file.write(bytes.data(), bytes.size()) == bytes.size() && ::fsync(fd) == 0;
    const int writeError = written ? 0 : errno;
    if (!written) {
        file.cancelWriting();
        if (earlier && outOfRoom(writeError))
            return Replaced::No;
        throw FileError(streamWriteErrorText());
    }
    if (!file.commit()) {
        if (file.error() != QFileDevice::RenameError)
            throw FileError(streamWriteErrorText());
        const int error = errno != 0 ? errno : EIO;
        if (earlier && (error == EACCES || error == EPERM))
            return Replaced::No;
        throw createError(error);
    }
    syncFolder(folder);
    return Replaced::Yes;
}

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
    return std::max<qint64>(qint64(limit.rlim_cur) - std::max<qint64>(used, 0), 0);
}

// What the control groups this process runs in still allow it (-1: no
// limit): in version 1 of them ("memory.limit_in_bytes") or version 2
// ("memory.max"), from its own group up to the root.
qint64 underGroupLimit()
{
    QFile membership(QStringLiteral("/proc/self/cgroup"));
    if (!membership.open(QIODevice::ReadOnly))
        return -1;
    QByteArray group, hierarchy, limitName, usageName;
    for (const QByteArray &line : membership.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() != 3)
            continue;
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
    if (!group.startsWith('/'))
        return -1;
    const auto number = [](const QByteArray &file, bool *ok) {
        QFile value(QFile::decodeName(file));
        *ok = value.open(QIODevice::ReadOnly);
        return *ok ? value.readAll().trimmed().toLongLong(ok) : 0;
    };
    qint64 least = -1;
    for (;;) {
        const QByteArray folder = hierarchy + (group == "/" ? QByteArray() : group) + '/';
        bool limited = false, counted = false;
        const qint64 limit = number(folder + limitName, &limited); // "max": no limit
        const qint64 used = number(folder + usageName, &counted);
        if (limited && counted) {
            const qint64 left = std::max<qint64>(limit - used, 0);
            least = least < 0 ? left : std::min(least, left);
        }
        if (group == "/")
            break;
        group = folderOf(group);
    }
    return least;
}

} // namespace

QString systemReason(int error)
{
    // The English text whatever the user's locale: the error texts around it
    // are English too.
#ifdef __GLIBC__
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const char *text =
        cLocale != locale_t(nullptr) ? strerror_l(error, cLocale) : std::strerror(error);
#else
    const char *text = std::strerror(error);
#endif
    return trimReason(QString::fromLocal8Bit(text));
}

void writeDocumentFile(const QString &path, QByteArrayView bytes)
{
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(path, systemReason(error)));
    };
    const QByteArray target =
        resolveLinks(QFile::encodeName(QFileInfo(path).absoluteFilePath()), path);
    struct stat st;
    if (::lstat(target.constData(), &st) != 0) {
        if (errno != ENOENT)
            throw createError(errno);
        replaceByNewFile(target, nullptr, bytes, path);
        return;
    }
    if (S_ISDIR(st.st_mode))
        throw createError(EISDIR);
    if (S_ISLNK(st.st_mode)) // put there since the links were followed
        throw createError(EACCES);
    if (!S_ISREG(st.st_mode))
        throw FileError(cannotCreateText(path, notAFileReason()));
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        throw createError(errno);
    if (canReplace(folderOf(target), st, bytes.size()) &&
        replaceByNewFile(target, &st, bytes, path) == Replaced::Yes)
        return;

    FileDescriptor file(openRetrying(target.constData(), O_RDWR | O_NOFOLLOW | NoWait));
    if (file.get() < 0)
        throw createError(errno);
    if (::fstat(file.get(), &st) != 0)
        throw createError(errno);
    if (!S_ISREG(st.st_mode))
        throw FileError(cannotCreateText(path, notAFileReason()));
    writeInPlace(file.get(), bytes, path);
    if (!file.close())
        throw FileError(streamWriteErrorText());
}

PrivateFile::PrivateFile(const QString &path) : m_path(path), m_lock(-1)
{
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(path, systemReason(error)));
    };
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // The lock belongs to the file the name leads to once it is held: a file
    // removed or replaced meanwhile is let go and the name opened again.
    for (int attempt = 0;; ++attempt) {
        FileDescriptor file(
            openRetrying(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | NoWait, 0600));
        if (file.get() < 0) {
            const int error = errno;
            // A link at the path goes; its target stays as it is.
            struct stat st;
            if (error == ELOOP && attempt < 100 && ::lstat(name.constData(), &st) == 0 &&
                S_ISLNK(st.st_mode)) {
                if (::unlink(name.constData()) != 0)
                    throw createError(errno);
                continue;
            }
            throw createError(error);
        }
        struct stat opened;
        if (::fstat(file.get(), &opened) != 0)
            throw createError(errno);
        if (!S_ISREG(opened.st_mode))
            throw FileError(cannotCreateText(path, notAFileReason()));
        int locked;
        do
            locked = ::flock(file.get(), LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0)
            throw createError(errno);
        struct stat named;
        if (::lstat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            // For its owner alone, as a new one is.
            if ((opened.st_mode & 077) != 0)
                ::fchmod(file.get(), 0600);
            m_lock = file.release();
            return;
        }
        if (attempt == 100)
            throw createError(EAGAIN);
    }
}

PrivateFile::~PrivateFile()
{
    ::close(int(m_lock)); // lets the lock go
}

void PrivateFile::write(QByteArrayView bytes)
{
    struct stat st;
    const bool wasEmpty = ::fstat(int(m_lock), &st) == 0 && st.st_size == 0;
    try {
        writeInPlace(int(m_lock), bytes, m_path);
    } catch (const FileError &) {
        // A file made for this write and not written goes again.
        if (wasEmpty)
            ::unlink(QFile::encodeName(QFileInfo(m_path).absoluteFilePath()).constData());
        throw;
    }
}

qint64 availableMemory()
{
    qint64 least = std::numeric_limits<qint64>::max();
    for (const qint64 bytes :
         {procValue("/proc/meminfo", "MemAvailable:"),
          underLimit(RLIMIT_AS, procValue("/proc/self/status", "VmSize:")),
          underLimit(RLIMIT_DATA, procValue("/proc/self/status", "VmData:")), underGroupLimit()}) {
        if (bytes >= 0)
            least = std::min(least, bytes);
    }
    return least;
}

QString temporaryFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        throw FileError(QStringLiteral("The system reports no private folder for temporary files"));
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace vendaro
