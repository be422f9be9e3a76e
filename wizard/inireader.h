// Reads values of an INI file as the Windows private-profile reader does. On
// Windows it is that reader (GetPrivateProfileStringA); elsewhere our own.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace vendaro
{

// A key line of a section: its name and value as the reader takes them,
// and its line number in the file (from 1).
struct IniEntry {
    QByteArray name;
    QByteArray value;
    int line = 0;
};

// The first section of a name: the line of its header (0 when there is
// none), the line of a later header of the same name (0 when none), and its
// key lines in the order of the file.
struct IniSection {
    int line = 0;
    int repeatedAt = 0;
    QList<IniEntry> entries;
};

class IniReader
{
public:
    // Longest value returned: a 2048-character buffer less its terminator.
    static constexpr int MaxValueLength = 2047;

    explicit IniReader(QString path);

    // The value after the key's "=" in the section; names match without
    // regard to case; "" for a missing file, section or key.
    QByteArray value(QByteArrayView section, QByteArrayView key) const;

    // The same rules applied to file bytes already in memory (used by the
    // reader itself off Windows, and by tests and fuzzing everywhere):
    // - CR LF, LF and a lone CR end a line; no byte-order mark is recognised;
    // - blanks (space, tab) around names and values and inside a header's
    //   brackets are ignored; text after a header's "]" is ignored; a line
    //   starting with "[" but without "]" is an ordinary line;
    // - a line whose first non-blank character is ";" is a comment; there are
    //   no comments at the end of a line;
    // - a key line holds "="; the value is all after the first "=", less one
    //   matching pair of outer double or single quotes;
    // - the first key of a name wins, and only the first section of a name is
    //   searched; lines before the first header belong to no section;
    // - names match without regard to case, Windows-1250 letters included;
    // - a value ends at a zero byte and is cut at MaxValueLength bytes.
    static QByteArray valueIn(QByteArrayView fileBytes, QByteArrayView section, QByteArrayView key);

    // Every key line of the section's first occurrence, by the same rules:
    // the first entry of a name holds what valueIn gives for it.
    static IniSection sectionIn(QByteArrayView fileBytes, QByteArrayView section);

    // Whether two names are the same to the reader (letter case aside).
    static bool sameKey(QByteArrayView a, QByteArrayView b);

private:
    QString m_path;
};

} // namespace vendaro
