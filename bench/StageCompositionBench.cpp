// Stage view composition against plain copies of the same picture, on the composer and the
// mosaic pen alone (no window), and with the view that shows them.
//   ratio 1: BM_FullRecomposition (mode 2, mask painted) / BM_MemcpyPicture      target <= 3
//   ratio 2: BM_PaintEventRadius50 / BM_FullRecomposition                       target <= 1/20
//   ratio 3: BM_PaintEventRadius50Outlined / BM_FullRecomposition               target <= 1/20
#include "MosaicPenView.h"
#include "RatioReport.h"
#include "app/stage/StageImage.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = MosaicPenView::kWidth;
constexpr int kHeight = MosaicPenView::kHeight;
using View = MosaicPenView;

View& TheView() {
    static View view;
    return view;
}

void BM_MemcpyPicture(benchmark::State& state) {
    const QImage& picture = TheView().stage.ImageBuffer();
    std::vector<uchar> target(size_t(picture.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(target.data(), picture.constBits(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyPicture)->Unit(benchmark::kMicrosecond);

void BM_FullRecomposition(benchmark::State& state) {
    StageComposer& composer = *TheView().composer;
    for (auto _ : state) {
        composer.Compose({0, 0, kWidth, kHeight});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullRecomposition)->Unit(benchmark::kMicrosecond);

// One move of a held pen of radius 50: the disc painted into the mask and its box composed.
void BM_PaintEventRadius50(benchmark::State& state) {
    View& view = TheView();
    view.pen->Press(MouseButton::Left, QPoint(200, 200));
    int i = 0;
    for (auto _ : state) {
        const int x = 100 + (i * 13) % (kWidth - 200);
        const int y = 100 + (i * 7) % (kHeight - 200);
        view.changed.clear();
        view.pen->Move(QPoint(x, y));
        for (const Rect& r : view.changed)
            view.composer->Compose(r);
        ++i;
        benchmark::ClobberMemory();
    }
    view.pen->Release(QPoint(200, 200));
    view.RestoreMask();
}
BENCHMARK(BM_PaintEventRadius50)->Unit(benchmark::kMicrosecond);

// The same move as the window makes it at 1:1: the pen's outline follows the pointer, and what
// shows the composed box and the old and new outline is painted, as one paint event would.
void BM_PaintEventRadius50Outlined(benchmark::State& state) {
    View& view = TheView();
    StageImage image;
    image.SetRaster(&view.composer->Raster(), view.composer->WholePicture());
    QImage screen(kWidth, kHeight, QImage::Format_RGB32);
    view.pen->Press(MouseButton::Left, QPoint(200, 200));
    image.SetPenOutline(QPoint(200, 200), 50);
    int i = 0;
    for (auto _ : state) {
        const int x = 100 + (i * 13) % (kWidth - 200);
        const int y = 100 + (i * 7) % (kHeight - 200);
        view.changed.clear();
        const QRect before = image.PenOutlineBox();
        view.pen->Move(QPoint(x, y));
        image.SetPenOutline(QPoint(x, y), 50);
        QRegion exposed = StageImage::OutlineRepaint(before, image.PenOutlineBox());
        for (const Rect& r : view.changed)
            exposed += image.ToView(view.composer->Compose(r));
        // Drawn within the region, as a paint event draws it.
        QPainter painter(&screen);
        painter.setClipRegion(exposed);
        image.PaintRegion(painter, exposed);
        ++i;
        benchmark::ClobberMemory();
    }
    view.pen->Release(QPoint(200, 200));
    view.RestoreMask();
}
BENCHMARK(BM_PaintEventRadius50Outlined)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Drawing needs an application with widgets, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return BenchRatios::Main(argc, argv,
                             {{"BM_FullRecomposition", "BM_MemcpyPicture", 3.0},
                              {"BM_PaintEventRadius50", "BM_FullRecomposition", 1.0 / 20},
                              {"BM_PaintEventRadius50Outlined", "BM_FullRecomposition",
                               1.0 / 20}});
}
