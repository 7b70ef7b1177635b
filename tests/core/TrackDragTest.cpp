/*
 * Checks the arithmetic of dragging a selection rectangle, mostly through tables. Each Step row is
 * one independent call of TrackDrag: the rectangle, the held part, the previous and current
 * pointer positions and the picture size go in, and the new rectangle and held part come out.
 * TrackDrag gets all it needs as arguments, so a longer drag is written as rows whose input is the
 * result of the row before. Separate tests cover the area to repaint, a drag that holds nothing,
 * and SettleInside, which brings a rectangle back within the picture.
 */
#include "stage/ActionText.h"
#include "stage/TrackDrag.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print coordinates when a comparison fails. It stands outside the unnamed namespace so
// that argument-dependent lookup can find it from inside gtest.
static std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}

namespace {

// The tables fill this by position, so the order of the fields must match the rows: name,
// rectangle, held part, last point, new point, picture size, then the expected rectangle and held
// part.
struct Step {
    const char* name;
    Rect before;
    HitZone held;
    // In the rows that drag a handle, the last point lies on the held edge or corner, so the edge
    // lands where the pointer goes unless it is clamped. For moves only the difference between the
    // two points counts.
    int lastX, lastY, x, y;
    int width, height;
    Rect after;
    HitZone heldAfter;
};

class TrackDragTable : public ::testing::TestWithParam<Step> {};

TEST_P(TrackDragTable, GivesRectangleAndHandle) {
    const Step& s = GetParam();
    const DragStep d = TrackDrag(s.before, s.held, s.lastX, s.lastY, s.x, s.y, s.width, s.height);
    EXPECT_EQ(d.rect, s.after) << s.name;
    // The held part is as important as the rectangle: after a flip the next step has to continue
    // with the new handle, or it would pull the wrong side.
    EXPECT_EQ(d.held, s.heldAfter) << s.name;
}

// Worked examples: an add-mode press dragged across its start point, a move against the edge,
// handles jumping past the opposite corner and beyond the picture.
const Step kExamples[] = {
    {"add press dragged up-left", {100, 100, 100, 100}, HitZone::BottomRight, 100, 100, 60, 80, 640, 480,
     {60, 80, 100, 100}, HitZone::TopLeft},
    {"then right past the start", {60, 80, 100, 100}, HitZone::TopLeft, 60, 80, 120, 90, 640, 480,
     {100, 90, 120, 100}, HitZone::TopRight},
    {"move right into the edge", {250, 100, 300, 150}, HitZone::Inside, 260, 120, 300, 120, 320, 240,
     {270, 100, 320, 150}, HitZone::Inside},
    {"lost movement is not made up", {270, 100, 320, 150}, HitZone::Inside, 300, 120, 290, 120, 320, 240,
     {260, 100, 310, 150}, HitZone::Inside},
    {"top-right handle jumps to (50, 250)", {100, 100, 200, 200}, HitZone::TopRight, 200, 100, 50, 250, 300,
     300, {50, 200, 100, 250}, HitZone::BottomLeft},
    {"and the next step moves left and bottom", {50, 200, 100, 250}, HitZone::BottomLeft, 50, 250, 40, 260,
     300, 300, {40, 200, 100, 260}, HitZone::BottomLeft},
    {"top-left handle jumps past x = 150", {10, 10, 50, 50}, HitZone::TopLeft, 10, 10, 150, 10, 100, 100,
     {50, 10, 150, 50}, HitZone::TopRight},
    {"the next step clamps the overshoot", {50, 10, 150, 50}, HitZone::TopRight, 150, 10, 160, 10, 100, 100,
     {50, 10, 100, 50}, HitZone::TopRight},
};
// A handle that jumps across the opposite side may leave the picture for one step: from (10, 10,
// 50, 50) to x = 150 in a picture 100 wide, the right side becomes 150. The next step, now holding
// the right side, clamps it to 100.
INSTANTIATE_TEST_SUITE_P(Examples, TrackDragTable, ::testing::ValuesIn(kExamples));

// Rectangle (100, 100, 200, 200) on a 400 by 400 picture; each handle pulled past the opposite
// side vertically, horizontally and both.
const Step kCornerFlips[] = {
    {"TL vertical", {100, 100, 200, 200}, HitZone::TopLeft, 100, 100, 120, 250, 400, 400, {120, 200, 200, 250}, HitZone::BottomLeft},
    {"TL horizontal", {100, 100, 200, 200}, HitZone::TopLeft, 100, 100, 250, 120, 400, 400, {200, 120, 250, 200}, HitZone::TopRight},
    {"TL both", {100, 100, 200, 200}, HitZone::TopLeft, 100, 100, 250, 250, 400, 400, {200, 200, 250, 250}, HitZone::BottomRight},
    {"TR vertical", {100, 100, 200, 200}, HitZone::TopRight, 200, 100, 180, 250, 400, 400, {100, 200, 180, 250}, HitZone::BottomRight},
    {"TR horizontal", {100, 100, 200, 200}, HitZone::TopRight, 200, 100, 50, 120, 400, 400, {50, 120, 100, 200}, HitZone::TopLeft},
    {"TR both", {100, 100, 200, 200}, HitZone::TopRight, 200, 100, 50, 250, 400, 400, {50, 200, 100, 250}, HitZone::BottomLeft},
    {"BL vertical", {100, 100, 200, 200}, HitZone::BottomLeft, 100, 200, 120, 50, 400, 400, {120, 50, 200, 100}, HitZone::TopLeft},
    {"BL horizontal", {100, 100, 200, 200}, HitZone::BottomLeft, 100, 200, 250, 180, 400, 400, {200, 100, 250, 180}, HitZone::BottomRight},
    {"BL both", {100, 100, 200, 200}, HitZone::BottomLeft, 100, 200, 250, 50, 400, 400, {200, 50, 250, 100}, HitZone::TopRight},
    {"BR vertical", {100, 100, 200, 200}, HitZone::BottomRight, 200, 200, 180, 50, 400, 400, {100, 50, 180, 100}, HitZone::TopRight},
    {"BR horizontal", {100, 100, 200, 200}, HitZone::BottomRight, 200, 200, 50, 180, 400, 400, {50, 100, 100, 180}, HitZone::BottomLeft},
    {"BR both", {100, 100, 200, 200}, HitZone::BottomRight, 200, 200, 50, 50, 400, 400, {50, 50, 100, 100}, HitZone::TopLeft},
    {"BR onto the opposite corner: zero size, no flip", {100, 100, 200, 200}, HitZone::BottomRight, 200, 200,
     100, 100, 400, 400, {100, 100, 100, 100}, HitZone::BottomRight},
};
// Each axis flips on its own. For "TR both" the right side goes to 50, left of 100, so the sides
// swap to 50 and 100; the top goes to 250, below 200, and they swap to 200 and 250. The held
// corner turns from top right to bottom left. Sides that merely meet don't flip.
INSTANTIATE_TEST_SUITE_P(CornerFlips, TrackDragTable, ::testing::ValuesIn(kCornerFlips));

// An edge handle follows one axis only: pulling the left edge from (100, 150) to (90, 10) changes
// the left side to 90 and leaves top and bottom alone. Past the opposite side it turns into that
// edge.
const Step kEdges[] = {
    {"top edge past bottom", {100, 100, 200, 200}, HitZone::TopEdge, 150, 100, 170, 260, 400, 400, {100, 200, 200, 260}, HitZone::BottomEdge},
    {"bottom edge past top", {100, 100, 200, 200}, HitZone::BottomEdge, 150, 200, 130, 40, 400, 400, {100, 40, 200, 100}, HitZone::TopEdge},
    {"left edge past right", {100, 100, 200, 200}, HitZone::LeftEdge, 100, 150, 230, 170, 400, 400, {200, 100, 230, 200}, HitZone::RightEdge},
    {"right edge past left", {100, 100, 200, 200}, HitZone::RightEdge, 200, 150, 60, 130, 400, 400, {60, 100, 100, 200}, HitZone::LeftEdge},
    {"top edge onto bottom: zero high", {100, 100, 200, 200}, HitZone::TopEdge, 150, 100, 150, 200, 400, 400, {100, 200, 200, 200}, HitZone::TopEdge},
    {"right edge onto left: zero wide", {100, 100, 200, 200}, HitZone::RightEdge, 200, 150, 100, 150, 400, 400, {100, 100, 100, 200}, HitZone::RightEdge},
    {"edges ignore the other axis", {100, 100, 200, 200}, HitZone::LeftEdge, 100, 150, 90, 10, 400, 400, {90, 100, 200, 200}, HitZone::LeftEdge},
    {"top edge clamped at 0", {100, 100, 200, 200}, HitZone::TopEdge, 150, 100, 150, -50, 400, 400, {100, 0, 200, 200}, HitZone::TopEdge},
    {"bottom edge clamped at height", {100, 100, 200, 200}, HitZone::BottomEdge, 150, 200, 150, 999, 400, 300, {100, 100, 200, 300}, HitZone::BottomEdge},
    {"left edge clamped at 0", {100, 100, 200, 200}, HitZone::LeftEdge, 100, 150, -70, 150, 400, 400, {0, 100, 200, 200}, HitZone::LeftEdge},
    {"right edge clamped at width", {100, 100, 200, 200}, HitZone::RightEdge, 200, 150, 999, 150, 250, 400, {100, 100, 250, 200}, HitZone::RightEdge},
    {"corner clamped on both axes", {100, 100, 200, 200}, HitZone::TopLeft, 100, 100, -5, -9, 400, 400, {0, 0, 200, 200}, HitZone::TopLeft},
};
// Without a flip, the dragged side stops at the picture border while the opposite side stays put,
// so the size changes, unlike in a move.
INSTANTIATE_TEST_SUITE_P(Edges, TrackDragTable, ::testing::ValuesIn(kEdges));

// A move never flips; clamps run left, right, top, bottom so the far edge wins for a rectangle
// larger than the picture.
const Step kMoves[] = {
    {"move up-left into the corner", {10, 20, 60, 80}, HitZone::Inside, 30, 30, 0, 0, 200, 200, {0, 0, 50, 60}, HitZone::Inside},
    {"move down-right into the corner", {100, 100, 150, 190}, HitZone::Inside, 0, 0, 500, 500, 200, 200, {150, 110, 200, 200}, HitZone::Inside},
    {"wider than the picture: right clamp wins", {-10, 0, 250, 50}, HitZone::Inside, 0, 0, 5, 0, 200, 100, {-60, 0, 200, 50}, HitZone::Inside},
    {"taller than the picture: bottom clamp wins", {0, -5, 50, 150}, HitZone::Inside, 0, 0, 0, 3, 200, 100, {0, -55, 50, 100}, HitZone::Inside},
    {"zero-size rectangle moves", {40, 40, 40, 40}, HitZone::Inside, 0, 0, 10, -5, 200, 100, {50, 35, 50, 35}, HitZone::Inside},
};
// Clamping shifts the whole rectangle and so keeps its size. Traced for the wide case: (-10, 250)
// moves by 5 to (-5, 255), the left clamp shifts it to (0, 260), and the right clamp then shifts
// it to (-60, 200).
INSTANTIATE_TEST_SUITE_P(Moves, TrackDragTable, ::testing::ValuesIn(kMoves));

// The first case moves the rectangle to (130, 80, 230, 180). Its union with the old one is (100,
// 80, 230, 200), and two more on each side gives (98, 78, 232, 202).
TEST(TrackDrag, RefreshIsTheUnionOfOldAndNewInflatedByTwo) {
    const DragStep d = TrackDrag({100, 100, 200, 200}, HitZone::Inside, 0, 0, 30, -20, 400, 400);
    EXPECT_EQ(d.refresh, (Rect{98, 78, 232, 202}));
    // An empty old rectangle contributes nothing.
    const DragStep grow = TrackDrag({100, 100, 100, 100}, HitZone::BottomRight, 100, 100, 140, 130, 400, 400);
    EXPECT_EQ(grow.refresh, (Rect{98, 98, 142, 132}));
    // Both empty: (0, 0, 0, 0) inflated.
    const DragStep flat = TrackDrag({100, 100, 100, 100}, HitZone::BottomRight, 100, 100, 140, 100, 400, 400);
    EXPECT_EQ(flat.rect, (Rect{100, 100, 140, 100}));
    EXPECT_EQ(flat.refresh, (Rect{-2, -2, 2, 2}));
}

// The pointer travels 140 pixels on both axes, yet with Outside held neither the rectangle nor the
// held part may change.
TEST(TrackDrag, HoldingNoPartOfTheRectangleChangesNothing) {
    const DragStep step = TrackDrag({100, 100, 200, 200}, HitZone::Outside, 150, 150, 10, 10, 400, 400);
    EXPECT_EQ(step.rect, (Rect{100, 100, 200, 200}));
    EXPECT_EQ(step.held, HitZone::Outside);
}

TEST(SettleInside, ClampsEveryCoordinateIntoThePicture) {
    // This is the rectangle left by the overshooting flip in the examples above; settling cuts its
    // right side from 150 to 100.
    EXPECT_EQ(SettleInside({50, 10, 150, 50}, 100, 100), (Rect{50, 10, 100, 50}));
    EXPECT_EQ(SettleInside({-60, -55, 200, 50}, 200, 100), (Rect{0, 0, 200, 50}));
    EXPECT_EQ(SettleInside({10, 20, 30, 40}, 100, 100), (Rect{10, 20, 30, 40}));
    // Each coordinate is limited separately, to 0 up to the width or height, so the size isn't
    // kept. A rectangle wholly outside collapses to a point on the nearest corner.
    EXPECT_EQ(SettleInside({120, 130, 140, 150}, 100, 100), (Rect{100, 100, 100, 100}));
}

} // namespace
