/*
 * Paints a scroll bar through the base style into a pixmap once and copies that pixmap at later
 * paints. drawComplexControl makes a key with LookKey and searches looks_; on a miss it paints the
 * look and stores it at the front, so looks_ stays ordered by last use. Anything more that comes
 * to affect the painting must go into the key, or an outdated look would be shown.
 */
#include "app/ScrollBarCache.h"

#include <QImage>
#include <QPainter>
#include <QPaintDevice>
#include <QPixmap>
#include <QStyleOptionSlider>

#include <algorithm>
#include <iterator>

namespace {

// Everything the look is drawn from, its numbers as the key's characters: the key is made at
// every paint, where formatting them as text cost more than drawing the kept look.
QString LookKey(const QStyleOptionSlider& bar, qreal ratio) {
    const qint64 palette = bar.palette.cacheKey();
    // Only the size goes in, not the place, since a look is painted at the origin. Orientation,
    // upsideDown and direction share one number: vertical (2), upside down (1 << 4) and right to
    // left (1 << 8) give 274.
    const int numbers[] = {bar.rect.width(),
                           bar.rect.height(),
                           int(ratio * 1000),
                           int(bar.orientation) | int(bar.upsideDown) << 4 | int(bar.direction) << 8,
                           bar.minimum,
                           bar.maximum,
                           bar.sliderPosition,
                           bar.sliderValue,
                           bar.singleStep,
                           bar.pageStep,
                           int(bar.state),
                           int(bar.subControls),
                           int(bar.activeSubControls),
                           int(palette),
                           int(palette >> 32)};
    QString key = QStringLiteral("stagewright-scrollbar:");
    // Each int fills two QChars, so the 15 numbers add 30. The length is passed because zero
    // characters can occur among them.
    key.append(reinterpret_cast<const QChar*>(numbers),
               qsizetype(std::size(numbers) * (sizeof(int) / sizeof(QChar))));
    return key;
}

bool Opaque(const QImage& image) {
    if (!image.hasAlphaChannel())
        return true;
    // One known format, so that each pixel can be read as a QRgb.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

void ScrollBarCache::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar || !painter || !painter->device() ||
        bar->rect.isEmpty()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    const QString key = LookKey(*bar, ratio);
    const auto kept = std::find_if(looks_.begin(), looks_.end(),
                                   [&](const Look& look) { return look.key == key; });
    if (kept != looks_.end()) {
        // The most recent first, so that the oldest goes when room is needed.
        std::rotate(looks_.begin(), kept, kept + 1);
        // After the rotation kept may point at another look, so front() is used: a hit on C in A,
        // B, C leaves C, A, B.
        painter->drawPixmap(bar->rect.topLeft(), looks_.front().pixmap);
        return;
    }
    // Sized in device pixels: a bar of 16 x 200 at a ratio of 1.5 needs 24 x 300.
    QPixmap look(bar->rect.size() * ratio);
    look.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and what the style leaves unpainted must let the
    // background through.
    look.fill(Qt::transparent);
    QStyleOptionSlider moved = *bar;
    moved.rect.moveTo(0, 0);
    QPainter onLook(&look);
    QProxyStyle::drawComplexControl(control, &moved, &onLook, widget);
    // The painter must let go of the pixmap before it is read and replaced below.
    onLook.end();
    // A look that covers its whole rectangle is copied, not blended, on every paint after.
    if (const QImage painted = look.toImage(); Opaque(painted)) {
        look = QPixmap::fromImage(painted.convertToFormat(QImage::Format_RGB32));
        look.setDevicePixelRatio(ratio);
    }
    if (looks_.size() == kMostLooks)
        looks_.pop_back();
    looks_.insert(looks_.begin(), {key, look});
    painter->drawPixmap(bar->rect.topLeft(), look);
}
