#include "stage/MosaicMask.h"

MosaicMask::MosaicMask(int32_t width, int32_t height)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
      stride_(width_ ? StrideFor(width_) : 0),
      bits_(qsizetype(stride_) * height_, '\0') {}

bool MosaicMask::Bit(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return false;
    const uint8_t byte = Bits()[qsizetype(height_ - 1 - y) * stride_ + x / 8];
    return (byte >> (7 - x % 8)) & 1;
}

void MosaicMask::SetBit(int32_t x, int32_t y, bool on) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t& byte = Bits()[qsizetype(height_ - 1 - y) * stride_ + x / 8];
    const uint8_t bit = uint8_t(0x80u >> (x % 8));
    byte = on ? (byte | bit) : (byte & ~bit);
}

void MosaicMask::Clear() { bits_.fill('\0'); }

// TODO(project file work): PaintDisc, Bounds, CopyBlock and ApplyBlock.
void MosaicMask::PaintDisc(const Rect&, bool) {}
Rect MosaicMask::Bounds() const { return {}; }
QByteArray MosaicMask::CopyBlock(const Rect&) const { return {}; }
bool MosaicMask::ApplyBlock(const uint8_t*, int64_t, const Rect&) { return false; }
