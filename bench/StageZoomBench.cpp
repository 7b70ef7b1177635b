// The zoomed stage view: a move of the mosaic pen against composing and painting the whole view
// again, at the same zoom, and a scroll of an enlarged view against repainting all of it. The
// view paints into a screen-sized image the way a paint event paints the window.
//   ratio 1, 2: BM_PaintEventQuarter / BM_FullRepaintQuarter, BM_PaintEventFour /
//               BM_FullRepaintFour                                            target <= 1/20
//   ratio 3:    BM_ScrollStripFour / BM_RepaintViewportFour (a 40-pixel strip of a 900-pixel
//               high viewport; the area painted is printed)                   target <= 1/10
#include "MosaicPenView.h"
#include "RatioReport.h"
#include "app/stage/StageImage.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kWidth = MosaicPenView::kWidth;
constexpr int kHeight = MosaicPenView::kHeight;
const QSize kViewport(1600, 900);

struct View : MosaicPenView {
    std::unique_ptr<StageImage> image;
    QImage screen{kViewport, QImage::Format_RGB32};

    View() {
        image = std::make_unique<StageImage>();
        image->SetRaster(&composer->Raster(), composer->WholePicture());
    }

    // The part of the widget the viewport shows when scrolled to scroll.
    QRect Visible(QPoint scroll) const {
        return QRect(scroll, kViewport).intersected(image->rect());
    }

    // Paints a widget area as a paint event does: clipped to it, into the screen.
    void PaintArea(QPoint scroll, const QRect& exposed) {
        const QRect area = exposed.intersected(Visible(scroll));
        if (area.isEmpty())
            return;
        QPainter painter(&screen);
        painter.translate(-scroll);
        painter.setClipRect(area);
        image->Paint(painter, area);
    }
};

View& TheView() {
    static View view;
    return view;
}

// Scrolled so that the pen works in the middle of the picture.
QPoint ScrollFor(Zoom zoom) {
    const QSize widget(kWidth * zoom.num / zoom.den, kHeight * zoom.num / zoom.den);
    return {std::max(0, (widget.width() - kViewport.width()) / 2),
            std::max(0, (widget.height() - kViewport.height()) / 2)};
}

// One move of a held pen of radius 50: the disc painted into the mask, its box composed, and
// what shows that box painted.
void PaintEvent(benchmark::State& state, Zoom zoom) {
    View& view = TheView();
    view.image->SetZoom(zoom);
    const QPoint scroll = ScrollFor(zoom);
    const Rect seen = view.image->ToPicture(view.Visible(scroll));
    const int spanX = std::max(1, seen.Width() - 200);
    const int spanY = std::max(1, seen.Height() - 200);
    view.pen->Press(MouseButton::Left, QPoint(seen.left + 100, seen.top + 100));
    int i = 0;
    for (auto _ : state) {
        const int x = seen.left + 100 + (i * 13) % spanX;
        const int y = seen.top + 100 + (i * 7) % spanY;
        view.changed.clear();
        view.pen->Move(QPoint(x, y));
        for (const Rect& r : view.changed)
            view.PaintArea(scroll, view.image->ToView(view.composer->Compose(r)));
        ++i;
        benchmark::ClobberMemory();
    }
    view.pen->Release(QPoint());
    view.RestoreMask();
}

// The whole view composed again and all of the viewport painted.
void FullRepaint(benchmark::State& state, Zoom zoom) {
    View& view = TheView();
    view.image->SetZoom(zoom);
    const QPoint scroll = ScrollFor(zoom);
    for (auto _ : state) {
        view.composer->Compose(view.composer->WholePicture());
        view.PaintArea(scroll, view.Visible(scroll));
        benchmark::ClobberMemory();
    }
}

void BM_PaintEventQuarter(benchmark::State& state) { PaintEvent(state, {1, 4}); }
void BM_FullRepaintQuarter(benchmark::State& state) { FullRepaint(state, {1, 4}); }
void BM_PaintEventFour(benchmark::State& state) { PaintEvent(state, {4, 1}); }
void BM_FullRepaintFour(benchmark::State& state) { FullRepaint(state, {4, 1}); }
BENCHMARK(BM_PaintEventQuarter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintQuarter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintEventFour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintFour)->Unit(benchmark::kMicrosecond);

// A 40-pixel scroll of the 4x view: the rest is moved on the screen, the strip that comes into
// view is painted.
void BM_ScrollStripFour(benchmark::State& state) {
    View& view = TheView();
    view.image->SetZoom({4, 1});
    const QPoint scroll = ScrollFor({4, 1});
    const QRect strip(scroll.x(), scroll.y() + kViewport.height() - 40, kViewport.width(), 40);
    view.image->ClearPaintedArea();
    qint64 paints = 0;
    for (auto _ : state) {
        view.PaintArea(scroll, strip);
        ++paints;
        benchmark::ClobberMemory();
    }
    state.counters["painted_px"] = double(view.image->PaintedArea()) / double(paints);
    state.counters["viewport_px"] = double(kViewport.width()) * kViewport.height();
}
BENCHMARK(BM_ScrollStripFour)->Unit(benchmark::kMicrosecond);

void BM_RepaintViewportFour(benchmark::State& state) {
    View& view = TheView();
    view.image->SetZoom({4, 1});
    const QPoint scroll = ScrollFor({4, 1});
    for (auto _ : state) {
        view.PaintArea(scroll, view.Visible(scroll));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintViewportFour)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Painting needs a GUI application, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return BenchRatios::Main(argc, argv,
                             {{"BM_PaintEventQuarter", "BM_FullRepaintQuarter", 1.0 / 20},
                              {"BM_PaintEventFour", "BM_FullRepaintFour", 1.0 / 20},
                              {"BM_ScrollStripFour", "BM_RepaintViewportFour", 1.0 / 10}});
}
