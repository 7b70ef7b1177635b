#include "FastPng.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "FreshPages.h"

#include <png.h>
#include <zlib.h>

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

QByteArray Packed(const QImage& picture) {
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

void PutBE32(char* at, uint32_t v) {
    at[0] = char(v >> 24);
    at[1] = char(v >> 16);
    at[2] = char(v >> 8);
    at[3] = char(v);
}

// Writes a chunk's length and type at `at`; the data follows them.
char* ChunkHead(char* at, const char (&type)[5], qsizetype size) {
    PutBE32(at, uint32_t(size));
    std::memcpy(at + 4, type, 4);
    return at + 8;
}

// Writes the checksum of the chunk whose head is at `head`, after its data.
char* ChunkTail(char* head, qsizetype size) {
    const auto* typeAndData = reinterpret_cast<const Bytef*>(head + 4);
    PutBE32(head + 8 + size,
            uint32_t(crc32_z(crc32(0, nullptr, 0), typeAndData, size_t(4 + size))));
    return head + 12 + size;
}

// The rows as a zlib stream of stored blocks, so that no byte is compressed, written straight
// into the file's one buffer: libpng's framing of the same, zlib's set-up of a level it does not
// use and every copy of the bytes cost more than the rows themselves.
QByteArray Stored(const QImage& picture) {
    const qsizetype width = picture.width();
    const qsizetype rowBytes = 3 * width + 1; // the filter byte "none", then RGB
    const qsizetype raw = rowBytes * picture.height();
    constexpr qsizetype kBlock = 65535; // a stored block's most
    const qsizetype blocks = (raw + kBlock - 1) / kBlock;
    const qsizetype stream = 2 + raw + 5 * blocks + 4;
    if (stream > std::numeric_limits<int32_t>::max())
        return Packed(picture); // beyond one chunk's length
    constexpr qsizetype kSignature = 8, kHeader = 13;
    QByteArray png(kSignature + (12 + kHeader) + (12 + stream) + 12, Qt::Uninitialized);
    PrefaultFreshPages(png.data(), size_t(png.size()));
    char* at = png.data();
    std::memcpy(at, "\x89PNG\r\n\x1a\n", kSignature);
    at += kSignature;

    char* head = at;
    at = ChunkHead(at, "IHDR", kHeader);
    PutBE32(at, uint32_t(picture.width()));
    PutBE32(at + 4, uint32_t(picture.height()));
    at[8] = 8;  // bits a sample
    at[9] = 2;  // RGB
    at[10] = 0; // deflate
    at[11] = 0; // adaptive filtering
    at[12] = 0; // not interlaced
    at = ChunkTail(head, kHeader);

    head = at;
    at = ChunkHead(at, "IDAT", stream);
    *at++ = 0x78; // deflate, 32 KiB window; with the next byte a multiple of 31
    *at++ = 0x01;
    std::vector<char> row(static_cast<size_t>(rowBytes));
    uLong adler = adler32(0, nullptr, 0);
    qsizetype left = 0; // in the current block
    qsizetype written = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        char* to = row.data();
        *to++ = 0;
        for (qsizetype x = 0; x < width; ++x) {
            *to++ = char(qRed(from[x]));
            *to++ = char(qGreen(from[x]));
            *to++ = char(qBlue(from[x]));
        }
        adler = adler32_z(adler, reinterpret_cast<const Bytef*>(row.data()), row.size());
        for (qsizetype done = 0; done < rowBytes;) {
            if (left == 0) {
                left = std::min(kBlock, raw - written);
                *at++ = written + left == raw ? 1 : 0; // the last block or not; stored
                *at++ = char(left);
                *at++ = char(left >> 8);
                *at++ = char(~left);
                *at++ = char(~left >> 8);
            }
            const qsizetype n = std::min(left, rowBytes - done);
            std::memcpy(at, row.data() + done, size_t(n));
            at += n;
            done += n;
            left -= n;
            written += n;
        }
    }
    PutBE32(at, uint32_t(adler));
    at = ChunkTail(head, stream);

    head = at;
    ChunkHead(at, "IEND", 0);
    ChunkTail(head, 0);
    return png;
}

} // namespace

QByteArray Encode(const QImage& picture, Packing packing) {
    if (picture.isNull() || picture.format() != QImage::Format_RGB32)
        return {};
    try {
        return packing == Packing::Stored ? Stored(picture) : Packed(picture);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace FastPng
