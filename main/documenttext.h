// Document bytes and the text the editor shows. The document is single-byte
// Windows-1250; a file may end its lines in CR LF, LF or a lone CR, and a
// saved document ends every line in CR LF. The editor holds Unicode with one
// separator per line break. These two functions are the only crossing, and
// the only place where line ends are made one kind.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vendaro
{

// Document bytes (any line ends) -> editor text: decoded, every CR LF, lone
// CR and lone LF a '\n'.
QString documentToEditor(QByteArrayView bytes);

// Editor text -> document bytes: '\n', "\r\n", lone '\r', U+2028 and U+2029
// become CR LF; the rest is encoded as Windows-1250 ('?' for what cannot be
// stored).
QByteArray editorToDocument(QStringView text);

// What documentToEditor(bytes) holds, counted on the bytes: its characters
// and, among them, its line ends (CR LF, a lone CR and a lone LF each one),
// and the characters of its longest line, line end left out.
struct EditorExtent {
    qint64 characters = 0;
    qint64 lineEnds = 0;
    qint64 longestLine = 0;
};
EditorExtent editorExtent(QByteArrayView bytes);

} // namespace vendaro
