// Icon files and small Windows programs made from bytes, for the tests and
// the icon fuzzer: an icon's images, an icon file (.ico), an icon group and
// a 64-bit (or 32-bit) program whose only section holds the resources given.
// Header-only and on QtCore alone, so that the fuzzer can use it too.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <map>

namespace testing
{

inline void putU16(QByteArray &bytes, qsizetype at, quint16 value)
{
    qToLittleEndian<quint16>(value, bytes.data() + at);
}
inline void putU32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
}
inline void appendU16(QByteArray &bytes, quint16 value)
{
    bytes.append(2, '\0');
    putU16(bytes, bytes.size() - 2, value);
}
inline void appendU32(QByteArray &bytes, quint32 value)
{
    bytes.append(4, '\0');
    putU32(bytes, bytes.size() - 4, value);
}

// One image of an icon: a 32-bit bitmap of size × size pixels, its header,
// its colours (a diagonal stripe) and its transparency mask.
inline QByteArray iconBitmap(int size = 16)
{
    QByteArray image;
    appendU32(image, 40);                // header size
    appendU32(image, quint32(size));     // width
    appendU32(image, quint32(2 * size)); // height of colours and mask together
    appendU16(image, 1);                 // planes
    appendU16(image, 32);                // bits per pixel
    appendU32(image, 0);                 // no compression
    appendU32(image, 0);
    appendU32(image, 0);
    appendU32(image, 0);
    appendU32(image, 0);
    appendU32(image, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            appendU32(image, x == y ? 0xFF2060C0u : 0xFFFFFFFFu);
    const int maskRow = ((size + 31) / 32) * 4;
    image.append(maskRow * size, '\0');
    return image;
}

// The 16-byte (icon file) or 14-byte (icon group) entry of an image.
inline QByteArray iconEntry(const QByteArray &image, quint32 offsetOrNumber, bool inGroup)
{
    const int size = image.size() >= 8 ? int(qFromLittleEndian<quint32>(image.constData() + 4)) : 0;
    QByteArray entry;
    entry.append(char(size >= 256 ? 0 : size));
    entry.append(char(size >= 256 ? 0 : size));
    entry.append(2, '\0'); // colour count, reserved
    appendU16(entry, 1);   // planes
    appendU16(entry, 32);  // bits per pixel
    appendU32(entry, quint32(image.size()));
    if (inGroup)
        appendU16(entry, quint16(offsetOrNumber));
    else
        appendU32(entry, offsetOrNumber);
    return entry;
}

inline QByteArray iconFile(const QList<QByteArray> &images)
{
    QByteArray file;
    appendU16(file, 0);
    appendU16(file, 1);
    appendU16(file, quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    QByteArray data;
    for (const QByteArray &image : images) {
        file += iconEntry(image, offset + quint32(data.size()), false);
        data += image;
    }
    return file + data;
}

// An icon group naming the icon resources `numbers`, of the images given.
inline QByteArray iconGroup(const QList<QByteArray> &images, const QList<quint16> &numbers)
{
    QByteArray group;
    appendU16(group, 0);
    appendU16(group, 1);
    appendU16(group, quint16(numbers.size()));
    for (qsizetype i = 0; i < numbers.size(); ++i)
        group += iconEntry(images.value(i, images.value(0)), numbers[i], true);
    return group;
}

struct Resource {
    quint16 type = 0;
    quint16 number = 0; // used when name is empty
    QByteArray data;
    QString name; // a named resource
};

constexpr quint16 IconResource = 3;
constexpr quint16 IconGroupResource = 14;

// The resources of a program, `base` being their relative virtual address:
// the directory of types, one of names per type, one of languages per name,
// the data entries, the names and the data.
inline QByteArray resourceSection(const QList<Resource> &resources, quint32 base)
{
    // type -> entries, named ones first (by name), then by number, as stored.
    std::map<quint16, QList<Resource>> types;
    for (const Resource &r : resources)
        types[r.type].append(r);
    for (auto &[type, list] : types)
        std::stable_sort(list.begin(), list.end(), [](const Resource &a, const Resource &b) {
            if (a.name.isEmpty() != b.name.isEmpty())
                return !a.name.isEmpty();
            return a.name.isEmpty() ? a.number < b.number : a.name < b.name;
        });
    const auto directorySize = [](qsizetype entries) { return quint32(16 + 8 * entries); };
    quint32 at = directorySize(qsizetype(types.size()));
    std::map<quint16, quint32> typeAt;
    for (const auto &[type, list] : types) {
        typeAt[type] = at;
        at += directorySize(list.size());
    }
    const quint32 languagesAt = at;
    at += directorySize(1) * quint32(resources.size());
    const quint32 entriesAt = at;
    at += 16 * quint32(resources.size());
    const quint32 namesAt = at;
    QByteArray names;
    QList<quint32> nameAt;
    for (const auto &[type, list] : types)
        for (const Resource &r : list) {
            nameAt.append(namesAt + quint32(names.size()));
            appendU16(names, quint16(r.name.size()));
            for (const QChar ch : r.name)
                appendU16(names, ch.unicode());
        }
    at += quint32(names.size());
    at = (at + 3) & ~3u;
    const quint32 dataAt = at;

    QByteArray section(qsizetype(dataAt), '\0');
    QByteArray data;
    const auto directory = [&section](quint32 offset, int named, int numbered) {
        putU16(section, offset + 12, quint16(named));
        putU16(section, offset + 14, quint16(numbered));
    };
    directory(0, 0, int(types.size()));
    quint32 typeEntry = 16;
    qsizetype index = 0;
    for (const auto &[type, list] : types) {
        putU32(section, typeEntry, type);
        putU32(section, typeEntry + 4, 0x80000000u | typeAt[type]);
        typeEntry += 8;
        int named = 0;
        for (const Resource &r : list)
            named += r.name.isEmpty() ? 0 : 1;
        directory(typeAt[type], named, int(list.size()) - named);
        quint32 nameEntry = typeAt[type] + 16;
        for (const Resource &r : list) {
            const quint32 languages = languagesAt + directorySize(1) * quint32(index);
            const quint32 dataEntry = entriesAt + 16 * quint32(index);
            putU32(section, nameEntry, r.name.isEmpty() ? r.number : 0x80000000u | nameAt[index]);
            putU32(section, nameEntry + 4, 0x80000000u | languages);
            nameEntry += 8;
            directory(languages, 0, 1);
            putU32(section, languages + 16, 0x041B); // Slovak
            putU32(section, languages + 20, dataEntry);
            putU32(section, dataEntry, base + dataAt + quint32(data.size()));
            putU32(section, dataEntry + 4, quint32(r.data.size()));
            data += r.data;
            data.append((4 - data.size() % 4) % 4, '\0');
            ++index;
        }
    }
    section.replace(namesAt, names.size(), names);
    return section + data;
}

// A program of one section, ".rsrc", holding the resources (none: a
// program without resources). Its header says 64-bit unless `pe32`.
inline QByteArray programFile(const QList<Resource> &resources, bool pe32 = false)
{
    constexpr quint32 SectionRva = 0x1000;
    constexpr quint32 FileAlignment = 0x200;
    const QByteArray section =
        resources.isEmpty() ? QByteArray(16, '\0') : resourceSection(resources, SectionRva);
    const quint16 optionalSize = pe32 ? 224 : 240;
    QByteArray file(FileAlignment, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    putU32(file, 0x3C, 0x40);
    const qsizetype pe = 0x40;
    file.replace(pe, 4, QByteArray("PE\0\0", 4));
    putU16(file, pe + 4, pe32 ? 0x014C : 0x8664); // machine
    putU16(file, pe + 6, 1);                      // sections
    putU16(file, pe + 20, optionalSize);
    putU16(file, pe + 22, 0x2022); // a library, large addresses
    const qsizetype optional = pe + 24;
    putU16(file, optional, pe32 ? 0x10B : 0x20B);
    const qsizetype countAt = optional + (pe32 ? 92 : 108);
    putU32(file, countAt, 16);
    if (!resources.isEmpty()) {
        putU32(file, countAt + 4 + 2 * 8, SectionRva);
        putU32(file, countAt + 4 + 2 * 8 + 4, quint32(section.size()));
    }
    const qsizetype header = optional + optionalSize;
    file.replace(header, 8, QByteArray(".rsrc\0\0\0", 8));
    const quint32 raw = (quint32(section.size()) + FileAlignment - 1) & ~(FileAlignment - 1);
    putU32(file, header + 8, quint32(section.size()));
    putU32(file, header + 12, SectionRva);
    putU32(file, header + 16, raw);
    putU32(file, header + 20, FileAlignment);
    putU32(file, header + 36, 0x40000040u); // initialised data, readable
    QByteArray body = section;
    body.append(qsizetype(raw) - body.size(), '\0');
    return file + body;
}

// A program with the icon groups numbered `groups`, each of one 16-pixel
// image of its own.
inline QByteArray programWithIcons(const QList<quint16> &groups)
{
    QList<Resource> resources;
    quint16 image = 1;
    for (const quint16 group : groups) {
        resources.append({IconResource, image, iconBitmap(16), {}});
        resources.append({IconGroupResource, group, iconGroup({iconBitmap(16)}, {image}), {}});
        ++image;
    }
    return programFile(resources);
}

} // namespace testing
