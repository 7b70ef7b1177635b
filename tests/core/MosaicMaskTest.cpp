/*
 * Checks the one-bit-per-pixel mask: its stored layout, its bounds, copying and applying
 * rectangular blocks, painting discs, and the block it keeps for saving. The results are compared
 * with slow pixel-by-pixel references, SlowBounds for the bounds and InDisc for painting, which
 * read the mask through Bit alone or not at all. Masks and blocks share one layout, rows padded to
 * 4 bytes with the bottom row first and the leftmost pixel in the top bit, and the byte offsets
 * written out in the tests rest on it. Randomized tests use fixed seeds, so a failing round can be
 * run again.
 */
#include "stage/MosaicMask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Widths at the byte and stride boundaries where mask code breaks.
const int kWidths[] = {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 65};

// Reference for Bounds that asks Bit for each pixel in turn. Right and bottom are exclusive, and a
// mask with no bit set, or with no pixels, gives Rect{}.
Rect SlowBounds(const MosaicMask& m) {
    Rect r{};
    bool any = false;
    for (int y = 0; y < m.Height(); ++y)
        for (int x = 0; x < m.Width(); ++x)
            if (m.Bit(x, y)) {
                // The first set pixel has to start the rectangle. Merging it into the zeroed r
                // would pin left and top to 0: a lone pixel at (5, 3) would give {0, 0, 6, 4}
                // instead of {5, 3, 6, 4}.
                r = any ? Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                               std::max(r.bottom, y + 1)}
                        : Rect{x, y, x + 1, y + 1};
                any = true;
            }
    return r;
}

TEST(MosaicMask, StrideAndSizeFollowTheStoredLayout) {
    // Width, height and expected size. 33 pixels need 5 bytes, padded to 8, so two rows take 16;
    // 640 pixels fill 80 bytes, already a multiple of 4.
    const int cases[][3] = {{1, 1, 4}, {32, 1, 4}, {33, 2, 16}, {640, 1, 80}};
    for (const auto& c : cases) {
        MosaicMask m(c[0], c[1]);
        EXPECT_EQ(m.Size(), c[2]) << c[0];
    }
    MosaicMask m(9, 3);
    m.SetBit(8, 0, true); // top row is stored last, pixel 8 is the MSB of byte 1
    EXPECT_EQ(uint8_t(m.Bytes()[2 * 4 + 1]), 0x80);
}

TEST(MosaicMask, OneFromSharedStorageChangesNothingButItself) {
    // The mask takes its bytes from the slab between two other arrays, so a write past either end
    // of its own bytes could show up in neighbour or next.
    HugePageSlab storage;
    const QByteArray before(100, 'b');
    const QByteArray neighbour = storage.Take(100, [&](char* at) {
        std::memcpy(at, before.constData(), 100);
        return true;
    });
    MosaicMask mask(33, 2, storage);
    EXPECT_EQ(mask, MosaicMask(33, 2));
    const QByteArray after(100, 'a');
    const QByteArray next = storage.Take(100, [&](char* at) {
        std::memcpy(at, after.constData(), 100);
        return true;
    });
    // Taken before the painting, so that the bytes are shared when PaintDisc runs; it has to give
    // mask bytes of its own and leave this copy empty.
    const MosaicMask copy = mask;
    // The disc has its centre at (20, 20) and radius 30. The farthest pixel centre, (0.5, 0.5), is
    // about 27.6 away, so all 33 x 2 pixels are set.
    mask.PaintDisc(Rect{-10, -10, 50, 50}, true);
    EXPECT_EQ(mask.Bounds(), (Rect{0, 0, 33, 2}));
    EXPECT_EQ(copy, MosaicMask(33, 2));
    EXPECT_EQ(neighbour, before);
    EXPECT_EQ(next, after);
    // Unshared now: changed where it is.
    const uint8_t* where = mask.Bits();
    mask.Clear();
    EXPECT_EQ(mask.Bits(), where);
    EXPECT_EQ(mask, MosaicMask(33, 2));
    // A height of 0 makes a null mask, with shared storage as well.
    EXPECT_TRUE(MosaicMask(10, 0, storage).IsNull());
}

