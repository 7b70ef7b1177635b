#include "app/stage/StageImage.h"

#include "stage/PenDisc.h"
#include "stage/Stage.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each of count pixels repeated n times: known at compile time, the repeats of a pixel are a
// few stores instead of a loop of its own.
template <int N> void RepeatPixels(const QRgb* in, int count, QRgb* out) {
    for (int x = 0; x < count; ++x, out += N)
        for (int k = 0; k < N; ++k)
            out[k] = in[x];
}

void RepeatPixels(const QRgb* in, int count, int n, QRgb* out) {
    switch (n) {
    case 2:
        return RepeatPixels<2>(in, count, out);
    case 3:
        return RepeatPixels<3>(in, count, out);
    case 4:
        return RepeatPixels<4>(in, count, out);
    case 6:
        return RepeatPixels<6>(in, count, out);
    case 8:
        return RepeatPixels<8>(in, count, out);
    default:
        for (int x = 0; x < count; ++x)
            std::fill_n(out + qsizetype(x) * n, n, in[x]);
    }
}

} // namespace

StageImage::StageImage(QWidget* parent) : QWidget(parent), frames_(font()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // the hover rule needs moves without a button
}

void StageImage::SetRaster(QImage* raster, const Rect& extent) {
    raster_ = raster ? raster : &empty_;
    extent_ = extent;
    TakeSize();
    update();
}

void StageImage::TakeSize() {
    setFixedSize(zoom_.ViewSize(extent_));
}

void StageImage::SetZoom(::Zoom zoom) {
    if (zoom.num <= 0 || zoom.den <= 0)
        return;
    zoom_ = zoom;
    TakeSize();
    update();
}

void StageImage::SetFrameStage(const Stage* stage) {
    frameStage_ = stage;
    if (framesInView_)
        update();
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
        view = view.marginsAdded(frames_.RepaintMargins());
    update(view);
}

void StageImage::SetPointerShape(Qt::CursorShape shape) {
    if (shape == shape_)
        return;
    shape_ = shape;
    ++pointerChanges_;
    if (!penCentre_)
        setCursor(shape);
}

QRect StageImage::PenOutlineBox() const {
    if (!penCentre_)
        return {};
    // The line lies on the outer screen pixels of the disc's area.
    return ToView(PenDisc::Area(PenDisc::Box(penCentre_->x(), penCentre_->y(), penRadius_)));
}

QRegion StageImage::OutlineRepaint(const QRect& before, const QRect& after) {
    const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    const QRect both = before.united(after);
    if (!before.isNull() && !after.isNull() && area(both) <= area(before) + area(after))
        return both;
    return QRegion(before) + after;
}

void StageImage::SetPenOutline(std::optional<QPoint> centre, int radius) {
    if (centre == penCentre_ && (!centre || radius == penRadius_))
        return;
    const bool wasShown = penCentre_.has_value();
    const QRect before = PenOutlineBox();
    penCentre_ = centre;
    penRadius_ = radius;
    update(OutlineRepaint(before, PenOutlineBox()));
    // A pointer as large as the pen cannot be a cursor: the outline is drawn instead.
    if (wasShown != centre.has_value())
        setCursor(centre ? Qt::BlankCursor : shape_);
}

void StageImage::DrawPenOutline(QPainter& painter, const QRect& exposed) {
    const QRect box = PenOutlineBox();
    if (box.isNull() || !box.intersects(exposed))
        return;
    if (darkRing_.Box() != box.size()) {
        darkRing_ = OutlineRing(box.size());
        lightRing_ = box.width() > 4 && box.height() > 4 ? OutlineRing(box.size() - QSize(2, 2))
                                                         : OutlineRing();
        ringPicture_ = RingPicture();
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Dark and light side by side, so that it shows over any picture and over the mosaic. Only
    // the exposed part is drawn, so no clip is needed: drawing a whole ellipse for every
    // rectangle painted would cost more than the pen's own work. Where the painter maps a widget
    // pixel onto one pixel of its device, the kept picture of the rings gives the same pixels
    // as their points, several times cheaper.
    const QTransform& toDevice = painter.deviceTransform();
    const bool pixelForPixel = toDevice.type() <= QTransform::TxTranslate &&
                               toDevice.dx() == std::floor(toDevice.dx()) &&
                               toDevice.dy() == std::floor(toDevice.dy());
    if (!ringPicture_.isNull() && pixelForPixel) {
        const QRect part = exposed.intersected(box);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(part.topLeft(), ringPicture_, part.translated(-box.topLeft()));
    } else {
        const auto draw = [&](const OutlineRing& ring, QPoint topLeft, Qt::GlobalColor colour) {
            outlinePoints_.clear();
            ring.AppendPoints(topLeft, exposed, outlinePoints_);
            if (outlinePoints_.isEmpty())
                return;
            painter.setPen(QPen(colour, 0));
            painter.drawPoints(outlinePoints_);
        };
        draw(darkRing_, box.topLeft(), Qt::black);
        draw(lightRing_, box.topLeft() + QPoint(1, 1), Qt::white);
    }
    // A pen larger than the view shows none of its outline, and the pointer is hidden: marks
    // around the centre tell where it is. The centre itself stays clear to aim with. The view
    // is what the scroll area's viewport shows of this widget.
    const QSize view = parentWidget() ? parentWidget()->size() : size();
    if (box.width() > view.width() || box.height() > view.height()) {
        const QPoint c = box.center();
        constexpr int kGap = 3, kLength = 6;
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint from = c + d * kGap, to = c + d * (kGap + kLength);
            const QPoint side(d.y(), d.x());
            painter.setPen(QPen(Qt::white, 0));
            painter.drawLine(from + side, to + side);
            painter.drawLine(from - side, to - side);
            painter.setPen(QPen(Qt::black, 0));
            painter.drawLine(from, to);
        }
    }
    painter.restore();
}

