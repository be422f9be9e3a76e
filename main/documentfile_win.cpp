// The Windows half of reading and writing document files with the system's
// own calls, and the system's error texts.
#include "documentfile_p.h"

#include "filelinks.h"
#include "fileowner.h"
#include "systemfile_p.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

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
