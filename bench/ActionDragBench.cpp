// A drag step of one action text against recomposing the whole view, on a 1920 by 1080 stage
// holding 200 action texts.
//   ratio: BM_DragStep / BM_FullRecomposition      target <= 1/10
#include "JpegFixtures.h"
#include "stage/Stage.h"
#include "stage/StageWindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct View {
    Stage stage;
    std::unique_ptr<StageWindow> form;

    View() {
        const QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(kWidth, kHeight));
        stage.LoadPicture(jpeg.constData(), jpeg.size());
        // 20 by 10 overlapping frames over the whole picture.
        for (int i = 0; i < 200; ++i) {
            const int x = (i % 20) * 95 + 5;
            const int y = (i / 20) * 105 + 5;
            stage.AddLoadedAction("text", {x, y, x + 140, y + 150});
        }
        form = std::make_unique<StageWindow>(stage, nullptr);
        form->OnModeSelect(1);
    }
};

View& TheView() {
    static View view;
    return view;
}

void BM_FullRecomposition(benchmark::State& state) {
    StageWindow& form = *TheView().form;
    for (auto _ : state) {
        form.RedrawRect({0, 0, kWidth, kHeight});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullRecomposition)->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State& state) {
    StageWindow& form = *TheView().form;
    // Action text 0 is at (5, 5, 145, 155): take it by its inside and shake it by a few pixels.
    form.OnMouseDown(Qt::LeftButton, 60, 60);
    int i = 0;
    for (auto _ : state) {
        const int d = (i++ & 1) ? 0 : 3;
        form.OnMouseMove(60 + d, 60 + d);
        benchmark::ClobberMemory();
    }
    form.OnMouseUp(Qt::LeftButton, 60, 60);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
