// The private file under flock(), and the per-user runtime folder it lives in.
#include "privatefile.h"

#include "systemfile_p.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/file.h>
#include <sys/stat.h>

namespace vendaro
{

using namespace fileparts;

// Our own lock rather than QLockFile: that one locks a second file beside
// this one by its name, where here the file itself is held locked from the
// descriptor it is written through, and a link at its name is never followed.
PrivateFile::PrivateFile(const QString &path, const std::function<void()> &whileWaiting)
    : m_path(path), m_lock(-1)
{
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(path, systemReason(error)));
    };
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QElapsedTimer waited;
    waited.start();
    // The lock belongs to the file the name leads to once it is held: a file
    // removed or replaced meanwhile is let go and the name opened again.
    for (int attempt = 0;; ++attempt) {
        FileDescriptor file(
            openRetrying(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | NoWait, 0600));
        if (file.get() < 0) {
            const int error = errno;
            // A link at the path goes; its target stays as it is.
            struct stat st;
            if (error == ELOOP && attempt < 100 && ::lstat(name.constData(), &st) == 0 &&
                S_ISLNK(st.st_mode)) {
                if (::unlink(name.constData()) != 0)
                    throw createError(errno);
                continue;
            }
            throw createError(error);
        }
        struct stat opened;
        if (::fstat(file.get(), &opened) != 0)
            throw createError(errno);
        if (!S_ISREG(opened.st_mode))
            throw FileError(cannotCreateText(path, notAFileReason()));
        // Asked again and again rather than waited for, so that the wait
        // has an end and the windows are drawn meanwhile.
        while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                throw createError(errno);
            if (waited.hasExpired(privateFileWait()))
                throw FileError(cannotCreateText(path, inUseReason()));
            if (whileWaiting)
                whileWaiting();
            ::usleep(20000);
        }
        struct stat named;
        if (::lstat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            // For its owner alone, as a new one is.
            if ((opened.st_mode & 077) != 0)
                ::fchmod(file.get(), 0600);
            m_lock = file.release();
            return;
        }
        if (attempt == 100)
            throw createError(EAGAIN);
    }
}

PrivateFile::~PrivateFile()
{
    ::close(int(m_lock)); // lets the lock go
}

void PrivateFile::write(QByteArrayView bytes)
{
    keepFileSizeLimitFromEndingProgram();
    struct stat st;
    const bool wasEmpty = ::fstat(int(m_lock), &st) == 0 && st.st_size == 0;
    try {
        writeInPlace(int(m_lock), bytes, m_path);
    } catch (const FileError &) {
        // A file made for this write and not written goes again.
        if (wasEmpty)
            ::unlink(QFile::encodeName(QFileInfo(m_path).absoluteFilePath()).constData());
        throw;
    }
}

QString temporaryFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        throw FileError(QStringLiteral("The system reports no private folder for temporary files"));
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace vendaro
