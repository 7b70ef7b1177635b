#pragma once

#include "Rect.h"
#include "app/stage/OutlineRing.h"
#include "view/FrameGeometry.h"
#include "view/Zoom.h"

#include <QImage>
#include <QWidget>
#include <optional>

class QPainter;
class Stage;

// The visible picture of a stage window: shows a raster from the top-left corner at a zoom and
// reports mouse positions in picture pixels (whatever the scroll position of the area holding
// it). The raster is the window's off-screen composition at picture resolution: the window
// finishes composing a rectangle and then asks for a repaint of that area alone (ShowArea), which
// scales it to the screen, so a half-composed state is never shown. At a zoom other than 1:1, or
// on a screen with more pixels than points, the action-text frames can be drawn here, in screen
// pixels, over the scaled picture.
class StageImage : public QWidget {
    Q_OBJECT
public:
    explicit StageImage(QWidget* parent = nullptr);

    // The raster shown (not owned; it may be null for a while) and the view's extent, whose size
    // at the zoom the widget takes.
    void SetRaster(QImage* raster, const Rect& extent);
    QImage& Raster() { return *raster_; }
    const QImage& Raster() const { return *raster_; }
    // Repaints what shows that area of the raster.
    void ShowArea(const Rect& area);

    ::Zoom GetZoom() const { return zoom_; }
    void SetZoom(::Zoom zoom);
    // The picture pixel under a point of the widget (rounded down, also left of or above it).
    QPoint ToPicture(const QPointF& at) const { return zoom_.ToPicture(at); }
    // The widget's pixels that show a picture area.
    QRect ToView(const Rect& area) const { return zoom_.ToView(area); }
    // The picture pixels a widget area shows.
    Rect ToPicture(const QRect& area) const { return zoom_.ToPicture(area); }

    // The stage whose action texts' frames and position numbers are drawn here, in screen
    // pixels, while FramesInView is on (not owned; null for none).
    void SetFrameStage(const Stage* stage);
    void SetFramesInView(bool on);
    bool FramesInView() const { return framesInView_; }

    // Paints the exposed area of the widget as a paint event does.
    void Paint(QPainter& painter, const QRect& exposed);
    // Paints an exposed region as a paint event does: rectangle by rectangle, or as its bounding
    // rectangle when that is hardly larger (a moving pen's old and new boxes overlap, and each
    // rectangle painted costs the outline drawn again).
    void PaintRegion(QPainter& painter, const QRegion& exposed);
    // The widget area painted since the count was last cleared: scrolling must repaint only the
    // strip that comes into view.
    qint64 PaintedArea() const { return paintedArea_; }
    void ClearPaintedArea() { paintedArea_ = 0; }

    // The mosaic pen's outline: the disc it paints around centre (a picture pixel), drawn over
    // the view at its true size in place of the pointer. Null hides it and brings the pointer
    // back. Only the boxes of the old and the new outline are repainted.
    void SetPenOutline(std::optional<QPoint> centre, int radius);
    // The widget area the outline takes; null when it is hidden.
    QRect PenOutlineBox() const;
    // What a move of the outline from one box to another repaints: the box around both when it
    // is no larger than the two apart, as for a pen moved a little, so that the paint has one
    // rectangle to fill and to clip to, not the many of an uneven region.
    static QRegion OutlineRepaint(const QRect& before, const QRect& after);

    // Changes the pointer shape only when it differs from the one shown.
    void SetPointerShape(Qt::CursorShape shape);
    Qt::CursorShape PointerShape() const { return shape_; }
    // How often the pointer shape was set; a hover that keeps the shape must not set it again.
    int PointerChanges() const { return pointerChanges_; }

signals:
    // Mouse events, at the picture pixel under the pointer.
    void pressed(Qt::MouseButton button, QPoint at);
    void moved(QPoint at);
    void released(Qt::MouseButton button, QPoint at);
    // Ctrl with the wheel: steps in (positive) or out, around a point of the widget. Without a
    // receiver the wheel is left to the scroll area.
    void zoomWheel(int steps, QPointF at);
    // The pointer left the view.
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void TakeSize();
    void DrawFrames(QPainter& painter, const QRect& exposed);
    void DrawPenOutline(QPainter& painter, const QRect& exposed);
    // The rings of the outline's box as a picture, or null for a box too large to keep one.
    QImage RingPicture() const;
    // Draws source enlarged n times, pixel for pixel as a nearest-pixel scaling would.
    void DrawEnlarged(QPainter& painter, const Rect& source, int n);

    QImage empty_;
    QImage* raster_ = &empty_;
    QImage enlarged_; // scratch for whole-number enlargements, kept between paints
    Rect extent_;
    ::Zoom zoom_;
    const Stage* frameStage_ = nullptr;
    bool framesInView_ = false;
    FrameGeometry frames_; // in the widget's font, on screen pixels
    int wheelAngle_ = 0;   // the part of a wheel step not acted on yet
    qint64 paintedArea_ = 0;
    Qt::CursorShape shape_ = Qt::ArrowCursor;
    std::optional<QPoint> penCentre_;
    int penRadius_ = 0;
    // The outline's dark and light rings for the box it has now, and scratch for their points.
    OutlineRing darkRing_, lightRing_;
    QPolygon outlinePoints_;
    // The same rings drawn once into a picture of the box's size, transparent elsewhere, while
    // the box is small enough to keep one (null otherwise): a paint then lays down the exposed
    // part in one blend instead of drawing its points one by one.
    QImage ringPicture_;
    int pointerChanges_ = 0;
};
