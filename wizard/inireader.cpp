#include "inireader.h"

#include "main/codepage.h"

#include <array>

namespace vendaro
{

namespace
{

// Lower case of every Windows-1250 byte, so that "ŠTART" and "štart" match
// as the system's reader matches them.
const std::array<unsigned char, 256> &lowerBytes()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> lower{};
        for (int b = 0; b < 256; ++b) {
            const char16_t ch = cp1250::decode(static_cast<unsigned char>(b));
            const char16_t folded = char16_t(QChar::toLower(char32_t(ch)));
            lower[b] = cp1250::fits(folded) ? static_cast<unsigned char>(cp1250::encode(folded))
                                            : static_cast<unsigned char>(b);
        }
        return lower;
    }();
    return table;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    const auto &lower = lowerBytes();
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower[static_cast<unsigned char>(a[i])] != lower[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The value as the reader hands it out: one matching pair of outer quotes
// removed, cut at a zero byte (the end of the system's string) and at the
// length of its buffer.
QByteArray finished(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value.truncate(nul);
    if (value.size() > IniReader::MaxValueLength)
        value.truncate(IniReader::MaxValueLength);
    return value.toByteArray();
}

} // namespace

IniReader::IniReader(QString path) : m_path(std::move(path)) {}

namespace
{

// Walks the lines of the file as the reader sees them, calling `header` for
// a section header (its trimmed name) and `keyLine` for a line holding "="
// (its trimmed name and value). Comments, blank lines and other lines are
// passed over. A callback returning false ends the walk.
template <typename Header, typename KeyLine>
void walkLines(QByteArrayView fileBytes, Header header, KeyLine keyLine)
{
    const qsizetype size = fileBytes.size();
    qsizetype next = 0;
    int number = 0;
    while (next < size) {
        ++number;
        // CR LF, LF and a lone CR each end a line.
        qsizetype end = next;
        while (end < size && fileBytes[end] != '\r' && fileBytes[end] != '\n')
            ++end;
        const QByteArrayView line = trimmed(fileBytes.sliced(next, end - next));
        next =
            end + (end + 1 < size && fileBytes[end] == '\r' && fileBytes[end + 1] == '\n' ? 2 : 1);

        if (line.isEmpty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            if (close >= 0) {
                if (!header(trimmed(line.sliced(1, close - 1)), number))
                    return;
                continue;
            }
        }
        const qsizetype equals = line.indexOf('=');
        if (equals >= 0 &&
            !keyLine(trimmed(line.first(equals)), trimmed(line.sliced(equals + 1)), number))
            return;
    }
}

} // namespace

QByteArray IniReader::valueIn(QByteArrayView fileBytes, QByteArrayView section, QByteArrayView key)
{
    bool inSection = false;
    QByteArray found;
    walkLines(
        fileBytes,
        [&](QByteArrayView name, int) {
            // Only the first section of a name counts: leaving it ends the search.
            if (inSection)
                return false;
            inSection = sameName(name, section);
            return true;
        },
        [&](QByteArrayView name, QByteArrayView value, int) {
            if (inSection && sameName(name, key)) {
                found = finished(value);
                return false;
            }
            return true;
        });
    return found;
}

IniSection IniReader::sectionIn(QByteArrayView fileBytes, QByteArrayView section)
{
    IniSection result;
    bool inSection = false;
    walkLines(
        fileBytes,
        [&](QByteArrayView name, int number) {
            const bool same = sameName(name, section);
            if (same && result.line == 0)
                result.line = number;
            else if (same && result.repeatedAt == 0)
                result.repeatedAt = number;
            inSection = same && result.repeatedAt == 0;
            return true;
        },
        [&](QByteArrayView name, QByteArrayView value, int number) {
            if (inSection)
                result.entries.append({name.toByteArray(), finished(value), number});
            return true;
        });
    return result;
}

bool IniReader::sameKey(QByteArrayView a, QByteArrayView b)
{
    return sameName(a, b);
}

} // namespace vendaro
