// The system's handles as the file units hold them, and what the reading and
// writing unit lends the private file. Only the file units include this.
#pragma once

#include "documentfile_p.h"

#include <utility>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace vendaro::fileparts
{

#ifdef Q_OS_WIN

// A handle of a file or a mutex, closed when the guard goes.
class SystemHandle
{
public:
    explicit SystemHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    SystemHandle(SystemHandle &&other) noexcept : m_handle(other.release()) {}
    SystemHandle &operator=(SystemHandle &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    SystemHandle(const SystemHandle &) = delete;
    SystemHandle &operator=(const SystemHandle &) = delete;
    ~SystemHandle() { reset(); }

    HANDLE get() const { return m_handle; }
    // CreateFileW fails with INVALID_HANDLE_VALUE, CreateMutexW with null.
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    // Closes now; false when the system reports an error.
    bool close() { return CloseHandle(release()) != 0; }
    HANDLE release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

inline const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

inline FileError createErrorFor(const QString &path, DWORD error)
{
    return FileError(cannotCreateText(path, systemReason(int(error))));
}

// What a save does with a link standing at the path.
enum class Links {
    Follow, // the document's: the file it names is written
    Replace // the private file's: the link goes, a file takes its place
};

// Writes the file at `path` as writeDocumentFile promises (documentfile_win.cpp).
void writeSafely(const QString &path, QByteArrayView bytes, Links links);

// Settles what an interrupted save in place left of the file at `target`
// (its native absolute path): the file keeps the new text if it holds it
// whole, else its earlier text is written back; then the backup goes.
// ERROR_SUCCESS when nothing is left to settle, ERROR_SHARING_VIOLATION
// while another copy of the program saves the file, else the error that kept
// the earlier text from going back (documentfile_win.cpp).
DWORD finishInterruptedSave(const QString &target);

// Settles the backup `name` of a save of the file at `target` as
// finishInterruptedSave does.
DWORD settleInterruptedSave(const QString &name, const QString &target);

#else

inline int openRetrying(const char *name, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

inline int openAtRetrying(int folder, const char *name, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::openat(folder, name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// A file descriptor, closed when the guard goes.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now; false when the system reports an error.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Opening flags that never wait: a named pipe opens at once, and a terminal
// does not become the program's own.
constexpr int NoWait = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Makes a write past the process's file-size limit fail rather than end the
// program (documentfile_posix.cpp).
void keepFileSizeLimitFromEndingProgram();

// Writes the bytes into the open file itself, putting its earlier bytes back
// should the write fail (documentfile_posix.cpp).
void writeInPlace(int fd, QByteArrayView bytes, const QString &path);

// Writes the bytes into the open document file `fd` (`st`) itself, so that
// it keeps its identity, with a synced backup of its earlier bytes in the
// user's data folder while it is written: a stop at any point leaves the
// earlier text, the new one, or a backup that finishInterruptedSave settles
// (documentfile_posix.cpp). Throws FileError("Cannot create file ...") when
// the backup cannot be had (nothing is written then), FileError("Stream
// write error") when the write fails.
void writeInPlaceKeepingBackup(int fd, const struct stat &st, QByteArrayView bytes,
                               const QString &path);

// Settles what an interrupted save in place left of the open file `fd`
// (`st`): the file keeps the new text if it holds it whole, else its earlier
// text is written back; then the backup goes. 0 when nothing is left to
// settle, EBUSY while another copy of the program saves the file, else the
// error that kept the earlier text from going back.
int finishInterruptedSave(int fd, const struct stat &st);

#endif

} // namespace vendaro::fileparts
