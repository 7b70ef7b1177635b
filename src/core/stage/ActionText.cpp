/*
 * Finds the part of the rectangle under a point by trying corners, then edges, then the inside,
 * and returning the first match. The order matters because the zones overlap: a corner's reach
 * also covers the ends of its edges and a little of the inside.
 */
#include "stage/ActionText.h"

#include <algorithm>

namespace {
// Summed in 64 bits, as a coordinate near the int32_t limit would overflow with the tolerance
// added.
bool Near(int32_t v, int32_t at, int32_t tol) {
    return int64_t(at) - tol <= v && v <= int64_t(at) + tol;
}
bool Between(int32_t v, int32_t lo, int32_t hi) {
    return lo <= v && v <= hi;
}
} // namespace

HitZone ActionText::HitTest(int32_t x, int32_t y, int32_t atLeast) const {
    const Rect& r = rect_;
    const int32_t corner = std::max<int32_t>(2, atLeast);
    const int32_t edge = std::max<int32_t>(1, atLeast);
    if (Near(x, r.left, corner) && Near(y, r.top, corner))
        return HitZone::TopLeft;
    if (Near(x, r.right, corner) && Near(y, r.top, corner))
        return HitZone::TopRight;
    if (Near(x, r.left, corner) && Near(y, r.bottom, corner))
        return HitZone::BottomLeft;
    if (Near(x, r.right, corner) && Near(y, r.bottom, corner))
        return HitZone::BottomRight;
    if (Between(x, r.left, r.right) && Near(y, r.top, edge))
        return HitZone::TopEdge;
    if (Between(x, r.left, r.right) && Near(y, r.bottom, edge))
        return HitZone::BottomEdge;
    if (Near(x, r.left, edge) && Between(y, r.top, r.bottom))
        return HitZone::LeftEdge;
    if (Near(x, r.right, edge) && Between(y, r.top, r.bottom))
        return HitZone::RightEdge;
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom)
        return HitZone::Inside;
    return HitZone::Outside;
}
