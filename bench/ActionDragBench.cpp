// A drag step of one action text against recomposing the whole view, on a 1920 by 1080 stage
// holding 200 action texts, on the composer and the edit tool alone (no window).
//   ratio: BM_DragStep / BM_FullRecomposition      target <= 1/10
#include "JpegFixtures.h"
#include "ProjectDocument.h"
#include "QuietToolHost.h"
#include "RatioReport.h"
#include "app/stage/ActionTextDrag.h"
#include "app/stage/EditActionTextTool.h"
#include "stage/Stage.h"
#include "view/StageComposer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct View {
    ProjectDocument document;
    const Stage& stage;
    std::unique_ptr<StageComposer> composer;
    std::unique_ptr<ActionTextDrag> drag;
    QuietToolHost host;
    std::unique_ptr<EditActionTextTool> tool;

    // The areas to compose again after the last change the document announced.
    std::vector<Rect> changed;

    View() : stage(document.StageAt(document.InsertStage(-1, FramedStage()))) {
        composer = std::make_unique<StageComposer>(stage);
        composer->SetMode(EditMode::EditActionText);
        composer->Compose(composer->WholePicture());
        drag = std::make_unique<ActionTextDrag>(document, stage, *composer);
        tool = std::make_unique<EditActionTextTool>(document, stage, *drag, host);
        QObject::connect(&document, &ProjectDocument::actionTextsChanged,
                         [this](const Stage*, const std::vector<Rect>& framesBefore,
                                bool renumbered) {
                             changed = composer->ChangedFrameAreas(framesBefore, renumbered);
                         });
    }

    static std::unique_ptr<Stage> FramedStage() {
        auto stage = std::make_unique<Stage>();
        const QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(kWidth, kHeight));
        stage->LoadPicture(jpeg.constData(), jpeg.size());
        // 20 by 10 overlapping frames over the whole picture.
        for (int i = 0; i < 200; ++i) {
            const int x = (i % 20) * 95 + 5;
            const int y = (i / 20) * 105 + 5;
            stage->AddLoadedAction("text", {x, y, x + 140, y + 150});
        }
        return stage;
    }
};

View& TheView() {
    static View view;
    return view;
}

void BM_FullRecomposition(benchmark::State& state) {
    StageComposer& composer = *TheView().composer;
    for (auto _ : state) {
        composer.Compose({0, 0, kWidth, kHeight});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullRecomposition)->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State& state) {
    View& view = TheView();
    // Action text 0 is at (5, 5, 145, 155): take it by its inside and shake it by a few pixels.
    view.tool->Press(MouseButton::Left, QPoint(60, 60));
    int i = 0;
    for (auto _ : state) {
        const int d = (i++ & 1) ? 0 : 3;
        view.changed.clear();
        view.tool->Move(QPoint(60 + d, 60 + d));
        for (const Rect& r : view.changed)
            view.composer->Compose(r);
        benchmark::ClobberMemory();
    }
    view.tool->Release(QPoint(60, 60));
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Drawing needs a GUI application, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return BenchRatios::Main(argc, argv, {{"BM_DragStep", "BM_FullRecomposition", 1.0 / 10}});
}
