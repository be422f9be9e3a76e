#include "cli/iconfile.h"

#include <QtEndian>

#include <algorithm>
#include <optional>
#include <vector>

namespace vendaro
{

namespace
{

// The bytes of a file, read only where a range was first found inside them.
class Bytes
{
public:
    explicit Bytes(QByteArrayView data) : m_data(data) {}

    bool has(quint64 offset, quint64 length) const
    {
        const auto size = quint64(m_data.size());
        return offset <= size && length <= size - offset;
    }
    // Callers check has() first.
    quint16 u16(quint64 offset) const { return qFromLittleEndian<quint16>(m_data.data() + offset); }
    quint32 u32(quint64 offset) const { return qFromLittleEndian<quint32>(m_data.data() + offset); }
    QByteArrayView slice(quint64 offset, quint64 length) const
    {
        return m_data.sliced(qsizetype(offset), qsizetype(length));
    }

private:
    QByteArrayView m_data;
};

// One image of an icon: a PNG stream or a bitmap starting with its header.
bool isIconImage(QByteArrayView image)
{
    if (image.startsWith("\x89PNG\r\n\x1a\n"))
        return true;
    if (image.size() < 40)
        return false;
    const quint32 headerSize = qFromLittleEndian<quint32>(image.data());
    return (headerSize == 40 || headerSize == 108 || headerSize == 124) &&
           headerSize <= quint64(image.size());
}

// ---- Icon files ----------------------------------------------------------------------

// Header: reserved 0, type 1, image count; then 16 bytes per image, of
// which the image's size and offset are the last two 32-bit numbers.
IconFinding readIconFile(const Bytes &bytes, int index)
{
    IconFinding found;
    if (!bytes.has(0, 6)) {
        found.verdict = IconVerdict::DamagedIcon;
        return found;
    }
    const int count = bytes.u16(4);
    found.images = count;
    if (count == 0 || !bytes.has(6, 16 * quint64(count))) {
        found.verdict = IconVerdict::DamagedIcon;
        return found;
    }
    for (int i = 0; i < count; ++i) {
        const quint64 entry = 6 + 16 * quint64(i);
        const quint32 length = bytes.u32(entry + 8);
        const quint32 offset = bytes.u32(entry + 12);
        if (length == 0 || !bytes.has(offset, length) ||
            !isIconImage(bytes.slice(offset, length))) {
            found.verdict = IconVerdict::DamagedIcon;
            return found;
        }
    }
    found.verdict = index == 0 ? IconVerdict::Icon : IconVerdict::NoSuchIcon;
    return found;
}

// ---- Programs and libraries ----------------------------------------------------------

constexpr quint32 SubdirectoryBit = 0x80000000u;
constexpr quint32 NamedBit = 0x80000000u;
constexpr quint16 IconType = 3;       // one image of an icon
constexpr quint16 IconGroupType = 14; // an icon: its images' sizes and numbers

class Program
{
public:
    explicit Program(const Bytes &bytes) : m_bytes(bytes) {}

    // Reads the headers as far as the resource directory; false when they are
    // broken. m_resourceRva stays 0 when there are no resources.
    bool readHeaders()
    {
        if (!m_bytes.has(0, 0x40))
            return false;
        const quint64 pe = m_bytes.u32(0x3C);
        if (!m_bytes.has(pe, 24) || m_bytes.u32(pe) != 0x00004550u) // "PE\0\0"
            return false;
        const quint64 sections = m_bytes.u16(pe + 6);
        const quint64 optionalSize = m_bytes.u16(pe + 20);
        const quint64 optional = pe + 24;
        if (optionalSize < 2 || !m_bytes.has(optional, optionalSize))
            return false;
        quint64 countAt = 0;
        switch (m_bytes.u16(optional)) {
        case 0x10B: // 32-bit
            countAt = 92;
            break;
        case 0x20B: // 64-bit
            countAt = 108;
            break;
        default:
            return false;
        }
        m_sectionTable = optional + optionalSize;
        m_sections = sections;
        if (!m_bytes.has(m_sectionTable, 40 * sections))
            return false;
        // The resource directory is the third of the data directories.
        const quint64 resourceEntry = countAt + 4 + 2 * 8;
        if (optionalSize < countAt + 4 || m_bytes.u32(optional + countAt) <= 2 ||
            optionalSize < resourceEntry + 8)
            return true;
        m_resourceRva = m_bytes.u32(optional + resourceEntry);
        return true;
    }

    bool hasResources() const { return m_resourceRva != 0; }

    // The file offset of `length` bytes at a relative virtual address, when
    // one section's bytes in the file hold them all.
    std::optional<quint64> map(quint64 rva, quint64 length) const
    {
        for (quint64 s = 0; s < m_sections; ++s) {
            const quint64 header = m_sectionTable + 40 * s;
            const quint64 address = m_bytes.u32(header + 12);
            const quint64 rawSize = m_bytes.u32(header + 16);
            const quint64 rawOffset = m_bytes.u32(header + 20);
            if (rva < address || rva - address >= rawSize)
                continue;
            const quint64 inside = rva - address;
            if (length > rawSize - inside || !m_bytes.has(rawOffset + inside, length))
                return std::nullopt;
            return rawOffset + inside;
        }
        return std::nullopt;
    }

    struct Entry {
        quint32 name = 0; // a number, or NamedBit with the offset of a name
        quint32 data = 0; // SubdirectoryBit with a directory's offset, or a data entry's
    };

