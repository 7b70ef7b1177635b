#include "stage/TrackDrag.h"

#include <algorithm>
#include <utility>

namespace {

bool IsCorner(DragKind kind) {
    return kind == DragKind::TopLeft || kind == DragKind::TopRight ||
           kind == DragKind::BottomLeft || kind == DragKind::BottomRight;
}

// The handle under the pointer after a corner drag flipped vertically and/or horizontally.
DragKind CornerAfterFlip(DragKind kind, bool vertical, bool horizontal) {
    const bool top = kind == DragKind::TopLeft || kind == DragKind::TopRight;
    const bool left = kind == DragKind::TopLeft || kind == DragKind::BottomLeft;
    const bool nowTop = top != vertical;
    const bool nowLeft = left != horizontal;
    if (nowTop)
        return nowLeft ? DragKind::TopLeft : DragKind::TopRight;
    return nowLeft ? DragKind::BottomLeft : DragKind::BottomRight;
}

} // namespace

std::optional<DragKind> DragKindFor(HitZone zone) {
    if (zone == HitZone::Outside)
        return std::nullopt;
    // The zones and the drags they start share their numbers.
    return DragKind(int(zone));
}

DragStep TrackDrag(const Rect& current, DragKind dragKind, int lastX, int lastY, int x, int y,
                   int width, int height) {
    const int32_t L = current.left, T = current.top, R = current.right, B = current.bottom;
    int64_t dx = int64_t(x) - lastX;
    int64_t dy = int64_t(y) - lastY;
    auto clampLow = [](int64_t& d, int32_t edge) {
        if (edge + d < 0)
            d = -int64_t(edge);
    };
    auto clampHigh = [](int64_t& d, int32_t edge, int32_t limit) {
        if (edge + d > limit)
            d = int64_t(limit) - edge;
    };

    Rect n = current;
    DragKind kind = dragKind;
    switch (dragKind) {
    case DragKind::Move:
        clampLow(dx, L);
        clampHigh(dx, R, width);
        clampLow(dy, T);
        clampHigh(dy, B, height);
        n = {int32_t(L + dx), int32_t(T + dy), int32_t(R + dx), int32_t(B + dy)};
        break;
    case DragKind::TopLeft:
        clampLow(dx, L);
        clampLow(dy, T);
        n.left = int32_t(L + dx);
        n.top = int32_t(T + dy);
        break;
    case DragKind::TopRight:
        clampHigh(dx, R, width);
        clampLow(dy, T);
        n.right = int32_t(R + dx);
        n.top = int32_t(T + dy);
        break;
    case DragKind::BottomLeft:
        clampLow(dx, L);
        clampHigh(dy, B, height);
        n.left = int32_t(L + dx);
        n.bottom = int32_t(B + dy);
        break;
    case DragKind::BottomRight:
        clampHigh(dx, R, width);
        clampHigh(dy, B, height);
        n.right = int32_t(R + dx);
        n.bottom = int32_t(B + dy);
        break;
    case DragKind::TopEdge:
        clampLow(dy, T);
        n.top = int32_t(T + dy);
        break;
    case DragKind::BottomEdge:
        clampHigh(dy, B, height);
        n.bottom = int32_t(B + dy);
        break;
    case DragKind::LeftEdge:
        clampLow(dx, L);
        n.left = int32_t(L + dx);
        break;
    case DragKind::RightEdge:
        clampHigh(dx, R, width);
        n.right = int32_t(R + dx);
        break;
    }

    if (IsCorner(dragKind)) {
        const bool vertical = n.top > n.bottom;
        if (vertical)
            std::swap(n.top, n.bottom);
        const bool horizontal = n.left > n.right;
        if (horizontal)
            std::swap(n.left, n.right);
        kind = CornerAfterFlip(dragKind, vertical, horizontal);
    } else if ((dragKind == DragKind::TopEdge || dragKind == DragKind::BottomEdge) &&
               n.top > n.bottom) {
        std::swap(n.top, n.bottom);
        kind = dragKind == DragKind::TopEdge ? DragKind::BottomEdge : DragKind::TopEdge;
    } else if ((dragKind == DragKind::LeftEdge || dragKind == DragKind::RightEdge) &&
               n.left > n.right) {
        std::swap(n.left, n.right);
        kind = dragKind == DragKind::LeftEdge ? DragKind::RightEdge : DragKind::LeftEdge;
    }

    return {n, kind, current.United(n).Inflated(2)};
}

Rect SettleInside(const Rect& rect, int width, int height) {
    // Cut rather than shift: the edge that overshot is the one the pointer dragged, and the next
    // drag step would have clamped it to the picture edge in the same way.
    auto clamp = [](int32_t v, int limit) { return std::clamp<int32_t>(v, 0, std::max(limit, 0)); };
    return {clamp(rect.left, width), clamp(rect.top, height), clamp(rect.right, width),
            clamp(rect.bottom, height)};
}
