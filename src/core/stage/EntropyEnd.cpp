#include "stage/EntropyEnd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool EndsData(uint8_t next) {
    return next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7);
}

} // namespace

size_t FindEntropyEnd(const uint8_t* p, size_t from, size_t size) {
    if (size < 2)
        return size;
    // A marker's 0xFF needs the byte after it.
    const size_t last = size - 1;
    size_t i = from;
#if defined(__SSE2__)
    // Sixteen bytes a step: photographs hold a 0xFF every few dozen bytes (stuffed), too often
    // for a search that starts afresh at each one.
    const __m128i ff = _mm_set1_epi8(char(0xFF));
    for (; i + 16 <= last; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        for (unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ff))); hits;
             hits &= hits - 1) {
            const size_t at = i + size_t(__builtin_ctz(hits));
            if (EndsData(p[at + 1]))
                return at;
        }
    }
#endif
    for (; i < last; ++i)
        if (p[i] == 0xFF && EndsData(p[i + 1]))
            return i;
    return size;
}
