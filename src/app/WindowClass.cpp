#include "app/WindowClass.h"

#include <QApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <xcb/xcb.h>
// After xcb: the X11 interface is declared only where xcb is.
#include <QtGui/qguiapplication_platform.h>

#include <cstring>

namespace {

class WindowClassFilter : public QObject {
public:
    WindowClassFilter(QObject* parent, xcb_connection_t* connection)
        : QObject(parent), connection_(connection) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt wrote its own class as it made the native window, which is not mapped yet: the
        // window manager reads ours when it is.
        if (event->type() == QEvent::PlatformSurface && watched->isWindowType() &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated)
            SetClass(static_cast<QWindow*>(watched)->winId());
        return false;
    }

private:
    void SetClass(WId window) {
        // Instance and class, each ending in a zero byte.
        char value[64] = {};
        const size_t instance = std::strlen(kWindowClassInstance) + 1;
        const size_t both = instance + std::strlen(kWindowClass) + 1;
        static_assert(sizeof value > 32);
        std::memcpy(value, kWindowClassInstance, instance);
        std::memcpy(value + instance, kWindowClass, both - instance);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, xcb_window_t(window),
                            XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(both), value);
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
};

} // namespace

void UseWindowClass(QApplication& app) {
    const auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    app.installEventFilter(new WindowClassFilter(&app, x11->connection()));
}
