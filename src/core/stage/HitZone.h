#pragma once

// The part of an action text's rectangle a point lies on: its inside, one of its four corner
// handles or four edges, or none of them. A press on a part drags it: the inside moves the whole
// rectangle, a handle or an edge resizes it there.
enum class HitZone : int {
    Outside = -1,
    Inside = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomRight = 4,
    TopEdge = 5,
    BottomEdge = 6,
    LeftEdge = 7,
    RightEdge = 8,
};
