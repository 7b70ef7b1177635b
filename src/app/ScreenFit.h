#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window lies once it is kept inside a screen's room, its frame included: its geometry
// without the frame, moved and made smaller (never below minimum) as little as needed. When it
// cannot fit, its top-left corner stays in view.
QRect FitInside(const QRect& client, const QMargins& frame, const QRect& room,
                const QSize& minimum);

// The frame the window manager puts around a top-level window. Known only once the window has
// been mapped; until then the frame of the window's owner stands for it (the window manager
// decorates them alike), else none.
QMargins FrameMargins(const QWidget& window);
