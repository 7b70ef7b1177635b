#include "app/stage/OutlineRing.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The edge as defined, pixel by pixel: pixels whose centre lies in the ellipse touching the
// box's sides, with a neighbour left, right, above or below that does not.
Pixels BruteForceEdge(QSize box, QPoint at) {
    const double rx = box.width() / 2.0, ry = box.height() / 2.0;
    const auto in = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= box.width() || y >= box.height())
            return false;
        const double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
        return dx * dx + dy * dy <= 1 + 1e-9;
    };
    Pixels edge;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            if (in(x, y) && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1)))
                edge.insert({x + at.x(), y + at.y()});
    return edge;
}

Pixels Drawn(const OutlineRing& ring, QPoint at, const QRect& within) {
    QPolygon points;
    ring.AppendPoints(at, within, points);
    Pixels drawn;
    for (const QPoint& p : points)
        EXPECT_TRUE(drawn.insert({p.x(), p.y()}).second) << "drawn twice: " << p.x() << "," << p.y();
    return drawn;
}

TEST(OutlineRing, IsTheDiscsEdgePixelForPixelAndOnlyTheExposedPart) {
    const QSize boxes[] = {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {7, 3}, {21, 21}, {101, 101},
                           {100, 100}, {404, 404}, {1608, 1608}};
    const QPoint at(-37, 12);
    for (const QSize box : boxes) {
        SCOPED_TRACE(testing::Message() << box.width() << " x " << box.height());
        const OutlineRing ring(box);
        const Pixels edge = BruteForceEdge(box, at);
        EXPECT_EQ(Drawn(ring, at, QRect(at, box)), edge);
        // Its outer pixels lie on the box's sides, in the middle of each.
        EXPECT_TRUE(edge.count({at.x(), at.y() + box.height() / 2}));
        EXPECT_TRUE(edge.count({at.x() + box.width() - 1, at.y() + box.height() / 2}));
        // The part in a rectangle that cuts across it, and nothing in one beside it.
        const QRect part(at + QPoint(box.width() / 3, -5), QSize(box.width() / 2 + 1, box.height() / 4 + 6));
        Pixels inPart;
        for (const auto& p : edge)
            if (part.contains(p.first, p.second))
                inPart.insert(p);
        EXPECT_EQ(Drawn(ring, at, part), inPart);
        EXPECT_TRUE(Drawn(ring, at, QRect(at + QPoint(box.width(), 0), box)).empty());
    }
}

TEST(OutlineRing, AnEmptyBoxHasNoEdge) {
    EXPECT_TRUE(Drawn(OutlineRing(), QPoint(), QRect(0, 0, 10, 10)).empty());
    EXPECT_TRUE(Drawn(OutlineRing(), QPoint(3, 3), QRect(-10, -10, 30, 30)).empty());
    EXPECT_TRUE(Drawn(OutlineRing(QSize(0, 5)), QPoint(), QRect(0, 0, 10, 10)).empty());
}

} // namespace
