#include "documenttext.h"

#include "codepage.h"

#include <array>
#include <bit>
#include <iterator>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VENDARO_SSE2 1
#endif

// Each conversion works in one pass over runs of 16 code units. A run is
// first converted as if it held only ASCII; the characters above 0x7F are
// then put in place, the first three without a branch (a loop whose length
// follows the text costs a mispredicted branch in most runs), and a line end,
// or any other character that changes the length, ends the run there: it
// takes one step of its own and the next run starts behind it. Output
// buffers are sized for the worst case and cut at the end.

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

// Room left behind a large output buffer that its content fills to the end,
// so that the huge pages adviseLargeBuffer asks for reach that end too.
// Without it the last 2 MiB are faulted in 512 pages of 4 KiB instead of one
// huge page: on a virtual machine, a quarter of the time of converting 16 MiB.
inline qsizetype withTail(qsizetype units, qsizetype unitSize)
{
    constexpr qsizetype Tail = qsizetype(2) << 20;
    return units * unitSize >= 4 * Tail ? units + Tail / unitSize : units;
}

inline void putCrLf(char *dst, qsizetype &o)
{
    dst[o++] = '\r';
    dst[o++] = '\n';
}

// The character of every byte.
const std::array<char16_t, 256> &byteChars()
{
    static const std::array<char16_t, 256> chars = [] {
        std::array<char16_t, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[b] = b < 0x80 ? char16_t(b) : cp1250::HighChars[b - 0x80];
        return table;
    }();
    return chars;
}

// The byte of every character, looked up without a branch: a page of 128
// bytes for each block of 128 characters, one shared page of '?' for the
// blocks the code page has nothing in. U+0000 gives '?' too.
struct CharBytes {
    static constexpr char16_t Blocks[] = {0x0000, 0x0080, 0x0100, 0x0280, 0x2000, 0x2080, 0x2100};
    std::array<unsigned short, 0x10000 / 128> page{}; // offset of the block's page
    std::array<unsigned char, 128 * (std::size(Blocks) + 1)> bytes{};

    CharBytes()
    {
        bytes.fill('?');
        for (std::size_t p = 0; p < std::size(Blocks); ++p) {
            const auto offset = static_cast<unsigned short>(128 * (p + 1));
            page[Blocks[p] / 128] = offset;
            for (int j = 0; j < 128; ++j) {
                const auto ch = char16_t(Blocks[p] + j);
                const unsigned char b =
                    ch < 0x80 ? static_cast<unsigned char>(ch) : cp1250::highByte(ch);
                if (b != 0)
                    bytes[offset + j] = b;
            }
        }
    }
    char operator()(char16_t ch) const { return char(bytes[page[ch / 128] + (ch % 128)]); }
};
const CharBytes &charBytes()
{
    static const CharBytes table;
    return table;
}

// Every range of characters the code page stores lies in one of the blocks.
static_assert(cp1250::LatinEnd <= 0x0180 && cp1250::ModifierBegin >= 0x0280 &&
              cp1250::ModifierEnd <= 0x0300 && cp1250::PunctuationBegin >= 0x2000 &&
              cp1250::PunctuationEnd <= 0x2180);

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
    QString text(withTail(n, 2), Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(text.data());
    cp1250::adviseLargeBuffer(dst, 2 * text.size());
    const char16_t *chars = byteChars().data();
    // No step makes the text longer than the bytes (o <= i), so a run may
    // write all of its 16 places even where a CR ends it early: the places
    // behind the CR are written again by what follows.
    qsizetype i = 0;
    qsizetype o = 0;
#ifdef VENDARO_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n;) {
        const __m128i v = load16(src + i);
        store16(dst + o, _mm_unpacklo_epi8(v, zero));
        store16(dst + o + 8, _mm_unpackhi_epi8(v, zero));
        // Bytes above 0x7F; where fewer than three, the last place of the
        // run takes its own character again.
        unsigned high = unsigned(_mm_movemask_epi8(v));
        for (int r = 0; r < 3; ++r) {
            const int h = std::countr_zero(high | 0x8000u);
            dst[o + h] = chars[src[i + h]];
            high &= high - 1;
        }
        for (; high != 0; high &= high - 1) {
            const int h = std::countr_zero(high);
            dst[o + h] = chars[src[i + h]];
        }
        // LF stays as it is; only CR needs a step of its own.
        const unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        if (crs == 0) {
            i += 16;
            o += 16;
            continue;
        }
        const int k = std::countr_zero(crs);
        i += k;
        o += k;
        dst[o++] = u'\n';
        i += i + 1 < n && src[i + 1] == '\n' ? 2 : 1;
    }
