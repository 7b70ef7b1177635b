/*
 * Converts between view and picture pixels by multiplying with one side of the fraction and
 * dividing by the other, in 64 bits for whole numbers so that the products cannot overflow. Areas
 * round outward and single coordinates round down. The conversions need num and den above zero.
 */
#include "view/Zoom.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// C++ division cuts toward zero, so one is taken off when there is a remainder and the signs
// differ: -7 by 2 gives -3, then -4.
qint64 FloorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

qint64 CeilDiv(qint64 a, qint64 b) {
    return -FloorDiv(-a, b);
}

} // namespace

const std::array<Zoom, 11> Zoom::kSteps{
    {{1, 8}, {1, 4}, {1, 3}, {1, 2}, {2, 3}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 1}, {8, 1}}};

Zoom Zoom::Fit(const QSize& room, const QSize& picture) {
    // The side with the smaller ratio of room to picture decides, compared by cross-multiplying.
    // Room 300 by 200 and picture 600 by 300: 90000 <= 120000, so the width gives 300/600, reduced
    // to 1:2.
    Zoom fit = qint64(room.width()) * picture.height() <= qint64(room.height()) * picture.width()
                   ? Zoom{room.width(), picture.width()}
                   : Zoom{room.height(), picture.height()};
    if (fit.num <= 0 || fit.den <= 0)
        fit = Zoom{};
    const int common = std::gcd(fit.num, fit.den);
    fit = {fit.num / common, fit.den / common};
    return std::clamp(fit, kSteps.front(), kSteps.back());
}

Zoom Zoom::Stepped(int steps) const {
    int at = -1; // the largest step not above this zoom
    for (size_t i = 0; i < kSteps.size(); ++i)
        if (!(*this < kSteps[i]))
            at = int(i);
    const bool onStep = at >= 0 && kSteps[size_t(at)] == *this;
    // Between two steps, a step down must count from the upper neighbour. From 2:5, at is 2 (1:3):
    // one down is 3 - 1 = 2, one up is 2 + 1 = 3 (1:2).
    const int target = (steps > 0 || onStep ? at : at + 1) + steps;
    return kSteps[size_t(std::clamp(target, 0, int(kSteps.size()) - 1))];
}

QPoint Zoom::ToPicture(const QPointF& at) const {
    return {int(std::floor(at.x() * den / num)), int(std::floor(at.y() * den / num))};
}

QRect Zoom::ToView(const Rect& area) const {
    const qint64 l = FloorDiv(qint64(area.left) * num, den);
    const qint64 t = FloorDiv(qint64(area.top) * num, den);
    const qint64 r = CeilDiv(qint64(area.right) * num, den);
    const qint64 b = CeilDiv(qint64(area.bottom) * num, den);
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

Rect Zoom::ToPicture(const QRect& area) const {
    // The far edges below use left + width because QRect::right() is one less than the exclusive
    // edge that Rect holds.
    return {int(FloorDiv(qint64(area.left()) * den, num)),
            int(FloorDiv(qint64(area.top()) * den, num)),
            int(CeilDiv(qint64(area.left() + area.width()) * den, num)),
            int(CeilDiv(qint64(area.top() + area.height()) * den, num))};
}

int Zoom::ToViewFloor(int picture) const {
    return int(FloorDiv(qint64(picture) * num, den));
}

QSize Zoom::ViewSize(const Rect& extent) const {
    const auto side = [this](int length) {
        return int(std::max<qint64>(1, FloorDiv(qint64(length) * num, den)));
    };
    return {side(extent.Width()), side(extent.Height())};
}

int Zoom::PictureSpan(int viewPixels) const {
    return int(CeilDiv(qint64(viewPixels) * den, num));
}
