#include "stage/MosaicMask.h"

#include "FreshPages.h"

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

} // namespace

MosaicMask::MosaicMask(int32_t width, int32_t height)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
      stride_(width_ ? StrideFor(width_) : 0) {
    QByteArray bits(qsizetype(stride_) * height_, Qt::Uninitialized);
    PrefaultFreshPages(bits.data(), size_t(bits.size()));
    bits.fill('\0');
    bits_ = std::make_shared<const QByteArray>(std::move(bits));
}

MosaicMask::MosaicMask(int32_t width, int32_t height, HugePageSlab& storage)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
      stride_(width_ ? StrideFor(width_) : 0) {
    const qsizetype size = qsizetype(stride_) * height_;
    bits_ = std::make_shared<const QByteArray>(storage.Take(size, [&](char* at) {
        std::memset(at, 0, size_t(size));
        return true;
    }));
}

const std::shared_ptr<const QByteArray>& MosaicMask::NoBits() {
    static const auto none = std::make_shared<const QByteArray>();
    return none;
}

uint8_t* MosaicMask::Data() {
    if (bits_.use_count() > 1)
        bits_ = std::make_shared<const QByteArray>(bits_->constData(), bits_->size());
    return reinterpret_cast<uint8_t*>(const_cast<char*>(bits_->constData()));
}

bool MosaicMask::Bit(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return false;
    const uint8_t byte = Bits()[qsizetype(height_ - 1 - y) * stride_ + x / 8];
    return (byte >> (7 - x % 8)) & 1;
}

void MosaicMask::SetBit(int32_t x, int32_t y, bool on) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    block_.reset();
    uint8_t& byte = Data()[qsizetype(height_ - 1 - y) * stride_ + x / 8];
    const uint8_t bit = uint8_t(0x80u >> (x % 8));
    if (on)
        Touch({x, y, x + 1, y + 1});
    byte = on ? (byte | bit) : (byte & ~bit);
}

void MosaicMask::Clear() {
    if (bits_.use_count() > 1)
        bits_ = std::make_shared<const QByteArray>(bits_->size(), '\0');
    else
        std::memset(Data(), 0, size_t(bits_->size()));
    touched_ = {};
    block_.reset();
}

void MosaicMask::Touch(const Rect& r) {
    touched_ = touched_.United(r.Intersected({0, 0, width_, height_}));
}

