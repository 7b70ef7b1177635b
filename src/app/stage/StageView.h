#pragma once

#include "Rect.h"
#include "view/EditMode.h"
#include "view/ZoomPolicy.h"

#include <QPoint>
#include <QPointF>
#include <QScrollArea>
#include <optional>

class QLabel;
class Stage;
class StageComposer;
class StageImage;

// The picture's area of a stage window: the StageImage showing what the composer composed, the
// line below it with the pixel under the pointer, and the zoom they are shown at. It decides
// where the action texts' frames are drawn (FramesOnScreen) and composes again what that
// changes.
class StageView : public QScrollArea {
    Q_OBJECT
public:
    StageView(const Stage& stage, StageComposer& composer, QWidget* parent);

    StageImage& Image() const { return *image_; }
    const StageComposer& Composer() const { return composer_; }
    // The line at the bottom: the picture pixel under the pointer and, while an action text is
    // drawn or dragged, its rectangle.
    QLabel& PointerLine() const { return *pointerLine_; }

    ::Zoom Zoom() const { return zoom_.Current(); }
    const ZoomPolicy& Policy() const { return zoom_; }
    // Zooms the view keeping the picture point under anchor (a point of the viewport) where it
    // is; by default around the viewport's centre.
    void ZoomTo(::Zoom zoom, std::optional<QPointF> anchor = std::nullopt);
    // Goes steps up (positive) or down the zoom steps.
    void ZoomBy(int steps, std::optional<QPointF> anchor = std::nullopt);
    // The largest zoom that shows the whole picture in the area, and again at each resize.
    void FitToWindow();

    // The editing mode decides what is composed and whether frames are drawn here.
    void SetMode(EditMode mode);
    void SetMosaicOnly(bool on);
    // Recomposes rect (picture coordinates, right and bottom exclusive; clipped to the picture)
    // and shows it; nothing while hidden.
    void RedrawRect(const Rect& rect);
    // Composes and shows the whole picture, once the window is on its screen.
    void ShowWhole();
    // Gives back the raster while the window is hidden.
    void ReleaseRaster();
    // Takes over the raster of a view about to be hidden, to compose into when shown.
    void TakeRasterOf(StageView& other);

    // The pointer at a picture pixel, or off the view: the pen's outline of penRadius around it
    // (none without one) and the line, with the rectangle dragged when there is one.
    void ShowPointer(std::optional<QPoint> at, std::optional<int> penRadius,
                     std::optional<Rect> dragged);
    std::optional<QPoint> Pointer() const { return pointer_; }
    // Where a picture pixel's top-left corner is on the screen.
    QPoint GlobalPoint(const QPoint& at) const;

signals:
    // Mouse events on the picture, at the picture pixel under the pointer.
    void pressed(Qt::MouseButton button, QPoint at);
    void moved(QPoint at);
    void released(Qt::MouseButton button, QPoint at);
    void left();
    // The zoom shown changed: the zoom box follows.
    void zoomChanged();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyZoom(std::optional<QPointF> anchor);
    // Tells the image and the composer where the frames are drawn; true when the whole view
    // needs composing again.
    bool PlaceFrames();

    StageComposer& composer_;
    StageImage* image_ = nullptr;
    QLabel* pointerLine_ = nullptr;
    ZoomPolicy zoom_;
    EditMode mode_ = EditMode::AddActionText;
    std::optional<QPoint> pointer_;
};
