/*
 * Pins down the arithmetic of a zoom held as a fraction num/den and the policy that keeps the
 * current one. The mapping tests go between view and picture pixels in both directions, with the
 * rounding on either side of zero. The fit and step tests choose a zoom from a room or from a
 * neighbouring step, which the policy then builds on. The policy tests carry one object through a
 * sequence of calls, so their order matters, and finally check the scroll position after a zoom
 * change.
 */
#include "view/Zoom.h"
#include "view/ZoomPolicy.h"

#include <gtest/gtest.h>

namespace {

// Prints both terms as they are held, so a failure message tells an unreduced 2/4 from 1/2.
std::string Name(Zoom z) {
    return std::to_string(z.num) + "/" + std::to_string(z.den);
}

TEST(ZoomMapping, ViewPointsMapToThePicturePixelTheyShowRoundedDown) {
    struct Case {
        Zoom zoom;
        QPointF view;
        QPoint picture;
    };
    // A view coordinate is multiplied by den / num and rounded towards minus infinity, not towards
    // zero. At 2/3, view 3 gives 4.5 and so 4, while -1 gives -1.5 and so -2. Truncating would put
    // -1 on picture pixel -1, and at 4/1 would make pixel 0 also answer for the view points just
    // left of it.
    const Case cases[] = {
        {{1, 1}, {0, 0}, {0, 0}},     {{1, 1}, {5.5, 7.9}, {5, 7}},  {{1, 1}, {-0.5, -1}, {-1, -1}},
        {{4, 1}, {3, 3}, {0, 0}},     {{4, 1}, {4, 7}, {1, 1}},      {{4, 1}, {-1, -4}, {-1, -1}},
        {{4, 1}, {-5, 0}, {-2, 0}},   {{8, 1}, {15, 16}, {1, 2}},    {{8, 1}, {-1, -8}, {-1, -1}},
        {{2, 1}, {1.5, 2}, {0, 1}},   {{1, 4}, {1, 2}, {4, 8}},      {{1, 4}, {0.5, 0.25}, {2, 1}},
        {{1, 4}, {-1, 0}, {-4, 0}},   {{1, 4}, {-0.25, 0}, {-1, 0}}, {{1, 3}, {1, 0}, {3, 0}},
        {{1, 3}, {-1, 0}, {-3, 0}},   {{2, 3}, {1, 1}, {1, 1}},      {{2, 3}, {2, 0}, {3, 0}},
        {{2, 3}, {3, 0}, {4, 0}},     {{2, 3}, {-1, 0}, {-2, 0}},    {{1, 8}, {2, 0}, {16, 0}},
        {{1, 8}, {-1, -1}, {-8, -8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.zoom.ToPicture(c.view), c.picture)
            << Name(c.zoom) << " at " << c.view.x() << ", " << c.view.y();
}

TEST(ZoomMapping, AreasMapToEveryPixelShowingPartOfThemAndTheViewLeavesOutPartPixels) {
    // The view has the picture's size at the zoom; a partly covered last pixel is left out, and
    // nothing is smaller than one pixel.
    const std::pair<Zoom, QSize> sizes[] = {{{1, 1}, {100, 60}},
                                            {{4, 1}, {400, 240}},
                                            {{1, 8}, {12, 7}},
                                            {{2, 3}, {66, 40}},
                                            {{1, 3}, {33, 20}}};
    for (const auto& [zoom, size] : sizes)
        EXPECT_EQ(zoom.ViewSize({0, 0, 100, 60}), size) << Name(zoom);
    // An empty height and a width of 3/8 of a pixel both come out as 1.
    EXPECT_EQ((Zoom{1, 8}).ViewSize({0, 0, 3, 0}), QSize(1, 1));

    struct Case {
        Zoom zoom;
        Rect picture;
        QRect view;
        Rect back; // the picture pixels that view area shows
    };
    // Rect holds left, top, right, bottom, but QRect holds x, y, width, height. Near edges round
    // down and far edges up: at 2/3, left 1 gives 0 and right 4 gives 8/3, so 3. Going back, right
    // 3 gives 4.5, so 5. The way back may therefore be larger than the start, but it still
    // contains it.
    const Case cases[] = {
        {{2, 3}, {1, 1, 4, 2}, {0, 0, 3, 2}, {0, 0, 5, 3}},
        {{1, 1}, {-3, 2, 7, 9}, {-3, 2, 10, 7}, {-3, 2, 7, 9}},
        {{4, 1}, {-1, 1, 2, 3}, {-4, 4, 12, 8}, {-1, 1, 2, 3}},
        {{1, 4}, {-5, 3, 5, 9}, {-2, 0, 4, 3}, {-8, 0, 8, 12}},
        {{1, 3}, {3, 3, 4, 4}, {1, 1, 1, 1}, {3, 3, 6, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.zoom.ToView(c.picture), c.view) << Name(c.zoom);
        EXPECT_EQ(c.zoom.ToPicture(c.view), c.back) << Name(c.zoom);
    }
    // Corners fall on the view pixel showing their picture pixel, rounded down either side of 0.
    const std::tuple<Zoom, int, int> corners[] = {
        {{2, 3}, 4, 2}, {{2, 3}, -1, -1}, {{2, 3}, -2, -2}, {{4, 1}, -3, -12}, {{1, 8}, 15, 1}};
    for (const auto& [zoom, picture, view] : corners)
        EXPECT_EQ(zoom.ToViewFloor(picture), view) << Name(zoom) << " at " << picture;
    // Two screen pixels hold this many picture pixels, rounded up.
    const std::tuple<Zoom, int> spans[] = {{{1, 4}, 8}, {{1, 3}, 6}, {{2, 3}, 3}, {{1, 8}, 16}};
    for (const auto& [zoom, span] : spans)
        EXPECT_EQ(zoom.PictureSpan(2), span) << Name(zoom);
}

TEST(ZoomFit, TheLargestStepClampedZoomShowingAllOfThePicture) {
    struct Case {
        QSize room, picture;
        Zoom fit;
    };
    // The smaller of the two side ratios wins, or the picture would overflow the other side. For
    // 700x400 and 1000x1000 that is 400/1000, held as 2/5 and not moved to a step. An empty room
    // gives 1/1 instead of a zero scale.
    const Case cases[] = {
        {{800, 600}, {1600, 1200}, {1, 2}},
        {{640, 480}, {1920, 1080}, {1, 3}}, // the width decides
        {{700, 400}, {1000, 1000}, {2, 5}}, // the height decides, between two steps
        {{600, 500}, {300, 200}, {2, 1}},
        {{1000, 1000}, {10, 10}, {8, 1}},    // no larger than the largest step
        {{500, 500}, {100000, 100}, {1, 8}}, // no smaller than the smallest
        {{0, 0}, {300, 200}, {1, 1}},        // no room yet
    };
    for (const Case& c : cases) {
        const Zoom fit = Zoom::Fit(c.room, c.picture);
        EXPECT_EQ(fit, c.fit) << c.room.width() << "x" << c.room.height();
        // Kept reduced, so that the mapping's products stay small.
        EXPECT_EQ(fit.num, c.fit.num) << c.room.width() << "x" << c.room.height();
        EXPECT_EQ(fit.den, c.fit.den) << c.room.width() << "x" << c.room.height();
    }
}

TEST(ZoomSteps, StepsGoToTheNeighboursAndStopAtTheEnds) {
    struct Case {
        Zoom from;
        int steps;
        Zoom to;
    };
    // Counts beyond either end stop there, so 20 steps up from 1/1 give 8/1. From 2/1, three steps
    // pass 3/1 and 4/1 to reach 6/1. A start outside the range comes back to the nearest end
    // whichever way it steps: 1/10 gives 1/8 even for -1.
    const Case cases[] = {
        {{1, 1}, 1, {2, 1}},
        {{1, 1}, -1, {2, 3}},
        {{1, 1}, -2, {1, 2}},
        {{2, 1}, 3, {6, 1}},
        {{8, 1}, 1, {8, 1}},
        {{1, 8}, -1, {1, 8}},
        {{1, 1}, 20, {8, 1}},
        {{1, 1}, -20, {1, 8}},
        {{1, 1}, 0, {1, 1}},
        // From between two steps (a fitted 2/5, between 1/3 and 1/2) the first step is the
        // neighbour on that side.
        {{2, 5}, 1, {1, 2}},
        {{2, 5}, -1, {1, 3}},
        {{2, 5}, 2, {2, 3}},
        {{2, 5}, -2, {1, 4}},
        {{5, 1}, 1, {6, 1}},
        {{5, 1}, -1, {4, 1}},
        // Outside the steps.
        {{1, 10}, 1, {1, 8}},
        {{1, 10}, -1, {1, 8}},
        {{10, 1}, -1, {8, 1}},
        {{10, 1}, 1, {8, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from.Stepped(c.steps), c.to) << Name(c.from) << " by " << c.steps;
}

TEST(ZoomPolicy, ChosenZoomsStopFittingTheWindowAndTheBoxShowsWhereItStands) {
    ZoomPolicy policy;
    EXPECT_TRUE(policy.Current().IsOne());
    EXPECT_FALSE(policy.Fits());
    // The box index counts the steps from 0 at 1/8, which puts 1/1 at 5.
    EXPECT_EQ(policy.BoxIndex(), 5);

    EXPECT_EQ(policy.Fit({700, 400}, {1000, 1000}), (Zoom{2, 5}));
    EXPECT_TRUE(policy.Fits());
    EXPECT_EQ(policy.BoxIndex(), ZoomPolicy::FitIndex());
    EXPECT_EQ(policy.Percent(), QStringLiteral("40.0%"));
    // Stepping starts from the fitted 2/5, not from the last chosen zoom, so one step up is 1/2.
    // It also ends fitting, and the box goes from the fit entry to index 3.
    EXPECT_EQ(policy.By(1), (Zoom{1, 2}));
    EXPECT_FALSE(policy.Fits());
    EXPECT_EQ(policy.BoxIndex(), 3);

    // Fits again first, since the step above ended fitting and To() could not otherwise be seen to
    // end it.
    policy.Fit({700, 400}, {1000, 1000});
    EXPECT_EQ(policy.To({3, 4}), (Zoom{3, 4}));
    EXPECT_FALSE(policy.Fits());
    EXPECT_EQ(policy.BoxIndex(), -1); // no step shows it
    EXPECT_EQ(policy.Percent(), QStringLiteral("75.0%"));
    // What is no scale is refused.
    for (const Zoom bad : {Zoom{0, 1}, Zoom{1, 0}, Zoom{-2, 1}})
        EXPECT_EQ(policy.To(bad), (Zoom{3, 4})) << Name(bad);

    // Runs parallel to Zoom::kSteps, smallest first. The loop's bound is the size of kSteps, so a
    // step added there needs its caption here at the same index, or the loop reads past this
    // array.
    const char* const captions[] = {"12.5%", "25%",  "33%",  "50%",  "67%", "100%",
                                    "200%",  "300%", "400%", "600%", "800%"};
    for (size_t i = 0; i < Zoom::kSteps.size(); ++i) {
        EXPECT_EQ(ZoomPolicy::StepCaption(Zoom::kSteps[i]), QLatin1String(captions[i]));
        policy.To(Zoom::kSteps[i]);
        EXPECT_EQ(policy.BoxIndex(), int(i));
    }
}

TEST(ZoomPolicy, ScrollingKeepsThePicturePointUnderTheAnchor) {
    struct Case {
        Zoom from, to;
        QPoint scroll;
        QPointF anchor;
        QPoint after;
    };
    // The result is (scroll + anchor) * to / from - anchor, rounded to whole pixels. From 4/1 to
    // 2/3, x is 2000 / 6 - 200 = 133.3, so 133. In the last case y is 0.75 - 0.25 = 0.5, which
    // becomes 1: the rounding is to the nearest pixel, unlike the rounding down of the mapping.
    const Case cases[] = {
        {{1, 1}, {2, 1}, {300, 200}, {200, 100}, {800, 500}}, // picture (500, 300)
        {{2, 1}, {4, 1}, {800, 500}, {200, 100}, {1800, 1100}},
        {{4, 1}, {2, 3}, {1800, 1100}, {200, 100}, {133, 100}},
        {{1, 1}, {1, 4}, {0, 0}, {0, 0}, {0, 0}},
        {{1, 4}, {1, 1}, {10, 20}, {50, 40}, {190, 200}},
        {{1, 1}, {3, 1}, {0, 0}, {10.5, 0.25}, {21, 1}},
    };
    for (const Case& c : cases) {
        const QPoint after = ZoomPolicy::ScrollKeeping(c.from, c.to, c.scroll, c.anchor);
        EXPECT_EQ(after, c.after) << Name(c.from) << " -> " << Name(c.to);
    }
}

} // namespace
