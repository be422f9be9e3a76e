// The medium's place from the system's list of mounts (Linux), or, where
// there is no such list, from the device numbers of the folder and its
// parent.
#include "cli/medium.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace vendaro
{

MediumPlace mediumPlace(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (mounts.open(QIODevice::ReadOnly)) {
        const QByteArray list = mounts.readAll();
        if (!list.isEmpty())
            return placeInMountInfo(list, canonical);
    }
    MediumPlace place;
    struct stat self {
    };
    struct stat parent {
    };
    const QByteArray path = QFile::encodeName(canonical);
    if (::stat(path.constData(), &self) == 0 &&
        ::stat(QByteArray(path + "/..").constData(), &parent) == 0) {
        place.atRoot = self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
        if (place.atRoot)
            place.root = canonical;
    }
    return place;
}

} // namespace vendaro
