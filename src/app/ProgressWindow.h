#pragma once

#include "projectfile/ProjectFile.h"

#include <QElapsedTimer>
#include <QWidget>

class QProgressBar;

// The loading progress window. The reader drives it through ProgressObserver; it takes no input.
class ProgressWindow : public QWidget, public ProgressObserver {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* owner);
    ~ProgressWindow() override;

    QProgressBar* progressBar() const { return progressBar_; }

    void Begin(qint64 size) override;
    void Position(qint64 position) override;
    // Safe to call more than once; the owner calls it again after every read.
    void End() override;

    // The bar's range is an int: byte counts beyond it are scaled down by a power of two.
    static int BarMaximum(qint64 size);
    static int BarValue(qint64 position, qint64 size);

    // What the window lets through: a repaint when the bar has moved by 1/200 of its range (at
    // least a pixel on its 241), events at most this often in between.
    static constexpr int kSteps = 200;
    static constexpr int kEventIntervalMs = 30;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void PaintNow();

    QProgressBar* progressBar_ = nullptr;
    qint64 size_ = 0;
    int step_ = 1;
    int shown_ = 0;
    QElapsedTimer sinceEvents_;
};
