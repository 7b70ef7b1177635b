#pragma once

#include "Rect.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <array>

// A scale of the stage view: num screen pixels for den picture pixels. Kept as a fraction so that
// mapping between the two is exact.
struct Zoom {
    int num = 1;
    int den = 1;

    // The zooms the view steps through, smallest first.
    static const std::array<Zoom, 11> kSteps;

    double Factor() const { return double(num) / den; }
    bool IsOne() const { return num == den; }
    bool operator==(const Zoom& o) const { return qint64(num) * o.den == qint64(o.num) * den; }
    bool operator<(const Zoom& o) const { return qint64(num) * o.den < qint64(o.num) * den; }

    // The largest zoom, a reduced fraction within the steps, at which all of a picture of the
    // given size fits into room. 1:1 when either is empty.
    static Zoom Fit(const QSize& room, const QSize& picture);
    // steps along kSteps up (positive) or down, stopping at either end. From a zoom between two
    // steps (a fitted one) the first step goes to the neighbour on that side.
    Zoom Stepped(int steps) const;

    // The picture pixel under a point of the view (rounded down, also left of or above it).
    QPoint ToPicture(const QPointF& at) const;
    // The view pixels that show a picture area: every one showing part of it.
    QRect ToView(const Rect& area) const;
    // The picture pixels a view area shows.
    Rect ToPicture(const QRect& area) const;
    // The view pixel showing a picture coordinate's pixel, on one axis (rounded down).
    int ToViewFloor(int picture) const;
    // The view's size for a picture extent; a last view pixel only partly covered is left out,
    // and a side is at least one pixel.
    QSize ViewSize(const Rect& extent) const;
    // How many picture pixels span that many view pixels, rounded up.
    int PictureSpan(int viewPixels) const;
};