    // The entries of the directory at `offset` in the resources (named ones
    // first, then numbered ones, as stored); nullopt when it is out of reach.
    std::optional<std::vector<Entry>> directory(quint64 offset) const
    {
        const auto header = map(m_resourceRva + offset, 16);
        if (!header)
            return std::nullopt;
        const quint64 count = quint64(m_bytes.u16(*header + 12)) + m_bytes.u16(*header + 14);
        const auto entries = map(m_resourceRva + offset + 16, 8 * count);
        if (!entries)
            return std::nullopt;
        std::vector<Entry> list(count);
        for (quint64 i = 0; i < count; ++i)
            list[i] = {m_bytes.u32(*entries + 8 * i), m_bytes.u32(*entries + 8 * i + 4)};
        return list;
    }

    // The bytes of a resource whose name entry is `entry`: its first
    // language's data. Empty when out of reach or not a resource.
    std::optional<QByteArrayView> resource(const Entry &entry) const
    {
        if (!(entry.data & SubdirectoryBit))
            return std::nullopt;
        const auto languages = directory(entry.data & ~SubdirectoryBit);
        if (!languages || languages->empty() || (languages->front().data & SubdirectoryBit))
            return std::nullopt;
        const auto dataEntry = map(m_resourceRva + languages->front().data, 16);
        if (!dataEntry)
            return std::nullopt;
        const quint32 rva = m_bytes.u32(*dataEntry);
        const quint32 size = m_bytes.u32(*dataEntry + 4);
        const auto offset = map(rva, size);
        if (!offset)
            return std::nullopt;
        return m_bytes.slice(*offset, size);
    }

private:
    const Bytes &m_bytes;
    quint64 m_sectionTable = 0;
    quint64 m_sections = 0;
    quint64 m_resourceRva = 0;
};

bool isNumbered(const Program::Entry &entry, quint64 number)
{
    return !(entry.name & NamedBit) && entry.name == number;
}

// A group: reserved 0, type 1, image count; then 14 bytes per image, ending
// with the number of its icon resource. Every image must be there.
bool groupIsWhole(const Program &program, QByteArrayView group,
                  const std::vector<Program::Entry> &images, int &imageCount)
{
    const Bytes bytes(group);
    if (!bytes.has(0, 6) || bytes.u16(0) != 0 || bytes.u16(2) != 1)
        return false;
    const quint64 count = bytes.u16(4);
    imageCount = int(count);
    if (count == 0 || !bytes.has(6, 14 * count))
        return false;
    for (quint64 i = 0; i < count; ++i) {
        const quint16 number = bytes.u16(6 + 14 * i + 12);
        const auto image = std::find_if(images.begin(), images.end(),
                                        [number](const auto &e) { return isNumbered(e, number); });
        if (image == images.end())
            return false;
        const auto data = program.resource(*image);
        if (!data || !isIconImage(*data))
            return false;
    }
    return true;
}

IconFinding readProgram(const Bytes &bytes, int index)
{
    IconFinding found;
    found.program = true;
    found.verdict = IconVerdict::DamagedProgram;
    Program program(bytes);
    if (!program.readHeaders())
        return found;
    found.verdict = IconVerdict::NoIconGroup;
    if (!program.hasResources())
        return found;
    const auto types = program.directory(0);
    if (!types) {
        found.verdict = IconVerdict::DamagedProgram;
        return found;
    }
    const auto typeEntry = [&](quint16 type) {
        return std::find_if(types->begin(), types->end(),
                            [type](const auto &e) { return isNumbered(e, type); });
    };
    const auto groupType = typeEntry(IconGroupType);
    if (groupType == types->end())
        return found;
    if (!(groupType->data & SubdirectoryBit)) {
        found.verdict = IconVerdict::DamagedProgram;
        return found;
    }
    const auto groups = program.directory(groupType->data & ~SubdirectoryBit);
    if (!groups) {
        found.verdict = IconVerdict::DamagedProgram;
        return found;
    }
    found.groups = int(groups->size());
    if (groups->empty())
        return found;

    found.verdict = IconVerdict::NoSuchIcon;
    auto group = groups->end();
    if (index >= 0) {
        if (quint64(index) < groups->size())
            group = groups->begin() + index;
    } else {
        const qint64 number = -qint64(index);
        group = std::find_if(groups->begin(), groups->end(),
                             [number](const auto &e) { return isNumbered(e, quint64(number)); });
    }
    if (group == groups->end())
        return found;

    found.verdict = IconVerdict::DamagedProgram;
    const auto groupBytes = program.resource(*group);
    const auto imageType = typeEntry(IconType);
    if (!groupBytes || imageType == types->end() || !(imageType->data & SubdirectoryBit))
        return found;
    const auto images = program.directory(imageType->data & ~SubdirectoryBit);
    if (!images)
        return found;
    found.verdict = groupIsWhole(program, *groupBytes, *images, found.images)
                        ? IconVerdict::Icon
                        : IconVerdict::DamagedIcon;
    return found;
}

} // namespace

IconFinding findIcon(QByteArrayView file, int index)
{
    const Bytes bytes(file);
    if (file.startsWith("MZ"))
        return readProgram(bytes, index);
    if (file.startsWith(QByteArrayView("\0\0\1\0", 4)))
        return readIconFile(bytes, index);
    return {};
}

} // namespace vendaro
