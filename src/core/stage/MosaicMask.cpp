#include "stage/MosaicMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QtEndian>

namespace {

// Bits of the last pixel byte of a row that belong to the picture.
uint8_t TailMask(int32_t width) {
    const int used = width % 8;
    return used == 0 ? uint8_t(0xFF) : uint8_t(0xFF << (8 - used));
}

// Mask of the bits for pixels first..last (0..7, inclusive) of one byte, leftmost = MSB.
uint8_t SpanMask(int first, int last) {
    return uint8_t((0xFFu >> first) & (0xFFu << (7 - last)));
}

// Eight bits of a row starting at bit position pos (may lie partly outside the row: zeros there).
uint8_t BitsAt(const uint8_t* row, int64_t rowBytes, int64_t pos) {
    const int64_t byte = pos >= 0 ? pos / 8 : (pos - 7) / 8;
    const int shift = int(pos - byte * 8);
    const auto at = [&](int64_t i) -> unsigned { return i >= 0 && i < rowBytes ? row[i] : 0u; };
    if (shift == 0)
        return uint8_t(at(byte));
    return uint8_t((at(byte) << shift) | (at(byte + 1) >> (8 - shift)));
}

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Offset of the first non-zero byte in [from, to), or to when there is none. 32 bytes at a time.
int64_t FirstNonZero(const uint8_t* p, int64_t from, int64_t to) {
    int64_t i = from;
    for (; i + 32 <= to; i += 32)
        if (Load64(p + i) | Load64(p + i + 8) | Load64(p + i + 16) | Load64(p + i + 24))
            break;
    for (; i + 8 <= to; i += 8)
        if (Load64(p + i))
            break;
    for (; i < to; ++i)
        if (p[i])
            return i;
    return to;
}

// Offset of the last non-zero byte in [from, to), or from - 1 when there is none.
int64_t LastNonZero(const uint8_t* p, int64_t from, int64_t to) {
    int64_t i = to;
    for (; i - 32 >= from; i -= 32)
        if (Load64(p + i - 32) | Load64(p + i - 24) | Load64(p + i - 16) | Load64(p + i - 8))
            break;
    for (; i - 8 >= from; i -= 8)
        if (Load64(p + i - 8))
            break;
    for (; i > from; --i)
        if (p[i - 1])
            return i - 1;
    return from - 1;
}

} // namespace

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

void MosaicMask::FillSpan(int32_t y, int32_t x0, int32_t x1, bool value) {
    // x0..x1 inclusive, already inside the picture.
    uint8_t* row = Bits() + qsizetype(height_ - 1 - y) * stride_;
    const int32_t b0 = x0 / 8, b1 = x1 / 8;
    const auto apply = [&](int32_t b, uint8_t m) {
        row[b] = value ? uint8_t(row[b] | m) : uint8_t(row[b] & ~m);
    };
    if (b0 == b1) {
        apply(b0, SpanMask(x0 % 8, x1 % 8));
        return;
    }
    apply(b0, SpanMask(x0 % 8, 7));
    if (b1 - b0 > 1)
        std::memset(row + b0 + 1, value ? 0xFF : 0x00, size_t(b1 - b0 - 1));
    apply(b1, SpanMask(0, x1 % 8));
}

void MosaicMask::PaintDisc(const Rect& box, bool value) {
    if (IsNull() || box.IsEmpty())
        return;
    // The ellipse through the box's pixel centres; a pixel is painted when its centre lies inside.
    const double cx = (double(box.left) + double(box.right)) / 2;
    const double cy = (double(box.top) + double(box.bottom)) / 2;
    const double rx = (double(box.right) - double(box.left)) / 2;
    const double ry = (double(box.bottom) - double(box.top)) / 2;
    const int64_t yFrom = std::max<int64_t>(box.top, 0);
    const int64_t yTo = std::min<int64_t>(box.bottom, height_); // exclusive
    for (int64_t y = yFrom; y < yTo; ++y) {
        const double dy = (double(y) + 0.5 - cy) / ry;
        const double q = 1.0 - dy * dy;
        if (q < 0)
            continue;
        const double half = rx * std::sqrt(q);
        // Pixel x is inside when |x + 0.5 - cx| <= half.
        int64_t x0 = int64_t(std::ceil(cx - half - 0.5));
        int64_t x1 = int64_t(std::floor(cx + half - 0.5));
        x0 = std::max<int64_t>({x0, box.left, 0});
        x1 = std::min<int64_t>({x1, int64_t(box.right) - 1, int64_t(width_) - 1});
        if (x0 <= x1)
            FillSpan(int32_t(y), int32_t(x0), int32_t(x1), value);
    }
}

