#include "stage/PictureRaster.h"

#include <cstdint>

#include <sys/mman.h>

QImage NewPictureRaster(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
#ifdef MADV_HUGEPAGE
    // Only the whole huge pages inside the raster, whose bytes are not touched yet. The advice
    // changes no content and is ignored where huge pages are switched off; memory the allocator
    // hands out again keeps its pages, and costs no faults at all.
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    if (!image.isNull() && uintptr_t(image.sizeInBytes()) >= 2 * kHugePage) {
        const auto start = reinterpret_cast<uintptr_t>(image.bits());
        const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t end = (start + uintptr_t(image.sizeInBytes())) & ~(kHugePage - 1);
        if (end > first)
            madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#endif
    return image;
}