#endif
    while (i < n) {
        const unsigned char c = src[i++];
        if (c == '\r') {
            dst[o++] = u'\n';
            if (i < n && src[i] == '\n')
                ++i;
        } else {
            dst[o++] = chars[c];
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
    const CharBytes &byteOf = charBytes();
    // One step: a line break becomes CR LF, a surrogate pair one '?'.
    const auto step = [&](qsizetype &i, qsizetype &o) {
        const char16_t c = src[i++];
        if (c == u'\r') {
            putCrLf(dst, o);
            if (i < n && src[i] == u'\n')
                ++i;
        } else if (c == u'\n' || c == 0x2028 || c == 0x2029) {
            putCrLf(dst, o);
        } else {
            dst[o++] = byteOf(c);
            if (cp1250::isHighSurrogate(c) && i < n && cp1250::isLowSurrogate(src[i]))
                ++i;
        }
    };
    // The output is at most twice as long as the text so far (o <= 2 i), so
    // a run may write all of its 16 places; those behind a stop are written
    // again by what follows.
    qsizetype i = 0;
    qsizetype o = 0;
#ifdef VENDARO_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    for (; i + 16 <= n;) {
        // The low and the high byte of each of 16 characters; the low bytes
        // are the output where the characters are U+0001..U+007F.
        const __m128i a = load16(src + i);
        const __m128i b = load16(src + i + 8);
        const __m128i lo = _mm_packus_epi16(_mm_and_si128(a, lowByte), _mm_and_si128(b, lowByte));
        const __m128i hi = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        store16(dst + o, lo);
        // Stops, which change the length: CR, LF, U+2028, U+2029 and surrogates.
        const __m128i hiZero = _mm_cmpeq_epi8(hi, zero);
        const __m128i crLf =
            _mm_and_si128(hiZero, _mm_or_si128(_mm_cmpeq_epi8(lo, _mm_set1_epi8('\r')),
                                               _mm_cmpeq_epi8(lo, _mm_set1_epi8('\n'))));
        const __m128i separator = _mm_and_si128(
            _mm_cmpeq_epi8(hi, _mm_set1_epi8(0x20)),
            _mm_cmpeq_epi8(_mm_and_si128(lo, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(0x28)));
        const __m128i surrogate =
            _mm_cmpeq_epi8(_mm_and_si128(hi, _mm_set1_epi8(char(0xF8))), _mm_set1_epi8(char(0xD8)));
        const unsigned stops =
            unsigned(_mm_movemask_epi8(_mm_or_si128(crLf, _mm_or_si128(separator, surrogate))));
        // Characters outside U+0001..U+007F; where fewer than three, the
        // last place of the run takes its own byte again.
        const unsigned plain =
            ~unsigned(_mm_movemask_epi8(lo)) &
            unsigned(_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(lo, zero), hiZero)));
        unsigned others = ~plain & 0xFFFFu;
        for (int r = 0; r < 3; ++r) {
            const int h = std::countr_zero(others | 0x8000u);
            dst[o + h] = byteOf(src[i + h]);
            others &= others - 1;
        }
        for (; others != 0; others &= others - 1) {
            const int h = std::countr_zero(others);
            dst[o + h] = byteOf(src[i + h]);
        }
        if (stops == 0) {
            i += 16;
            o += 16;
            continue;
        }
        const int k = std::countr_zero(stops);
        i += k;
        o += k;
        step(i, o);
    }
#endif
    while (i < n)
        step(i, o);
    out.truncate(o);
    return out;
}

} // namespace vendaro