bool MosaicMask::RowHasBits(int64_t m) const {
    // Only the pixel bytes count: padding and bits beyond the width are never mosaic.
    const uint8_t* row = Bits() + m * stride_;
    const int32_t n = (width_ + 7) / 8;
    return (row[n - 1] & TailMask(width_)) || FirstNonZero(row, 0, n - 1) < n - 1;
}

Rect MosaicMask::Bounds() const {
    if (IsNull())
        return {};
    const uint8_t* p = Bits();
    const int64_t total = int64_t(stride_) * height_;
    const int32_t n = (width_ + 7) / 8;

    // First and last stored rows with a bit, each found by a linear scan over whole rows.
    int64_t m0 = -1;
    for (int64_t pos = 0; pos < total;) {
        pos = FirstNonZero(p, pos, total);
        if (pos >= total)
            break;
        const int64_t m = pos / stride_;
        if (RowHasBits(m)) {
            m0 = m;
            break;
        }
        pos = (m + 1) * stride_;
    }
    if (m0 < 0)
        return {};
    int64_t m1 = m0;
    for (int64_t end = total; end > (m0 + 1) * stride_;) {
        const int64_t pos = LastNonZero(p, (m0 + 1) * stride_, end);
        if (pos < (m0 + 1) * stride_)
            break;
        const int64_t m = pos / stride_;
        if (RowHasBits(m)) {
            m1 = m;
            break;
        }
        end = m * stride_;
    }

    // The OR of rows m0..m1, a word at a time: its non-zero byte columns are the block's, and
    // its two edge bytes hold the edge bits.
    const int64_t words = stride_ / 8;
    std::vector<uint64_t> acc(size_t(words + 1), 0);
    uint32_t tailWord = 0;
    for (int64_t m = m0; m <= m1; ++m) {
        const uint8_t* row = p + m * stride_;
        for (int64_t j = 0; j < words; ++j)
            acc[size_t(j)] |= Load64(row + 8 * j);
        if (stride_ % 8) {
            uint32_t t;
            std::memcpy(&t, row + 8 * words, 4);
            tailWord |= t;
        }
    }
    std::memcpy(acc.data() + words, &tailWord, 4);
    auto* columns = reinterpret_cast<uint8_t*>(acc.data());
    columns[n - 1] &= TailMask(width_); // bits beyond the width are no pixels
    int32_t c0 = 0;
    while (c0 < n && !columns[c0])
        ++c0;
    int32_t c1 = n - 1;
    while (c1 > c0 && !columns[c1])
        --c1;
    if (c0 >= n)
        return {}; // only stray bits outside the pixels
    const unsigned v0 = columns[c0], v1 = columns[c1];
    int lead = 0;
    while (!(v0 & (0x80u >> lead)))
        ++lead;
    int trail = 0;
    while (!(v1 & (1u << trail)))
        ++trail;
    return {8 * c0 + lead, int32_t(height_ - 1 - m1), 8 * c1 + 8 - trail, int32_t(height_ - m0)};
}

