#include "documentfile.h"

#include "codepage.h"
#include "documenttext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace vendaro
{

namespace
{

QString fullNativePath(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString trimReason(QString text)
{
    qsizetype n = text.size();
    while (n > 0) {
        const QChar c = text.at(n - 1);
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'.')
            break;
        --n;
    }
    text.truncate(n);
    return text;
}

QString zeroByteReason()
{
    return QStringLiteral("The file holds zero bytes, so it is not a single-byte text file");
}

bool startsWithUtf16Mark(QByteArrayView bytes)
{
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                 (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

// A UTF-16 file with a byte-order mark whose every character fits the code
// page, converted to the code page. False when the file is anything else.
bool convertUtf16(QByteArrayView bytes, QByteArray &converted)
{
    if (!startsWithUtf16Mark(bytes) || bytes.size() % 2 != 0)
        return false;
    const bool littleEndian = bytes[0] == '\xFF';
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    converted.resize((bytes.size() - 2) / 2);
    for (qsizetype i = 2, o = 0; i < bytes.size(); i += 2, ++o) {
        const char16_t ch =
            littleEndian ? char16_t(p[i] | p[i + 1] << 8) : char16_t(p[i] << 8 | p[i + 1]);
        // No character outside the basic plane fits, so a surrogate, paired
        // or not, refuses the file, and so does U+0000.
        if (!fitsCp1250(ch))
            return false;
        converted[o] = ch < 0x80 ? char(ch) : char(cp1250::highByte(ch));
    }
    return true;
}

// The bytes of a file as the document takes them in.
QByteArray takeIn(const QString &path, const QByteArray &raw)
{
    if (std::memchr(raw.constData(), 0, size_t(raw.size())) == nullptr)
        return normalizeLineEnds(raw);
    QByteArray converted;
    if (convertUtf16(raw, converted))
        return normalizeLineEnds(converted);
    throw FileError(cannotOpenText(path, zeroByteReason()));
}

QString temporaryName(const QString &fileName)
{
    return QStringLiteral(".%1.%2.tmp")
        .arg(fileName.left(64), QString::number(QRandomGenerator::global()->generate64(), 36));
}

enum class Links { Follow, Replace };

#ifdef Q_OS_WIN

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

QByteArray readAll(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    // Other programs may still read the file, but not write it.
    const HANDLE file = CreateFileW(wide(native), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw FileError(cannotOpenText(path, systemReason(int(GetLastError()))));
    QByteArray data;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 31))
        data.reserve(qsizetype(size.QuadPart));
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, DWORD(sizeof chunk), &got, nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            throw FileError(cannotOpenText(path, systemReason(int(error))));
        }
        if (got == 0)
            break;
        data.append(chunk, qsizetype(got));
        if (!startsWithUtf16Mark(data) && data.size() >= 2 &&
            std::memchr(data.constData() + data.size() - got, 0, got) != nullptr) {
            CloseHandle(file);
            throw FileError(cannotOpenText(path, zeroByteReason()));
        }
    }
    CloseHandle(file);
    return data;
}

void writeSafely(const QString &path, QByteArrayView bytes, Links links)
{
    const QString target = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const auto createError = [&](DWORD error) {
        return FileError(cannotCreateText(path, systemReason(int(error))));
    };

    DWORD attributes = GetFileAttributesW(wide(target));
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            throw createError(error);
    }
    if (exists && links == Links::Replace && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY)
                                 ? RemoveDirectoryW(wide(target))
                                 : DeleteFileW(wide(target));
        if (!removed)
            throw createError(GetLastError());
        exists = false;
    }
    if (exists) {
        // Writing over a folder, a read-only, hidden or system file is refused,
        // as opening it for writing with normal attributes would be.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY |
                          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            throw createError(ERROR_ACCESS_DENIED);
        // Refused too when the file is not ours to write or another program
        // holds it open.
        const HANDLE probe = CreateFileW(wide(target), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            throw createError(GetLastError());
        CloseHandle(probe);
    }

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
    if (file == INVALID_HANDLE_VALUE)
        throw createError(GetLastError());

    const char *data = bytes.data();
    qsizetype left = bytes.size();
    bool written = true;
    while (written && left > 0) {
        DWORD done = 0;
        const DWORD want = DWORD(qMin<qsizetype>(left, 1 << 30));
        written = WriteFile(file, data, want, &done, nullptr) && done > 0;
        data += done;
        left -= done;
    }
    written = written && FlushFileBuffers(file);
    written = CloseHandle(file) && written;
    if (!written) {
        DeleteFileW(wide(temporary));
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
        throw createError(error);
    }
}

#else // POSIX

