// Where a folder lies to Windows: whether it is the root of a file system
// (a mount point on Linux, a drive root on Windows), the only place where
// Windows reads autorun.inf, and whether the medium is a CD or DVD.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace vendaro
{

enum class MediumKind {
    Optical,    // a CD, DVD or Blu-ray, or a file system made for one
    NotOptical, // a USB disk, a memory card or a hard disk
    Unknown     // the system does not tell
};

struct MediumPlace {
    bool atRoot = false;
    QString root;       // the root of the file system that holds the folder
    QString fileSystem; // its type as the system names it ("vfat", "iso9660", "NTFS")
    MediumKind kind = MediumKind::Unknown;
};

// The place of an existing folder, asked of the system.
MediumPlace mediumPlace(const QString &folder);

// The place of `folder` (absolute, links resolved) among the mounts listed in
// the text of Linux's /proc/self/mountinfo: the mount whose point is the
// longest leading part of the folder, the later one of two at one point.
MediumPlace placeInMountInfo(QByteArrayView mountInfo, const QString &folder);

// Runs `job` with the working folder set to `folder`, given as the bytes the
// system names it by (a name that is no text in the system's encoding, which
// a QString cannot carry), and sets the working folder back. False, without
// running the job, where the folder cannot be entered (or, on Windows, whose
// names are text, never needed).
bool inFolderNamedByBytes(const QByteArray &folder, const std::function<void()> &job);

// The kind of medium a file system type and its device name tell.
MediumKind mediumKindOf(const QString &fileSystem, const QString &device);

} // namespace vendaro