QByteArray MosaicMask::CopyBlock(const Rect& rect) const {
    if (rect.IsEmpty())
        return {};
    const int64_t w = int64_t(rect.right) - rect.left;
    const int64_t h = int64_t(rect.bottom) - rect.top;
    const int64_t blockStride = ((w + 7) / 8 + 3) / 4 * 4;
    QByteArray block(qsizetype(blockStride * h), '\0');
    auto* out = reinterpret_cast<uint8_t*>(block.data());
    const int64_t n = (width_ + 7) / 8;
    const int64_t outBytes = (w + 7) / 8;
    // Columns that are both in the block and in the picture; the rest of the block stays 0.
    const int64_t xLo = std::max<int64_t>(rect.left, 0);
    const int64_t xHi = std::min<int64_t>(rect.right, width_); // exclusive
    const bool whole = xLo == rect.left && xHi == rect.right;
    const uint8_t lastMask = SpanMask(0, int((w - 1) % 8));
    for (int64_t k = 0; k < h && xLo < xHi; ++k) {
        const int64_t y = int64_t(rect.bottom) - 1 - k;
        if (y < 0 || y >= height_)
            continue;
        const uint8_t* row = Bits() + (height_ - 1 - y) * stride_;
        uint8_t* dst = out + k * blockStride;
        if (whole) {
            // The usual case, a block inside the picture: shift whole bytes, then trim the end.
            const int64_t b = rect.left / 8;
            const int s = rect.left % 8;
            if (s == 0) {
                std::memcpy(dst, row + b, size_t(outBytes));
            } else {
                // Eight bytes at a time while the byte after them is still a pixel byte.
                int64_t i = 0;
                for (; i + 8 <= outBytes && b + i + 8 < n; i += 8) {
                    const uint64_t v = qFromBigEndian<quint64>(row + b + i) << s |
                                       uint64_t(row[b + i + 8] >> (8 - s));
                    qToBigEndian<quint64>(v, dst + i);
                }
                for (; i + 1 < outBytes; ++i)
                    dst[i] = uint8_t(row[b + i] << s | row[b + i + 1] >> (8 - s));
                dst[outBytes - 1] = BitsAt(row, n, rect.left + 8 * (outBytes - 1));
            }
            dst[outBytes - 1] &= lastMask;
            continue;
        }
        for (int64_t i = 0; i < outBytes; ++i) {
            const int64_t pos = int64_t(rect.left) + 8 * i;
            const int64_t first = std::max<int64_t>(xLo - pos, 0);
            const int64_t last = std::min<int64_t>(xHi - 1 - pos, 7);
            if (first > last)
                continue;
            dst[i] = uint8_t(BitsAt(row, n, pos) & SpanMask(int(first), int(last)));
        }
    }
    return block;
}

bool MosaicMask::ApplyBlock(const uint8_t* bytes, int64_t size, const Rect& rect) {
    if (rect.IsEmpty())
        return false;
    if (IsNull())
        return false;
    const int64_t w = int64_t(rect.right) - rect.left;
    const int64_t h = int64_t(rect.bottom) - rect.top;
    const int64_t blockStride = ((w + 7) / 8 + 3) / 4 * 4;
    // Only Sb x h bytes make the block; a shorter payload leaves the rest of the block 0.
    const int64_t avail = bytes ? std::clamp<int64_t>(size, 0, blockStride * h) : 0;
    const int64_t x0 = std::max<int64_t>(rect.left, 0);
    const int64_t x1 = std::min<int64_t>(rect.right, width_); // exclusive
    const int64_t yFrom = std::max<int64_t>(rect.top, 0);
    const int64_t yTo = std::min<int64_t>(rect.bottom, height_);
    if (x0 >= x1 || yFrom >= yTo)
        return true; // wholly outside the picture: nothing to replace
    const int64_t d0 = x0 / 8, d1 = (x1 - 1) / 8;
    for (int64_t y = yFrom; y < yTo; ++y) {
        const int64_t k = int64_t(rect.bottom) - 1 - y;
        const int64_t rowStart = k * blockStride;
        const int64_t rowBytes = std::clamp<int64_t>(avail - rowStart, 0, blockStride);
        const uint8_t* src = bytes ? bytes + std::min(rowStart, avail) : nullptr;
        uint8_t* dst = Bits() + (height_ - 1 - y) * stride_;
        for (int64_t d = d0; d <= d1; ++d) {
            const int first = d == d0 ? int(x0 % 8) : 0;
            const int last = d == d1 ? int((x1 - 1) % 8) : 7;
            const uint8_t m = SpanMask(first, last);
            const uint8_t v = rowBytes > 0 ? BitsAt(src, rowBytes, 8 * d - rect.left) : 0;
            dst[d] = uint8_t((dst[d] & ~m) | (v & m));
        }
    }
    return true;
}
