// A large autorun.inf made up at run time, the same bytes on every run: lines
// of 40 to 100 bytes (a section or a key, then blanks, printable ASCII and
// about one byte in twelve from 0x80..0xFF), each ending at random in CR LF,
// LF or a lone CR. No zero byte.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <random>

namespace bench
{

inline constexpr qsizetype DocumentSize = qsizetype(16) << 20; // 16 MiB

inline QByteArray sampleDocument(qsizetype size = DocumentSize)
{
    static constexpr const char *Starts[] = {
        "[autorun]",       "Open=", "Icon=",         "Action=",      "Label=",
        "Shell\\Option1=", "; ",    "ShellExecute=", "UseAutoPlay=", "Shell\\Option1\\Command=",
    };
    std::minstd_rand random(20261215);
    const auto below = [&](unsigned n) { return unsigned(random()) % n; };
    QByteArray bytes;
    bytes.reserve(size + 128);
    while (bytes.size() < size) {
        const qsizetype start = bytes.size();
        const qsizetype length = 40 + below(61);
        bytes += Starts[below(std::size(Starts))];
        while (bytes.size() - start < length) {
            const unsigned kind = below(100);
            if (kind < 8)
                bytes += char(0x80 + below(128));
            else if (kind < 20)
                bytes += ' ';
            else
                bytes += char(0x21 + below(0x7F - 0x21));
        }
        switch (below(3)) {
        case 0:
            bytes += "\r\n";
            break;
        case 1:
            bytes += '\n';
            break;
        default:
            bytes += '\r';
            break;
        }
    }
    bytes.truncate(size);
    return bytes;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

} // namespace bench
