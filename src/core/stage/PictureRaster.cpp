#include "stage/PictureRaster.h"

#include "FreshPages.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;
// The most a raster is padded by to make its last huge page whole.
constexpr size_t kMostPadding = kHugePage / 8;

struct Mapping {
    void* start;
    size_t length;
};

void Unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// A mapping of its own that starts on a huge page, so that the raster's pages can be huge from
// its first byte: one of 8 MB from the allocator starts and ends inside huge pages and faults in
// about a thousand small pages at its ends. Its end is rounded up to a whole huge page when that
// adds little; otherwise the part after the last whole one keeps small pages. Null when there is
// no memory.
QImage MappedRaster(int width, int height, size_t bytes) {
    const size_t whole = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    const size_t length = whole - bytes <= kMostPadding ? whole : (bytes + kPage - 1) & ~(kPage - 1);
    // Reserved as the allocator's memory is, so that no memory shows here and not at a touch.
    void* wide = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (wide == MAP_FAILED)
        return {};
    // Keep the aligned part; the rest goes back at once.
    const auto begin = reinterpret_cast<uintptr_t>(wide);
    const uintptr_t first = (begin + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (first > begin)
        munmap(wide, first - begin);
    if (const uintptr_t tail = begin + length + kHugePage - (first + length))
        munmap(reinterpret_cast<void*>(first + length), tail);
    void* start = reinterpret_cast<void*>(first);
#ifdef MADV_HUGEPAGE
    // No content changes; ignored where huge pages are switched off.
    madvise(start, length, MADV_HUGEPAGE);
#endif
    // The small pages after the last whole huge page, in one call rather than a fault each.
    const size_t wholeEnd = length & ~(kHugePage - 1);
    if (length > wholeEnd)
        PrefaultFreshPages(static_cast<char*>(start) + wholeEnd, length - wholeEnd);
    auto* mapping = new (std::nothrow) Mapping{start, length};
    if (!mapping) {
        munmap(start, length);
        return {};
    }
    QImage image(static_cast<uchar*>(start), width, height, qsizetype(width) * 4,
                 QImage::Format_RGB32, Unmap, mapping);
    if (image.isNull())
        Unmap(mapping);
    return image;
}

} // namespace

QImage NewPictureRaster(int width, int height) {
    if (width <= 0 || height <= 0)
        return {};
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Below two huge pages the rounding would cost more than the faults it saves.
    if (bytes < 2 * kHugePage)
        return QImage(width, height, QImage::Format_RGB32);
    return MappedRaster(width, height, bytes);
}
