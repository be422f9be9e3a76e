// The loops behind documentToEditor and editorToDocument. The plain loops
// take one character at a time; the fast ones, in a file of their own that
// the build picks where the processor has the instructions they use
// (documenttext_sse2.cpp, else documenttext_plain.cpp), take runs of
// characters at once and leave every character that needs a rule to the
// plain steps below. Each loop writes into a buffer its caller sized for the
// worst case and returns how much it wrote.
#pragma once

#include "codepage.h"

namespace vendaro::textloops
{

// One character of the document at src[i]: a line end (CR LF, lone CR, lone
// LF) becomes '\n'.
inline void documentStep(const unsigned char *src, qsizetype n, qsizetype &i, char16_t *dst,
                         qsizetype &o) noexcept
{
    const unsigned char c = src[i++];
    if (c == '\r') {
        dst[o++] = u'\n';
        if (i < n && src[i] == '\n')
            ++i;
    } else {
        dst[o++] = cp1250::decode(c);
    }
}

// One character of the editor at src[i]: a line break becomes CR LF, a
// surrogate pair one '?'.
inline void editorStep(const char16_t *src, qsizetype n, qsizetype &i, char *dst,
                       qsizetype &o) noexcept
{
    const char16_t c = src[i++];
    if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
        dst[o++] = '\r';
        dst[o++] = '\n';
        if (c == u'\r' && i < n && src[i] == u'\n')
            ++i;
    } else {
        dst[o++] = cp1250::encode(c);
        cp1250::skipLowSurrogate(src, n, i);
    }
}

// The plain loops, from src[i] and dst[o] on to the end: what a fast loop
// leaves at the end of its input, and the measure the fast loops are tested
// against. The editor text is never longer than the document (o <= i), the
// document never more than twice the editor text (o <= 2 i).
inline qsizetype toEditorPlain(const unsigned char *src, qsizetype n, char16_t *dst,
                               qsizetype i = 0, qsizetype o = 0) noexcept
{
    while (i < n)
        documentStep(src, n, i, dst, o);
    return o;
}
inline qsizetype toDocumentPlain(const char16_t *src, qsizetype n, char *dst, qsizetype i = 0,
                                 qsizetype o = 0) noexcept
{
    while (i < n)
        editorStep(src, n, i, dst, o);
    return o;
}

// The fast loops of this build.
qsizetype toEditorFast(const unsigned char *src, qsizetype n, char16_t *dst) noexcept;
qsizetype toDocumentFast(const char16_t *src, qsizetype n, char *dst) noexcept;
// The instructions the fast loops use; nullptr where the build has only the
// plain loops.
extern const char *const FastInstructions;

enum class Loops { Fast, Plain };
QString documentToEditor(QByteArrayView bytes, Loops loops);
QByteArray editorToDocument(QStringView text, Loops loops);

} // namespace vendaro::textloops