int openRetrying(const char *name, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now; false when the system reports an error.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

QByteArray readAll(const QString &path)
{
    const auto openError = [&](int error) {
        return FileError(cannotOpenText(path, systemReason(error)));
    };
    const FileDescriptor file(
        openRetrying(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw openError(errno);
    struct stat st;
    if (::fstat(file.get(), &st) != 0)
        throw openError(errno);
    if (S_ISDIR(st.st_mode))
        throw openError(EISDIR);

    QByteArray data(S_ISREG(st.st_mode) && st.st_size > 0 ? qsizetype(st.st_size) + 1 : 65536,
                    Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        const ssize_t got = ::read(file.get(), data.data() + used, size_t(data.size() - used));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw openError(errno);
        }
        if (got == 0)
            break;
        used += got;
        // A file that cannot be UTF-16 is refused at its first zero byte, so
        // an endless device is not read to its end.
        if (used >= 2 && !startsWithUtf16Mark(data) &&
            std::memchr(data.constData() + used - got, 0, size_t(got)) != nullptr)
            throw FileError(cannotOpenText(path, zeroByteReason()));
    }
    data.truncate(used);
    return data;
}

// The path a chain of symbolic links at `path` leads to (the path itself
// when it is no link). The last link may point to a file yet to be made.
QByteArray followLinks(QByteArray path, const QString &shownPath)
{
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (hops == 40)
            throw FileError(cannotCreateText(shownPath, systemReason(ELOOP)));
        std::vector<char> buffer(4096);
        ssize_t n;
        while ((n = ::readlink(path.constData(), buffer.data(), buffer.size())) ==
               ssize_t(buffer.size()))
            buffer.resize(buffer.size() * 2);
        if (n < 0)
            throw FileError(cannotCreateText(shownPath, systemReason(errno)));
        const QByteArray link(buffer.data(), n);
        path = link.startsWith('/') ? link : path.left(path.lastIndexOf('/') + 1) + link;
    }
}

void syncFolder(const QByteArray &folder)
{
    const FileDescriptor dir(openRetrying(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

void writeSafely(const QString &path, QByteArrayView bytes, Links links)
{
    const auto createError = [&](int error) {
        return FileError(cannotCreateText(path, systemReason(error)));
    };
    QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (links == Links::Follow)
        target = followLinks(target, path);

    struct stat st;
    bool exists = false;
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Only a private file gets here: the link goes, its target stays.
            if (::unlink(target.constData()) != 0)
                throw createError(errno);
        } else if (S_ISDIR(st.st_mode)) {
            throw createError(EISDIR);
        } else if (!S_ISREG(st.st_mode)) {
            throw FileError(cannotCreateText(
                path, QStringLiteral("It is a device or another special file, not a file")));
        } else {
            if (::access(target.constData(), W_OK) != 0)
                throw createError(errno);
            exists = true;
        }
    } else if (errno != ENOENT) {
        throw createError(errno);
    }

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash == 0 ? QByteArray("/") : target.left(slash);
    const QString fileName = QFile::decodeName(target.mid(slash + 1));
    // New documents get the usual rights less the umask; the private file
    // is for its owner alone.
    const mode_t newMode = links == Links::Replace ? 0600 : 0666;
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target.left(slash + 1) + QFile::encodeName(temporaryName(fileName));
        fd = openRetrying(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newMode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw createError(errno);
    FileDescriptor file(fd);
    if (exists) {
        // Owner and group can only be kept where the system lets us.
        [[maybe_unused]] const int ignored = ::fchown(file.get(), st.st_uid, st.st_gid);
        ::fchmod(file.get(), st.st_mode & 07777);
    }

    const char *data = bytes.data();
    qsizetype left = bytes.size();
    bool written = true;
    while (written && left > 0) {
        const ssize_t done = ::write(file.get(), data, size_t(qMin<qsizetype>(left, 1 << 30)));
        if (done < 0 && errno == EINTR)
            continue;
        written = done > 0;
        if (written) {
            data += done;
            left -= done;
        }
    }
    written = written && ::fsync(file.get()) == 0;
    written = file.close() && written;
    if (!written) {
        ::unlink(temporary.constData());
        throw FileError(streamWriteErrorText());
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw createError(error);
    }
    syncFolder(folder);
}

#endif

} // namespace

QString systemReason(int error)
{
#ifdef Q_OS_WIN
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, int(length))
                              : QStringLiteral("System error %1").arg(error);
    if (buffer != nullptr)
        LocalFree(buffer);
    return trimReason(text);
#else
    // The English text whatever the user's locale: the error texts around it
    // are English too.
#ifdef __GLIBC__
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const char *text =
        cLocale != locale_t(nullptr) ? strerror_l(error, cLocale) : std::strerror(error);
#else
    const char *text = std::strerror(error);
#endif
    return trimReason(QString::fromLocal8Bit(text));
#endif
}

QString cannotOpenText(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(fullNativePath(path), reason);
}

QString cannotCreateText(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(fullNativePath(path), reason);
}

QString streamWriteErrorText()
{
    return QStringLiteral("Stream write error");
}

QByteArray readDocumentFile(const QString &path)
{
    return takeIn(path, readAll(path));
}

void writeDocumentFile(const QString &path, QByteArrayView bytes)
{
    writeSafely(path, bytes, Links::Follow);
}

void writePrivateFile(const QString &path, QByteArrayView bytes)
{
    writeSafely(path, bytes, Links::Replace);
}

QString temporaryFolder()
{
#ifdef Q_OS_WIN
    char buffer[261];
    const DWORD length = GetTempPathA(DWORD(sizeof buffer), buffer);
    if (length == 0 || length >= DWORD(sizeof buffer))
        throw FileError(QStringLiteral("The system reports no folder for temporary files"));
    QString folder = QString::fromLocal8Bit(buffer, int(length));
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += u'\\';
    return folder;
#else
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        throw FileError(QStringLiteral("The system reports no private folder for temporary files"));
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
#endif
}

} // namespace vendaro
