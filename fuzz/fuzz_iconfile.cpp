// findIcon on any bytes, read three ways: as the whole file; as the
// resources of a well-formed program's only section (so that the walk of the
// resource tree starts at once); and as a list of patches to a well-formed
// program with a named and a numbered icon group, and to an icon file
// (every five bytes: where, as 16 bits; a value, as 16 bits; and a byte whose
// lowest two bits say how many bytes to write, 1 to 4, and whose top half is
// written as the third and fourth). Each file is
// copied to memory of its exact size, so that AddressSanitizer sees any read
// beyond it. For each: no crash and no undefined behaviour, the same answer
// twice, no groups counted outside a program, and an index past the groups
// counted is never an icon.
#include "check.h"

#include "cli/iconfile.h"
#include "tests/support/pebytes.h"

#include <QByteArray>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace vendaro;

namespace
{

void checkFile(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    const std::unique_ptr<char[]> exact(new char[size_t(size) + (size == 0)]);
    if (size > 0)
        std::memcpy(exact.get(), bytes.constData(), size_t(size));
    const QByteArrayView file(exact.get(), size);
    const IconFinding first = findIcon(file, 0);
    const IconFinding again = findIcon(file, 0);
    FUZZ_CHECK(first.verdict == again.verdict && first.groups == again.groups &&
               first.images == again.images && first.program == again.program);
    for (const int index : {0, 1, -7, INT_MIN}) {
        const IconFinding found = index == 0 ? first : findIcon(file, index);
        FUZZ_CHECK(found.groups >= 0 && found.groups <= 2 * 65535);
        FUZZ_CHECK(found.images >= 0 && found.images <= 65535);
        FUZZ_CHECK(found.program || found.groups == 0);
        if (found.program && index >= found.groups)
            FUZZ_CHECK(found.verdict != IconVerdict::Icon);
    }
}

// The well-formed program, its section's start, and the icon file.
struct Templates {
    QByteArray program;
    QByteArray icon;
    Templates()
    {
        using namespace testing;
        const QByteArray image = iconBitmap(16);
        program = programFile({{IconResource, 1, image, {}},
                               {IconResource, 2, iconBitmap(32), {}},
                               {IconGroupResource, 7, iconGroup({image}, {1}), {}},
                               {IconGroupResource, 0, iconGroup({image, iconBitmap(32)}, {1, 2}),
                                QStringLiteral("MAIN")}});
        icon = iconFile({image, iconBitmap(32)});
    }
};

const Templates &templates()
{
    static const Templates made;
    return made;
}

// The program with its section's bytes replaced by `resources`, its headers
// giving their size.
QByteArray programAround(QByteArrayView resources)
{
    QByteArray file = templates().program.left(0x200);
    const qsizetype header = 0x40 + 24 + 240;
    testing::putU32(file, 0x40 + 24 + 108 + 4 + 2 * 8 + 4, quint32(resources.size()));
    testing::putU32(file, header + 8, quint32(resources.size()));
    testing::putU32(file, header + 16, quint32(resources.size()));
    return file + resources.toByteArray();
}

QByteArray patched(QByteArray file, QByteArrayView patches)
{
    for (qsizetype at = 0; at + 5 <= patches.size(); at += 5) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(patches[at + i])); };
        const qsizetype where = qsizetype(byte(0) | byte(1) << 8) % file.size();
        const quint32 value = byte(2) | byte(3) << 8;
        const int length = int(byte(4) % 4) + 1;
        for (int i = 0; i < length && where + i < file.size(); ++i)
            file[where + i] = char(i < 2 ? (value >> (8 * i)) & 0xFF : byte(4) & 0xF0);
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkFile(input.toByteArray());
    checkFile(programAround(input));
    checkFile(patched(templates().program, input));
    checkFile(patched(templates().icon, input));
    return 0;
}
