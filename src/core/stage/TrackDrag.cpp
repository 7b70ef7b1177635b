#include "stage/TrackDrag.h"

// TODO(action text editing work): clamps, flips and handover.
DragStep TrackDrag(const Rect& current, int dragKind, int, int, int, int, int, int) {
    return {current, dragKind, current.Inflated(2)};
}
