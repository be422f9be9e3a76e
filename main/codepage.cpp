/*
 * Converts text between UTF-16 and Windows-1250 by table lookup. The table of the upper 128 bytes
 * is the single source: the compiler derives the full byte-to-character table from it, then
 * inverts that into the paged character-to-byte table, and static assertions stop the build if the
 * two disagree. The text functions at the end walk their input once, write into a buffer as long
 * as the input, and cut it where surrogate pairs shrank the result.
 */
#include "codepage.h"

#include <algorithm>

namespace vendaro
{
namespace cp1250
{

namespace
{

// Bytes 0x80..0xFF. The five bytes the code page leaves undefined map to the
// C1 control of the same value.
constexpr std::array<char16_t, 128> HighChars = {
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

constexpr std::array<char16_t, 256> byteChars()
{
    std::array<char16_t, 256> chars{};
    for (int b = 0; b < 256; ++b)
        chars[b] = b < 0x80 ? char16_t(b) : HighChars[b - 0x80];
    return chars;
}

struct ReverseTable {
    // Holds offsets into bytes, not page numbers: 0, 128, 256 and so on, so a lookup adds the
    // position within the block without multiplying.
    std::array<unsigned short, 0x10000 / BlockSize> pageOfBlock{};
    std::array<unsigned char, BlockSize * Pages> bytes{};
    int pagesUsed = 1; // page 0: the '?' of every block without a byte
};

// Page 0 is all '?'; every block holding a character of the code page gets
// a page of its own, where U+0000 gives '?' too.
constexpr ReverseTable reverseTable()
{
    ReverseTable table;
    std::fill(table.bytes.begin(), table.bytes.end(), '?');
    const auto chars = byteChars();
    // Starts at 1 so that byte 0 claims no entry and U+0000 keeps the '?' filled in above.
    for (int b = 1; b < 256; ++b) {
        const int block = chars[b] / BlockSize;
        // Offset 0 doubles as "no page yet", which works because page 0 is never handed out here.
        // Byte 0x80 is U+20AC, 8364 = 65 * 128 + 44: block 65 gets the second page, at offset 256,
        // and bytes[300] becomes 0x80.
        if (table.pageOfBlock[block] == 0) {
            if (table.pagesUsed == Pages)
                return ReverseTable{{}, {}, Pages + 1}; // too few pages: fails below
            table.pageOfBlock[block] = static_cast<unsigned short>(BlockSize * table.pagesUsed++);
        }
        table.bytes[table.pageOfBlock[block] + chars[b] % BlockSize] =
            static_cast<unsigned char>(b);
    }
    return table;
}

constexpr ReverseTable Reverse = reverseTable();
// Fails in both directions: a spare page leaves pagesUsed below Pages, a missing one makes it
// Pages + 1.
static_assert(Reverse.pagesUsed == Pages, "Pages must be the number of pages the table needs");

// Every byte but zero has a character of its own, and the reverse table
// gives it back.
constexpr bool roundTrips()
{
    const auto chars = byteChars();
    for (int b = 1; b < 256; ++b) {
        const char16_t ch = chars[b];
        if (Reverse.bytes[Reverse.pageOfBlock[ch / BlockSize] + ch % BlockSize] != b)
            return false;
    }
    return Reverse.bytes[Reverse.pageOfBlock[0]] == '?';
}
static_assert(roundTrips());

} // namespace

constinit const std::array<char16_t, 256> ByteChars = byteChars();
constinit const std::array<unsigned short, 0x10000 / BlockSize> PageOfBlock = Reverse.pageOfBlock;
constinit const std::array<unsigned char, BlockSize *Pages> PageBytes = Reverse.bytes;

} // namespace cp1250

QString decodeCp1250(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(text.data());
    // The cast matters where char is signed: byte 0x80 would otherwise be negative before its
    // conversion to an index.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = cp1250::decode(static_cast<unsigned char>(bytes[i]));
    return text;
}

bool fitsCp1250(char16_t ch)
{
    return cp1250::fits(ch);
}

QByteArray encodeCp1250(QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *src = text.utf16();
    QByteArray bytes(n, Qt::Uninitialized);
    char *dst = bytes.data();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n;) {
        // i must move on before the skip, which looks back at i - 1. For 'a', a surrogate pair and
        // 'b', four units give the three bytes "a?b".
        dst[o++] = cp1250::encode(src[i++]);
        cp1250::skipLowSurrogate(src, n, i);
    }
    bytes.truncate(o);
    return bytes;
}

QString keepCp1250(QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *src = text.utf16();
    // A '?' already in the text counts as fitting, so it does not end the unchanged prefix. Empty
    // text gives first == n == 0 and returns at once.
    const qsizetype first = std::find_if_not(src, src + n, cp1250::fits) - src;
    if (first == n)
        return text.toString();

    QString kept(n, Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(kept.data());
    std::copy(src, src + first, dst);
    qsizetype o = first;
    for (qsizetype i = first; i < n;) {
        const char16_t c = src[i++];
        if (cp1250::fits(c)) {
            // No skip is needed here: surrogates have no byte, so they reach the other branch.
            dst[o++] = c;
        } else {
            dst[o++] = u'?';
            cp1250::skipLowSurrogate(src, n, i);
        }
    }
    kept.truncate(o);
    return kept;
}

} // namespace vendaro