TEST(MosaicMask, BoundsOfSinglePixelsAtEveryByteEdge) {
    for (int w : kWidths) {
        for (int x : {0, 6, 7, 8, 9, w - 1}) {
            // The fixed positions do not fit the narrow widths: at width 7 only 0 and 6 remain,
            // and 6 is tried twice because it is also w - 1.
            if (x < 0 || x >= w)
                continue;
            for (int y : {0, 2, 4}) {
                MosaicMask m(w, 5);
                m.SetBit(x, y, true);
                EXPECT_EQ(m.Bounds(), (Rect{x, y, x + 1, y + 1})) << w << " " << x << " " << y;
            }
        }
    }
    EXPECT_EQ(MosaicMask(17, 4).Bounds(), Rect{});
    EXPECT_EQ(MosaicMask().Bounds(), Rect{});
}

TEST(MosaicMask, BoundsMatchAPixelScanAfterAnyMixOfEdits) {
    std::mt19937 rng(3);
    for (int round = 0; round < 400; ++round) {
        // Adding 0 to 2 also reaches widths just past each boundary, up to 67.
        const int w = kWidths[rng() % std::size(kWidths)] + int(rng() % 3);
        const int h = 1 + int(rng() % 12);
        MosaicMask m(w, h);
        const int edits = int(rng() % 6);
        for (int i = 0; i < edits; ++i) {
            // x runs from -2 to w + 1 and y from -2 to h + 1, so some edits start outside the
            // picture and have to be clipped or ignored.
            const int x = int(rng() % uint32_t(w + 4)) - 2, y = int(rng() % uint32_t(h + 4)) - 2;
            const int r = 1 + int(rng() % 5);
            // About one edit in three erases, which can shrink the bounds; that is where bounds
            // that are only ever widened would go wrong.
            const bool on = rng() % 3 != 0;
            switch (rng() % 4) {
            case 0: m.SetBit(x, y, on); break;
            case 1: m.PaintDisc(Rect{x - r, y - r, x + r, y + r}, on); break;
            case 2: {
                // 64 bytes are enough for the largest block here, 5 rows of 4 bytes. With on false
                // the zeros erase the rectangle.
                const QByteArray block(64, on ? char(rng()) : '\0');
                m.ApplyBlock(reinterpret_cast<const uint8_t*>(block.constData()), block.size(),
                             Rect{x, y, x + r, y + r});
                break;
            }
            default:
                // Clears in only a quarter of these cases and otherwise does nothing, so that most
                // rounds keep some earlier edits.
                if (rng() % 4 == 0)
                    m.Clear();
            }
        }
        ASSERT_EQ(m.Bounds(), SlowBounds(m)) << w << "x" << h << " round " << round;
    }
}

TEST(MosaicMask, BoundsIgnoreBytesOutsideThePixels) {
    // Stray bits in the row padding or beyond the width in the last pixel byte are no mosaic.
    MosaicMask m(9, 3);
    // Nine pixels take 2 of the 4 bytes in a row, so bytes 2 and 3 are padding.
    m.Bits()[0 * 4 + 3] = char(0xFF);       // padding
    m.Bits()[1 * 4 + 1] = char(0x7F);       // bits of pixels 9..15, beyond the width
    EXPECT_EQ(m.Bounds(), Rect{});
    // Row 1 is also the middle row in storage, so this bit joins the stray ones and the byte
    // becomes 0xFF. The bounds must still end at 9, not at 16.
    m.SetBit(8, 1, true);
    EXPECT_EQ(m.Bounds(), (Rect{8, 1, 9, 2}));
}

