#include "FastPng.h"

#include <csetjmp>
#include <new>

#include <png.h>

namespace FastPng {

namespace {

struct Sink {
    QByteArray bytes;
    bool failed = false;
};

void Write(png_structp png, png_bytep data, size_t size) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    try {
        sink->bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
    } catch (const std::bad_alloc&) {
        sink->failed = true;
        png_error(png, "out of memory");
    }
}

void Flush(png_structp) {}

} // namespace

QByteArray Encode(const QImage& picture) {
    if (picture.isNull() || picture.format() != QImage::Format_RGB32)
        return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    Sink sink;
    // Only trivially destructible locals are created between here and a longjmp.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &sink, Write, Flush);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // "Up" alone costs a subtraction a byte and still packs flat areas and smooth gradients.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // RGB32 keeps each pixel as one 32-bit word 0xffRRGGBB: the bytes are taken in that order
    // and the padding byte dropped.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    for (int y = 0; y < picture.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(picture.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return sink.failed ? QByteArray() : std::move(sink.bytes);
}

} // namespace FastPng
