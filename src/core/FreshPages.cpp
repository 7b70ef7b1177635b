#include "FreshPages.h"

#include <cstdint>

#include <sys/mman.h>

void PrefaultFreshPages(void* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t kPage = 4096;
    // Small buffers are left alone: their few faults cost less than the call.
    constexpr uintptr_t kLeast = 16 * kPage;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (start + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (start + size) & ~(kPage - 1);
    if (end >= begin + kLeast)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}