TEST(MosaicMask, AllSetMaskGivesTheWholePictureAndItsBytes) {
    for (int w : kWidths) {
        MosaicMask m(w, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x)
                m.SetBit(x, y, true);
        const Rect all{0, 0, w, 3};
        EXPECT_EQ(m.Bounds(), all);
        // Copying the whole picture must reproduce the stored bytes, padding included. At width 9
        // each row is FF 80 00 00.
        EXPECT_EQ(m.CopyBlock(all), m.Bytes()) << w;
    }
}

TEST(MosaicMask, SinglePixelBlock) {
    MosaicMask m(640, 480);
    m.SetBit(10, 20, true);
    EXPECT_EQ(m.Bounds(), (Rect{10, 20, 11, 21}));
    // Pixel 10 is bit 0x20 of its byte in the mask; as the first pixel of the block it moves to
    // the top bit. The one row is padded to 4 bytes.
    EXPECT_EQ(m.CopyBlock(m.Bounds()), QByteArray::fromHex("80000000"));
}

TEST(MosaicMask, CopyThenApplyRestoresEveryBitAtAnyOffset) {
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        const int w = kWidths[rng() % std::size(kWidths)] + 3, h = 1 + int(rng() % 9);
        MosaicMask m(w, h);
        for (int i = 0; i < w * h / 3; ++i)
            m.SetBit(int(rng() % uint32_t(w)), int(rng() % uint32_t(h)), true);
        const int l = int(rng() % uint32_t(w)), t = int(rng() % uint32_t(h));
        // The right edge falls between l + 1 and w, the bottom between t + 1 and h, so the
        // rectangle is never empty and never needs clipping.
        const Rect r{l, t, l + 1 + int(rng() % uint32_t(w - l)), t + 1 + int(rng() % uint32_t(h - t))};
        const QByteArray block = m.CopyBlock(r);
        ASSERT_EQ(block.size(), MosaicMask::StrideFor(r.Width()) * r.Height());

        // Starts empty, so a bit that ApplyBlock writes outside r is seen below.
        MosaicMask copy(w, h);
        copy.ApplyBlock(reinterpret_cast<const uint8_t*>(block.constData()), block.size(), r);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                ASSERT_EQ(copy.Bit(x, y), inside && m.Bit(x, y)) << round << ": " << x << "," << y;
            }
        // Bits of the block beyond its width stay 0.
        const int used = r.Width() % 8;
        // A width that is a multiple of 8 has no partly used byte. For width 11, used is 3 and the
        // check covers the low 5 bits (0x1F) of byte 1 in each block row.
        if (used) {
            for (int k = 0; k < r.Height(); ++k) {
                ASSERT_EQ(uint8_t(block[k * MosaicMask::StrideFor(r.Width()) + r.Width() / 8]) &
                              (0xFF >> used),
                          0);
            }
        }
    }
}

