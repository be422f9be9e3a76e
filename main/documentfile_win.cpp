// The Windows half of reading and writing document files with the system's
// own calls, and the system's error texts.
#include "documentfile_p.h"

#include "filelinks.h"
#include "fileowner.h"
#include "interruptedsaves.h"
#include "systemfile_p.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>

namespace vendaro
{

using namespace fileparts;

namespace
{

// The name of a new file written beside the target before it takes the
// target's place: hidden, random, ending in ".tmp".
QString temporaryName(const QString &fileName)
{
    return QStringLiteral(".%1.%2.tmp")
        .arg(fileName.left(64), QString::number(QRandomGenerator::global()->generate64(), 36));
}

// Only a file on a disk is a document: a console, a printer port or a pipe
// is none.
bool isDiskFile(HANDLE file)
{
    return GetFileType(file) == FILE_TYPE_DISK;
}

} // namespace

QByteArray fileparts::readFileBytes(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    // A save of this file that did not end is settled before it is read;
    // one that another copy of the program is making now is not waited for.
    if (const DWORD error = finishInterruptedSave(native);
        error != ERROR_SUCCESS && error != ERROR_SHARING_VIOLATION)
        throw FileError(cannotOpenText(path, interruptedSaveReason(systemReason(int(error)))));
    // Other programs may still read the file, but not write it.
    const SystemHandle file(CreateFileW(wide(native), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        throw FileError(cannotOpenText(path, systemReason(int(GetLastError()))));
    if (!isDiskFile(file.get()))
        throw FileError(cannotOpenText(path, notAFileReason()));
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size))
        throw FileError(cannotOpenText(path, systemReason(int(GetLastError()))));
    if (!editorCanHold(size.QuadPart, 0, 0))
        throw capacityError();
    QByteArray data;
    data.reserve(qsizetype(size.QuadPart));
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), chunk, DWORD(sizeof chunk), &got, nullptr))
            throw FileError(cannotOpenText(path, systemReason(int(GetLastError()))));
        if (got == 0)
            break;
        data.append(chunk, qsizetype(got));
        if (zeroRefusesFile(data, qsizetype(got)))
            throw FileError(cannotOpenText(path, nulCharacterReason()));
        // A file that grows while it is read is weighed again.
        if (data.size() > size.QuadPart && !editorCanHold(data.size(), 0, 0))
            throw capacityError();
    }
    // A read that ends before the size the system gave is a failing file
    // system, unless the file really is shorter now.
    if (data.size() < size.QuadPart) {
        if (!GetFileSizeEx(file.get(), &size))
            throw FileError(cannotOpenText(path, systemReason(int(GetLastError()))));
        if (size.QuadPart > data.size())
            throw FileError(cannotOpenText(path, shortReadReason()));
    }
    return data;
}

namespace
{

std::atomic<qint64> fileSizeLimit = -1;

// WriteFile, held to the tests' file-size limit.
bool writeSome(HANDLE file, const char *data, DWORD want, DWORD *done)
{
    if (const qint64 limit = fileSizeLimit; limit >= 0) {
        LARGE_INTEGER at;
        if (!SetFilePointerEx(file, LARGE_INTEGER{}, &at, FILE_CURRENT))
            return false;
        const qint64 room = std::max<qint64>(limit - at.QuadPart, 0);
        if (room == 0) {
            *done = 0;
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        want = DWORD(std::min<qint64>(want, room));
    }
    return WriteFile(file, data, want, done, nullptr);
}

// Writes all of the bytes from the file's current position; `reached` grows
// to the end of what was written.
bool writeAll(HANDLE file, QByteArrayView bytes, qint64 *reached = nullptr)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD done = 0;
        const DWORD want = DWORD(qMin<qsizetype>(left, 1 << 30));
        if (!writeSome(file, data, want, &done) || done == 0)
            return false;
        data += done;
        left -= done;
        if (reached)
            *reached += done;
    }
    return true;
}

bool seekTo(HANDLE file, qint64 offset)
{
    LARGE_INTEGER at;
    at.QuadPart = offset;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
}

