// Windows-1250, the single-byte code page of every document this program
// reads and writes. The conversion is exact for every byte value but zero,
// including the five bytes the code page leaves undefined (0x81, 0x83, 0x88,
// 0x90, 0x98), which map to the C1 controls of the same value, as Windows
// maps them.
//
// This unit owns both tables of the code page; everything that turns bytes
// into characters or back goes through the small functions of cp1250 below.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

namespace vendaro
{

// Byte -> character. Byte 0 becomes U+0000 (the callers never pass one).
QString decodeCp1250(QByteArrayView bytes);

// Character -> byte. A character the code page cannot store becomes '?', so
// does U+0000 (a document holds no zero byte); a surrogate pair is one
// character and gives one '?', an unpaired surrogate gives '?' too.
QByteArray encodeCp1250(QStringView text);

// True when the code page has a byte for this character (U+0000 excluded).
bool fitsCp1250(char16_t ch);

// The text with every character the code page cannot store replaced by '?':
// what a text field may hold, so that what the user sees is what is saved.
// Same rules as encodeCp1250: decodeCp1250(encodeCp1250(t)) == keepCp1250(t).
QString keepCp1250(QStringView text);

namespace cp1250
{

// The character of every byte.
extern const std::array<char16_t, 256> ByteChars;

// The byte of every character, looked up without a branch: the characters
// are taken in blocks of 128, and each block has a page of 128 bytes; the
// blocks the code page has nothing in share one page of '?'.
inline constexpr int BlockSize = 128;
inline constexpr int Pages = 8;
// Where the page of each block starts in PageBytes.
extern const std::array<unsigned short, 0x10000 / BlockSize> PageOfBlock;
extern const std::array<unsigned char, BlockSize * Pages> PageBytes;

inline char16_t decode(unsigned char byte) noexcept
{
    return ByteChars[byte];
}

// The byte of a character; '?' where the code page has none, and for U+0000.
inline char encode(char16_t ch) noexcept
{
    return char(PageBytes[PageOfBlock[ch / BlockSize] + ch % BlockSize]);
}

// Whether the code page has a byte for the character (U+0000 excluded).
inline bool fits(char16_t ch) noexcept
{
    return encode(ch) != '?' || ch == u'?';
}

inline bool isHighSurrogate(char16_t ch) noexcept
{
    return (ch & 0xFC00) == 0xD800;
}
inline bool isLowSurrogate(char16_t ch) noexcept
{
    return (ch & 0xFC00) == 0xDC00;
}

// After the character at i - 1 was taken: steps over the low half of a
// surrogate pair whose high half it was, so that the pair counts as one
// character.
inline void skipLowSurrogate(const char16_t *text, qsizetype n, qsizetype &i) noexcept
{
    if (isHighSurrogate(text[i - 1]) && i < n && isLowSurrogate(text[i]))
        ++i;
}

} // namespace cp1250

} // namespace vendaro
