#include "app/BringBack.h"

#include <QWidget>

void BringBack(QWidget& window) {
    // Before show(): a hidden window keeps its minimised state and would be shown minimised.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}
