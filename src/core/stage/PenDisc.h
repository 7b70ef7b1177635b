#pragma once

#include "Rect.h"

#include <cstdint>

// The mosaic pen's disc. The pen, the document and the view's outline all take its extent from
// here, so that what is painted, what is composed again and what is outlined agree.
class PenDisc {
public:
    // The box whose inscribed disc the pen paints around a picture pixel (MosaicMask::PaintDisc):
    // from x - radius to x + radius, right and bottom exclusive.
    static Rect Box(int32_t x, int32_t y, int32_t radius) {
        return {x - radius, y - radius, x + radius, y + radius};
    }
    // What painting the disc of box may change, and what its outline goes round: the box and one
    // more pixel to the right and bottom.
    static Rect Area(const Rect& box) { return {box.left, box.top, box.right + 1, box.bottom + 1}; }
};
