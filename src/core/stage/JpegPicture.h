#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>

// Pictures beyond these limits are refused before any raster is allocated: 64 mebipixels (a
// 256 MiB raster) is far above any screen picture and keeps a few bytes of hostile header from
// asking for gigabytes. The side limit is libjpeg's own, checked here so that it reads as ours.
inline constexpr int kMaxPictureSide = 65500;
inline constexpr int64_t kMaxPicturePixels = int64_t(64) * 1024 * 1024;
// A progressive picture needs a handful of scans; thousands of tiny ones only burn time.
inline constexpr int kMaxJpegScans = 500;

struct JpegSize2D {
    int width = 0;
    int height = 0;
};

namespace JpegPicture {

// False when the bytes carry no readable JPEG header. A header whose size is beyond the limits is
// still readable: out then holds the announced size.
bool ReadHeader(const uint8_t* data, size_t size, JpegSize2D& out);

// Decodes at full size straight into a Format_RGB32 raster. Fails (out untouched) with NotJpeg
// when the bytes carry no readable JPEG header, OutOfMemory when memory for the raster or the
// decoder runs short, and CorruptPicture when the picture is too large to hold or an error shows
// while the pixels are decoded (corrupt or truncated data). Bytes that hold every scan but lack
// the final end-of-image marker decode as if it were there. The picture goes into raster when
// that is a raster of its size (made by NewPictureRaster, shared with nobody), else into a new
// one.
Outcome Decode(const uint8_t* data, size_t size, QImage& out, QImage raster = {});

// The same at a reduced size, for a thumbnail: libjpeg's scaled decoding at 1/8, 1/4 or 1/2, the
// smallest of them no narrower than minWidth and no lower than minHeight (full size when none
// is), each side rounded up. The limits are those of the full picture.
Outcome DecodeScaled(const uint8_t* data, size_t size, int minWidth, int minHeight, QImage& out);

// The picture reduced to width x height (neither larger than the picture's), for a thumbnail:
// decoded as DecodeScaled decodes it for that size and averaged down the rest of the way as its
// rows come, so that the picture is never held whole. Fails as Decode does, and with
// OutOfMemory when a side asked for is larger than the picture's.
Outcome DecodeReduced(const uint8_t* data, size_t size, int width, int height, QImage& out);

} // namespace JpegPicture