// Reads the whole file from its start. False, with the system's error set,
// on a failure.
bool readWhole(HANDLE file, QByteArray &data)
{
    data.clear();
    if (!seekTo(file, 0))
        return false;
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, DWORD(sizeof chunk), &got, nullptr))
            return false;
        if (got == 0)
            return true;
        data.append(chunk, qsizetype(got));
    }
}

// Puts the bytes in the file's place and flushes them. False, with the
// system's error set, when a call fails; the file may then hold part of
// them.
bool replaceContent(HANDLE file, QByteArrayView bytes)
{
    return seekTo(file, 0) && writeAll(file, bytes) && SetEndOfFile(file) && FlushFileBuffers(file);
}

// The folder of the backups, in the user's local application data.
QString backupFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    return QDir::toNativeSeparators(data + QStringLiteral("/vendaro2/interrupted-saves"));
}

// The file's volume serial number and file index, which name its backup.
// False, with the system's error set, on a failure. `born` is "-": NTFS
// gives a file that reuses another's record a new index (its sequence
// number), and Wine reports the time of the last change as the creation
// time, which a save in place changes.
bool fileKey(HANDLE file, QString &key, QByteArray &born)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return false;
    key = QString::number(info.dwVolumeSerialNumber, 16) + u'-' +
          QString::number((quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow, 16);
    born = "-";
    return true;
}

// Removes the open file once its handle closes, as the handle is held
// without sharing.
void removeOnClose(SystemHandle &file)
{
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                               DWORD(sizeof disposition));
    file.reset();
}

