// What stands at the path a save writes, and the link the private file's
// path may hold.
#include "filelinks.h"

#include <QDir>
#include <QFileInfo>

namespace vendaro::fileparts
{

QString fullNativePath(const QString &path)
{
    // Windows itself takes ".." away by text.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

DWORD lookAtTarget(const QString &path, const QString &target, Links links)
{
    const DWORD attributes = GetFileAttributesW(wide(target));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            throw createErrorFor(path, error);
        return attributes;
    }
    if (links == Links::Replace && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY)
                                 ? RemoveDirectoryW(wide(target))
                                 : DeleteFileW(wide(target));
        if (!removed)
            throw createErrorFor(path, GetLastError());
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributes;
}

} // namespace vendaro::fileparts
