/*
 * Works out how a rectangle follows the pointer, one step of a drag at a time. TrackDrag limits
 * the pointer's movement at the picture's edges, adds it to the edges being held, then puts
 * crossed edges back in order and names the handle now held. It keeps nothing between calls, so
 * the caller has to pass the returned rectangle and handle into the next step. SettleInside is the
 * last call of a drag and cuts off what a flip left outside.
 */
#include "stage/TrackDrag.h"

#include <algorithm>
#include <utility>

namespace {

bool IsCorner(HitZone kind) {
    return kind == HitZone::TopLeft || kind == HitZone::TopRight ||
           kind == HitZone::BottomLeft || kind == HitZone::BottomRight;
}

// The handle under the pointer after a corner drag flipped vertically and/or horizontally.
HitZone CornerAfterFlip(HitZone kind, bool vertical, bool horizontal) {
    const bool top = kind == HitZone::TopLeft || kind == HitZone::TopRight;
    const bool left = kind == HitZone::TopLeft || kind == HitZone::BottomLeft;
    // A flip inverts the side and no flip keeps it, which is what != does on two bools. TopLeft
    // flipped only vertically gives nowTop false and nowLeft true, so BottomLeft.
    const bool nowTop = top != vertical;
    const bool nowLeft = left != horizontal;
    if (nowTop)
        return nowLeft ? HitZone::TopLeft : HitZone::TopRight;
    return nowLeft ? HitZone::BottomLeft : HitZone::BottomRight;
}

} // namespace

DragStep TrackDrag(const Rect& current, HitZone held, int lastX, int lastY, int x, int y,
                   int width, int height) {
    const int32_t L = current.left, T = current.top, R = current.right, B = current.bottom;
    // Widened before subtracting, so that pointer positions far apart cannot overflow; the clamps
    // below also add in 64 bits.
    int64_t dx = int64_t(x) - lastX;
    int64_t dy = int64_t(y) - lastY;
    auto clampLow = [](int64_t& d, int32_t edge) {
        // Shortens the movement, not the edge: with edge 5 and d -8 the sum is -3, so d becomes -5
        // and the edge lands on 0.
        if (edge + d < 0)
            d = -int64_t(edge);
    };
    auto clampHigh = [](int64_t& d, int32_t edge, int32_t limit) {
        if (edge + d > limit)
            d = int64_t(limit) - edge;
    };

    Rect n = current;
    HitZone now = held;
    switch (held) {
    case HitZone::Inside:
        // Both sides share one dx, so the size stays the same: 10..60 moved by 50 in a width of
        // 100 has dx cut to 40 and ends at 50..100.
        clampLow(dx, L);
        clampHigh(dx, R, width);
        clampLow(dy, T);
        clampHigh(dy, B, height);
        n = {int32_t(L + dx), int32_t(T + dy), int32_t(R + dx), int32_t(B + dy)};
        break;
    case HitZone::TopLeft:
        clampLow(dx, L);
        clampLow(dy, T);
        n.left = int32_t(L + dx);
        n.top = int32_t(T + dy);
        break;
    case HitZone::TopRight:
        clampHigh(dx, R, width);
        clampLow(dy, T);
        n.right = int32_t(R + dx);
        n.top = int32_t(T + dy);
        break;
    case HitZone::BottomLeft:
        clampLow(dx, L);
        clampHigh(dy, B, height);
        n.left = int32_t(L + dx);
        n.bottom = int32_t(B + dy);
        break;
    case HitZone::BottomRight:
        clampHigh(dx, R, width);
        clampHigh(dy, B, height);
        n.right = int32_t(R + dx);
        n.bottom = int32_t(B + dy);
        break;
    case HitZone::TopEdge:
        clampLow(dy, T);
        n.top = int32_t(T + dy);
        break;
    case HitZone::BottomEdge:
        clampHigh(dy, B, height);
        n.bottom = int32_t(B + dy);
        break;
    case HitZone::LeftEdge:
        clampLow(dx, L);
        n.left = int32_t(L + dx);
        break;
    case HitZone::RightEdge:
        clampHigh(dx, R, width);
        n.right = int32_t(R + dx);
        break;
    case HitZone::Outside:
        break;
    }

    if (IsCorner(held)) {
        // Only a real crossing flips; equal edges keep their handle. A top of 10 dragged by 15
        // past a bottom of 20 gives 25 and 20, swapped to 20..25 with the bottom now held.
        const bool vertical = n.top > n.bottom;
        if (vertical)
            std::swap(n.top, n.bottom);
        const bool horizontal = n.left > n.right;
        if (horizontal)
            std::swap(n.left, n.right);
        now = CornerAfterFlip(held, vertical, horizontal);
    } else if ((held == HitZone::TopEdge || held == HitZone::BottomEdge) &&
               n.top > n.bottom) {
        std::swap(n.top, n.bottom);
        now = held == HitZone::TopEdge ? HitZone::BottomEdge : HitZone::TopEdge;
    } else if ((held == HitZone::LeftEdge || held == HitZone::RightEdge) &&
               n.left > n.right) {
        std::swap(n.left, n.right);
        now = held == HitZone::LeftEdge ? HitZone::RightEdge : HitZone::LeftEdge;
    }

    // Taken after the swaps, so n has its edges in order when it is united with the old rectangle.
    return {n, now, current.United(n).Inflated(2)};
}

Rect SettleInside(const Rect& rect, int width, int height) {
    // Cut rather than shift: the edge that overshot is the one the pointer dragged, and the next
    // drag step would have clamped it to the picture edge in the same way.
    auto clamp = [](int32_t v, int limit) { return std::clamp<int32_t>(v, 0, std::max(limit, 0)); };
    // Each coordinate is clamped by itself, so 90..110 in a width of 100 shrinks to 90..100, and a
    // rectangle wholly outside collapses onto the edge. The max with 0 above is needed because
    // std::clamp is undefined when its upper bound is below the lower one.
    return {clamp(rect.left, width), clamp(rect.top, height), clamp(rect.right, width),
            clamp(rect.bottom, height)};
}
