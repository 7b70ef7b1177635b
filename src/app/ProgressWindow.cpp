#include "ProgressWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <QScreen>
#include <climits>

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
    setWindowTitle(QStringLiteral("ファイルを読み込んでいます"));
    setFixedSize(255, 42);
    progressBar_ = new QProgressBar(this);
    progressBar_->setGeometry(8, 8, 241, 25);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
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
    if (const QScreen* screen = (parentWidget() ? parentWidget()->screen() : this->screen())) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    PaintNow();
}

void ProgressWindow::Position(qint64 position) {
    const int value = BarValue(position, size_);
    if (value == progressBar_->value())
        return;
    progressBar_->setValue(value);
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
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // It disappears when the read ends, not before.
    event->ignore();
}
