#pragma once

#include "view/Zoom.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

// The zoom a stage view is shown at and how the user changes it: a chosen step, steps up or
// down, or fitting the window (which a resize then fits again). Keeps what the zoom box shows
// and where the view scrolls so that a picture point stays under the pointer. No widget: the
// window applies what it says to its controls.
class ZoomPolicy {
public:
    Zoom Current() const { return zoom_; }
    // Whether the zoom follows the window's size.
    bool Fits() const { return fits_; }

    // Each gives the zoom to show. A chosen zoom no longer follows the window; one that is no
    // scale (zero or negative) is refused and the current one stays.
    Zoom To(Zoom zoom);
    Zoom By(int steps);
    Zoom Fit(const QSize& room, const QSize& picture);

    // The zoom box: one entry per step ("12.5%", "25%", ... "800%"), then the one that fits the
    // window; the entry that shows the current zoom, -1 for none; the exact zoom as its tip.
    static QString StepCaption(Zoom step);
    static int FitIndex() { return int(Zoom::kSteps.size()); }
    int BoxIndex() const;
    QString Percent() const;

    // The scroll position after a zoom change from one zoom to another that keeps the picture
    // point under anchor (a point of the viewport) where it was.
    static QPoint ScrollKeeping(Zoom from, Zoom to, const QPoint& scroll, const QPointF& anchor);

private:
    Zoom zoom_;
    bool fits_ = false;
};
