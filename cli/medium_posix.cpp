// The medium's place from the system's list of mounts (Linux), or, where
// there is no such list, from the device numbers of the folder and its
// parent.
#include "cli/medium.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool inFolderNamedByBytes(const QByteArray &folder, const std::function<void()> &job)
{
    const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0)
        return false;
    const bool entered = ::chdir(folder.constData()) == 0;
    if (entered) {
        job();
        [[maybe_unused]] const int back = ::fchdir(here);
    }
    ::close(here);
    return entered;
}

} // namespace vendaro
