// The POSIX half of reading and writing document files with the system's
// own calls, and the system's error texts.
#include "documentfile_p.h"

#include "filelinks.h"
#include "fileowner.h"
#include "interruptedsaves.h"
#include "systemfile_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace vendaro
{

using namespace fileparts;

namespace
{

// A write past the process's file-size limit ("prlimit --fsize") raises
// SIGXFSZ, which by default ends the program with the document unsaved. With
// a handler that does nothing the write fails instead (EFBIG), and the save
// reports it like a full disk. A handler rather than SIG_IGN, so that
// programs started from here get the default again.
void noteFileSizeSignal(int) {}

} // namespace

void fileparts::keepFileSizeLimitFromEndingProgram()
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
    // A save of this file that did not end is settled before it is read;
    // one that another copy of the program is making now is not waited for.
    if (const int error = finishInterruptedSave(file.get(), st); error != 0 && error != EBUSY)
        throw FileError(cannotOpenText(path, interruptedSaveReason(systemReason(error))));
    if (::fstat(file.get(), &st) != 0)
        throw openError(errno);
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
    // A read that ends before the size the system gave is a failing file
    // system, unless the file really is shorter now.
    if (used < qsizetype(st.st_size)) {
        struct stat now;
        if (::fstat(file.get(), &now) != 0)
            throw openError(errno);
        if (now.st_size > used)
            throw FileError(cannotOpenText(path, shortReadReason()));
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
    // A read that ends before the size the system gave is a failing file
    // system, unless the file really is shorter now.
    if (used < qsizetype(st.st_size)) {
        if (::fstat(fd, &st) != 0)
            return false;
        if (st.st_size > used) {
            errno = EIO;
            return false;
        }
    }
    data.truncate(used);
    return true;
}

// Puts the bytes in the file's place and syncs them. False, with errno set,
// when a call fails; the file may then hold part of them.
bool replaceContent(int fd, QByteArrayView bytes)
{
    errno = 0;
    return writeAt(fd, bytes, 0) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// Writes the earlier bytes back whole. False when the file still fails.
bool putBack(int fd, QByteArrayView earlier)
{
    const int error = errno;
    const bool back = replaceContent(fd, earlier);
    if (back)
        errno = error;
    return back;
}

} // namespace

// Writes the new bytes into the open file itself: the earlier bytes are kept,
// and should the write or the flush fail, they are written back.
void fileparts::writeInPlace(int fd, QByteArrayView bytes, const QString &path)
{
    QByteArray earlier;
    if (!readWhole(fd, earlier))
        throw FileError(cannotCreateText(path, systemReason(errno)));
    if (!replaceContent(fd, bytes)) {
        putBack(fd, earlier);
        throw FileError(streamWriteErrorText());
    }
}

// ---- The earlier text of a save in place ----------------------------------------
//
// A file written in place holds neither text while it is written: killed or
// stopped by a failing disk there, it would keep the new text's start and the
// earlier text's end. So the earlier bytes are first written, synced, to a
// backup of the program's own, in the user's data folder (the file's own
// folder is often one that takes no new file, which is why the file is
// written in place at all), named after the file's device and inode. Once the
// new bytes are synced the backup goes. A backup found at a later Open or
// Save of that file is a save that did not end: the file keeps the new text
// if it holds it whole, else it gets its earlier text back; then the backup
// goes. A backup holds the file's birth time where the file system has one,
// so that a later file given the same inode is never taken for it.

namespace
{

constexpr char BackupSuffix[] = ".backup";
constexpr char PartialSuffix[] = ".partial";

QByteArray backupFolderName()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    return QFile::encodeName(data + QStringLiteral("/vendaro2/interrupted-saves"));
}

// The backup folder, made (for this user alone) when `make` says so; -1 with
// errno set when there is none.
int openBackupFolder(bool make)
{
    const QByteArray name = backupFolderName();
    if (name.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    int folder = openRetrying(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == ENOENT && make) {
        const qsizetype slash = name.lastIndexOf('/');
        if (!QDir().mkpath(QFile::decodeName(name.left(slash))))
            return -1;
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return -1;
        folder = openRetrying(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return folder;
}

QByteArray backupKey(const struct stat &st)
{
    return QByteArray::number(quint64(st.st_dev), 16) + '-' +
           QByteArray::number(quint64(st.st_ino), 16);
}

// The file's birth time as text, "-" where the file system keeps none.
QByteArray birthTime(int fd)
{
#ifdef STATX_BTIME
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return QByteArray::number(qint64(sx.stx_btime.tv_sec)) + '.' +
               QByteArray::number(sx.stx_btime.tv_nsec);
#endif
    Q_UNUSED(fd);
    return "-";
}

bool syncFolderHeld(int folder)
{
    return ::fsync(folder) == 0;
}

// Removes the files of the folder whose names `matches` takes and that no
// running save holds locked (a save holds its files locked while it writes
// them): what saves stopped part-way left behind. Only this user's regular
// files are touched.
template <typename Matches> void removeUnheldFiles(int folder, Matches matches)
{
    const int listed = openAtRetrying(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR *dir = ::fdopendir(listed);
    if (dir == nullptr) {
        ::close(listed);
        return;
    }
    QList<QByteArray> stale;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!matches(name))
            continue;
        const FileDescriptor held(
            openAtRetrying(folder, name.constData(), O_RDONLY | O_NOFOLLOW | NoWait));
        struct stat st;
        if (held.get() >= 0 && ::fstat(held.get(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && ::flock(held.get(), LOCK_EX | LOCK_NB) == 0)
            stale << name;
    }
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(stale))
        ::unlinkat(folder, name.constData(), 0);
}

// Removes the partial backups of saves that were stopped before their backup
// was complete.
void removeStalePartials(int folder)
{
    removeUnheldFiles(folder, [](const QByteArray &name) { return name.endsWith(PartialSuffix); });
}

// The path of the open file as the system knows it, for the start's look
// at what saves left; `path` made absolute where the system does not say.
QString savedPath(int fd, const QString &path)
{
    char link[4096];
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = ::readlink(proc.constData(), link, sizeof link);
    if (size > 0 && size < ssize_t(sizeof link) && link[0] == '/')
        return QFile::decodeName(QByteArray(link, size));
    return QFileInfo(path).absoluteFilePath();
}

// The backup of one save in place, locked while the save runs.
class Backup
{
public:
    // Writes and syncs the earlier bytes of the file `fd` (`st`). Throws
    // FileError("Cannot create file ...") with the system's reason when the
    // backup cannot be had; nothing is left then.
    Backup(int fd, const struct stat &st, QByteArrayView earlier, QByteArrayView bytes,
           const QString &path)
    {
        const auto createError = [&](int error) {
            return FileError(cannotCreateText(path, systemReason(error)));
        };
        m_folder.reset(openBackupFolder(true));
        if (m_folder.get() < 0)
            throw createError(errno);
        removeStalePartials(m_folder.get());
        m_name = backupKey(st) + BackupSuffix;
        const QByteArray partial = backupKey(st) + '.' +
                                   QByteArray::number(QRandomGenerator::global()->generate(), 36) +
                                   PartialSuffix;
        m_file.reset(openAtRetrying(m_folder.get(), partial.constData(),
                                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (m_file.get() < 0)
            throw createError(errno);
        bool renamed = false;
        const auto removePartial = qScopeGuard([&] {
            if (!renamed)
                ::unlinkat(m_folder.get(), partial.constData(), 0);
        });
        InPlaceBackup about;
        about.born = birthTime(fd);
        about.newSize = bytes.size();
        about.newDigest = newTextDigest(bytes);
        about.earlierSize = earlier.size();
        about.file = savedPath(fd, path);
        const QByteArray header = inPlaceBackupHeader(about);
        errno = 0;
        if (::flock(m_file.get(), LOCK_EX) != 0 || !writeAt(m_file.get(), header, 0) ||
            !writeAt(m_file.get(), earlier, off_t(header.size())) || ::fsync(m_file.get()) != 0)
            throw createError(errno != 0 ? errno : EIO);
        if (::renameat(m_folder.get(), partial.constData(), m_folder.get(), m_name.constData()) !=
            0)
            throw createError(errno);
        renamed = true;
        if (!syncFolderHeld(m_folder.get())) {
            const int error = errno;
            ::unlinkat(m_folder.get(), m_name.constData(), 0);
            throw createError(error);
        }
    }
    Backup(const Backup &) = delete;
    Backup &operator=(const Backup &) = delete;

    // The new or the earlier bytes are synced in the file: the backup goes.
    // One left by a failure here goes at the next Open or Save.
    void remove() { ::unlinkat(m_folder.get(), m_name.constData(), 0); }

private:
    FileDescriptor m_folder;
    FileDescriptor m_file;
    QByteArray m_name;
};

} // namespace

// Writes the bytes in place with a backup of the earlier ones, so that every
// stop and every failing call leaves the earlier or the new text.
void fileparts::writeInPlaceKeepingBackup(int fd, const struct stat &st, QByteArrayView bytes,
                                          const QString &path)
{
    QByteArray earlier;
    if (!readWhole(fd, earlier))
        throw FileError(cannotCreateText(path, systemReason(errno)));
    if (earlier == bytes)
        return;
    Backup backup(fd, st, earlier, bytes, path);
    reachInPlaceStep(InPlaceStep::BackupKept);
    errno = 0;
    const bool written = writeAt(fd, bytes, 0);
    reachInPlaceStep(InPlaceStep::FileWritten);
    if (written && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0) {
        reachInPlaceStep(InPlaceStep::NewTextSynced);
        backup.remove();
        return;
    }
    // Kept when the earlier bytes cannot be put back either: the next Open
    // or Save puts them back.
    if (putBack(fd, earlier))
        backup.remove();
    throw FileError(streamWriteErrorText());
}

int fileparts::finishInterruptedSave(int fd, const struct stat &st)
{
    const FileDescriptor folder(openBackupFolder(false));
    if (folder.get() < 0)
        return 0;
    removeStalePartials(folder.get());
    const QByteArray name = backupKey(st) + BackupSuffix;
    const FileDescriptor backup(
        openAtRetrying(folder.get(), name.constData(), O_RDONLY | O_NOFOLLOW | NoWait));
    if (backup.get() < 0)
        return errno == ENOENT ? 0 : errno;
    // A save of this file running now holds it.
    if (::flock(backup.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EBUSY : errno;
    struct stat held;
    struct stat named;
    if (::fstat(backup.get(), &held) != 0)
        return errno;
    if (::fstatat(folder.get(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_ino != held.st_ino || named.st_dev != held.st_dev)
        return 0; // that save ended meanwhile
    QByteArray content;
    if (!readWhole(backup.get(), content))
        return errno;
    const auto removeBackup = [&] {
        if (::unlinkat(folder.get(), name.constData(), 0) != 0)
            return errno;
        return syncFolderHeld(folder.get()) ? 0 : errno;
    };
    InPlaceBackup about;
    const qsizetype at = readInPlaceBackup(content, about);
    // Only ever renamed into place whole; one that is not is no backup of ours.
    if (at < 0)
        return removeBackup();
    // Another file, given the inode of the one that was saved.
    if (about.born != birthTime(fd))
        return removeBackup();
    QByteArray now;
    if (!readWhole(fd, now))
        return errno;
    if (now.size() == about.newSize && newTextDigest(now) == about.newDigest)
        return removeBackup();
    // The earlier text goes back, through a descriptor that may write.
    const FileDescriptor writable(openRetrying(
        ("/proc/self/fd/" + QByteArray::number(fd)).constData(), O_RDWR | O_CLOEXEC | NoWait));
    if (writable.get() < 0)
        return errno;
    struct stat reopened;
    if (::fstat(writable.get(), &reopened) != 0)
        return errno;
    if (reopened.st_ino != st.st_ino || reopened.st_dev != st.st_dev)
        return EACCES;
    if (!putBack(writable.get(), QByteArrayView(content).sliced(at)))
        return errno != 0 ? errno : EIO;
    return removeBackup();
}

namespace
{

// Whether the volume of device `device` holds the nearest folder of `file`
// that is there: else the file's disk is not plugged in or mounted now.
bool volumeThere(const QByteArray &file, dev_t device)
{
    QByteArray folder = file;
    while (folder.size() > 1) {
        folder.truncate(std::max<qsizetype>(folder.lastIndexOf('/'), 1));
        struct stat st;
        if (::stat(folder.constData(), &st) == 0)
            return S_ISDIR(st.st_mode) && st.st_dev == device;
    }
    return false;
}

} // namespace

void settleInterruptedSaves()
{
    const FileDescriptor folder(openBackupFolder(false));
    if (folder.get() < 0)
        return;
    removeStalePartials(folder.get());
    QList<QByteArray> names;
    {
        const int listed = openAtRetrying(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (dir == nullptr) {
            if (listed >= 0)
                ::close(listed);
            return;
        }
        while (const dirent *entry = ::readdir(dir))
            if (QByteArrayView(entry->d_name).endsWith(BackupSuffix))
                names << QByteArray(entry->d_name);
        ::closedir(dir);
    }
    for (const QByteArray &name : std::as_const(names)) {
        QByteArray content;
        {
            const FileDescriptor backup(
                openAtRetrying(folder.get(), name.constData(), O_RDONLY | O_NOFOLLOW | NoWait));
            if (backup.get() < 0 || !readWhole(backup.get(), content))
                continue;
        }
        InPlaceBackup about;
        const bool whole = readInPlaceBackup(content, about) >= 0;
        const QByteArray file = QFile::encodeName(about.file);
        if (whole) {
            const FileDescriptor saved(openRetrying(file.constData(), O_RDONLY | NoWait));
            struct stat st;
            if (saved.get() >= 0 && ::fstat(saved.get(), &st) == 0 && S_ISREG(st.st_mode) &&
                backupKey(st) + BackupSuffix == name) {
                finishInterruptedSave(saved.get(), st);
                continue;
            }
            bool read = false;
            const dev_t device = dev_t(name.left(name.indexOf('-')).toULongLong(&read, 16));
            if (!read || !volumeThere(file, device))
                continue;
        }
        removeUnheldFiles(folder.get(), [&](const QByteArray &entry) { return entry == name; });
    }
}

namespace
{

void syncFolder(int folder)
{
    const FileDescriptor dir(openAtRetrying(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

enum class Replaced { Yes, No };

// The start of the name of a new file that a save writes beside the target,
// hidden and saying what it is: ".autorun.inf.unsaved-<random>".
QByteArray temporaryPrefix(const Place &place)
{
    return '.' + place.name + ".unsaved-";
}

// Removes the new files of saves of this target that were stopped before
// they were placed.
void removeStaleTemporaries(const Place &place)
{
    const QByteArray prefix = temporaryPrefix(place);
    removeUnheldFiles(place.folder.get(),
                      [&](const QByteArray &name) { return name.startsWith(prefix); });
}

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
    if (::faccessat(place.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        if (earlier && (errno == EACCES || errno == EPERM))
            return Replaced::No;
        throw createError(errno);
    }
    // A name of its own beside the target: made anew (O_EXCL), never
    // through a link.
    removeStaleTemporaries(place);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary =
            temporaryPrefix(place) + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = openAtRetrying(place.folder.get(), temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) {
            const int error = errno;
            if (refusal(error))
                return Replaced::No;
            throw createError(error);
        }
    }
    FileDescriptor file(fd);
    // Held locked until it is placed, so that no other save takes it for one
    // left by a save that was stopped.
    ::flock(fd, LOCK_EX);
    bool placed = false;
    const auto removeTemporary = qScopeGuard([&] {
        if (!placed)
            ::unlinkat(place.folder.get(), temporary.constData(), 0);
    });
    // A new document has 0666 less the umask; in the place of an earlier
    // file the new one takes what that one had.
    if (earlier && !takeIdentity(place, fd, *earlier))
        return Replaced::No;

    errno = 0;
    const bool written = writeAt(fd, bytes, 0) && ::fsync(fd) == 0 && file.close();
    if (!written) {
        const int error = errno;
        if (earlier && outOfRoom(error))
            return Replaced::No;
        throw FileError(streamWriteErrorText());
    }
    if (::renameat(place.folder.get(), temporary.constData(), place.folder.get(),
                   place.name.constData()) != 0) {
        int error = errno;
        // A link put at the name since it was looked at, by another user
        // in a sticky folder.
        struct stat now;
        if ((error == EPERM || error == EACCES) &&
            ::fstatat(place.folder.get(), place.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(now.st_mode))
            error = EACCES;
        else if (refusal(error) && !outOfRoom(error))
            return Replaced::No;
        throw createError(error);
    }
    placed = true;
    syncFolder(place.folder.get());
    return Replaced::Yes;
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
    if (::fstatat(place.folder.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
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
    if (::faccessat(place.folder.get(), place.name.constData(), W_OK, AT_EACCESS) != 0)
        throw createError(errno);
    {
        // What an interrupted save left of this file is settled first.
        const FileDescriptor held(openAtRetrying(place.folder.get(), place.name.constData(),
                                                 O_RDONLY | O_NOFOLLOW | NoWait));
        if (held.get() >= 0 && ::fstat(held.get(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (const int error = finishInterruptedSave(held.get(), st); error != 0)
                throw FileError(
                    cannotCreateText(path, error == EBUSY ? inUseReason() : systemReason(error)));
        }
    }
    if (canReplace(place.folder.get(), st, bytes.size()) &&
        replaceByNewFile(place, &st, bytes, path) == Replaced::Yes)
        return;

    FileDescriptor file(
        openAtRetrying(place.folder.get(), place.name.constData(), O_RDWR | O_NOFOLLOW | NoWait));
    if (file.get() < 0)
        throw createError(errno == ELOOP ? EACCES : errno); // a link put there meanwhile
    if (::fstat(file.get(), &st) != 0)
        throw createError(errno);
    if (!S_ISREG(st.st_mode))
        throw FileError(cannotCreateText(path, notAFileReason()));
    writeInPlaceKeepingBackup(file.get(), st, bytes, path);
    // The new bytes are synced by now: a close that fails takes none of them.
    file.close();
}

} // namespace vendaro
