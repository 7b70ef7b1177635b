// Stage view composition against plain copies of the same picture.
//   ratio 1: BM_FullRecomposition (mode 2, mask painted) / BM_MemcpyPicture      target <= 3
//   ratio 2: BM_PaintEventRadius50 / BM_FullRecomposition                       target <= 1/20
#include "JpegFixtures.h"
#include "stage/Stage.h"
#include "stage/StageWindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct View {
    Stage stage;
    std::unique_ptr<StageWindow> form;

    View() {
        const QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(kWidth, kHeight));
        stage.LoadPicture(jpeg.constData(), jpeg.size());
        // A realistic mask: a band of painted discs across the picture.
        for (int i = 0; i < 60; ++i)
            stage.Mask().PaintDisc({i * 32, 300 + (i % 7) * 40, i * 32 + 100, 400 + (i % 7) * 40},
                                   true);
        form = std::make_unique<StageWindow>(stage, nullptr);
        form->OnModeSelect(2);
    }
};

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
    StageWindow& form = *TheView().form;
    for (auto _ : state) {
        form.RedrawRect({0, 0, kWidth, kHeight});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullRecomposition)->Unit(benchmark::kMicrosecond);

void BM_PaintEventRadius50(benchmark::State& state) {
    View& view = TheView();
    StageWindow& form = *view.form;
    const int radius = 50;
    // The pen is the track bar's position; the event path is the window's own.
    form.findChild<QObject*>(QStringLiteral("PenSize"))->setProperty("value", radius);
    form.OnMouseDown(Qt::LeftButton, 200, 200);
    int i = 0;
    for (auto _ : state) {
        const int x = 100 + (i * 13) % (kWidth - 200);
        const int y = 100 + (i * 7) % (kHeight - 200);
        form.OnMouseMove(x, y);
        ++i;
        benchmark::ClobberMemory();
    }
    form.OnMouseUp(Qt::LeftButton, 200, 200);
}
BENCHMARK(BM_PaintEventRadius50)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
