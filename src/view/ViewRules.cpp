/*
 * Picks from the zoom where frames are drawn and how far handles reach: at 1:4 the reach is 8.
 */
#include "view/ViewRules.h"

bool FramesOnScreen(Zoom zoom, qreal pixelRatio) {
    return !zoom.IsOne() || pixelRatio > 1.0;
}

int HandleReach(Zoom zoom) {
    return zoom < Zoom{} ? zoom.PictureSpan(2) : 0;
}