// The backup of one save in place, held without sharing while the save
// runs, which keeps other copies of the program from settling it.
class Backup
{
public:
    // Writes and flushes the earlier bytes of the open file. Throws
    // FileError("Cannot create file ...") with the system's reason when the
    // backup cannot be had; nothing is left then.
    Backup(HANDLE file, QByteArrayView earlier, QByteArrayView bytes, const QString &path)
    {
        QString key;
        InPlaceBackup about;
        if (!fileKey(file, key, about.born))
            throw createErrorFor(path, GetLastError());
        const QString folder = backupFolder();
        if (folder.isEmpty())
            throw createErrorFor(path, ERROR_PATH_NOT_FOUND);
        QDir().mkpath(folder); // CreateFileW says why, should this fail
        m_file.reset(CreateFileW(wide(folder + u'\\' + key + QStringLiteral(".backup")),
                                 GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!m_file.valid()) {
            // Left by a save of this file that another copy of the program
            // is making now: the file was settled just before.
            if (GetLastError() == ERROR_FILE_EXISTS)
                throw FileError(cannotCreateText(path, inUseReason()));
            throw createErrorFor(path, GetLastError());
        }
        about.newSize = bytes.size();
        about.newDigest = newTextDigest(bytes);
        about.earlierSize = earlier.size();
        about.file = fullNativePath(path);
        const QByteArray header = inPlaceBackupHeader(about);
        // The first line goes in last, once the rest is flushed: a backup
        // without it is no whole one, and the file was not touched yet.
        const QByteArray magic = inPlaceBackupMagic();
        const bool written = writeAll(m_file.get(), QByteArray(magic.size(), ' ')) &&
                             writeAll(m_file.get(), QByteArrayView(header).sliced(magic.size())) &&
                             writeAll(m_file.get(), earlier) && FlushFileBuffers(m_file.get()) &&
                             seekTo(m_file.get(), 0) && writeAll(m_file.get(), magic) &&
                             FlushFileBuffers(m_file.get());
        if (!written) {
            const DWORD error = GetLastError();
            removeOnClose(m_file);
            throw createErrorFor(path, error);
        }
    }
    Backup(const Backup &) = delete;
    Backup &operator=(const Backup &) = delete;

    // The new or the earlier bytes are flushed in the file: the backup goes.
    // One left by a failure here goes at the next Open or Save.
    void remove() { removeOnClose(m_file); }

private:
    SystemHandle m_file;
};

// Writes the new bytes into the file itself, as careful editors do where a
// new file could not keep the earlier one's identity. The earlier bytes are
// first flushed to a backup in the user's data folder (the file's own
// folder is often one that takes no new file, which is why the file is
// written in place at all); once the new bytes are flushed the backup goes.
// A stop at any point leaves the earlier text, the new one, or a backup
// that the next Open or Save of the file settles.
void writeInPlace(HANDLE file, QByteArrayView bytes, const QString &path)
{
    QByteArray earlier;
    if (!readWhole(file, earlier))
        throw createErrorFor(path, GetLastError());
    if (earlier == bytes)
        return;
    Backup backup(file, earlier, bytes, path);
    reachInPlaceStep(InPlaceStep::BackupKept);
    const bool written = seekTo(file, 0) && writeAll(file, bytes);
    reachInPlaceStep(InPlaceStep::FileWritten);
    if (written && SetEndOfFile(file) && FlushFileBuffers(file)) {
        reachInPlaceStep(InPlaceStep::NewTextSynced);
        backup.remove();
        return;
    }
    // Kept when the earlier bytes cannot be put back either: the next Open
    // or Save puts them back.
    if (replaceContent(file, earlier))
        backup.remove();
    throw FileError(streamWriteErrorText());
}

enum class Replaced { Yes, No };

// Our own, not QSaveFile: its MoveFileEx leaves the new file the folder's
// access rights, where ReplaceFileW keeps the earlier file's.
// Writes the bytes to a new file beside the target and moves it over the
// target. For an existing target: No, with nothing left behind, when the
// folder takes no new file or has no room for a second copy.
Replaced replaceByNewFile(const QString &path, const QString &target, bool exists,
                          QByteArrayView bytes)
{
    const QFileInfo info(target);
    SystemHandle file;
    QString temporary;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary =
            QDir::toNativeSeparators(info.absolutePath() + u'/' + temporaryName(info.fileName()));
        file.reset(CreateFileW(wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (exists && error == ERROR_ACCESS_DENIED)
            return Replaced::No;
        throw createErrorFor(path, error);
    }

    bool written = writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
    const DWORD writeError = written ? ERROR_SUCCESS : GetLastError();
    written = file.close() && written;
    if (!written) {
        DeleteFileW(wide(temporary));
        if (exists && (writeError == ERROR_DISK_FULL || writeError == ERROR_HANDLE_DISK_FULL))
            return Replaced::No;
        throw FileError(streamWriteErrorText());
    }

    if (!putInPlace(temporary, target, exists)) {
        const DWORD error = GetLastError();
        DeleteFileW(wide(temporary));
        if (exists && error == ERROR_ACCESS_DENIED)
            return Replaced::No;
        throw createErrorFor(path, error);
    }
    return Replaced::Yes;
}

} // namespace

// Settles the backup `name` of an interrupted save of the file at `target`:
// the file keeps the new text if it holds it whole, else its earlier text is
// written back; then the backup goes. A backup that is no whole one, or of
// another file than the one at `target`, just goes.
DWORD fileparts::settleInterruptedSave(const QString &name, const QString &target)
{
    SystemHandle backup(CreateFileW(wide(name), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!backup.valid())
        return GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : GetLastError();
    QByteArray content;
    if (!readWhole(backup.get(), content))
        return GetLastError();
    InPlaceBackup about;
    const qsizetype at = readInPlaceBackup(content, about);
    if (at < 0) {
        removeOnClose(backup);
        return ERROR_SUCCESS;
    }
    SystemHandle file(CreateFileW(wide(target), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return GetLastError();
    QString key;
    QByteArray born;
    if (!fileKey(file.get(), key, born))
        return GetLastError();
    // Another file at that name by now, or one given the earlier one's index.
    if (QFileInfo(name).completeBaseName() != key || born != about.born) {
        removeOnClose(backup);
        return ERROR_SUCCESS;
    }
    QByteArray now;
    if (!readWhole(file.get(), now))
        return GetLastError();
    if (now.size() != about.newSize || newTextDigest(now) != about.newDigest) {
        if (!replaceContent(file.get(), QByteArrayView(content).sliced(at)))
            return GetLastError() != ERROR_SUCCESS ? GetLastError() : DWORD(ERROR_WRITE_FAULT);
    }
    removeOnClose(backup);
    return ERROR_SUCCESS;
}

DWORD fileparts::finishInterruptedSave(const QString &target)
{
    const QString folder = backupFolder();
    if (folder.isEmpty())
        return ERROR_SUCCESS;
    // Asked of any file, whoever holds it open; one that cannot be asked is
    // reported by the caller's own opening.
    SystemHandle probe(CreateFileW(wide(target), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    QString key;
    QByteArray born;
    if (!probe.valid() || !isDiskFile(probe.get()) || !fileKey(probe.get(), key, born))
        return ERROR_SUCCESS;
    probe.reset();
    const QString name = folder + u'\\' + key + QStringLiteral(".backup");
    // The usual case, cheaply: no save of this file was interrupted.
    if (GetFileAttributesW(wide(name)) == INVALID_FILE_ATTRIBUTES)
        return ERROR_SUCCESS;
    return settleInterruptedSave(name, target);
}

namespace
{

// Whether the volume with serial number `serial` holds the nearest folder of
// `file` that is there: else the file's disk is not plugged in now.
bool volumeThere(const QString &file, DWORD serial)
{
    QString folder = QDir::fromNativeSeparators(file);
    for (;;) {
        const qsizetype slash = folder.lastIndexOf(u'/');
        if (slash <= 0)
            return false;
        folder.truncate(slash);
        const QString native =
            QDir::toNativeSeparators(folder.size() == 2 ? folder + u'/' : folder);
        const SystemHandle probe(CreateFileW(wide(native), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                             nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        if (probe.valid() && GetFileInformationByHandle(probe.get(), &info))
            return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                   info.dwVolumeSerialNumber == serial;
        if (folder.size() <= 2)
            return false;
    }
}

} // namespace

void settleInterruptedSaves()
{
    const QString folder = backupFolder();
    if (folder.isEmpty())
        return;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.backup")}, QDir::Files | QDir::Hidden);
    for (const QString &entry : names) {
        const QString name = folder + u'\\' + entry;
        QByteArray content;
        {
            // A save running now holds its backup unshared.
            SystemHandle backup(CreateFileW(wide(name), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!backup.valid() || !readWhole(backup.get(), content))
                continue;
        }
        InPlaceBackup about;
        readInPlaceBackup(content, about);
        const DWORD error = settleInterruptedSave(name, about.file);
        bool read = false;
        const DWORD serial = entry.left(entry.indexOf(u'-')).toULong(&read, 16);
        if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && read &&
            volumeThere(about.file, serial)) {
            SystemHandle backup(CreateFileW(wide(name), DELETE, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
            if (backup.valid())
                removeOnClose(backup);
        }
    }
}

void fileparts::writeSafely(const QString &path, QByteArrayView bytes, Links links)
{
    const QString target = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const DWORD attributes = lookAtTarget(path, target, links);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        replaceByNewFile(path, target, false, bytes);
        return;
    }
    // Writing over a folder, a read-only, hidden or system file is refused,
    // as opening it for writing with normal attributes would be.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                      FILE_ATTRIBUTE_SYSTEM))
        throw createErrorFor(path, ERROR_ACCESS_DENIED);
    // What an interrupted save left of this file is settled first.
    if (const DWORD error = finishInterruptedSave(target); error != ERROR_SUCCESS)
        throw createErrorFor(path, error);
    // Refused too when the file is not ours to write or another program
    // holds it open.
    const auto openExisting = [&] {
        SystemHandle file(CreateFileW(wide(target), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            throw createErrorFor(path, GetLastError());
        if (!isDiskFile(file.get()))
            throw FileError(cannotCreateText(path, notAFileReason()));
        return file;
    };
    SystemHandle file = openExisting();
    // A file with more than one name is written in place, so that every
    // name shows the new text.
    if (hasOneName(file.get())) {
        file.reset();
        if (replaceByNewFile(path, target, true, bytes) == Replaced::Yes)
            return;
        file = openExisting();
    }
    writeInPlace(file.get(), bytes, path);
    if (!file.close())
        throw FileError(streamWriteErrorText());
}

void fileparts::setFileSizeLimitForTesting(qint64 bytes)
{
    fileSizeLimit = bytes;
}

QString systemReason(int error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, int(length))
                              : QStringLiteral("System error %1").arg(error);
    if (buffer != nullptr)
        LocalFree(buffer);
    return trimReason(text);
}

void writeDocumentFile(const QString &path, QByteArrayView bytes)
{
    writeSafely(path, bytes, Links::Follow);
}

} // namespace vendaro
