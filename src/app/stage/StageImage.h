#pragma once

#include "Rect.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

class QPainter;

// A scale of the stage view: num screen pixels for den picture pixels. Kept as a fraction so that
// mapping between the two is exact.
struct Zoom {
    int num = 1;
    int den = 1;

    double Factor() const { return double(num) / den; }
    bool IsOne() const { return num == den; }
    bool operator==(const Zoom& o) const { return qint64(num) * o.den == qint64(o.num) * den; }
    bool operator<(const Zoom& o) const { return qint64(num) * o.den < qint64(o.num) * den; }
};

// The visible picture of a stage window: shows a raster from the top-left corner at a zoom and
// reports mouse positions in picture pixels (whatever the scroll position of the area holding
// it). The raster is the window's off-screen composition at picture resolution: the window
// finishes composing a rectangle and then asks for a repaint of that area alone (ShowArea), which
// scales it to the screen, so a half-composed state is never shown. At a zoom other than 1:1 the
// action-text frames can be drawn here, in screen pixels, over the scaled picture.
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
    QPoint ToPicture(const QPointF& at) const;
    // The widget's pixels that show a picture area.
    QRect ToView(const Rect& area) const;
    // The picture pixels a widget area shows.
    Rect ToPicture(const QRect& area) const;

    // Whether the frames and position numbers of frames() are drawn here, in screen pixels.
    void SetFramesInView(bool on);
    bool FramesInView() const { return framesInView_; }
    // The action texts' rectangles, front first.
    std::function<std::vector<Rect>()> frames;

    // Paints the exposed area of the widget as a paint event does.
    void Paint(QPainter& painter, const QRect& exposed);
    // The widget area painted since the count was last cleared: scrolling must repaint only the
    // strip that comes into view.
    qint64 PaintedArea() const { return paintedArea_; }
    void ClearPaintedArea() { paintedArea_ = 0; }

    // Changes the pointer shape only when it differs from the one shown.
    void SetPointerShape(Qt::CursorShape shape);
    Qt::CursorShape PointerShape() const { return shape_; }
    // How often the pointer shape was set; a hover that keeps the shape must not set it again.
    int PointerChanges() const { return pointerChanges_; }

    std::function<void(Qt::MouseButton, QPoint)> onPress;
    std::function<void(QPoint)> onMove;
    std::function<void(Qt::MouseButton, QPoint)> onRelease;
    // Ctrl with the wheel: steps in (positive) or out, around a point of the widget.
    std::function<void(int, QPointF)> onZoomWheel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void TakeSize();
    void DrawFrames(QPainter& painter, const QRect& exposed);

    QImage empty_;
    QImage* raster_ = &empty_;
    QImage enlarged_; // scratch for whole-number enlargements, kept between paints
    Rect extent_;
    ::Zoom zoom_;
    bool framesInView_ = false;
    int numberWidth_ = 0; // room for a position number of five digits, on screen
    int numberHeight_ = 0;
    int wheelAngle_ = 0; // the part of a wheel step not acted on yet
    qint64 paintedArea_ = 0;
    // Draws source enlarged n times, pixel for pixel as a nearest-pixel scaling would.
    void DrawEnlarged(QPainter& painter, const Rect& source, int n);
    Qt::CursorShape shape_ = Qt::ArrowCursor;
    int pointerChanges_ = 0;
};
