#include "stage/ActionText.h"

namespace {
bool Near(int32_t v, int32_t at, int32_t tol) {
    return int64_t(at) - tol <= v && v <= int64_t(at) + tol;
}
bool Between(int32_t v, int32_t lo, int32_t hi) {
    return lo <= v && v <= hi;
}
} // namespace

HitZone ActionText::HitTest(int32_t x, int32_t y) const {
    const Rect& r = rect_;
    if (Near(x, r.left, 2) && Near(y, r.top, 2))
        return HitZone::TopLeft;
    if (Near(x, r.right, 2) && Near(y, r.top, 2))
        return HitZone::TopRight;
    if (Near(x, r.left, 2) && Near(y, r.bottom, 2))
        return HitZone::BottomLeft;
    if (Near(x, r.right, 2) && Near(y, r.bottom, 2))
        return HitZone::BottomRight;
    if (Between(x, r.left, r.right) && Near(y, r.top, 1))
        return HitZone::TopEdge;
    if (Between(x, r.left, r.right) && Near(y, r.bottom, 1))
        return HitZone::BottomEdge;
    if (Near(x, r.left, 1) && Between(y, r.top, r.bottom))
        return HitZone::LeftEdge;
    if (Near(x, r.right, 1) && Between(y, r.top, r.bottom))
        return HitZone::RightEdge;
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom)
        return HitZone::Inside;
    return HitZone::Outside;
}