void MosaicMask::FillSpan(int32_t y, int32_t x0, int32_t x1, bool value) {
    // x0..x1 inclusive, already inside the picture.
    uint8_t* row = Data() + qsizetype(height_ - 1 - y) * stride_;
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
    block_.reset();
    if (value)
        Touch(box);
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

bool MosaicMask::RowHasBits(int64_t m, int32_t b0, int32_t b1) const {
    // Only pixel bytes count: bits beyond the width in the last one are never mosaic.
    const uint8_t* row = Bits() + m * stride_;
    const int32_t n = (width_ + 7) / 8;
    if (b1 == n && (row[n - 1] & TailMask(width_)))
        return true;
    const int32_t end = b1 == n ? n - 1 : b1;
    return FirstNonZero(row, b0, end) < end;
}

Rect MosaicMask::Bounds() const {
    if (IsNull() || touched_.IsEmpty())
        return {};
    const uint8_t* p = Bits();
    const int32_t n = (width_ + 7) / 8;
    // Only the byte columns and stored rows of the touched area can hold a 1 bit.
    const int32_t b0 = touched_.left / 8, b1 = (touched_.right + 7) / 8;
    const int64_t r0 = height_ - touched_.bottom, r1 = height_ - touched_.top; // exclusive

    int64_t m0 = r0;
    while (m0 < r1 && !RowHasBits(m0, b0, b1))
        ++m0;
    if (m0 == r1)
        return {};
    int64_t m1 = r1 - 1;
    while (m1 > m0 && !RowHasBits(m1, b0, b1))
        --m1;

    // The OR of rows m0..m1 over those columns, four words at a time held in registers: its
    // non-zero bytes are the block's byte columns, and its two edge bytes hold the edge bits.
    const int32_t span = b1 - b0;
    const int32_t words = span / 8;
    std::vector<uint64_t> acc(size_t(words + 1), 0);
    const uint8_t* first = p + m0 * stride_ + b0;
    const int64_t rows = m1 - m0 + 1;
    int32_t j = 0;
    for (; j + 4 <= words; j += 4) {
        uint64_t a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        const uint8_t* q = first + 8 * j;
        for (int64_t r = 0; r < rows; ++r, q += stride_) {
            a0 |= Load64(q);
            a1 |= Load64(q + 8);
            a2 |= Load64(q + 16);
            a3 |= Load64(q + 24);
        }
        acc[size_t(j)] = a0;
        acc[size_t(j + 1)] = a1;
        acc[size_t(j + 2)] = a2;
        acc[size_t(j + 3)] = a3;
    }
    for (; j < words; ++j) {
        uint64_t a = 0;
        const uint8_t* q = first + 8 * j;
        for (int64_t r = 0; r < rows; ++r, q += stride_)
            a |= Load64(q);
        acc[size_t(j)] = a;
    }
    uint8_t tail[8] = {};
    for (int32_t k = 8 * words; k < span; ++k) {
        uint8_t a = 0;
        const uint8_t* q = first + k;
        for (int64_t r = 0; r < rows; ++r, q += stride_)
            a |= *q;
        tail[k - 8 * words] = a;
    }
    std::memcpy(acc.data() + words, tail, 8);
    auto* columns = reinterpret_cast<uint8_t*>(acc.data());
    if (b1 == n)
        columns[span - 1] &= TailMask(width_);
    int32_t c0 = 0;
    while (c0 < span && !columns[c0])
        ++c0;
    if (c0 == span)
        return {};
    int32_t c1 = span - 1;
    while (!columns[c1])
        --c1;
    const unsigned v0 = columns[c0], v1 = columns[c1];
    int lead = 0;
    while (!(v0 & (0x80u >> lead)))
        ++lead;
    int trail = 0;
    while (!(v1 & (1u << trail)))
        ++trail;
    return {8 * (b0 + c0) + lead, int32_t(height_ - 1 - m1), 8 * (b0 + c1) + 8 - trail,
            int32_t(height_ - m0)};
}

QByteArray MosaicMask::CopyBlock(const Rect& rect) const {
    if (rect.IsEmpty())
        return {};
    const int64_t w = int64_t(rect.right) - rect.left;
    const int64_t h = int64_t(rect.bottom) - rect.top;
    const int64_t blockStride = ((w + 7) / 8 + 3) / 4 * 4;
    const int64_t n = (width_ + 7) / 8;
    const int64_t outBytes = (w + 7) / 8;
    const bool inside = rect.left >= 0 && rect.top >= 0 && rect.right <= width_ &&
                        rect.bottom <= height_;
    QByteArray block = inside ? QByteArray(qsizetype(blockStride * h), Qt::Uninitialized)
                              : QByteArray(qsizetype(blockStride * h), '\0');
    auto* out = reinterpret_cast<uint8_t*>(block.data());

    if (inside) {
        // The usual case, a block inside the picture: shift whole bytes, trim the last one and
        // zero the row's padding. Everything the loop needs is in locals, as the stores through
        // dst could otherwise alias the members.
        const int64_t b = rect.left / 8;
        const int s = rect.left % 8;
        const uint8_t lastMask = SpanMask(0, int((w - 1) % 8));
        const int64_t stride = stride_;
        const int64_t padding = blockStride - outBytes;
        const bool lastHasNext = b + outBytes < n;
        // Words that can be built from two whole words of the row, both within its pixel bytes.
        const int64_t words = n - b >= 16 ? std::min(outBytes / 8, (n - b - 8) / 8) : 0;
        const uint8_t* row = Bits() + (int64_t(height_) - rect.bottom) * stride + b;
        uint8_t* dst = out;
        for (int64_t k = 0; k < h; ++k, row += stride, dst += blockStride) {
            if (s == 0) {
                std::memcpy(dst, row, size_t(outBytes));
            } else {
                int64_t i = 0;
                if (words > 0) {
                    uint64_t cur = qFromBigEndian<quint64>(row);
                    for (int64_t j = 0; j < words; ++j, i += 8) {
                        const uint64_t next = qFromBigEndian<quint64>(row + i + 8);
                        qToBigEndian<quint64>(cur << s | next >> (64 - s), dst + i);
                        cur = next;
                    }
                }
                for (; i + 1 < outBytes; ++i)
                    dst[i] = uint8_t(row[i] << s | row[i + 1] >> (8 - s));
                const unsigned next = lastHasNext ? row[outBytes] : 0u;
                dst[outBytes - 1] = uint8_t(row[outBytes - 1] << s | next >> (8 - s));
            }
            dst[outBytes - 1] &= lastMask;
            for (int64_t i = 0; i < padding; ++i)
                dst[outBytes + i] = 0;
        }
        return block;
    }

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
    Touch(rect);
    block_.reset();
    const int64_t d0 = x0 / 8, d1 = (x1 - 1) / 8;
    for (int64_t y = yFrom; y < yTo; ++y) {
        const int64_t k = int64_t(rect.bottom) - 1 - y;
        const int64_t rowStart = k * blockStride;
        const int64_t rowBytes = std::clamp<int64_t>(avail - rowStart, 0, blockStride);
        const uint8_t* src = bytes ? bytes + std::min(rowStart, avail) : nullptr;
        uint8_t* dst = Data() + (height_ - 1 - y) * stride_;
        if (rowBytes == 0 && d1 - d0 > 1) {
            // A row whose bytes are missing clears its span: only its two edge bytes need masks.
            dst[d0] &= uint8_t(~SpanMask(int(x0 % 8), 7));
            std::memset(dst + d0 + 1, 0, size_t(d1 - d0 - 1));
            dst[d1] &= uint8_t(~SpanMask(0, int((x1 - 1) % 8)));
            continue;
        }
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

const MosaicMask::Block& MosaicMask::StoredBlock() const {
    if (!block_) {
        Block block;
        block.bounds = Bounds();
        block.bytes = CopyBlock(block.bounds);
        block_ = std::move(block);
    }
    return *block_;
}
