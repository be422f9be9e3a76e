// Where a save writes: the path followed as the system follows it, and the
// symbolic links on the way that may be followed.
#pragma once

#include "systemfile_p.h"

#include <QByteArray>
#include <QString>

namespace vendaro::fileparts
{

// The path as the system takes it, whole and in its own form, for messages.
QString fullNativePath(const QString &path);

#ifdef Q_OS_WIN

// The attributes of what stands at `target` (the native absolute form of
// `path`), INVALID_FILE_ATTRIBUTES when nothing does. Windows itself takes
// ".." away by text and follows the links there; with Links::Replace a link
// at the target is removed and nothing stands there any more. Throws
// FileError("Cannot create file ...") when the target cannot be looked at.
DWORD lookAtTarget(const QString &path, const QString &target, Links links);

#else

// A folder held open and the name in it that a save writes.
struct Place {
    FileDescriptor folder;
    QByteArray name;

    // The file's path as the system knows it now, for calls that take one.
    QByteArray viaProc() const
    {
        return "/proc/self/fd/" + QByteArray::number(folder.get()) + '/' + name;
    }
};

// Finds the folder and the name a save writes to, the way the system itself
// follows a path: ".." leads to the parent of the folder reached so far, so
// that "<link to a folder>/../autorun.inf" names the file beside the link's
// target, as Open finds it. Links are followed only as Linux's rule for
// shared folders lets this user follow them, the file's own link only when
// it belongs to this user or to the superuser; elsewhere the save is
// refused: "Permission denied". The name may be of a file yet to be made.
void locate(const QString &path, Place &place);

#endif

} // namespace vendaro::fileparts
