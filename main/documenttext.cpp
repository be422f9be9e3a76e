#include "documenttext.h"

#include "documenttext_loops.h"

#include <algorithm>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace vendaro
{

namespace
{

// Asks the system to back a large, fresh output buffer with huge pages, which
// makes its first writing many times cheaper; does nothing for small buffers
// or where the system takes no such advice.
void adviseLargeBuffer(void *data, qsizetype bytes) noexcept
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t HugePage = 2 << 20;
    if (bytes < 4 * qsizetype(HugePage))
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + HugePage - 1) & ~(HugePage - 1);
    const auto end =
        (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(HugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// Room left behind a large output buffer that its content fills to the end,
// so that the huge pages adviseLargeBuffer asks for reach that end too.
// Without it the last 2 MiB are faulted in 512 pages of 4 KiB instead of one
// huge page: on a virtual machine, a quarter of the time of converting 16 MiB.
qsizetype withTail(qsizetype units, qsizetype unitSize)
{
    constexpr qsizetype Tail = qsizetype(2) << 20;
    return units * unitSize >= 4 * Tail ? units + Tail / unitSize : units;
}

} // namespace

namespace textloops
{

QString documentToEditor(QByteArrayView bytes, Loops loops)
{
    const qsizetype n = bytes.size();
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    QString text(withTail(n, 2), Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(text.data());
    adviseLargeBuffer(dst, 2 * text.size());
    text.truncate(loops == Loops::Fast ? toEditorFast(src, n, dst) : toEditorPlain(src, n, dst));
    return text;
}

QByteArray editorToDocument(QStringView text, Loops loops)
{
    const qsizetype n = text.size();
    const char16_t *src = text.utf16();
    QByteArray out(2 * n, Qt::Uninitialized);
    char *dst = out.data();
    adviseLargeBuffer(dst, 2 * n);
    out.truncate(loops == Loops::Fast ? toDocumentFast(src, n, dst) : toDocumentPlain(src, n, dst));
    return out;
}

} // namespace textloops

QString documentToEditor(QByteArrayView bytes)
{
    return textloops::documentToEditor(bytes, textloops::Loops::Fast);
}

QByteArray editorToDocument(QStringView text)
{
    return textloops::editorToDocument(text, textloops::Loops::Fast);
}

EditorExtent editorExtent(QByteArrayView bytes)
{
    // Every CR and every LF is a line end, but for the LF of a CR LF, which
    // also takes no place of its own.
    qint64 crs = 0;
    qint64 lfs = 0;
    qint64 pairs = 0;
    qint64 longest = 0;
    qsizetype lineStart = 0;
    char previous = 0;
    const char *p = bytes.data();
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i) {
        const char c = p[i];
        if (c == '\r' || c == '\n') {
            crs += c == '\r';
            lfs += c == '\n';
            pairs += c == '\n' && previous == '\r';
            longest = std::max<qint64>(longest, i - lineStart);
            lineStart = i + 1;
        }
        previous = c;
    }
    longest = std::max<qint64>(longest, bytes.size() - lineStart);
    return {bytes.size() - pairs, crs + lfs - pairs, longest};
}

} // namespace vendaro
