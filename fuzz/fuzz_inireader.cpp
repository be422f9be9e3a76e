// IniReader::valueIn on any bytes. Every input is read three times: as a
// whole file, for the key "Open" in the section "autorun"; repeated behind
// "[autorun]" CR LF "Open=" until the line is longer than the longest value
// the reader returns; and split, with its last two bytes giving the lengths
// of a section and a key name cut from the end of the rest, the remainder
// being the file. For each value: no crash, at most 2047 bytes, a piece of
// one line of the file (no CR, LF or zero byte), and the same when the names
// are given in other ASCII letter cases.
#include "check.h"

#include "wizard/inireader.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

using vendaro::IniReader;

namespace
{

void checkValue(QByteArrayView file, QByteArrayView section, QByteArrayView key)
{
    const QByteArray value = IniReader::valueIn(file, section, key);
    FUZZ_CHECK(value.size() <= IniReader::MaxValueLength);
    FUZZ_CHECK(!value.contains('\r') && !value.contains('\n') && !value.contains('\0'));
    FUZZ_CHECK(file.indexOf(value) >= 0);
    const QByteArray otherCase =
        IniReader::valueIn(file, section.toByteArray().toUpper(), key.toByteArray().toLower());
    FUZZ_CHECK(otherCase == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkValue(input, "autorun", "Open");

    if (!input.isEmpty()) {
        QByteArray longValue = "[autorun]\r\nOpen=";
        while (longValue.size() <= IniReader::MaxValueLength + 32)
            longValue += input;
        checkValue(longValue, "autorun", "Open");
    }

    if (input.size() < 2)
        return 0;
    const qsizetype sectionLength = static_cast<unsigned char>(input[input.size() - 2]) % 32;
    const qsizetype keyLength = static_cast<unsigned char>(input[input.size() - 1]) % 32;
    const QByteArrayView rest = input.first(input.size() - 2);
    if (rest.size() < sectionLength + keyLength)
        return 0;
    const QByteArrayView file = rest.first(rest.size() - sectionLength - keyLength);
    const QByteArrayView section = rest.sliced(file.size(), sectionLength);
    const QByteArrayView key = rest.sliced(file.size() + sectionLength, keyLength);
    checkValue(file, section, key);
    return 0;
}
