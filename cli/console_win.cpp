// On a console, text goes in as characters (WriteConsoleW), whatever the
// console's code page; redirected, it is UTF-8. Bytes go out unchanged:
// standard output is put in binary mode, so that CR LF stays CR LF.
#include "cli/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace vendaro
{

namespace
{

// The C library's text for an errno value, without its trailing blanks.
QString errnoReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)).trimmed();
}

// The first error met writing standard output; 0 while none.
int outputError = 0;

void put(std::FILE *stream, QByteArrayView bytes)
{
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
    errno = 0;
    const bool written =
        std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream) == size_t(bytes.size()) &&
        std::fflush(stream) == 0;
    if (!written && stream == stdout && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

void print(std::FILE *stream, DWORD handleId, const QString &text)
{
    const HANDLE handle = GetStdHandle(handleId);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle && GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        const QString lines = QString(text).replace(QLatin1String("\n"), QLatin1String("\r\n"));
        DWORD written = 0;
        if (!WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(lines.utf16()),
                           DWORD(lines.size()), &written, nullptr) &&
            stream == stdout && outputError == 0)
            outputError = EIO;
        return;
    }
    put(stream, text.toUtf8());
}

// A GUI program has no console of its own. Started from vendaro2.com (or
// from cmd), it joins the console of the process that started it, so that the
// console handles it was given are its console's and Ctrl+C reaches it. The
// handles it was given stay: a file or pipe it was started with is kept.
void joinParentConsole()
{
    if (GetConsoleWindow())
        return;
    const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE given[3];
    for (int i = 0; i < 3; ++i)
        given[i] = GetStdHandle(ids[i]);
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    for (int i = 0; i < 3; ++i)
        if (given[i] && given[i] != INVALID_HANDLE_VALUE)
            SetStdHandle(ids[i], given[i]);
}

} // namespace

JobStreams consoleStreams()
{
    joinParentConsole();
    return {
        [](QByteArrayView bytes) { put(stdout, bytes); },
        [](const QString &text) { print(stdout, STD_OUTPUT_HANDLE, text); },
        [](const QString &text) { print(stderr, STD_ERROR_HANDLE, text); },
        [] { return outputError != 0 ? errnoReason(outputError) : QString(); },
    };
}

} // namespace vendaro
