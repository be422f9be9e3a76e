#include "codepage.h"

#include <bit>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VENDARO_SSE2 1
#endif

namespace vendaro
{
namespace cp1250
{

namespace
{

// Bytes 0x80..0xFF. The five bytes the code page leaves undefined map to the
// C1 control of the same value.
constexpr std::array<char16_t, 128> HighTable = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

template <char16_t Begin, char16_t End>
constexpr std::array<unsigned char, End - Begin> reverseRange()
{
    std::array<unsigned char, End - Begin> bytes{};
    for (int i = 0; i < 128; ++i) {
        const char16_t ch = HighTable[i];
        if (ch >= Begin && ch < End)
            bytes[ch - Begin] = static_cast<unsigned char>(0x80 + i);
    }
    return bytes;
}

// Every character of the table must land in one of the three ranges.
constexpr bool rangesCoverTable()
{
    for (char16_t ch : HighTable) {
        const bool covered = ch < LatinEnd || (ch >= ModifierBegin && ch < ModifierEnd) ||
                             (ch >= PunctuationBegin && ch < PunctuationEnd);
        if (ch < 0x80 || !covered)
            return false;
    }
    return true;
}
static_assert(rangesCoverTable());

} // namespace

constinit const std::array<char16_t, 128> HighChars = HighTable;
constinit const std::array<unsigned char, LatinEnd - 0x80> LatinBytes =
    reverseRange<0x80, LatinEnd>();
constinit const std::array<unsigned char, ModifierEnd - ModifierBegin> ModifierBytes =
    reverseRange<ModifierBegin, ModifierEnd>();
constinit const std::array<unsigned char, PunctuationEnd - PunctuationBegin> PunctuationBytes =
    reverseRange<PunctuationBegin, PunctuationEnd>();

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

} // namespace cp1250

QString decodeCp1250(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    QString text(n, Qt::Uninitialized);
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    auto *dst = reinterpret_cast<char16_t *>(text.data());
    cp1250::adviseLargeBuffer(dst, n * 2);
    qsizetype i = 0;
#ifdef VENDARO_SSE2
    // Widen 16 bytes at a time, then patch the few bytes above 0x7F.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
        for (unsigned high = unsigned(_mm_movemask_epi8(v)); high != 0; high &= high - 1) {
            const int k = std::countr_zero(high);
            dst[i + k] = cp1250::HighChars[src[i + k] - 0x80];
        }
    }
#endif
    for (; i < n; ++i) {
        const unsigned char c = src[i];
        dst[i] = c < 0x80 ? char16_t(c) : cp1250::HighChars[c - 0x80];
    }
    return text;
}

bool fitsCp1250(char16_t ch)
{
    if (ch < 0x80)
        return ch != 0;
    return cp1250::highByte(ch) != 0;
}

QByteArray encodeCp1250(QStringView text)
{
    const qsizetype n = text.size();
    QByteArray bytes(n, Qt::Uninitialized);
    const char16_t *src = text.utf16();
    auto *dst = reinterpret_cast<unsigned char *>(bytes.data());
    cp1250::adviseLargeBuffer(dst, n);
    const auto encodeOne = [](char16_t c) -> unsigned char {
        if (c < 0x80)
            return c != 0 ? static_cast<unsigned char>(c) : '?';
        const unsigned char b = cp1250::highByte(c);
        return b != 0 ? b : '?';
    };
    qsizetype i = 0;
    qsizetype o = 0;
    while (i < n) {
#ifdef VENDARO_SSE2
        // Narrow 16 characters, then patch those outside U+0001..U+007F;
        // a run holding a surrogate goes one character at a time.
        if (i + 16 <= n) {
            const __m128i zero = _mm_setzero_si128();
            const auto plain = [&](__m128i v) {
                return _mm_andnot_si128(
                    _mm_cmpeq_epi16(v, zero),
                    _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-0x80)), zero));
            };
            const auto surrogate = [&](__m128i v) {
                return _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-0x800)),
                                       _mm_set1_epi16(-0x2800));
            };
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + o), _mm_packus_epi16(a, b));
            unsigned others =
                ~unsigned(_mm_movemask_epi8(_mm_packs_epi16(plain(a), plain(b)))) & 0xFFFFu;
            if (others == 0 || _mm_movemask_epi8(_mm_or_si128(surrogate(a), surrogate(b))) == 0) {
                for (; others != 0; others &= others - 1) {
                    const int k = std::countr_zero(others);
                    dst[o + k] = encodeOne(src[i + k]);
                }
                i += 16;
                o += 16;
                continue;
            }
        }
        const qsizetype stop = qMin(n, i + 16);
#else
        const qsizetype stop = n;
#endif
        while (i < stop) {
            const char16_t c = src[i++];
            dst[o++] = encodeOne(c);
            if (cp1250::isHighSurrogate(c) && i < n && cp1250::isLowSurrogate(src[i]))
                ++i;
        }
    }
    bytes.truncate(o);
    return bytes;
}

QString keepCp1250(QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *src = text.utf16();
    qsizetype first = 0;
    while (first < n && fitsCp1250(src[first]))
        ++first;
    if (first == n)
        return text.toString();

    QString kept(n, Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(kept.data());
    std::copy(src, src + first, dst);
    qsizetype o = first;
    for (qsizetype i = first; i < n;) {
        const char16_t c = src[i++];
        if (fitsCp1250(c)) {
            dst[o++] = c;
            continue;
        }
        dst[o++] = u'?';
        if (cp1250::isHighSurrogate(c) && i < n && cp1250::isLowSurrogate(src[i]))
            ++i;
    }
    kept.truncate(o);
    return kept;
}

} // namespace vendaro
