// The fast loops with SSE2, which every x86-64 processor has.
//
// Each conversion works in one pass over runs of 16 code units. A run is
// first converted as if it held only ASCII; the characters above 0x7F are
// then put in place, the first three without a branch (a loop whose length
// follows the text costs a mispredicted branch in most runs), and a line end,
// or any other character that changes the length, ends the run there: it
// takes one plain step and the next run starts behind it. What is left at
// the end, less than a run, goes through the plain loop.
#include "documenttext_loops.h"

#include <bit>

#include <emmintrin.h>

namespace vendaro::textloops
{

namespace
{

inline __m128i load16(const void *p)
{
    return _mm_loadu_si128(static_cast<const __m128i *>(p));
}
inline void store16(void *p, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i *>(p), v);
}

// Puts in place the characters of a run marked in `marked` (bit h: place h),
// the first three without a branch: where fewer are marked, the last place
// of the run is put again.
template <typename Put> inline void putMarked(unsigned marked, Put put)
{
    for (int r = 0; r < 3; ++r) {
        put(std::countr_zero(marked | 0x8000u));
        marked &= marked - 1;
    }
    for (; marked != 0; marked &= marked - 1)
        put(std::countr_zero(marked));
}

// Moves past a run without stops and returns false, or up to its first stop
// and returns true.
inline bool moveToStop(unsigned stops, qsizetype &i, qsizetype &o)
{
    const int k = stops == 0 ? 16 : std::countr_zero(stops);
    i += k;
    o += k;
    return stops != 0;
}

} // namespace

const char *const FastInstructions = "SSE2";

qsizetype toEditorFast(const unsigned char *src, qsizetype n, char16_t *dst) noexcept
{
    // No step makes the text longer than the bytes (o <= i), so a run may
    // write all of its 16 places even where a CR ends it early: the places
    // behind the CR are written again by what follows.
    qsizetype i = 0;
    qsizetype o = 0;
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        const __m128i v = load16(src + i);
        store16(dst + o, _mm_unpacklo_epi8(v, zero));
        store16(dst + o + 8, _mm_unpackhi_epi8(v, zero));
        // Bytes above 0x7F.
        putMarked(unsigned(_mm_movemask_epi8(v)),
                  [&](int h) { dst[o + h] = cp1250::decode(src[i + h]); });
        // LF stays as it is; only CR needs a step of its own.
        const unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        if (moveToStop(crs, i, o))
            documentStep(src, n, i, dst, o);
    }
    return toEditorPlain(src, n, dst, i, o);
}

qsizetype toDocumentFast(const char16_t *src, qsizetype n, char *dst) noexcept
{
    // The output is at most twice as long as the text so far (o <= 2 i), so
    // a run may write all of its 16 places; those behind a stop are written
    // again by what follows.
    qsizetype i = 0;
    qsizetype o = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    while (i + 16 <= n) {
        // The low and the high byte of each of 16 characters; the low bytes
        // are the output where the characters are U+0001..U+007F.
        const __m128i a = load16(src + i);
        const __m128i b = load16(src + i + 8);
        const __m128i lo = _mm_packus_epi16(_mm_and_si128(a, lowByte), _mm_and_si128(b, lowByte));
        const __m128i hi = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        store16(dst + o, lo);
        // Stops, which change the length: CR, LF, U+2028, U+2029 and surrogates.
        const __m128i hiZero = _mm_cmpeq_epi8(hi, zero);
        const __m128i crLf =
            _mm_and_si128(hiZero, _mm_or_si128(_mm_cmpeq_epi8(lo, _mm_set1_epi8('\r')),
                                               _mm_cmpeq_epi8(lo, _mm_set1_epi8('\n'))));
        const __m128i separator = _mm_and_si128(
            _mm_cmpeq_epi8(hi, _mm_set1_epi8(0x20)),
            _mm_cmpeq_epi8(_mm_and_si128(lo, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(0x28)));
        const __m128i surrogate =
            _mm_cmpeq_epi8(_mm_and_si128(hi, _mm_set1_epi8(char(0xF8))), _mm_set1_epi8(char(0xD8)));
        const unsigned stops =
            unsigned(_mm_movemask_epi8(_mm_or_si128(crLf, _mm_or_si128(separator, surrogate))));
        // Characters outside U+0001..U+007F.
        const unsigned plain =
            ~unsigned(_mm_movemask_epi8(lo)) &
            unsigned(_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(lo, zero), hiZero)));
        putMarked(~plain & 0xFFFFu, [&](int h) { dst[o + h] = cp1250::encode(src[i + h]); });
        if (moveToStop(stops, i, o))
            editorStep(src, n, i, dst, o);
    }
    return toDocumentPlain(src, n, dst, i, o);
}

} // namespace vendaro::textloops
