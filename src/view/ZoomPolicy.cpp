/*
 * Holds the zoom and whether it was fitted, from which the box entry is derived. By goes through
 * To, so stepping also stops following the window until the next Fit.
 */
#include "view/ZoomPolicy.h"

#include <QLatin1Char>

Zoom ZoomPolicy::To(Zoom zoom) {
    fits_ = false;
    if (zoom.num > 0 && zoom.den > 0)
        zoom_ = zoom;
    return zoom_;
}

Zoom ZoomPolicy::By(int steps) {
    return To(zoom_.Stepped(steps));
}

Zoom ZoomPolicy::Fit(const QSize& room, const QSize& picture) {
    fits_ = true;
    zoom_ = Zoom::Fit(room, picture);
    return zoom_;
}

QString ZoomPolicy::StepCaption(Zoom step) {
    // Of the steps only 1:8 needs its decimal, 12.5%; 2:3 is rounded to 67%.
    return QString::number(100.0 * step.Factor(), 'f', step.den == 8 ? 1 : 0) + QLatin1Char('%');
}

int ZoomPolicy::BoxIndex() const {
    // Fitting wins even when the fitted zoom happens to equal a step.
    if (fits_)
        return FitIndex();
    int index = -1;
    for (size_t i = 0; i < Zoom::kSteps.size(); ++i)
        if (Zoom::kSteps[i] == zoom_)
            index = int(i);
    return index;
}

QString ZoomPolicy::Percent() const {
    return QString::number(100.0 * zoom_.Factor(), 'f', 1) + QLatin1Char('%');
}

QPoint ZoomPolicy::ScrollKeeping(Zoom from, Zoom to, const QPoint& scroll, const QPointF& anchor) {
    // From 1:1 to 2:1 with scroll 100 and anchor 50, the picture point is 150 and the new scroll
    // 300 - 50 = 250. The result is not limited to the scroll range.
    const QPointF picture((anchor.x() + scroll.x()) / from.Factor(),
                          (anchor.y() + scroll.y()) / from.Factor());
    return {qRound(picture.x() * to.Factor() - anchor.x()),
            qRound(picture.y() * to.Factor() - anchor.y())};
}
