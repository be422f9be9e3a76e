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

namespace vendaro {

// Byte -> character. Byte 0 becomes U+0000 (the callers never pass one).
QString decodeCp1250(QByteArrayView bytes);

// Character -> byte. A character the code page cannot store becomes '?'.
QByteArray encodeCp1250(QStringView text);

// True when the code page has a byte for this character (U+0000 excluded).
bool fitsCp1250(char16_t ch);

// The text with every character the code page cannot store replaced by '?':
// what a text field may hold, so that what the user sees is what is saved.
QString keepCp1250(QStringView text);

} // namespace vendaro
