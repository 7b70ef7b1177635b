#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

// Pictures beyond these limits are refused before any raster is allocated. They sit far above
// any screen picture, and the project file stores sizes in 16 bits anyway.
inline constexpr int kMaxPictureSide = 65535;
inline constexpr int64_t kMaxPicturePixels = int64_t(64) * 1024 * 1024;

struct JpegSize2D {
    int width = 0;
    int height = 0;
};

namespace JpegPicture {

// False when the bytes carry no readable JPEG header.
bool ReadHeader(const uint8_t* data, size_t size, JpegSize2D& out);

// Decodes at full size straight into a Format_RGB32 raster. Throws StagewrightError when the
// header is unreadable, the picture is too large to hold, or the pixel data is corrupt.
QImage Decode(const uint8_t* data, size_t size);

} // namespace JpegPicture