TEST(MosaicMask, ApplyReplacesZerosAndOnesAndClipsToThePicture) {
    MosaicMask m(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            m.SetBit(x, y, true);
    // A 16 by 2 block of zeros at (12, 9): only (12..19, 9) lies inside.
    const QByteArray zeros(8, '\0');
    // The 8 bytes are two rows of 4. The first belongs to picture row 10, which does not exist, so
    // the second has to land in row 9.
    EXPECT_TRUE(m.ApplyBlock(reinterpret_cast<const uint8_t*>(zeros.constData()), 8, Rect{12, 9, 28, 11}));
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(m.Bit(x, 9), x < 12) << x;
    // The pixel right above the cleared part keeps its 1.
    EXPECT_TRUE(m.Bit(12, 8));
}

struct HostileBlock {
    const char* name;
    Rect rect;
    // Number of bytes ApplyBlock is told it has; it may not exceed the 1000 bytes that ones really
    // holds.
    int64_t payload;
};

TEST(MosaicMask, HostileBlocksAreClippedOrDroppedWithoutTouchingTheRest) {
    const HostileBlock cases[] = {
        {"empty", {5, 5, 5, 9}, 64},
        {"inverted", {9, 5, 3, 2}, 64},
        {"far outside", {70000, 70000, 131070, 131070}, 64},
        {"huge, mostly outside", {-5, -5, 131070, 131070}, 64},
        {"short payload", {0, 0, 16, 8}, 5},
        {"no payload", {0, 0, 16, 8}, 0},
        {"long payload", {2, 2, 4, 4}, 1000},
    };
    const QByteArray ones(1000, char(0xFF));
    for (const auto& c : cases) {
        MosaicMask m(16, 8);
        // One set pixel in the last corner, so that a stray clear is noticed as well as a stray
        // set.
        m.SetBit(15, 7, true);
        m.ApplyBlock(reinterpret_cast<const uint8_t*>(ones.constData()), c.payload, c.rect);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                // For an empty or inverted rectangle this is false everywhere (no x is both at
                // least 9 and below 3), so the whole mask must be unchanged.
                const bool inRect = x >= c.rect.left && x < c.rect.right && y >= c.rect.top &&
                                    y < c.rect.bottom;
                if (!inRect) {
                    ASSERT_EQ(m.Bit(x, y), x == 15 && y == 7) << c.name << " " << x << "," << y;
                }
            }
    }
    // A short payload fills what it holds; the rest of the block is 0. Block rows are 4 bytes,
    // bottom row first: 5 bytes cover row 7 and the first 8 pixels of row 6.
    MosaicMask m(16, 8);
    // Set beforehand to show that rows the payload does not reach are written as 0 and do not keep
    // their old bits.
    for (int x = 0; x < 16; ++x)
        m.SetBit(x, 0, true);
    m.ApplyBlock(reinterpret_cast<const uint8_t*>(ones.constData()), 5, Rect{0, 0, 16, 8});
    for (int x = 0; x < 16; ++x) {
        EXPECT_TRUE(m.Bit(x, 7));
        EXPECT_EQ(m.Bit(x, 6), x < 8);
        EXPECT_FALSE(m.Bit(x, 0));
    }
    // A mask without pixels takes no block and returns false.
    EXPECT_FALSE(MosaicMask().ApplyBlock(reinterpret_cast<const uint8_t*>(ones.constData()), 4,
                                         Rect{0, 0, 1, 1}));
}

// A block without bytes clears its rectangle: across several bytes of a row, from and to bits
// inside a byte, and nothing beside it.
TEST(MosaicMask, ABlockWithoutBytesClearsExactlyItsRectangle) {
    // The first rectangle starts at bit 3 of byte 0 and ends inside byte 4 with whole bytes
    // between; the second covers whole bytes over the full height; the third is a single row that
    // ends 2 bits into byte 3.
    for (const Rect rect : {Rect{3, 2, 37, 6}, Rect{8, 0, 32, 9}, Rect{1, 1, 26, 2}}) {
        MosaicMask m(40, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 40; ++x)
                m.SetBit(x, y, true);
        ASSERT_TRUE(m.ApplyBlock(nullptr, 0, rect));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(m.Bit(x, y), !(x >= rect.left && x < rect.right && y >= rect.top &&
                                         y < rect.bottom))
                    << rect.left << " " << x << "," << y;
    }
}

