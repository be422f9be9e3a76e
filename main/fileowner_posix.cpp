// What a new file takes of the earlier one it replaces.
#include "fileowner.h"

#include <cstring>
#include <sys/statvfs.h>
#include <vector>
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace vendaro::fileparts
{

namespace
{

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
    if (size < 0) {
        if (errno != ENOTSUP)
            return false;
        // A file system without them refuses every name too; one that only
        // refuses the list may hold some that the new file would lose.
        for (const char *name : {"system.posix_acl_access", "user.vendaro2"}) {
            if (::lgetxattr(from.constData(), name, nullptr, 0) >= 0 || errno != ENOTSUP)
                return false;
        }
        return true;
    }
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

} // namespace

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

bool takeIdentity(const Place &place, int fd, const struct stat &earlier)
{
    return ::fchown(fd, earlier.st_uid, earlier.st_gid) == 0 && copyExtendedAttributes(place, fd) &&
           ::fchmod(fd, earlier.st_mode & 07777) == 0;
}

} // namespace vendaro::fileparts
