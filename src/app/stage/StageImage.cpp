#include "app/stage/StageImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

qint64 FloorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

qint64 CeilDiv(qint64 a, qint64 b) {
    return -FloorDiv(-a, b);
}

Rect Normalised(const Rect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

} // namespace

StageImage::StageImage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // the hover rule needs moves without a button
    const QFontMetrics metrics(font());
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    numberWidth_ = 5 * digit;
    numberHeight_ = metrics.height();
}

void StageImage::SetRaster(QImage* raster, const Rect& extent) {
    raster_ = raster ? raster : &empty_;
    extent_ = extent;
    TakeSize();
    update();
}

void StageImage::TakeSize() {
    // Rounded down: a last screen pixel only partly covered by the picture is left out.
    const auto side = [this](int length) {
        return int(std::max<qint64>(1, FloorDiv(qint64(length) * zoom_.num, zoom_.den)));
    };
    setFixedSize(side(extent_.Width()), side(extent_.Height()));
}

void StageImage::SetZoom(::Zoom zoom) {
    if (zoom.num <= 0 || zoom.den <= 0)
        return;
    zoom_ = zoom;
    TakeSize();
    update();
}

QPoint StageImage::ToPicture(const QPointF& at) const {
    return {int(std::floor(at.x() * zoom_.den / zoom_.num)),
            int(std::floor(at.y() * zoom_.den / zoom_.num))};
}

