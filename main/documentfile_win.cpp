// The Windows half of the file code: reading and writing files with the
// system's own calls, the program's private file and its folder, the memory
// left, the system's error texts.
#include "documentfile_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <limits>

#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <windows.h>

namespace vendaro
{

using namespace fileparts;

namespace
{

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

FileError createErrorFor(const QString &path, DWORD error)
{
    return FileError(cannotCreateText(path, systemReason(int(error))));
}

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
    // Other programs may still read the file, but not write it.
    const HANDLE file = CreateFileW(wide(native), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw FileError(cannotOpenText(path, systemReason(int(GetLastError()))));
    const auto fail = [&](const FileError &error) {
        CloseHandle(file);
        throw error;
    };
    if (!isDiskFile(file))
        fail(FileError(cannotOpenText(path, notAFileReason())));
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        fail(FileError(cannotOpenText(path, systemReason(int(GetLastError())))));
    if (!editorCanHold(size.QuadPart, 0, 0))
        fail(capacityError());
    QByteArray data;
    data.reserve(qsizetype(size.QuadPart));
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, DWORD(sizeof chunk), &got, nullptr))
            fail(FileError(cannotOpenText(path, systemReason(int(GetLastError())))));
        if (got == 0)
            break;
        data.append(chunk, qsizetype(got));
        if (zeroRefusesFile(data, qsizetype(got)))
            fail(FileError(cannotOpenText(path, nulCharacterReason())));
        // A file that grows while it is read is weighed again.
        if (data.size() > size.QuadPart && !editorCanHold(data.size(), 0, 0))
            fail(capacityError());
    }
    CloseHandle(file);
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

// Writes the new bytes into the file itself, as careful editors do where a
// new file could not keep the earlier one's identity: the earlier bytes are
// kept and written back should the write fail.
void writeInPlace(HANDLE file, QByteArrayView bytes, const QString &path)
{
    QByteArray earlier;
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, DWORD(sizeof chunk), &got, nullptr))
            throw createErrorFor(path, GetLastError());
        if (got == 0)
            break;
        earlier.append(chunk, qsizetype(got));
    }
    bool written =
        seekTo(file, 0) && writeAll(file, bytes) && SetEndOfFile(file) && FlushFileBuffers(file);
    if (!written) {
        if (seekTo(file, 0) && writeAll(file, earlier))
            SetEndOfFile(file);
        FlushFileBuffers(file);
        throw FileError(streamWriteErrorText());
    }
}

enum class Links { Follow, Replace };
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
    HANDLE file = INVALID_HANDLE_VALUE;
    QString temporary;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary =
            QDir::toNativeSeparators(info.absolutePath() + u'/' + temporaryName(info.fileName()));
        file = CreateFileW(wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (exists && error == ERROR_ACCESS_DENIED)
            return Replaced::No;
        throw createErrorFor(path, error);
    }

    bool written = writeAll(file, bytes) && FlushFileBuffers(file);
    const DWORD writeError = written ? ERROR_SUCCESS : GetLastError();
    written = CloseHandle(file) && written;
    if (!written) {
        DeleteFileW(wide(temporary));
        if (exists && (writeError == ERROR_DISK_FULL || writeError == ERROR_HANDLE_DISK_FULL))
            return Replaced::No;
        throw FileError(streamWriteErrorText());
    }

    // ReplaceFileW keeps the earlier file's attributes and access rights.
    BOOL replaced = exists && ReplaceFileW(wide(target), wide(temporary), nullptr,
                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!replaced)
        replaced = MoveFileExW(wide(temporary), wide(target),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        const DWORD error = GetLastError();
        DeleteFileW(wide(temporary));
        if (exists && error == ERROR_ACCESS_DENIED)
            return Replaced::No;
        throw createErrorFor(path, error);
    }
    return Replaced::Yes;
}

