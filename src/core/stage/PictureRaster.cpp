#include "stage/PictureRaster.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STAGEWRIGHT_HEAP_RASTERS
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STAGEWRIGHT_HEAP_RASTERS
#endif

#ifndef STAGEWRIGHT_HEAP_RASTERS
constexpr size_t kHugePage = size_t(2) << 20;

struct Mapping {
    void* start;
    size_t length;
};

void Unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}
#endif

} // namespace

QImage NewPictureRaster(int width, int height) {
#ifdef STAGEWRIGHT_HEAP_RASTERS
    // The address sanitizer watches heap blocks only.
    return QImage(width, height, QImage::Format_RGB32);
#else
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const size_t length = size_t(bytesPerLine) * size_t(height);
    if (width <= 0 || height <= 0 || length < kHugePage)
        return QImage(width, height, QImage::Format_RGB32);
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return QImage();
#ifdef MADV_HUGEPAGE
    // Advice only: where huge pages are switched off, the raster gets ordinary pages.
    madvise(start, length, MADV_HUGEPAGE);
#endif
    auto* mapping = new (std::nothrow) Mapping{start, length};
    QImage image;
    if (mapping)
        image = QImage(static_cast<uchar*>(start), width, height, bytesPerLine,
                       QImage::Format_RGB32, Unmap, mapping);
    if (image.isNull()) {
        munmap(start, length);
        delete mapping;
    }
    return image;
#endif
}
