#include "app/ProgressWindow.h"

#include "app/ScreenFit.h"
#include "app/texts/ProgressTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
int ShiftFor(qint64 size) {
    int shift = 0;
    while ((size >> shift) > INT_MAX)
        ++shift;
    return shift;
}
} // namespace

ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint) {
    setWindowTitle(ProgressTexts::WindowCaption());
    setFixedSize(255, 42);
    progressBar_ = new QProgressBar(this);
    progressBar_->setGeometry(8, 8, 241, 25);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setAccessibleName(ProgressTexts::BarName());
    // Feedback only: the user cannot act on it while a file is read.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

ProgressWindow::~ProgressWindow() = default;

int ProgressWindow::BarMaximum(qint64 size) {
    return size <= 0 ? 0 : int(size >> ShiftFor(size));
}

int ProgressWindow::BarValue(qint64 position, qint64 size) {
    if (size <= 0 || position <= 0)
        return 0;
    if (position >= size)
        return BarMaximum(size);
    return int(position >> ShiftFor(size));
}

void ProgressWindow::Begin(qint64 size) {
    size_ = size;
    progressBar_->setRange(0, BarMaximum(size));
    progressBar_->setValue(0);
    step_ = std::max(1, BarMaximum(size) / kSteps);
    shown_ = 0;
    KeepOnScreen(*this, OnScreen::Centre, parentWidget());
    show();
    PaintNow();
}

void ProgressWindow::Position(qint64 position) {
    // Called before every chunk: most calls change nothing the user could see, and each repaint
    // and pass of the event loop would cost as much as reading a small chunk.
    const int value = BarValue(position, size_);
    const bool moved = std::abs(value - shown_) >= step_;
    if (!moved && sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventIntervalMs)
        return;
    if (moved) {
        shown_ = value;
        progressBar_->setValue(value);
    }
    PaintNow();
}

void ProgressWindow::End() {
    hide();
}

void ProgressWindow::PaintNow() {
    // The read runs inside a command on this thread; let the window be exposed and drawn, but
    // deliver no user input until the command is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    progressBar_->repaint();
    sinceEvents_.start();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // It disappears when the read ends, not before.
    event->ignore();
}