void writeSafely(const QString &path, QByteArrayView bytes, Links links)
{
    const QString target = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());

    DWORD attributes = GetFileAttributesW(wide(target));
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            throw createErrorFor(path, error);
    }
    if (exists && links == Links::Replace && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY)
                                 ? RemoveDirectoryW(wide(target))
                                 : DeleteFileW(wide(target));
        if (!removed)
            throw createErrorFor(path, GetLastError());
        exists = false;
    }
    if (!exists) {
        replaceByNewFile(path, target, false, bytes);
        return;
    }
    // Writing over a folder, a read-only, hidden or system file is refused,
    // as opening it for writing with normal attributes would be.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                      FILE_ATTRIBUTE_SYSTEM))
        throw createErrorFor(path, ERROR_ACCESS_DENIED);
    // Refused too when the file is not ours to write or another program
    // holds it open.
    const auto openExisting = [&] {
        const HANDLE file = CreateFileW(wide(target), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            throw createErrorFor(path, GetLastError());
        if (!isDiskFile(file)) {
            CloseHandle(file);
            throw FileError(cannotCreateText(path, notAFileReason()));
        }
        return file;
    };
    HANDLE file = openExisting();
    BY_HANDLE_FILE_INFORMATION info;
    const bool oneName = GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1;
    // A file with more than one name is written in place, so that every
    // name shows the new text.
    if (oneName) {
        CloseHandle(file);
        if (replaceByNewFile(path, target, true, bytes) == Replaced::Yes)
            return;
        file = openExisting();
    }
    try {
        writeInPlace(file, bytes, path);
    } catch (...) {
        CloseHandle(file);
        throw;
    }
    if (!CloseHandle(file))
        throw FileError(streamWriteErrorText());
}

} // namespace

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

PrivateFile::PrivateFile(const QString &path, const std::function<void()> &whileWaiting)
    : m_path(path), m_lock(0)
{
    // A named mutex, not a share mode: GetPrivateProfileStringA must still
    // open the file while it is held. One mutex for each path.
    const QByteArray key = QCryptographicHash::hash(
        QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toLower().toUtf8(),
        QCryptographicHash::Sha1);
    const QString name = QStringLiteral("Local\\vendaro2-%1").arg(QString::fromLatin1(key.toHex()));
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, wide(name));
    if (mutex == nullptr)
        throw createErrorFor(path, GetLastError());
    // Abandoned: a copy of the program ended while it held the mutex, which
    // is now ours.
    // Waited for in short steps, so that the wait has an end and the
    // windows are drawn meanwhile.
    QElapsedTimer clock;
    clock.start();
    DWORD waited;
    while ((waited = WaitForSingleObject(mutex, 20)) == WAIT_TIMEOUT) {
        if (clock.hasExpired(privateFileWait())) {
            CloseHandle(mutex);
            throw FileError(cannotCreateText(path, inUseReason()));
        }
        if (whileWaiting)
            whileWaiting();
    }
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        const DWORD error = GetLastError();
        CloseHandle(mutex);
        throw createErrorFor(path, error);
    }
    m_lock = reinterpret_cast<qintptr>(mutex);
}

PrivateFile::~PrivateFile()
{
    const auto mutex = reinterpret_cast<HANDLE>(m_lock);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

void PrivateFile::write(QByteArrayView bytes)
{
    writeSafely(m_path, bytes, Links::Replace);
}

qint64 availableMemory()
{
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return std::numeric_limits<qint64>::max();
    // A 32-bit process has less address space left than the system has memory.
    const DWORDLONG least = std::min(status.ullAvailPhys, status.ullAvailVirtual);
    return qint64(std::min<DWORDLONG>(least, DWORDLONG(std::numeric_limits<qint64>::max())));
}

QString temporaryFolder()
{
    char buffer[261];
    const DWORD length = GetTempPathA(DWORD(sizeof buffer), buffer);
    if (length == 0 || length >= DWORD(sizeof buffer))
        throw FileError(QStringLiteral("The system reports no folder for temporary files"));
    QString folder = QString::fromLocal8Bit(buffer, int(length));
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += u'\\';
    return folder;
}

} // namespace vendaro
