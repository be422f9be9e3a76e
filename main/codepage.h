// Windows-1250, the single-byte code page of every document this program
// reads and writes. The conversion is exact for every byte value but zero,
// including the five bytes the code page leaves undefined (0x81, 0x83, 0x88,
// 0x90, 0x98), which map to the C1 controls of the same value, as Windows
// maps them.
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

// The tables behind the conversion, shared with the line-end conversions of
// documenttext.cpp so that they can decode and encode in the same pass.
namespace cp1250
{

// The characters of the bytes 0x80..0xFF.
extern const std::array<char16_t, 128> HighChars;

// Reverse tables for the three ranges that hold every character above
// U+007F the code page can store; 0 stands for "no byte".
inline constexpr char16_t LatinEnd = 0x0180; // U+0080..U+017F
inline constexpr char16_t ModifierBegin = 0x02C0;
inline constexpr char16_t ModifierEnd = 0x02E0;
inline constexpr char16_t PunctuationBegin = 0x2010;
inline constexpr char16_t PunctuationEnd = 0x2130;
extern const std::array<unsigned char, LatinEnd - 0x80> LatinBytes;
extern const std::array<unsigned char, ModifierEnd - ModifierBegin> ModifierBytes;
extern const std::array<unsigned char, PunctuationEnd - PunctuationBegin> PunctuationBytes;

// The byte of a character above U+007F, or 0 when the code page has none.
inline unsigned char highByte(char16_t ch) noexcept
{
    if (ch < LatinEnd)
        return LatinBytes[ch - 0x80];
    if (ch >= ModifierBegin && ch < ModifierEnd)
        return ModifierBytes[ch - ModifierBegin];
    if (ch >= PunctuationBegin && ch < PunctuationEnd)
        return PunctuationBytes[ch - PunctuationBegin];
    return 0;
}

inline bool isHighSurrogate(char16_t ch) noexcept
{
    return (ch & 0xFC00) == 0xD800;
}
inline bool isLowSurrogate(char16_t ch) noexcept
{
    return (ch & 0xFC00) == 0xDC00;
}

// Asks the system to back a large, fresh output buffer with huge pages, which
// makes its first writing many times cheaper; does nothing for small buffers
// or where the system takes no such advice.
void adviseLargeBuffer(void *data, qsizetype bytes) noexcept;

} // namespace cp1250

} // namespace vendaro
