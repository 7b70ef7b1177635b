#pragma once

#include "view/Zoom.h"

#include <QtGlobal>

// Where the stage view draws the action texts' frames: on the screen's pixels away from 1:1, or
// on a screen with more pixels than points (pixelRatio above 1), since scaled with the picture
// their numbers would be blocky or blurred; composed into the picture otherwise.
bool FramesOnScreen(Zoom zoom, qreal pixelRatio);

// How many picture pixels two screen pixels span in a view reduced by zoom, the least reach of
// an action text's handles and edges so that they stay pickable; 0 at 1:1 and above, where the
// handles' own reach holds.
int HandleReach(Zoom zoom);
