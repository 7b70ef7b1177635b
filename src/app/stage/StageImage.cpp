#include "stage/StageImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {
QPoint PicturePoint(const QMouseEvent* event) {
    const QPointF p = event->position();
    return {int(std::floor(p.x())), int(std::floor(p.y()))};
}
} // namespace

StageImage::StageImage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // the hover rule needs moves without a button
}

void StageImage::SetRaster(QImage* raster, const Rect& extent) {
    raster_ = raster ? raster : &empty_;
    setFixedSize(extent.Width(), extent.Height());
    update();
}

void StageImage::ShowArea(const Rect& area) {
    update(QRect(area.left, area.top, area.Width(), area.Height()));
}

void StageImage::SetPointerShape(Qt::CursorShape shape) {
    if (shape == shape_)
        return;
    shape_ = shape;
    ++pointerChanges_;
    setCursor(shape);
}

void StageImage::paintEvent(QPaintEvent* event) {
    if (raster_->isNull())
        return;
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), *raster_, area);
}

void StageImage::mousePressEvent(QMouseEvent* event) {
    if (onPress)
        onPress(event->button(), PicturePoint(event));
}

void StageImage::mouseMoveEvent(QMouseEvent* event) {
    if (onMove)
        onMove(PicturePoint(event));
}

void StageImage::mouseReleaseEvent(QMouseEvent* event) {
    if (onRelease)
        onRelease(event->button(), PicturePoint(event));
}
