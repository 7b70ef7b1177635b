#pragma once

#include "Rect.h"
#include "stage/HitZone.h"

struct DragStep {
    Rect rect;    // the action text's new rectangle
    HitZone held; // the part now under the pointer
    Rect refresh; // union of old and new rectangles inflated by 2
};

// One drag step of an action text's rectangle by the part held (Inside moves it; Outside
// changes nothing): clamps, flips and handle handover.
// (lastX, lastY) is the previous pointer position, (x, y) the new one; width and height are the
// picture's. Only the edges being moved are clamped, so a corner that flips past the pointer's
// start may stand beyond the picture until the next step (see SettleInside).
DragStep TrackDrag(const Rect& current, HitZone held, int lastX, int lastY, int x, int y,
                   int width, int height);

// The rectangle with every coordinate clamped into (0, 0, width, height). Used at the end of a drag
// so that no coordinate reaches the file negative or beyond the picture; a rectangle already inside
// comes back unchanged.
Rect SettleInside(const Rect& rect, int width, int height);
