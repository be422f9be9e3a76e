#include "cli/console.h"

#include <cstdio>

namespace vendaro
{

namespace
{

void put(std::FILE *stream, QByteArrayView bytes)
{
    std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

JobStreams consoleStreams()
{
    return {
        [](QByteArrayView bytes) { put(stdout, bytes); },
        [](const QString &text) { put(stdout, text.toUtf8()); },
        [](const QString &text) { put(stderr, text.toUtf8()); },
    };
}

} // namespace vendaro
