#include "app/ScreenFit.h"

#include <QWidget>
#include <algorithm>

QRect FitInside(const QRect& client, const QMargins& frame, const QRect& room,
                const QSize& minimum) {
    const QSize most = room.marginsRemoved(frame).size().expandedTo(minimum);
    QRect outer(client.topLeft(), client.size().boundedTo(most));
    outer = outer.marginsAdded(frame);
    outer.moveRight(std::min(outer.right(), room.right()));
    outer.moveBottom(std::min(outer.bottom(), room.bottom()));
    outer.moveLeft(std::max(outer.left(), room.left()));
    outer.moveTop(std::max(outer.top(), room.top()));
    return outer.marginsRemoved(frame);
}

namespace {
QMargins MarginsOf(const QWidget& window) {
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}
} // namespace

QMargins FrameMargins(const QWidget& window) {
    const QMargins own = MarginsOf(window);
    if (!own.isNull())
        return own;
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    return owner && owner->isVisible() ? MarginsOf(*owner) : QMargins();
}
