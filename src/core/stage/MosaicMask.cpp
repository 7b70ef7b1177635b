#include "stage/MosaicMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Offset of the first non-zero byte in [from, to), or to when there is none. Eight at a time.
int64_t FirstNonZero(const uint8_t* p, int64_t from, int64_t to) {
    int64_t i = from;
    for (; i < to && (i & 7); ++i)
        if (p[i])
            return i;
    for (; i + 8 <= to; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word)
            break;
    }
    for (; i < to; ++i)
        if (p[i])
            return i;
    return to;
}

// Offset of the last non-zero byte in [from, to), or from - 1 when there is none.
int64_t LastNonZero(const uint8_t* p, int64_t from, int64_t to) {
    int64_t i = to;
    for (; i > from && (i & 7); --i)
        if (p[i - 1])
            return i - 1;
    for (; i - 8 >= from; i -= 8) {
        uint64_t word;
        std::memcpy(&word, p + i - 8, 8);
        if (word)
            break;
    }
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

bool MosaicMask::RowHasBits(int64_t m, int32_t* first, int32_t* last) const {
    // Only the pixel bytes count: padding and bits beyond the width are never mosaic.
    const uint8_t* row = Bits() + m * stride_;
    const int32_t n = (width_ + 7) / 8;
    const uint8_t tail = TailMask(width_);
    const auto byteAt = [&](int32_t c) -> uint8_t {
        return c == n - 1 ? uint8_t(row[c] & tail) : row[c];
    };
    int32_t hi = int32_t(LastNonZero(row, 0, n));
    if (hi >= 0 && !byteAt(hi))
        hi = int32_t(LastNonZero(row, 0, hi));
    if (hi < 0)
        return false;
    if (first)
        *first = int32_t(FirstNonZero(row, 0, n));
    if (last)
        *last = hi;
    return true;
}

Rect MosaicMask::Bounds() const {
    if (IsNull())
        return {};
    const uint8_t* p = Bits();
    const int64_t total = int64_t(stride_) * height_;
    const int32_t n = (width_ + 7) / 8;
    const uint8_t tail = TailMask(width_);

    // First and last stored rows with a bit, each found by a linear scan over whole rows.
    int64_t m0 = -1;
    for (int64_t pos = 0; pos < total;) {
        pos = FirstNonZero(p, pos, total);
        if (pos >= total)
            break;
        const int64_t m = pos / stride_;
        if (RowHasBits(m, nullptr, nullptr)) {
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
        if (RowHasBits(m, nullptr, nullptr)) {
            m1 = m;
            break;
        }
        end = m * stride_;
    }

    // Byte columns: rows in between only need looking at outside the columns found so far.
    int32_t c0 = 0, c1 = 0;
    RowHasBits(m0, &c0, &c1);
    if (m1 != m0) {
        int32_t a = 0, b = 0;
        RowHasBits(m1, &a, &b);
        c0 = std::min(c0, a);
        c1 = std::max(c1, b);
    }
    for (int64_t m = m0 + 1; m < m1 && (c0 > 0 || c1 < n - 1); ++m) {
        const uint8_t* row = p + m * stride_;
        if (c0 > 0)
            c0 = int32_t(FirstNonZero(row, 0, c0));
        if (c1 < n - 1) {
            const int32_t c = int32_t(LastNonZero(row, c1 + 1, n));
            if (c > c1 && (c < n - 1 || (row[c] & tail)))
                c1 = c;
            else if (c == n - 1)
                c1 = std::max(c1, int32_t(LastNonZero(row, c1 + 1, n - 1)));
        }
    }

    // Single bits only in the two edge columns.
    unsigned v0 = 0, v1 = 0;
    for (int64_t m = m0; m <= m1; ++m) {
        const uint8_t* row = p + m * stride_;
        v0 |= c0 == n - 1 ? unsigned(row[c0] & tail) : row[c0];
        v1 |= c1 == n - 1 ? unsigned(row[c1] & tail) : row[c1];
    }
    int lead = 0;
    while (lead < 8 && !(v0 & (0x80u >> lead)))
        ++lead;
    int trail = 0;
    while (trail < 8 && !(v1 & (1u << trail)))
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
    for (int64_t k = 0; k < h && xLo < xHi; ++k) {
        const int64_t y = int64_t(rect.bottom) - 1 - k;
        if (y < 0 || y >= height_)
            continue;
        const uint8_t* row = Bits() + (height_ - 1 - y) * stride_;
        uint8_t* dst = out + k * blockStride;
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
