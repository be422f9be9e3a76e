// The document conversions on any bytes, both ways:
// - the input, its zero bytes dropped, as document bytes b:
//     documentToEditor(b) = e holds no CR, as many characters and line ends
//     as editorExtent(b) counts, and is what the plain loop gives;
//     editorToDocument(e) has CR LF line ends only and gives e back
//     encodeCp1250(decodeCp1250(b)) == b
// - the input as UTF-16 code units t (what the editor may hold):
//     decodeCp1250(encodeCp1250(t)) == keepCp1250(t)
//     editorToDocument(t) = d is what the plain loop gives, has CR LF line
//     ends only, and editorToDocument(documentToEditor(d)) == d.
#include "check.h"

#include "main/codepage.h"
#include "main/documenttext.h"
#include "main/documenttext_loops.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace vendaro;

namespace
{

bool crLfOnly(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bytes.removeIf([](char c) { return c == '\0'; });
    using textloops::Loops;
    const QString editor = documentToEditor(bytes);
    FUZZ_CHECK(!editor.contains(u'\r'));
    FUZZ_CHECK(editor == textloops::documentToEditor(bytes, Loops::Plain));
    const EditorExtent extent = editorExtent(bytes);
    FUZZ_CHECK(extent.characters == editor.size() && extent.lineEnds == editor.count(u'\n'));
    qsizetype longest = 0;
    for (const QStringView line : QStringView(editor).split(u'\n'))
        longest = std::max(longest, line.size());
    FUZZ_CHECK(extent.longestLine == longest);
    const QByteArray saved = editorToDocument(editor);
    FUZZ_CHECK(crLfOnly(saved));
    FUZZ_CHECK(documentToEditor(saved) == editor);
    FUZZ_CHECK(encodeCp1250(decodeCp1250(bytes)) == bytes);

    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    FUZZ_CHECK(decodeCp1250(encodeCp1250(text)) == keepCp1250(text));
    const QByteArray document = editorToDocument(text);
    FUZZ_CHECK(document == textloops::editorToDocument(text, Loops::Plain));
    FUZZ_CHECK(crLfOnly(document));
    FUZZ_CHECK(editorToDocument(documentToEditor(document)) == document);
    return 0;
}
