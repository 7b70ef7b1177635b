/*
 * Works out which pixels form the one-pixel edge of a disc and lists those inside a given
 * rectangle. The constructor finds each row's first disc pixel, then compares it with the rows
 * above and below to get the edge spans; AppendPoints clips these to the rectangle.
 */
#include "app/stage/OutlineRing.h"

#include <algorithm>
#include <cmath>

OutlineRing::OutlineRing(QSize box) : box_(box) {
    const int w = box.width(), h = box.height();
    if (w <= 0 || h <= 0)
        return;
    // A pixel is in the disc when its centre is in the ellipse that touches the box's sides.
    const double rx = w / 2.0, ry = h / 2.0;
    first_.resize(size_t(h));
    for (int y = 0; y < h; ++y) {
        const double t = (y + 0.5 - ry) / ry;
        const double half = rx * std::sqrt(std::max(0.0, 1 - t * t));
        // In a 5 by 5 box, row 0 has half = 1.5, so its first pixel is 1; row 1 starts at 0. The
        // upper bound keeps first from passing its mirror image.
        first_[size_t(y)] = std::clamp(int(std::ceil(rx - half - 0.5)), 0, (w - 1) / 2);
    }
    rows_.resize(size_t(h));
    for (int y = 0; y < h; ++y) {
        const int first = first_[size_t(y)];
        const int last = w - 1 - first;
        Row& row = rows_[size_t(y)];
        if (y == 0 || y == h - 1) { // the whole row touches the outside
            row = {last, last + 1};
            continue;
        }
        // Pixels left of a neighbouring row's first one have that neighbour outside.
        const int neighbour = std::max(first_[size_t(y - 1)], first_[size_t(y + 1)]);
        const int leftEnd = std::max(first, neighbour - 1);
        const int rightStart = w - 1 - leftEnd;
        // Where the two parts meet, one span covers the row and rightStart lies past the disc, so
        // AppendPoints skips the right part and adds no pixel twice.
        row = leftEnd + 1 >= rightStart ? Row{last, last + 1} : Row{leftEnd, rightStart};
    }
}

void OutlineRing::AppendPoints(QPoint topLeft, const QRect& within, QPolygon& points) const {
    if (first_.empty())
        return;
    const QRect area = within.intersected(QRect(topLeft, box_));
    if (area.isEmpty())
        return;
    const auto add = [&](int y, int from, int to) {
        from = std::max(from + topLeft.x(), area.left());
        to = std::min(to + topLeft.x(), area.right());
        for (int x = from; x <= to; ++x)
            points.append(QPoint(x, y));
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int row = y - topLeft.y();
        const int first = first_[size_t(row)];
        const Row& r = rows_[size_t(row)];
        add(y, first, r.leftEnd);
        if (r.rightStart <= box_.width() - 1 - first)
            add(y, r.rightStart, box_.width() - 1 - first);
    }
}
