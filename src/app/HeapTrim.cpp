#include "app/HeapTrim.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <malloc.h>

namespace {

// Long enough to span the steps of a held PageDown, short enough that an author who closed a
// window finds the memory back before they look for it.
constexpr int kQuietMs = 1000;

} // namespace

void TrimHeapSoon() {
    static QPointer<QTimer> timer;
    if (!timer) {
        if (!QCoreApplication::instance())
            return;
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(kQuietMs);
        QObject::connect(timer, &QTimer::timeout, [] { malloc_trim(0); });
    }
    timer->start();
}
