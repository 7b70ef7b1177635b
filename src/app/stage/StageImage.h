#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

// The visible picture of a stage window: shows a raster at 1:1 from the top-left corner and
// reports mouse positions in picture coordinates (its own widget coordinates, whatever the
// scroll position of the area holding it). The raster is the window's off-screen composition:
// the window finishes composing a rectangle and then asks for a repaint of that area alone,
// which copies it to the screen, so a half-composed state is never shown.
class StageImage : public QWidget {
    Q_OBJECT
public:
    explicit StageImage(QWidget* parent = nullptr);

    // The raster shown (not owned); the widget takes its size.
    void SetRaster(QImage* raster);
    QImage& Raster() { return *raster_; }
    const QImage& Raster() const { return *raster_; }

    // Changes the pointer shape only when it differs from the one shown.
    void SetPointerShape(Qt::CursorShape shape);
    Qt::CursorShape PointerShape() const { return shape_; }

    std::function<void(Qt::MouseButton, int, int)> onMouseDown;
    std::function<void(int, int)> onMouseMove;
    std::function<void(Qt::MouseButton, int, int)> onMouseUp;

    // How often the pointer shape was set; a hover that keeps the shape must not set it again.
    int PointerChanges() const { return pointerChanges_; }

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
