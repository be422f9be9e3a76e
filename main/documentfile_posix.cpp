// The POSIX half of the file code: reading and writing files with the
// system's own calls, the program's private file and its folder, the memory
// left, the system's error texts.
#include "documentfile_p.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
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

// A write past the process's file-size limit ("prlimit --fsize") raises
// SIGXFSZ, which by default ends the program with the document unsaved. With
// a handler that does nothing the write fails instead (EFBIG), and the save
// reports it like a full disk. A handler rather than SIG_IGN, so that
// programs started from here get the default again.
void noteFileSizeSignal(int) {}

void keepFileSizeLimitFromEndingProgram()
{
    static const bool installed = [] {
        struct sigaction action {
        };
        action.sa_handler = noteFileSizeSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return ::sigaction(SIGXFSZ, &action, nullptr) == 0;
    }();
    Q_UNUSED(installed);
}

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
    if (!editorCanHold(st.st_size, 0, 0))
        throw capacityError();
    const FileDescriptor file(openRetrying(name.constData(), O_RDONLY | NoWait));
    if (file.get() < 0)
        throw openError(errno);
    // The name may lead elsewhere by now.
    if (::fstat(file.get(), &st) != 0)
        throw openError(errno);
    refuseUnlessFile(st);
    if (!editorCanHold(st.st_size, 0, 0))
        throw capacityError();

    QByteArray data(st.st_size > 0 ? qsizetype(st.st_size) + 1 : 65536, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size()) {
            // The file grew while it was read: weighed again.
            if (!editorCanHold(2 * used, 0, 0))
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

// Folders held open while a save finds its way: every step from one folder to
// the next is taken relative to the folder before, so that nothing swapped
// in after a check can lead the save elsewhere. O_PATH where the system has
// it, so that a folder this user may only pass through can be held too.
#ifdef O_PATH
constexpr int HeldFolder = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int HeldFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

int openAtRetrying(int folder, const char *name, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::openat(folder, name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Linux's rule for links in shared folders ("protected_symlinks"), applied
// whatever the system's setting: a link in a folder that is sticky and
// writable by everyone is followed only when it belongs to this user or to
// the folder's owner, so that no other user can lead a write elsewhere.
bool mayFollow(const struct stat &folder, const struct stat &link)
{
    if (link.st_uid == ::geteuid())
        return true;
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == folder.st_uid;
}

// The link that names the file itself is followed only when it belongs to
// this user or to the superuser, in any folder: in a folder another user
// owns, that user could otherwise put a link in the place of the file the
// document came from, and the save would write wherever it leads.
bool mayFollowToFile(const struct stat &link)
{
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

// Where a save writes: a folder held open and the name in it.
struct Place {
    int folder = -1; // owned
    QByteArray name;

    Place() = default;
    Place(const Place &) = delete;
    Place &operator=(const Place &) = delete;
    ~Place()
    {
        if (folder >= 0)
            ::close(folder);
    }
    void hold(int fd)
    {
        if (folder >= 0)
            ::close(folder);
        folder = fd;
    }
    // The folder's path as the system knows it now, for calls that take one.
    QByteArray viaProc() const
    {
        return "/proc/self/fd/" + QByteArray::number(folder) + '/' + name;
    }
};

// Finds the folder and the name a save writes to, the way the system itself
// follows a path: ".." leads to the parent of the folder reached so far, so
// that "<link to a folder>/../autorun.inf" names the file beside the link's
// target, as Open finds it. Links are followed where mayFollow and, for the
// file's own name, mayFollowToFile allow it; elsewhere the save is refused:
// "Permission denied". The name may be of a file yet to be made.
void locate(const QString &path, Place &place)
{
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(path, systemReason(error)));
    };
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        throw createError(ENOENT);
    place.hold(openRetrying(native.startsWith('/') ? "/" : ".", HeldFolder));
    if (place.folder < 0)
        throw createError(errno);
    QList<QByteArray> pending = native.split('/');
    int links = 0;
    // Reads the link `part` of the folder held and puts its parts first.
    const auto follow = [&](const QByteArray &part) {
        if (++links > 40)
            throw createError(ELOOP);
        std::vector<char> buffer(4096);
        ssize_t n;
        while ((n = ::readlinkat(place.folder, part.constData(), buffer.data(), buffer.size())) ==
               ssize_t(buffer.size()))
            buffer.resize(buffer.size() * 2);
        if (n < 0)
            throw createError(errno);
        const QByteArray link(buffer.data(), n);
        if (link.startsWith('/')) {
            place.hold(openRetrying("/", HeldFolder));
            if (place.folder < 0)
                throw createError(errno);
        }
        pending = link.split('/') + pending;
    };
    for (;;) {
        pending.removeIf([](const QByteArray &p) { return p.isEmpty() || p == "."; });
        if (pending.isEmpty()) // the path names a folder
            throw createError(EISDIR);
        const QByteArray part = pending.takeFirst();
        const bool last = pending.isEmpty();
        struct stat folder;
        if (::fstat(place.folder, &folder) != 0)
            throw createError(errno);
        if (part == "..") {
            if (last)
                throw createError(EISDIR);
            place.hold(openAtRetrying(place.folder, "..", HeldFolder));
            if (place.folder < 0)
                throw createError(errno);
            continue;
        }
        struct stat st;
        const bool exists =
            ::fstatat(place.folder, part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT)
            throw createError(errno);
        if (exists && S_ISLNK(st.st_mode)) {
            if (!mayFollow(folder, st) || (last && !mayFollowToFile(st)))
                throw createError(EACCES);
            follow(part);
            continue;
        }
        if (last) {
            place.name = part;
            return;
        }
        if (!exists) // a missing folder
            throw createError(ENOENT);
        // O_NOFOLLOW: a link put in the folder's place since it was looked
        // at is not followed; the part is looked at again.
        const int next = openAtRetrying(place.folder, part.constData(), HeldFolder | O_NOFOLLOW);
        if (next < 0) {
            const int error = errno;
            if ((error == ELOOP || error == ENOTDIR) &&
                ::fstatat(place.folder, part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode)) {
                pending.prepend(part);
                if (++links > 40)
                    throw createError(ELOOP);
                continue;
            }
            throw createError(error);
        }
        place.hold(next);
    }
}

void syncFolder(int folder)
{
    const FileDescriptor dir(openAtRetrying(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
bool copyExtendedAttributes(const Place &place, int to)
{
#ifdef Q_OS_LINUX
    // Read by name within the folder held, without the right to read the file.
    const QByteArray from = place.viaProc();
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
    Q_UNUSED(place);
    Q_UNUSED(to);
#endif
    return true;
}

// Whether a new file put in the place of the existing one can keep its
// identity, as far as can be told before making it (replaceByNewFile asks
// the folder).
bool canReplace(int folder, const struct stat &st, qsizetype size)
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
    if (::fstatvfs(folder, &fs) == 0 &&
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
// target. For an existing target (`earlier`), the new file first takes its
// owner, group, extended attributes and mode; No, with nothing left behind,
// when it cannot take one of them or the folder has no room for it.
// Our own rather than QSaveFile: QSaveFile makes and renames its files by
// path and follows a link at the name, so a link planted after the checks
// would lead it elsewhere; here both happen within the folder held.
Replaced replaceByNewFile(const Place &place, const struct stat *earlier, QByteArrayView bytes,
                          const QString &path)
{
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(path, systemReason(error)));
    };
    const auto refusal = [&](int error) {
        return earlier && (error == EACCES || error == EPERM || outOfRoom(error));
    };
    // The folder is asked first, for the system's own reason.
    if (::faccessat(place.folder, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        if (earlier && (errno == EACCES || errno == EPERM))
            return Replaced::No;
        throw createError(errno);
    }
    // A name of its own beside the target: made anew (O_EXCL), never
    // through a link.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary =
            place.name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = openAtRetrying(place.folder, temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) {
            const int error = errno;
            if (refusal(error))
                return Replaced::No;
            throw createError(error);
        }
    }
    FileDescriptor file(fd);
    bool placed = false;
    const auto removeTemporary = qScopeGuard([&] {
        if (!placed)
            ::unlinkat(place.folder, temporary.constData(), 0);
    });
    // A new document has 0666 less the umask; in the place of an earlier
    // file the new one takes what that one had.
    if (earlier &&
        (::fchown(fd, earlier->st_uid, earlier->st_gid) != 0 ||
         !copyExtendedAttributes(place, fd) || ::fchmod(fd, earlier->st_mode & 07777) != 0))
        return Replaced::No;

    errno = 0;
    const bool written = writeAt(fd, bytes, 0) && ::fsync(fd) == 0 && file.close();
    if (!written) {
        const int error = errno;
        if (earlier && outOfRoom(error))
            return Replaced::No;
        throw FileError(streamWriteErrorText());
    }
    if (::renameat(place.folder, temporary.constData(), place.folder, place.name.constData()) !=
        0) {
        int error = errno;
        // A link put at the name since it was looked at, by another user
        // in a sticky folder.
        struct stat now;
        if ((error == EPERM || error == EACCES) &&
            ::fstatat(place.folder, place.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(now.st_mode))
            error = EACCES;
        else if (refusal(error) && !outOfRoom(error))
            return Replaced::No;
        throw createError(error);
    }
    placed = true;
    syncFolder(place.folder);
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
    keepFileSizeLimitFromEndingProgram();
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(path, systemReason(error)));
    };
    Place place;
    locate(path, place);
    struct stat st;
    if (::fstatat(place.folder, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            throw createError(errno);
        replaceByNewFile(place, nullptr, bytes, path);
        return;
    }
    if (S_ISDIR(st.st_mode))
        throw createError(EISDIR);
    if (S_ISLNK(st.st_mode)) // put there since the links were followed
        throw createError(EACCES);
    if (!S_ISREG(st.st_mode))
        throw FileError(cannotCreateText(path, notAFileReason()));
    if (::faccessat(place.folder, place.name.constData(), W_OK, AT_EACCESS) != 0)
        throw createError(errno);
    if (canReplace(place.folder, st, bytes.size()) &&
        replaceByNewFile(place, &st, bytes, path) == Replaced::Yes)
        return;

    FileDescriptor file(
        openAtRetrying(place.folder, place.name.constData(), O_RDWR | O_NOFOLLOW | NoWait));
    if (file.get() < 0)
        throw createError(errno == ELOOP ? EACCES : errno); // a link put there meanwhile
    if (::fstat(file.get(), &st) != 0)
        throw createError(errno);
    if (!S_ISREG(st.st_mode))
        throw FileError(cannotCreateText(path, notAFileReason()));
    writeInPlace(file.get(), bytes, path);
    if (!file.close())
        throw FileError(streamWriteErrorText());
}

PrivateFile::PrivateFile(const QString &path, const std::function<void()> &whileWaiting)
    : m_path(path), m_lock(-1)
{
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(path, systemReason(error)));
    };
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QElapsedTimer waited;
    waited.start();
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
        // Asked again and again rather than waited for, so that the wait
        // has an end and the windows are drawn meanwhile.
        while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                throw createError(errno);
            if (waited.hasExpired(privateFileWait()))
                throw FileError(cannotCreateText(path, inUseReason()));
            if (whileWaiting)
                whileWaiting();
            ::usleep(20000);
        }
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
    keepFileSizeLimitFromEndingProgram();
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
