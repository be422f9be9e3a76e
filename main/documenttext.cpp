#include "documenttext.h"

#include "codepage.h"

#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VENDARO_SSE2 1
#endif

// Each conversion works in one pass: 16 code units at a time while they hold
// nothing to change, then one step for the line end or character that stops
// the run. Output buffers are sized for the worst case and cut at the end.

namespace vendaro
{

namespace
{

#ifdef VENDARO_SSE2
inline __m128i load16(const void *p)
{
    return _mm_loadu_si128(static_cast<const __m128i *>(p));
}
inline void store16(void *p, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i *>(p), v);
}
#endif

inline void putCrLf(char *dst, qsizetype &o)
{
    dst[o++] = '\r';
    dst[o++] = '\n';
}

} // namespace

QByteArray normalizeLineEnds(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    const char *src = bytes.data();
    QByteArray out(2 * n, Qt::Uninitialized);
    char *dst = out.data();
    cp1250::adviseLargeBuffer(dst, 2 * n);
    qsizetype i = 0;
    qsizetype o = 0;
    while (i < n) {
#ifdef VENDARO_SSE2
        if (i + 16 <= n) {
            const __m128i v = load16(src + i);
            store16(dst + o, v);
            const unsigned ends = unsigned(_mm_movemask_epi8(_mm_or_si128(
                _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
            if (ends == 0) {
                i += 16;
                o += 16;
                continue;
            }
            const int k = std::countr_zero(ends);
            i += k;
            o += k;
        }
#endif
        const char c = src[i++];
        if (c == '\r') {
            putCrLf(dst, o);
            if (i < n && src[i] == '\n')
                ++i;
        } else if (c == '\n') {
            putCrLf(dst, o);
        } else {
            dst[o++] = c;
        }
    }
    out.truncate(o);
    return out;
}

QString documentToEditor(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    QString text(n, Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(text.data());
    cp1250::adviseLargeBuffer(dst, 2 * n);
    qsizetype i = 0;
    qsizetype o = 0;
    while (i < n) {
#ifdef VENDARO_SSE2
        if (i + 16 <= n) {
            // LF stays as it is; only CR needs a step of its own.
            const __m128i zero = _mm_setzero_si128();
            const __m128i v = load16(src + i);
            store16(dst + o, _mm_unpacklo_epi8(v, zero));
            store16(dst + o + 8, _mm_unpackhi_epi8(v, zero));
            const unsigned crs =
                unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
            const int k = crs == 0 ? 16 : std::countr_zero(crs);
            unsigned high = unsigned(_mm_movemask_epi8(v)) & ((1u << k) - 1);
            for (; high != 0; high &= high - 1) {
                const int h = std::countr_zero(high);
                dst[o + h] = cp1250::HighChars[src[i + h] - 0x80];
            }
            i += k;
            o += k;
            if (k == 16)
                continue;
            dst[o++] = u'\n';
            i += i + 1 < n && src[i + 1] == '\n' ? 2 : 1;
            continue;
        }
#endif
        const unsigned char c = src[i++];
        if (c < 0x80) {
            if (c == '\r') {
                dst[o++] = u'\n';
                if (i < n && src[i] == '\n')
                    ++i;
            } else {
                dst[o++] = c;
            }
        } else {
            dst[o++] = cp1250::HighChars[c - 0x80];
        }
    }
    text.truncate(o);
    return text;
}

QByteArray editorToDocument(QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *src = text.utf16();
    QByteArray out(2 * n, Qt::Uninitialized);
    char *dst = out.data();
    cp1250::adviseLargeBuffer(dst, 2 * n);
    const auto encodeOne = [](char16_t c) -> char {
        if (c < 0x80)
            return c != 0 ? char(c) : '?';
        const unsigned char b = cp1250::highByte(c);
        return b != 0 ? char(b) : '?';
    };
    qsizetype i = 0;
    qsizetype o = 0;
    while (i < n) {
#ifdef VENDARO_SSE2
        if (i + 16 <= n) {
            // Narrow 16 characters and patch those outside U+0001..U+007F up
            // to the first one that changes the length: a line break or a
            // surrogate, which takes a step of its own.
            const __m128i zero = _mm_setzero_si128();
            const auto plain = [&](__m128i v) {
                return _mm_andnot_si128(
                    _mm_cmpeq_epi16(v, zero),
                    _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-0x80)), zero));
            };
            const auto resizing = [&](__m128i v) {
                const __m128i lineEnd = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('\r')),
                                 _mm_cmpeq_epi16(v, _mm_set1_epi16('\n'))),
                    _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-2)), _mm_set1_epi16(0x2028)));
                const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-0x800)),
                                                          _mm_set1_epi16(-0x2800));
                return _mm_or_si128(lineEnd, surrogate);
            };
            const __m128i a = load16(src + i);
            const __m128i b = load16(src + i + 8);
            store16(dst + o, _mm_packus_epi16(a, b));
            unsigned others =
                ~unsigned(_mm_movemask_epi8(_mm_packs_epi16(plain(a), plain(b)))) & 0xFFFFu;
            const unsigned stops =
                unsigned(_mm_movemask_epi8(_mm_packs_epi16(resizing(a), resizing(b))));
            if ((others | stops) == 0) {
                i += 16;
                o += 16;
                continue;
            }
            const int k = stops == 0 ? 16 : std::countr_zero(stops);
            for (others &= (1u << k) - 1; others != 0; others &= others - 1) {
                const int h = std::countr_zero(others);
                dst[o + h] = encodeOne(src[i + h]);
            }
            i += k;
            o += k;
            if (k == 16)
                continue;
        }
#endif
        const char16_t c = src[i++];
        if (c == u'\r') {
            putCrLf(dst, o);
            if (i < n && src[i] == u'\n')
                ++i;
        } else if (c == u'\n' || c == 0x2028 || c == 0x2029) {
            putCrLf(dst, o);
        } else {
            dst[o++] = encodeOne(c);
            if (cp1250::isHighSurrogate(c) && i < n && cp1250::isLowSurrogate(src[i]))
                ++i;
        }
    }
    out.truncate(o);
    return out;
}

} // namespace vendaro
