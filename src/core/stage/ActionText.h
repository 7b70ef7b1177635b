#pragma once

#include "Rect.h"
#include "stage/HitZone.h"

#include <QByteArray>

// An action text: CP932 bytes with CR LF line ends, tied to a rectangle on the picture.
class ActionText {
public:
    ActionText() = default;
    ActionText(const Rect& rect, const QByteArray& text) : text_(text), rect_(rect) {}
    ActionText(const ActionText&) = delete;
    ActionText& operator=(const ActionText&) = delete;

    const Rect& GetRect() const { return rect_; }
    const QByteArray& GetText() const { return text_; }
    void SetRect(const Rect& rect) { rect_ = rect; }
    void SetText(const QByteArray& text) { text_ = text; }

    // A corner handle reaches 2 pixels around it, an edge 1 pixel; atLeast widens both (a view
    // that shows the picture reduced keeps them within reach of the pointer).
    HitZone HitTest(int32_t x, int32_t y, int32_t atLeast = 0) const;

private:
    QByteArray text_;
    Rect rect_;
};
