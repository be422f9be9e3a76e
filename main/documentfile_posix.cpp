// The POSIX half of reading and writing document files with the system's
// own calls, and the system's error texts.
#include "documentfile_p.h"

#include "filelinks.h"
#include "fileowner.h"
#include "systemfile_p.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <locale.h>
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

} // namespace

// Writes the new bytes into the open file itself, as careful editors do
// where a new file could not keep the earlier one's identity: the earlier
// bytes are kept, and should the write or the flush fail, they are written
// back.
void fileparts::writeInPlace(int fd, QByteArrayView bytes, const QString &path)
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

namespace
{

void syncFolder(int folder)
{
    const FileDescriptor dir(openAtRetrying(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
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
    if (::faccessat(place.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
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
    writeInPlace(file.get(), bytes, path);
    if (!file.close())
        throw FileError(streamWriteErrorText());
}

} // namespace vendaro
