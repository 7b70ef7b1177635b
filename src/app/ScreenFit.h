#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where KeepOnScreen puts a top-level window in the available area of a screen.
enum class OnScreen {
    // Where it is, made smaller (never below its minimum size) and moved as little as keeps it
    // and its frame inside (FitInside).
    Fit,
    // Made smaller as Fit would, left where it is.
    FitSize,
    // Centred on the screen.
    Centre,
    // Beside the anchor's frame (PlaceBeside), at the size showing it gives it.
    Beside,
};

// Places a top-level window on the screen of anchor (the window's own without one). Without a
// screen Fit, FitSize and Centre leave the window alone; Beside places it beside the anchor.
void KeepOnScreen(QWidget& window, OnScreen where, const QWidget* anchor = nullptr);

// Where a window lies once it is kept inside a screen's room, its frame included: its geometry
// without the frame, moved and made smaller (never below minimum) as little as needed. When it
// cannot fit, its top-left corner stays in view.
QRect FitInside(const QRect& client, const QMargins& frame, const QRect& room,
                const QSize& minimum);

// The room PlaceBeside leaves between the two windows.
inline constexpr int kBesideGap = 8;

// Where a window of the given frame size goes beside another's frame (anchor): to its right
// where the room has space, else to its left, level with its top. Where neither side has space
// enough, on the side with more, kept inside the room: it then covers as little of the other
// window as that allows.
QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& room);

// Where the first of two windows goes (its frame's top-left corner) so that the second, of
// frame size second, has room beside it on the right: the pair centred in the room. Where the
// room is too narrow for both, the first goes to the room's left edge. Never above or left of
// the room.
QPoint PlacePair(const QSize& first, const QSize& second, const QRect& room);

// The frame the window manager puts around a top-level window. Known only once the window has
// been mapped; until then the frame of the window's owner stands for it (the window manager
// decorates them alike), else none.
QMargins FrameMargins(const QWidget& window);
