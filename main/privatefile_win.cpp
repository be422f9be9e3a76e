// The private file under a named mutex, and the user's temporary folder.
#include "privatefile.h"

#include "systemfile_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <iterator>

namespace vendaro
{

using namespace fileparts;

// Our own lock rather than QLockFile: that one holds a second file beside
// this one; a named mutex leaves the file itself for every reader.
PrivateFile::PrivateFile(const QString &path, const std::function<void()> &whileWaiting)
    : m_path(path), m_lock(0)
{
    // A named mutex, not a share mode: GetPrivateProfileStringA must still
    // open the file while it is held. One mutex for each path.
    const QByteArray key = QCryptographicHash::hash(
        QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toLower().toUtf8(),
        QCryptographicHash::Sha1);
    const QString name = QStringLiteral("Local\\vendaro2-%1").arg(QString::fromLatin1(key.toHex()));
    SystemHandle mutex(CreateMutexW(nullptr, FALSE, wide(name)));
    if (!mutex.valid())
        throw createErrorFor(path, GetLastError());
    // Abandoned: a copy of the program ended while it held the mutex, which
    // is now ours.
    // Waited for in short steps, so that the wait has an end and the
    // windows are drawn meanwhile.
    QElapsedTimer clock;
    clock.start();
    DWORD waited;
    while ((waited = WaitForSingleObject(mutex.get(), 20)) == WAIT_TIMEOUT) {
        if (clock.hasExpired(privateFileWait()))
            throw FileError(cannotCreateText(path, inUseReason()));
        if (whileWaiting)
            whileWaiting();
    }
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
        throw createErrorFor(path, GetLastError());
    m_lock = reinterpret_cast<qintptr>(mutex.release());
}

PrivateFile::~PrivateFile()
{
    const SystemHandle mutex(reinterpret_cast<HANDLE>(m_lock));
    ReleaseMutex(mutex.get());
}

void PrivateFile::write(QByteArrayView bytes)
{
    writeSafely(m_path, bytes, Links::Replace);
}

// GetTempPath, not QDir::tempPath: that one answers "C:/tmp" where the system
// reports no folder, and the missing folder must be reported.
QString temporaryFolder()
{
    // The wide-character call, so that a folder named outside the ANSI code
    // page (a user's name) is reached as it is.
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(DWORD(std::size(buffer)), buffer);
    if (length == 0 || length >= DWORD(std::size(buffer)))
        throw FileError(QStringLiteral("The system reports no folder for temporary files"));
    QString folder = QString::fromWCharArray(buffer, int(length));
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += u'\\';
    return folder;
}

} // namespace vendaro
