/*
 * Writes text and bytes through C stdio, flushing each piece, and keeps the first standard output
 * failure for outputFailure to report.
 */
#include "cli/console.h"

#include "main/documentfile.h"

#include <cerrno>
#include <cstdio>

namespace vendaro
{

namespace
{

// The first error met writing standard output; 0 while none.
int outputError = 0;

void put(std::FILE *stream, QByteArrayView bytes)
{
    // Cleared so that an older error is not taken for this write's.
    errno = 0;
    const bool written =
        std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream) == size_t(bytes.size()) &&
        std::fflush(stream) == 0;
    // EIO stands in when errno stayed 0, since 0 here means no failure.
    if (!written && stream == stdout && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

} // namespace

JobStreams consoleStreams()
{
    return {
        [](QByteArrayView bytes) { put(stdout, bytes); },
        [](const QString &text) { put(stdout, text.toUtf8()); },
        [](const QString &text) { put(stderr, text.toUtf8()); },
        [] { return outputError != 0 ? systemReason(outputError) : QString(); },
    };
}

} // namespace vendaro
