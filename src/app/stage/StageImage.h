#pragma once

#include "Rect.h"

#include <QImage>
#include <QWidget>
#include <functional>

// The visible picture of a stage window: shows a raster at 1:1 from the top-left corner and
// reports mouse positions in picture coordinates (its own widget coordinates, whatever the
// scroll position of the area holding it). The raster is the window's off-screen composition:
// the window finishes composing a rectangle and then asks for a repaint of that area alone
// (ShowArea), which copies it to the screen, so a half-composed state is never shown.
class StageImage : public QWidget {
    Q_OBJECT
public:
    explicit StageImage(QWidget* parent = nullptr);

    // The raster shown (not owned; it may be null for a while) and the view's extent, whose size
    // the widget takes.
    void SetRaster(QImage* raster, const Rect& extent);
    QImage& Raster() { return *raster_; }
    const QImage& Raster() const { return *raster_; }
    // Repaints that area of the raster.
    void ShowArea(const Rect& area);

    // Changes the pointer shape only when it differs from the one shown.
    void SetPointerShape(Qt::CursorShape shape);
    Qt::CursorShape PointerShape() const { return shape_; }
    // How often the pointer shape was set; a hover that keeps the shape must not set it again.
    int PointerChanges() const { return pointerChanges_; }

    std::function<void(Qt::MouseButton, QPoint)> onPress;
    std::function<void(QPoint)> onMove;
    std::function<void(Qt::MouseButton, QPoint)> onRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage empty_;
    QImage* raster_ = &empty_;
    Qt::CursorShape shape_ = Qt::ArrowCursor;
    int pointerChanges_ = 0;
};
