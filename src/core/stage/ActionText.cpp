#include "stage/ActionText.h"

namespace {
bool Near(int32_t v, int32_t at, int32_t tol) { return int64_t(at) - tol <= v && v <= int64_t(at) + tol; }
bool Between(int32_t v, int32_t lo, int32_t hi) { return lo <= v && v <= hi; }
} // namespace

HitZone ActionText::HitTest(int32_t x, int32_t y) const {
    const Rect& r = rect_;
    if (Near(x, r.left, 2) && Near(y, r.top, 2))
        return TopLeft;
    if (Near(x, r.right, 2) && Near(y, r.top, 2))
        return TopRight;
    if (Near(x, r.left, 2) && Near(y, r.bottom, 2))
        return BottomLeft;
    if (Near(x, r.right, 2) && Near(y, r.bottom, 2))
        return BottomRight;
    if (Between(x, r.left, r.right) && Near(y, r.top, 1))
        return TopEdge;
    if (Between(x, r.left, r.right) && Near(y, r.bottom, 1))
        return BottomEdge;
    if (Near(x, r.left, 1) && Between(y, r.top, r.bottom))
        return LeftEdge;
    if (Near(x, r.right, 1) && Between(y, r.top, r.bottom))
        return RightEdge;
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom)
        return Inside;
    return Outside;
}
