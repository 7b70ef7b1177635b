/*
 * Works out where a top-level window goes and moves it there. FitInside, PlaceBeside and PlacePair
 * are plain arithmetic on rectangles; KeepOnScreen picks the screen, gets the frame from
 * FrameMargins, and applies what the first two return. QRect's right() and bottom() are the last
 * pixels inside the rectangle, hence the + 1 in several places.
 */
#include "app/ScreenFit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

QRect FitInside(const QRect& client, const QMargins& frame, const QRect& room,
                const QSize& minimum) {
    // The minimum is applied last, so it wins over the room. A room of 1000 x 800 and a frame of
    // 30 at the top and 5 on the other sides leave a client area of 990 x 765.
    const QSize most = room.marginsRemoved(frame).size().expandedTo(minimum);
    QRect outer(client.topLeft(), client.size().boundedTo(most));
    outer = outer.marginsAdded(frame);
    // The order matters: the left and top edges are set last, so they win when the window is
    // larger than the room.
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

QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& room) {
    constexpr int kGap = kBesideGap;
    QPoint at(anchor.right() + 1 + kGap, anchor.top());
    // KeepOnScreen passes a null rectangle when there is no screen; the right side is then taken
    // without any limit.
    if (!room.isValid())
        return at;
    const int right = room.right() - anchor.right() - kGap;
    const int left = anchor.left() - kGap - room.left();
    // In a room from 0 to 1919 with the anchor from 1000 to 1599, 312 pixels are free on the right
    // and 992 on the left: a window 400 wide goes left, to x = 592.
    if (size.width() > right && (size.width() <= left || left > right))
        at.setX(anchor.left() - kGap - size.width());
    // The inner max() matters for a window wider than the room: std::clamp is undefined when its
    // upper bound lies below its lower one.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    return at;
}

QPoint PlacePair(const QSize& first, const QSize& second, const QRect& room) {
    const int width = first.width() + kBesideGap + second.width();
    const int height = std::max(first.height(), second.height());
    return {room.left() + std::max(0, (room.width() - width) / 2),
            room.top() + std::max(0, (room.height() - height) / 2)};
}

QMargins FrameMargins(const QWidget& window) {
    const QMargins own = MarginsOf(window);
    if (!own.isNull())
        return own;
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    return owner && owner->isVisible() ? MarginsOf(*owner) : QMargins();
}

void KeepOnScreen(QWidget& window, OnScreen where, const QWidget* anchor) {
    const QScreen* screen = anchor ? anchor->screen() : window.screen();
    switch (where) {
    case OnScreen::Fit:
    case OnScreen::FitSize: {
        if (!screen)
            return;
        const QRect now = window.geometry();
        const QRect fitted = FitInside(now, FrameMargins(window), screen->availableGeometry(),
                                       window.minimumSize());
        if (fitted.size() != now.size())
            window.resize(fitted.size());
        // move() places the frame where there is one; the difference is the same either way.
        if (where == OnScreen::Fit && fitted.topLeft() != now.topLeft())
            window.move(window.pos() + (fitted.topLeft() - now.topLeft()));
        return;
    }
    case OnScreen::Centre:
        if (screen)
            window.move(screen->availableGeometry().center() -
                        QPoint(window.width() / 2, window.height() / 2));
        return;
    case OnScreen::Beside: {
        // Sized now as showing it would size it, so that it is placed at the size it will have.
        if (!window.testAttribute(Qt::WA_Resized))
            window.adjustSize();
        // PlaceBeside works on outer sizes, so the frame is added to the client size here.
        const QSize frame = window.size().grownBy(FrameMargins(window));
        const QRect around = anchor ? anchor->frameGeometry() : window.frameGeometry();
        window.move(PlaceBeside(around, frame, screen ? screen->availableGeometry() : QRect()));
        return;
    }
    }
}
