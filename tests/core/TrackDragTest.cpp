#include "stage/ActionText.h"
#include "stage/TrackDrag.h"

#include <gtest/gtest.h>

#include <ostream>

static std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}

namespace {

struct Step {
    const char* name;
    Rect before;
    DragKind kind;
    int lastX, lastY, x, y;
    int width, height;
    Rect after;
    DragKind kindAfter;
};

class TrackDragTable : public ::testing::TestWithParam<Step> {};

TEST_P(TrackDragTable, GivesRectangleAndHandle) {
    const Step& s = GetParam();
    const DragStep d = TrackDrag(s.before, s.kind, s.lastX, s.lastY, s.x, s.y, s.width, s.height);
    EXPECT_EQ(d.rect, s.after) << s.name;
    EXPECT_EQ(d.kind, s.kindAfter) << s.name;
}

// Worked examples: an add-mode press dragged across its start point, a move against the edge,
// handles jumping past the opposite corner and beyond the picture.
const Step kExamples[] = {
    {"add press dragged up-left", {100, 100, 100, 100}, DragKind::BottomRight, 100, 100, 60, 80, 640, 480,
     {60, 80, 100, 100}, DragKind::TopLeft},
    {"then right past the start", {60, 80, 100, 100}, DragKind::TopLeft, 60, 80, 120, 90, 640, 480,
     {100, 90, 120, 100}, DragKind::TopRight},
    {"move right into the edge", {250, 100, 300, 150}, DragKind::Move, 260, 120, 300, 120, 320, 240,
     {270, 100, 320, 150}, DragKind::Move},
    {"lost movement is not made up", {270, 100, 320, 150}, DragKind::Move, 300, 120, 290, 120, 320, 240,
     {260, 100, 310, 150}, DragKind::Move},
    {"top-right handle jumps to (50, 250)", {100, 100, 200, 200}, DragKind::TopRight, 200, 100, 50, 250, 300,
     300, {50, 200, 100, 250}, DragKind::BottomLeft},
    {"and the next step moves left and bottom", {50, 200, 100, 250}, DragKind::BottomLeft, 50, 250, 40, 260,
     300, 300, {40, 200, 100, 260}, DragKind::BottomLeft},
    {"top-left handle jumps past x = 150", {10, 10, 50, 50}, DragKind::TopLeft, 10, 10, 150, 10, 100, 100,
     {50, 10, 150, 50}, DragKind::TopRight},
    {"the next step clamps the overshoot", {50, 10, 150, 50}, DragKind::TopRight, 150, 10, 160, 10, 100, 100,
     {50, 10, 100, 50}, DragKind::TopRight},
};
INSTANTIATE_TEST_SUITE_P(Examples, TrackDragTable, ::testing::ValuesIn(kExamples));

// Rectangle (100, 100, 200, 200) on a 400 by 400 picture; each handle pulled past the opposite
// side vertically, horizontally and both.
const Step kCornerFlips[] = {
    {"TL vertical", {100, 100, 200, 200}, DragKind::TopLeft, 100, 100, 120, 250, 400, 400, {120, 200, 200, 250}, DragKind::BottomLeft},
    {"TL horizontal", {100, 100, 200, 200}, DragKind::TopLeft, 100, 100, 250, 120, 400, 400, {200, 120, 250, 200}, DragKind::TopRight},
    {"TL both", {100, 100, 200, 200}, DragKind::TopLeft, 100, 100, 250, 250, 400, 400, {200, 200, 250, 250}, DragKind::BottomRight},
    {"TR vertical", {100, 100, 200, 200}, DragKind::TopRight, 200, 100, 180, 250, 400, 400, {100, 200, 180, 250}, DragKind::BottomRight},
    {"TR horizontal", {100, 100, 200, 200}, DragKind::TopRight, 200, 100, 50, 120, 400, 400, {50, 120, 100, 200}, DragKind::TopLeft},
    {"TR both", {100, 100, 200, 200}, DragKind::TopRight, 200, 100, 50, 250, 400, 400, {50, 200, 100, 250}, DragKind::BottomLeft},
    {"BL vertical", {100, 100, 200, 200}, DragKind::BottomLeft, 100, 200, 120, 50, 400, 400, {120, 50, 200, 100}, DragKind::TopLeft},
    {"BL horizontal", {100, 100, 200, 200}, DragKind::BottomLeft, 100, 200, 250, 180, 400, 400, {200, 100, 250, 180}, DragKind::BottomRight},
    {"BL both", {100, 100, 200, 200}, DragKind::BottomLeft, 100, 200, 250, 50, 400, 400, {200, 50, 250, 100}, DragKind::TopRight},
    {"BR vertical", {100, 100, 200, 200}, DragKind::BottomRight, 200, 200, 180, 50, 400, 400, {100, 50, 180, 100}, DragKind::TopRight},
    {"BR horizontal", {100, 100, 200, 200}, DragKind::BottomRight, 200, 200, 50, 180, 400, 400, {50, 100, 100, 180}, DragKind::BottomLeft},
    {"BR both", {100, 100, 200, 200}, DragKind::BottomRight, 200, 200, 50, 50, 400, 400, {50, 50, 100, 100}, DragKind::TopLeft},
    {"BR onto the opposite corner: zero size, no flip", {100, 100, 200, 200}, DragKind::BottomRight, 200, 200,
     100, 100, 400, 400, {100, 100, 100, 100}, DragKind::BottomRight},
};
INSTANTIATE_TEST_SUITE_P(CornerFlips, TrackDragTable, ::testing::ValuesIn(kCornerFlips));

const Step kEdges[] = {
    {"top edge past bottom", {100, 100, 200, 200}, DragKind::TopEdge, 150, 100, 170, 260, 400, 400, {100, 200, 200, 260}, DragKind::BottomEdge},
    {"bottom edge past top", {100, 100, 200, 200}, DragKind::BottomEdge, 150, 200, 130, 40, 400, 400, {100, 40, 200, 100}, DragKind::TopEdge},
    {"left edge past right", {100, 100, 200, 200}, DragKind::LeftEdge, 100, 150, 230, 170, 400, 400, {200, 100, 230, 200}, DragKind::RightEdge},
    {"right edge past left", {100, 100, 200, 200}, DragKind::RightEdge, 200, 150, 60, 130, 400, 400, {60, 100, 100, 200}, DragKind::LeftEdge},
    {"top edge onto bottom: zero high", {100, 100, 200, 200}, DragKind::TopEdge, 150, 100, 150, 200, 400, 400, {100, 200, 200, 200}, DragKind::TopEdge},
    {"right edge onto left: zero wide", {100, 100, 200, 200}, DragKind::RightEdge, 200, 150, 100, 150, 400, 400, {100, 100, 100, 200}, DragKind::RightEdge},
    {"edges ignore the other axis", {100, 100, 200, 200}, DragKind::LeftEdge, 100, 150, 90, 10, 400, 400, {90, 100, 200, 200}, DragKind::LeftEdge},
    {"top edge clamped at 0", {100, 100, 200, 200}, DragKind::TopEdge, 150, 100, 150, -50, 400, 400, {100, 0, 200, 200}, DragKind::TopEdge},
    {"bottom edge clamped at height", {100, 100, 200, 200}, DragKind::BottomEdge, 150, 200, 150, 999, 400, 300, {100, 100, 200, 300}, DragKind::BottomEdge},
    {"left edge clamped at 0", {100, 100, 200, 200}, DragKind::LeftEdge, 100, 150, -70, 150, 400, 400, {0, 100, 200, 200}, DragKind::LeftEdge},
    {"right edge clamped at width", {100, 100, 200, 200}, DragKind::RightEdge, 200, 150, 999, 150, 250, 400, {100, 100, 250, 200}, DragKind::RightEdge},
    {"corner clamped on both axes", {100, 100, 200, 200}, DragKind::TopLeft, 100, 100, -5, -9, 400, 400, {0, 0, 200, 200}, DragKind::TopLeft},
};
INSTANTIATE_TEST_SUITE_P(Edges, TrackDragTable, ::testing::ValuesIn(kEdges));

// A move never flips; clamps run left, right, top, bottom so the far edge wins for a rectangle
// larger than the picture.
const Step kMoves[] = {
    {"move up-left into the corner", {10, 20, 60, 80}, DragKind::Move, 30, 30, 0, 0, 200, 200, {0, 0, 50, 60}, DragKind::Move},
    {"move down-right into the corner", {100, 100, 150, 190}, DragKind::Move, 0, 0, 500, 500, 200, 200, {150, 110, 200, 200}, DragKind::Move},
    {"wider than the picture: right clamp wins", {-10, 0, 250, 50}, DragKind::Move, 0, 0, 5, 0, 200, 100, {-60, 0, 200, 50}, DragKind::Move},
    {"taller than the picture: bottom clamp wins", {0, -5, 50, 150}, DragKind::Move, 0, 0, 0, 3, 200, 100, {0, -55, 50, 100}, DragKind::Move},
    {"zero-size rectangle moves", {40, 40, 40, 40}, DragKind::Move, 0, 0, 10, -5, 200, 100, {50, 35, 50, 35}, DragKind::Move},
};
INSTANTIATE_TEST_SUITE_P(Moves, TrackDragTable, ::testing::ValuesIn(kMoves));

TEST(TrackDrag, RefreshIsTheUnionOfOldAndNewInflatedByTwo) {
    const DragStep d = TrackDrag({100, 100, 200, 200}, DragKind::Move, 0, 0, 30, -20, 400, 400);
    EXPECT_EQ(d.refresh, (Rect{98, 78, 232, 202}));
    // An empty old rectangle contributes nothing.
    const DragStep grow = TrackDrag({100, 100, 100, 100}, DragKind::BottomRight, 100, 100, 140, 130, 400, 400);
    EXPECT_EQ(grow.refresh, (Rect{98, 98, 142, 132}));
    // Both empty: (0, 0, 0, 0) inflated.
    const DragStep flat = TrackDrag({100, 100, 100, 100}, DragKind::BottomRight, 100, 100, 140, 100, 400, 400);
    EXPECT_EQ(flat.rect, (Rect{100, 100, 140, 100}));
    EXPECT_EQ(flat.refresh, (Rect{-2, -2, 2, 2}));
}

TEST(TrackDrag, EveryZoneButOutsideStartsTheDragOfTheSameName) {
    EXPECT_EQ(DragKindFor(HitZone::Outside), std::nullopt);
    EXPECT_EQ(DragKindFor(HitZone::Inside), DragKind::Move);
    EXPECT_EQ(DragKindFor(HitZone::TopLeft), DragKind::TopLeft);
    EXPECT_EQ(DragKindFor(HitZone::BottomRight), DragKind::BottomRight);
    EXPECT_EQ(DragKindFor(HitZone::TopEdge), DragKind::TopEdge);
    EXPECT_EQ(DragKindFor(HitZone::RightEdge), DragKind::RightEdge);
}

TEST(SettleInside, ClampsEveryCoordinateIntoThePicture) {
    EXPECT_EQ(SettleInside({50, 10, 150, 50}, 100, 100), (Rect{50, 10, 100, 50}));
    EXPECT_EQ(SettleInside({-60, -55, 200, 50}, 200, 100), (Rect{0, 0, 200, 50}));
    EXPECT_EQ(SettleInside({10, 20, 30, 40}, 100, 100), (Rect{10, 20, 30, 40}));
    EXPECT_EQ(SettleInside({120, 130, 140, 150}, 100, 100), (Rect{100, 100, 100, 100}));
}

} // namespace