QImage StageImage::RingPicture() const {
    const QSize box = darkRing_.Box();
    // Up to a pen of radius 50 at zoom 8; a larger one draws its points.
    constexpr qint64 kMostPixels = 1 << 20;
    if (box.isEmpty() || qint64(box.width()) * box.height() > kMostPixels)
        return {};
    QImage picture(box, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture; // no memory: the points are drawn instead
    picture.fill(Qt::transparent);
    // Opaque where a point is drawn, the light ring over the dark one as they are drawn.
    const auto put = [&](const OutlineRing& ring, QPoint topLeft, QRgb colour) {
        QPolygon points;
        ring.AppendPoints(topLeft, QRect(QPoint(0, 0), box), points);
        for (const QPoint& p : points)
            reinterpret_cast<QRgb*>(picture.scanLine(p.y()))[p.x()] = colour;
    };
    put(darkRing_, QPoint(0, 0), qRgb(0, 0, 0));
    put(lightRing_, QPoint(1, 1), qRgb(255, 255, 255));
    return picture;
}

void StageImage::Paint(QPainter& painter, const QRect& exposed) {
    paintedArea_ += qint64(exposed.width()) * exposed.height();
    if (raster_->isNull())
        return;
    if (zoom_.IsOne()) {
        painter.drawImage(exposed.topLeft(), *raster_, exposed);
        DrawFrames(painter, exposed);
        DrawPenOutline(painter, exposed);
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
    DrawPenOutline(painter, exposed);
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
    // Addressed from the start once: scanLine() checks for sharing at every row.
    uchar* const scratch = enlarged_.bits();
    const qsizetype stride = enlarged_.bytesPerLine();
    for (int y = source.top; y < source.bottom; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(raster_->constScanLine(y)) + source.left;
        uchar* const first = scratch + qsizetype(y - source.top) * n * stride;
        RepeatPixels(in, source.Width(), n, reinterpret_cast<QRgb*>(first));
        for (int k = 1; k < n; ++k)
            std::memcpy(first + k * stride, first, rowBytes);
    }
    painter.drawImage(QPoint(source.left * n, source.top * n), enlarged_,
                      QRect(QPoint(0, 0), size));
}

void StageImage::DrawFrames(QPainter& painter, const QRect& exposed) {
    if (!framesInView_ || !frameStage_)
        return;
    const auto& actions = frameStage_->ActionTexts();
    const Rect clip{exposed.left(), exposed.top(), exposed.left() + exposed.width(),
                    exposed.top() + exposed.height()};
    painter.save();
    painter.setClipRect(exposed, Qt::IntersectClip); // a number is drawn once per pixel
    frames_.PrepareNumbers(painter);
    for (size_t i = 0; i < actions.size(); ++i) {
        // The frame as at 1:1, around the screen pixels its corners fall on.
        const Rect& r = actions[i]->GetRect();
        const Rect onScreen{zoom_.ToViewFloor(r.left), zoom_.ToViewFloor(r.top),
                            zoom_.ToViewFloor(r.right), zoom_.ToViewFloor(r.bottom)};
        if (!FrameGeometry::Outline(onScreen).Intersected(clip).IsEmpty())
            FrameGeometry::InvertBand(painter, onScreen, clip);
        if (!frames_.NumberBox(onScreen, int(i)).Intersected(clip).IsEmpty())
            frames_.DrawNumber(painter, onScreen, int(i));
    }
    painter.restore();
}

void StageImage::PaintRegion(QPainter& painter, const QRegion& exposed) {
    const QRect bounds = exposed.boundingRect();
    qint64 area = 0;
    for (const QRect& r : exposed)
        area += qint64(r.width()) * r.height();
    // At most a quarter more than the region itself.
    if (exposed.rectCount() > 1 && 4 * qint64(bounds.width()) * bounds.height() <= 5 * area) {
        Paint(painter, bounds);
        return;
    }
    for (const QRect& r : exposed)
        Paint(painter, r);
}

void StageImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintRegion(painter, event->region());
}

void StageImage::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->button(), ToPicture(event->position()));
}

void StageImage::mouseMoveEvent(QMouseEvent* event) {
    emit moved(ToPicture(event->position()));
}

void StageImage::mouseReleaseEvent(QMouseEvent* event) {
    emit released(event->button(), ToPicture(event->position()));
}

void StageImage::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) ||
        !isSignalConnected(QMetaMethod::fromSignal(&StageImage::zoomWheel))) {
        event->ignore(); // the scroll area scrolls
        return;
    }
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    wheelAngle_ -= steps * 120;
    if (steps != 0)
        emit zoomWheel(steps, event->position());
    event->accept();
}

void StageImage::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit left();
}
