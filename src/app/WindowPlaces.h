#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

// Where the main window goes: at start where it was when the last run closed it, kept inside
// the screen it was on (the primary one when that screen is gone); at the first start centred
// together with the room its partner (the settings window, which opens beside it) will take, so
// that the two stand side by side wherever the screen is wide enough. Its place is kept in the
// editor's settings each time it is closed.
class WindowPlaces : public QObject {
public:
    // Places window now, before it is first shown; partner is the frame size of the window that
    // opens on its right.
    WindowPlaces(QWidget& window, const QSize& partner);

    // What the settings hold: the window's geometry without its frame, and the frame.
    struct Place {
        QRect client;
        QMargins frame;
    };
    // The place kept, or nothing when there is none or it makes no sense.
    static std::optional<Place> Kept();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Remember();

    QWidget& window_;
};
