/*
 * Works out which pixels an action text's frame and number cover, and draws them. Both InvertBand
 * versions take their pixels from BandParts, which builds on Outline, so raster and painter output
 * share one geometry. The number's size is measured from the font once, in the constructor.
 * PrepareNumbers must run on a painter before DrawNumber.
 */
#include "view/FrameGeometry.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>

namespace {

// XOR with this flips red, green and blue and leaves the top byte alone: 0xFF102030 becomes
// 0xFFEFDFCF. Applying it twice restores the pixel.
constexpr QRgb kInvert = 0x00FFFFFF;

} // namespace

FrameGeometry::FrameGeometry(const QFont& font) : font_(font) {
    const QFontMetrics metrics(font_);
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    // Five times the widest digit, so NumberBox can divide by 5 and get the digit width back
    // exactly.
    numberWidth_ = 5 * digit;
    numberHeight_ = metrics.height();
}

Rect FrameGeometry::Outline(const Rect& rect) {
    const Rect r = rect.Normalised();
    // Right and bottom are exclusive. For left 10 and right 50 the outer edge runs from 9 to 52;
    // with the inner edge at 12 and 49 in BandParts, the sides cover columns 9-11 and 49-51,
    // centred on 10 and 50.
    return {r.left - 1, r.top - 1, r.right + 2, r.bottom + 2};
}

std::array<Rect, 4> FrameGeometry::BandParts(const Rect& rect) {
    const Rect r = rect.Normalised();
    const Rect outer = Outline(r);
    const Rect inner{r.left + 2, r.top + 2, r.right - 1, r.bottom - 1};
    if (inner.IsEmpty())
        return {outer, Rect{}, Rect{}, Rect{}}; // the sides meet: all of it, once
    // Top and bottom take the full width, and the sides only the rows between, so no corner is
    // inverted twice and thereby restored.
    return {Rect{outer.left, outer.top, outer.right, inner.top},
            Rect{outer.left, inner.bottom, outer.right, outer.bottom},
            Rect{outer.left, inner.top, inner.left, inner.bottom},
            Rect{inner.right, inner.top, outer.right, inner.bottom}};
}

Rect FrameGeometry::NumberBox(const Rect& rect, int index) const {
    const int digits = int(QString::number(index).size());
    // With 7-pixel digits this is 35 for up to five digits, and 42 for six.
    const int width = std::max(numberWidth_, numberWidth_ / 5 * digits);
    const QPoint at = LabelOrigin(rect);
    return {at.x() - 1, at.y() - 1, at.x() + width + 2, at.y() + numberHeight_ + 1};
}

Rect FrameGeometry::FrameArea(const Rect& rect, int index) const {
    // Only the band uses normalised corners; the number hangs on rect's left and top as stored, so
    // NumberBox gets rect unchanged, as DrawNumber does.
    return rect.Normalised().Inflated(2).United(NumberBox(rect, index));
}

QMargins FrameGeometry::RepaintMargins() const {
    // NumberBox ends numberWidth_ + 7 right of the corner and numberHeight_ + 6 below it for up to
    // five digits, so 8 covers both.
    return {2, 2, numberWidth_ + 8, numberHeight_ + 8};
}

void FrameGeometry::InvertBand(QImage& raster, const Rect& rect, const Rect& clip) {
    // bits() detaches a shared image, so it is called once, before the loops. Nothing here checks
    // bounds: clip must lie inside the raster.
    uchar* base = raster.bits();
    const qsizetype stride = raster.bytesPerLine();
    for (const Rect& part : BandParts(rect)) {
        const Rect span = part.Intersected(clip);
        for (int y = span.top; y < span.bottom; ++y) {
            auto* row = reinterpret_cast<QRgb*>(base + y * stride);
            for (int x = span.left; x < span.right; ++x)
                row[x] ^= kInvert;
        }
    }
}

void FrameGeometry::InvertBand(QPainter& painter, const Rect& rect, const Rect& clip) {
    const QPainter::CompositionMode mode = painter.compositionMode();
    // This mode inverts the destination whatever the source colour, so the white below has no
    // effect on the result.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const Rect& part : BandParts(rect)) {
        const Rect span = part.Intersected(clip);
        if (!span.IsEmpty())
            painter.fillRect(QRect(span.left, span.top, span.Width(), span.Height()), Qt::white);
    }
    painter.setCompositionMode(mode);
}

void FrameGeometry::PrepareNumbers(QPainter& painter) const {
    painter.setFont(font_);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
}

void FrameGeometry::DrawNumber(QPainter& painter, const Rect& rect, int index) const {
    const QPoint at = LabelOrigin(rect);
    // The rectangle only anchors the top-left corner; TextDontClip lets a longer number run past
    // it.
    painter.drawText(QRect(at.x(), at.y(), numberWidth_ * 4, numberHeight_ * 2),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::number(index));
}
