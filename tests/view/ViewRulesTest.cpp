/*
 * Checks with tables whether frames go on the screen for a zoom and pixel ratio, and how far
 * handles reach in picture pixels.
 */
#include "view/ViewRules.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewRules, FramesGoOnTheScreenAwayFromOneToOneOrOnDenseScreens) {
    struct Case {
        Zoom zoom;
        qreal ratio;
        bool onScreen;
    };
    // 2/2 at ratio 1.0 counts as one to one, so the fraction's value decides, not its terms.
    const Case cases[] = {
        {{1, 1}, 1.0, false}, {{2, 2}, 1.0, false}, {{1, 2}, 1.0, true}, {{2, 1}, 1.0, true},
        {{1, 1}, 2.0, true},  {{1, 1}, 1.25, true}, {{8, 1}, 2.0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramesOnScreen(c.zoom, c.ratio), c.onScreen)
            << c.zoom.num << "/" << c.zoom.den << " at " << c.ratio;
}

TEST(ViewRules, HandlesReachTwoScreenPixelsOnlyInAReducedView) {
    // Below one to one the reach is 2 * den / num, so 2/3 gives 6 / 2 = 3; from 1/1 up it is 0.
    struct Case {
        Zoom zoom;
        int reach;
    };
    // Two screen pixels in picture pixels, rounded up.
    const Case cases[] = {{{1, 8}, 16}, {{1, 4}, 8}, {{1, 3}, 6}, {{1, 2}, 4},
                          {{2, 3}, 3},  {{1, 1}, 0}, {{2, 1}, 0}, {{8, 1}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HandleReach(c.zoom), c.reach) << c.zoom.num << "/" << c.zoom.den;
}

} // namespace
