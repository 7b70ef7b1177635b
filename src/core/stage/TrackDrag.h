#pragma once

#include "Rect.h"

struct DragStep {
    Rect rect;     // the action text's new rectangle
    int dragKind;  // the handle now under the pointer
    Rect refresh;  // union of old and new rectangles inflated by 2
};

// One drag step of an action text's rectangle: clamps, flips and handle handover.
// (lastX, lastY) is the previous pointer position, (x, y) the new one; width and height are the
// picture's.
DragStep TrackDrag(const Rect& current, int dragKind, int lastX, int lastY, int x, int y,
                   int width, int height);