QRect StageImage::ToView(const Rect& area) const {
    const qint64 l = FloorDiv(qint64(area.left) * zoom_.num, zoom_.den);
    const qint64 t = FloorDiv(qint64(area.top) * zoom_.num, zoom_.den);
    const qint64 r = CeilDiv(qint64(area.right) * zoom_.num, zoom_.den);
    const qint64 b = CeilDiv(qint64(area.bottom) * zoom_.num, zoom_.den);
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

Rect StageImage::ToPicture(const QRect& area) const {
    return {int(FloorDiv(qint64(area.left()) * zoom_.den, zoom_.num)),
            int(FloorDiv(qint64(area.top()) * zoom_.den, zoom_.num)),
            int(CeilDiv(qint64(area.left() + area.width()) * zoom_.den, zoom_.num)),
            int(CeilDiv(qint64(area.top() + area.height()) * zoom_.den, zoom_.num))};
}

void StageImage::SetFramesInView(bool on) {
    if (on == framesInView_)
        return;
    framesInView_ = on;
    update();
}

void StageImage::ShowArea(const Rect& area) {
    QRect view = ToView(area);
    // Frames drawn here keep their screen size: their lines and numbers reach past the area.
    if (framesInView_)
        view.adjust(-2, -2, numberWidth_ + 8, numberHeight_ + 8);
    update(view);
}

void StageImage::SetPointerShape(Qt::CursorShape shape) {
    if (shape == shape_)
        return;
    shape_ = shape;
    ++pointerChanges_;
    setCursor(shape);
}

void StageImage::Paint(QPainter& painter, const QRect& exposed) {
    paintedArea_ += qint64(exposed.width()) * exposed.height();
    if (raster_->isNull())
        return;
    if (zoom_.IsOne()) {
        painter.drawImage(exposed.topLeft(), *raster_, exposed);
        return;
    }
    const Rect source = ToPicture(exposed).Intersected({0, 0, raster_->width(), raster_->height()});
    if (!source.IsEmpty()) {
        const double f = zoom_.Factor();
        // Crisp pixels when enlarged, for mosaic work; smooth when reduced.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < ::Zoom{});
        if (zoom_.den == 1 && zoom_.num > 1)
            DrawEnlarged(painter, source, zoom_.num);
        else
            painter.drawImage(
            QRectF(source.left * f, source.top * f, source.Width() * f, source.Height() * f),
            *raster_, QRect(source.left, source.top, source.Width(), source.Height()));
    }
    DrawFrames(painter, exposed);
}

// Repeating each pixel and then each row is several times cheaper than a general scaled draw,
// and whole-number zooms are the ones used for close mosaic work.
void StageImage::DrawEnlarged(QPainter& painter, const Rect& source, int n) {
    const QSize size(source.Width() * n, source.Height() * n);
    if (enlarged_.width() < size.width() || enlarged_.height() < size.height())
        enlarged_ = QImage(size.expandedTo(enlarged_.size()), QImage::Format_RGB32);
    if (enlarged_.isNull()) {
        // No memory for the scratch: the general path needs none.
        painter.drawImage(QRect(QPoint(source.left * n, source.top * n), size), *raster_,
                          QRect(source.left, source.top, source.Width(), source.Height()));
        return;
    }
    const size_t rowBytes = size_t(size.width()) * sizeof(QRgb);
    for (int y = source.top; y < source.bottom; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(raster_->constScanLine(y)) + source.left;
        const int first = (y - source.top) * n;
        QRgb* out = reinterpret_cast<QRgb*>(enlarged_.scanLine(first));
        for (int x = 0; x < source.Width(); ++x)
            std::fill_n(out + qsizetype(x) * n, n, in[x]);
        for (int k = 1; k < n; ++k)
            std::memcpy(enlarged_.scanLine(first + k), out, rowBytes);
    }
    painter.drawImage(QPoint(source.left * n, source.top * n), enlarged_,
                      QRect(QPoint(0, 0), size));
}

void StageImage::DrawFrames(QPainter& painter, const QRect& exposed) {
    if (!framesInView_ || !frames)
        return;
    const std::vector<Rect> rects = frames();
    painter.save();
    painter.setClipRect(exposed, Qt::IntersectClip); // a number is drawn once per pixel
    painter.setFont(font());
    painter.setPen(Qt::black);
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        const QRect corners = ToView(Normalised(r));
        const int l = corners.left(), t = corners.top();
        const int rr = int(FloorDiv(qint64(std::max(r.left, r.right)) * zoom_.num, zoom_.den));
        const int b = int(FloorDiv(qint64(std::max(r.top, r.bottom)) * zoom_.num, zoom_.den));
        // The same 3-pixel inverted outline as at 1:1, on the screen's pixels.
        const QRect outer(QPoint(l - 1, t - 1), QPoint(rr + 1, b + 1));
        if (outer.intersects(exposed)) {
            QRegion band(outer);
            const QRect inner(QPoint(l + 2, t + 2), QPoint(rr - 2, b - 2));
            if (inner.isValid())
                band -= QRegion(inner);
            painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            for (const QRect& part : band.intersected(exposed))
                painter.fillRect(part, Qt::white);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        const int x = int(FloorDiv(qint64(r.left) * zoom_.num, zoom_.den)) + 5;
        const int y = int(FloorDiv(qint64(r.top) * zoom_.num, zoom_.den)) + 5;
        const QRect number(x, y, numberWidth_ * 4, numberHeight_ * 2);
        if (number.intersects(exposed))
            painter.drawText(number, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                             QString::number(i));
    }
    painter.restore();
}

void StageImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const QRect& exposed : event->region())
        Paint(painter, exposed);
}

void StageImage::mousePressEvent(QMouseEvent* event) {
    if (onPress)
        onPress(event->button(), ToPicture(event->position()));
}

void StageImage::mouseMoveEvent(QMouseEvent* event) {
    if (onMove)
        onMove(ToPicture(event->position()));
}

void StageImage::mouseReleaseEvent(QMouseEvent* event) {
    if (onRelease)
        onRelease(event->button(), ToPicture(event->position()));
}

void StageImage::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) || !onZoomWheel) {
        event->ignore(); // the scroll area scrolls
        return;
    }
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    wheelAngle_ -= steps * 120;
    if (steps != 0)
        onZoomWheel(steps, event->position());
    event->accept();
}