// Puts the pixel's centre into the ellipse equation of the box. The box must have an area, or this
// divides by 0. For {25, 5, 45, 25}, pixel (25, 15) gives 0.95² + 0.05² = 0.905 and is inside; the
// corner (25, 5) gives 1.805 and is not.
bool InDisc(const Rect& box, int x, int y) {
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

TEST(MosaicMask, PaintDiscFillsTheInscribedCircleClippedToThePicture) {
    struct Case {
        Rect box;
        bool value;
    };
    const Case cases[] = {
        {{-10, -10, 10, 10}, true}, // radius 10 at (0, 0): a clipped quarter
        {{20, 5, 40, 25}, true},    // wholly inside
        {{60, 30, 80, 50}, true},   // past the right and bottom edges
        {{30, 10, 31, 11}, true},   // one pixel
        {{3, 3, 30, 12}, true},     // not square
        {{10, 10, 10, 20}, true},   // no area
        {{-100, -100, 200, 200}, false},
    };
    for (const auto& c : cases) {
        // 70 pixels use 9 bytes of a 12-byte row, which leaves bytes 9 to 11 as the padding
        // checked below.
        MosaicMask m(70, 40);
        // Erasing can only be seen on a mask that is full. The one erasing case covers the whole
        // picture and must leave nothing set.
        if (!c.value)
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 70; ++x)
                    m.SetBit(x, y, true);
        m.PaintDisc(c.box, c.value);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 70; ++x) {
                const bool inBox = x >= c.box.left && x < c.box.right && y >= c.box.top &&
                                   y < c.box.bottom;
                const bool painted = inBox && !c.box.IsEmpty() && InDisc(c.box, x, y);
                ASSERT_EQ(m.Bit(x, y), painted ? c.value : !c.value)
                    << c.box.left << "," << c.box.top << " at " << x << "," << y;
            }
        // Nothing leaks into the row padding.
        for (int row = 0; row < 40; ++row)
            for (int b = 9; b < m.Stride(); ++b)
                ASSERT_EQ(m.Bytes()[row * m.Stride() + b], 0) << row;
    }
    MosaicMask m(70, 40);
    m.PaintDisc(Rect{25, 5, 45, 25}, true);
    EXPECT_TRUE(m.Bit(35, 15));  // centre
    EXPECT_TRUE(m.Bit(25, 15));  // leftmost column of the box
    EXPECT_FALSE(m.Bit(25, 5));  // box corner
    EXPECT_EQ(m.Bounds(), (Rect{25, 5, 45, 25}));
}

// The block kept for saving must never outlive a change of the bits, erasing included (erasing
// does not widen the area that may hold mosaic).
TEST(MosaicMask, StoredBlockFollowsEveryChange) {
    const struct {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. The raw write is the
        // hardest case: the mask cannot see what is written through the pointer, so handing out
        // Bits() for writing must already drop the kept block.
        void (*change)(MosaicMask&);
    } changes[] = {
        {"erase one bit", [](MosaicMask& m) { m.SetBit(12, 9, false); }},
        {"set one bit", [](MosaicMask& m) { m.SetBit(30, 2, true); }},
        {"erase a disc", [](MosaicMask& m) { m.PaintDisc({5, 5, 15, 15}, false); }},
        {"paint a disc", [](MosaicMask& m) { m.PaintDisc({20, 1, 30, 11}, true); }},
        {"apply a block", [](MosaicMask& m) {
             // Four pixels wide makes a 4-byte row, and there are three rows.
             const uint8_t zeros[4 * 3] = {};
             m.ApplyBlock(zeros, sizeof zeros, {10, 8, 14, 11});
         }},
        {"clear", [](MosaicMask& m) { m.Clear(); }},
        {"raw write", [](MosaicMask& m) { m.Bits()[0] = 0xFF; }},
    };
    for (const auto& c : changes) {
        MosaicMask mask(33, 20);
        mask.PaintDisc({8, 6, 18, 16}, true);
        // Asking for the block before the change makes the mask build and keep it; otherwise there
        // would be nothing that could go stale.
        const MosaicMask::Block before = mask.StoredBlock();
        ASSERT_FALSE(before.bounds.IsEmpty());
        c.change(mask);
        const MosaicMask::Block& after = mask.StoredBlock();
        EXPECT_EQ(after.bounds, SlowBounds(mask)) << c.name;
        // The bounds alone would not do: erasing (12, 9) inside the disc leaves them as they were
        // and changes only the bytes.
        EXPECT_EQ(after.bytes, mask.CopyBlock(SlowBounds(mask))) << c.name;
    }
}

} // namespace

