#pragma once

#include "HugePageSlab.h"
#include "Rect.h"
#include "stage/PenDisc.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <memory>
#include <optional>

// One bit per picture pixel in the stored layout: rows of Stride() bytes (pixel bytes rounded up
// to a multiple of 4), bottom row first, most significant bit leftmost, 1 = mosaic.
class MosaicMask {
public:
    static int32_t StrideFor(int32_t width) { return ((width + 7) / 8 + 3) / 4 * 4; }

    // Null mask (no picture): zero size.
    MosaicMask() = default;
    MosaicMask(int32_t width, int32_t height);
    // The same, its bytes taken from storage.
    MosaicMask(int32_t width, int32_t height, HugePageSlab& storage);

    bool IsNull() const { return width_ == 0 || height_ == 0; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Stride() const { return stride_; }
    int32_t Size() const { return int32_t(bits_->size()); } // MaskSize
    const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(bits_->constData()); }
    // Raw write access: Bounds() then looks at every byte again.
    uint8_t* Bits() {
        touched_ = {0, 0, width_, height_};
        block_.reset();
        return Data();
    }
    // Valid until the mask next changes.
    QByteArrayView Bytes() const { return *bits_; }

    // Picture coordinates, origin top-left; outside the picture reads 0 and writes nothing.
    bool Bit(int32_t x, int32_t y) const;
    void SetBit(int32_t x, int32_t y, bool on);
    void Clear();

    // Fills the circle (ellipse for a non-square box) inscribed in box, right and bottom
    // exclusive, with value: every pixel whose centre lies inside it. Clipped to the picture. The
    // pen's box is PenDisc::Box.
    void PaintDisc(const Rect& box, bool value);

    // Smallest rectangle holding every 1 bit; (0, 0, 0, 0) when there is none. Scans, eight bytes
    // at a time, only the area that painting, SetBit and ApplyBlock have touched since the last
    // Clear (all of it after a raw write through Bits()); single bits only at the edge columns.
    Rect Bounds() const;

    // The block of rect in the stored layout: rows of StrideFor(w) bytes, bottom row first.
    // Pixels of rect outside the picture come out 0.
    QByteArray CopyBlock(const Rect& rect) const;

    // Replaces the pixels of rect with the block's (1s and 0s alike); only what lies inside the
    // picture and inside the given bytes is used; block bytes beyond size count as 0. Allocates
    // nothing. False when rect has no area (empty or inverted) or the mask is null.
    bool ApplyBlock(const uint8_t* bytes, int64_t size, const Rect& rect);

    // The mosaic block as a file stores it: Bounds() and the CopyBlock() of them. Kept until the
    // mask next changes, so saving a stage whose mask was not touched again costs no scan.
    struct Block {
        Rect bounds;
        QByteArray bytes;
    };
    const Block& StoredBlock() const;

    // Same size and the same bytes.
    bool operator==(const MosaicMask& o) const {
        return width_ == o.width_ && height_ == o.height_ && *bits_ == *o.bits_;
    }

private:
    static const std::shared_ptr<const QByteArray>& NoBits();
    // The bits for writing, copied out first when another mask shares them.
    uint8_t* Data();
    // Grows the area that may hold 1 bits by r (clipped to the picture).
    void Touch(const Rect& r);
    void FillSpan(int32_t y, int32_t x0, int32_t x1, bool value);
    // Whether stored row m holds a pixel bit in byte columns [b0, b1).
    bool RowHasBits(int64_t m, int32_t b0, int32_t b1) const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    // Shared by copies of this mask until one of them changes. The array is never changed
    // through its own interface: its bytes may lie in an allocation it shares with other arrays
    // (a read makes its pictures and masks side by side), so its own count cannot tell whether
    // they are this mask's alone, and it would copy them out at every first write. This pointer's
    // count tells, and the mask writes to the bytes directly; no other array ever sees them.
    std::shared_ptr<const QByteArray> bits_ = NoBits();
    // Every 1 bit lies inside this rectangle, so Bounds() need not look further.
    Rect touched_;
    // Dropped by every change of the bits.
    mutable std::optional<Block> block_;
};
