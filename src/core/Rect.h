#pragma once

#include <algorithm>
#include <cstdint>

// Picture rectangle; right and bottom are exclusive. Not QRect: its right()/bottom() are inclusive.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }

    Rect Inflated(int32_t d) const { return {left - d, top - d, right + d, bottom + d}; }

    // Left above right and top above bottom: a drag may leave an action text's corners crossed,
    // and a file may hold them so.
    Rect Normalised() const {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
    }

    // Empty when the two share no pixel.
    Rect Intersected(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        return r.IsEmpty() ? Rect{} : r;
    }

    // Empty rectangles contribute nothing; two empty ones give (0, 0, 0, 0).
    Rect United(const Rect& o) const {
        if (IsEmpty())
            return o.IsEmpty() ? Rect{} : o;
        if (o.IsEmpty())
            return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }

    bool operator==(const Rect&) const = default;
};
