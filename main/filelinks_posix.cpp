// The way to the file a save writes, walked folder by folder with each one
// held open, and the symbolic links on it that may be followed.
#include "filelinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/stat.h>
#include <vector>

namespace vendaro::fileparts
{

namespace
{

// Folders held open while a save finds its way: every step from one folder to
// the next is taken relative to the folder before, so that nothing swapped
// in after a check can lead the save elsewhere. O_PATH where the system has
// it, so that a folder this user may only pass through can be held too.
#ifdef O_PATH
constexpr int HeldFolder = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int HeldFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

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

} // namespace

QString fullNativePath(const QString &path)
{
    // ".." leads where the system takes it, to the parent of the folder a
    // link before it names: that part of the path is resolved by the system.
    // A current folder that is gone has no name: the path is named as given.
    const QString current = QDir::isAbsolutePath(path) ? QString() : QDir::currentPath();
    if (!QDir::isAbsolutePath(path) && current.isEmpty())
        return QDir::cleanPath(path);
    QString absolute = current.isEmpty() ? path : current + u'/' + path;
    const qsizetype up = absolute.lastIndexOf(QStringLiteral("/.."));
    if (up >= 0 && (up + 3 == absolute.size() || absolute.at(up + 3) == u'/')) {
        const QString resolved = QFileInfo(absolute.left(up + 3)).canonicalFilePath();
        if (!resolved.isEmpty())
            absolute = resolved + absolute.mid(up + 3);
    }
    return QDir::cleanPath(absolute);
}

// Our own rather than QFileInfo::canonicalFilePath: that one resolves the
// path by name, so a link put on the way after it looked would still lead
// the save; here every step is taken from the folder held.
void locate(const QString &path, Place &place)
{
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(path, systemReason(error)));
    };
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        throw createError(ENOENT);
    place.folder.reset(openRetrying(native.startsWith('/') ? "/" : ".", HeldFolder));
    if (place.folder.get() < 0)
        throw createError(errno);
    QList<QByteArray> pending = native.split('/');
    int links = 0;
    // Reads the link `part` of the folder held and puts its parts first.
    const auto follow = [&](const QByteArray &part) {
        if (++links > 40)
            throw createError(ELOOP);
        std::vector<char> buffer(4096);
        ssize_t n;
        while ((n = ::readlinkat(place.folder.get(), part.constData(), buffer.data(),
                                 buffer.size())) == ssize_t(buffer.size()))
            buffer.resize(buffer.size() * 2);
        if (n < 0)
            throw createError(errno);
        const QByteArray link(buffer.data(), n);
        if (link.startsWith('/')) {
            place.folder.reset(openRetrying("/", HeldFolder));
            if (place.folder.get() < 0)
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
        if (::fstat(place.folder.get(), &folder) != 0)
            throw createError(errno);
        if (part == "..") {
            if (last)
                throw createError(EISDIR);
            place.folder.reset(openAtRetrying(place.folder.get(), "..", HeldFolder));
            if (place.folder.get() < 0)
                throw createError(errno);
            continue;
        }
        struct stat st;
        const bool exists =
            ::fstatat(place.folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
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
        const int next =
            openAtRetrying(place.folder.get(), part.constData(), HeldFolder | O_NOFOLLOW);
        if (next < 0) {
            const int error = errno;
            if ((error == ELOOP || error == ENOTDIR) &&
                ::fstatat(place.folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode)) {
                pending.prepend(part);
                if (++links > 40)
                    throw createError(ELOOP);
                continue;
            }
            throw createError(error);
        }
        place.folder.reset(next);
    }
}

} // namespace vendaro::fileparts
