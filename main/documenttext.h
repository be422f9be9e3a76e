// Document bytes and the text the editor shows. The document is single-byte
// Windows-1250 with CR LF line ends; the editor holds Unicode with one
// separator per line break. These two functions are the only crossing.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vendaro
{

// Every CR LF, lone CR and lone LF becomes CR LF.
QByteArray normalizeLineEnds(QByteArrayView bytes);

// Document bytes (any line ends) -> editor text: decoded, every line end a '\n'.
QString documentToEditor(QByteArrayView bytes);

// Editor text -> document bytes: '\n', "\r\n", lone '\r', U+2028 and U+2029
// become CR LF; the rest is encoded as Windows-1250 ('?' for what cannot be
// stored).
QByteArray editorToDocument(QStringView text);

} // namespace vendaro
