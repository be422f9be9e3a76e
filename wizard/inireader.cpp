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

QByteArray IniReader::valueIn(QByteArrayView fileBytes, QByteArrayView section, QByteArrayView key)
{
    const qsizetype size = fileBytes.size();
    bool inSection = false;
    qsizetype next = 0;
    while (next < size) {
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
                // Only the first section of a name counts: leaving it ends the search.
                if (inSection)
                    return {};
                inSection = sameName(trimmed(line.sliced(1, close - 1)), section);
                continue;
            }
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals >= 0 && sameName(trimmed(line.first(equals)), key))
            return finished(trimmed(line.sliced(equals + 1)));
    }
    return {};
}

} // namespace vendaro
