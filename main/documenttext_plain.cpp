// The fast loops where the processor has no instructions the build knows to
// use: the plain loops.
#include "documenttext_loops.h"

namespace vendaro::textloops
{

const char *const FastInstructions = nullptr;

qsizetype toEditorFast(const unsigned char *src, qsizetype n, char16_t *dst) noexcept
{
    return toEditorPlain(src, n, dst);
}

qsizetype toDocumentFast(const char16_t *src, qsizetype n, char *dst) noexcept
{
    return toDocumentPlain(src, n, dst);
}

} // namespace vendaro::textloops
