/*
 * Finds which mount holds a folder and what kind of medium it is. placeInMountInfo reads the mount
 * list line by line, unescapes the mount point, keeps the longest one that isWithin accepts, and
 * has mediumKindOf judge the kind from that line's file system type and device. No system call is
 * made here, so the result depends on the arguments alone.
 */
#include "cli/medium.h"

#include <QList>

namespace vendaro
{

namespace
{

// A field of mountinfo, whose blanks and backslashes are written as octal
// escapes ("\040").
QString unescaped(QByteArrayView field)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 so that the value fits a byte; "\040" gives 4 * 8 = 32, a
        // blank. An incomplete escape is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            bytes +=
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            bytes += field[i];
        }
    }
    return QString::fromUtf8(bytes);
}

// Whether `folder` is `point` or lies below it.
bool isWithin(const QString &folder, const QString &point)
{
    if (point == QLatin1String("/"))
        return folder.startsWith(u'/');
    // The slash keeps "/mnt/usb2" out of "/mnt/usb". Equality is tested first, so the folder is
    // longer than the point when at() reads behind it.
    return folder == point || (folder.startsWith(point) && folder.at(point.size()) == u'/');
}

} // namespace

MediumKind mediumKindOf(const QString &fileSystem, const QString &device)
{
    const QString type = fileSystem.toLower();
    // Tested before the disk types, so a vfat file system on /dev/sr0 still counts as optical.
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf") ||
        type == QLatin1String("cdfs") || device.startsWith(QLatin1String("/dev/sr")) ||
        device.startsWith(QLatin1String("/dev/scd")))
        return MediumKind::Optical;
    static const char *const disks[] = {"vfat",    "msdos", "exfat", "ntfs", "ntfs3",
                                        "fuseblk", "fat",   "fat32", "refs"};
    for (const char *disk : disks)
        if (type == QLatin1String(disk))
            return MediumKind::NotOptical;
    return MediumKind::Unknown;
}

MediumPlace placeInMountInfo(QByteArrayView mountInfo, const QString &folder)
{
    MediumPlace place;
    QString bestPoint;
    for (const QByteArrayView line : QByteArray(mountInfo.toByteArray()).split('\n')) {
        const QList<QByteArray> fields = line.toByteArray().split(' ');
        // id, parent, device number, root, mount point, options, optional
        // fields, "-", file system type, source, its options.
        const qsizetype dash = fields.indexOf("-");
        // Also drops the empty piece after the last line break, and lines without "-", where dash
        // is -1.
        if (fields.size() < 6 || dash < 6 || dash + 2 >= fields.size())
            continue;
        const QString point = unescaped(fields[4]);
        // Only a shorter point is passed over, so at equal length the later line replaces the
        // earlier.
        if (!isWithin(folder, point) || point.size() < bestPoint.size())
            continue;
        bestPoint = point;
        place.root = point;
        place.fileSystem = unescaped(fields[dash + 1]);
        place.kind = mediumKindOf(place.fileSystem, unescaped(fields[dash + 2]));
    }
    place.atRoot = !bestPoint.isEmpty() && bestPoint == folder;
    return place;
}

} // namespace vendaro
