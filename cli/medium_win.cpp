// The medium's place on Windows: the root of its volume (a drive root, or a
// folder where a volume is mounted) and the drive's type.
#include "cli/medium.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace vendaro
{

MediumPlace mediumPlace(const QString &folder)
{
    MediumPlace place;
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return place;
    canonical = QDir::toNativeSeparators(canonical);
    // The volume path comes back with a closing backslash, so the folder needs one too for the
    // comparison below: "E:\" matches its root, while "E:\data\" does not.
    if (!canonical.endsWith(u'\\'))
        canonical += u'\\';
    wchar_t volume[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(reinterpret_cast<const wchar_t *>(canonical.utf16()), volume,
                            MAX_PATH + 1))
        return place;
    place.root = QString::fromWCharArray(volume);
    place.atRoot = place.root.compare(canonical, Qt::CaseInsensitive) == 0;
    wchar_t fileSystem[MAX_PATH + 1] = {};
    // On failure the type stays empty, and the drive type below still decides for CD, removable
    // and fixed drives.
    if (GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, fileSystem,
                              MAX_PATH + 1))
        place.fileSystem = QString::fromWCharArray(fileSystem);
    switch (GetDriveTypeW(volume)) {
    case DRIVE_CDROM:
        place.kind = MediumKind::Optical;
        break;
    case DRIVE_REMOVABLE:
    case DRIVE_FIXED:
        // A disk counts as optical only if its file system is one made for discs, such as UDF; an
        // unknown or empty type gives NotOptical here.
        place.kind = mediumKindOf(place.fileSystem, QString()) == MediumKind::Optical
                         ? MediumKind::Optical
                         : MediumKind::NotOptical;
        break;
    default:
        // For other drives, such as network ones, the file system is the only evidence, so an
        // unlisted type stays Unknown.
        place.kind = mediumKindOf(place.fileSystem, QString());
        break;
    }
    return place;
}

bool inFolderNamedByBytes(const QByteArray &, const std::function<void()> &)
{
    return false;
}

} // namespace vendaro
