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

void StageImage::SetRaster(QImage* raster) {
    raster_ = raster ? raster : &empty_;
    setFixedSize(raster_->size());
    update();
}

void StageImage::SetPointerShape(Qt::CursorShape shape) {
    if (shape == shape_)
        return;
    shape_ = shape;
    ++pointerChanges_;
    setCursor(shape);
}

void StageImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), *raster_, area);
}

void StageImage::mousePressEvent(QMouseEvent* event) {
    const QPoint p = PicturePoint(event);
    if (onMouseDown)
        onMouseDown(event->button(), p.x(), p.y());
}

void StageImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = PicturePoint(event);
    if (onMouseMove)
        onMouseMove(p.x(), p.y());
}

void StageImage::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = PicturePoint(event);
    if (onMouseUp)
        onMouseUp(event->button(), p.x(), p.y());
}
