// Stepping from a stage window to the next stage's (PageDown) in the real editor under the
// offscreen platform: the next window shown in the place of the current one, its whole view
// composed and the events that follow handled, against composing a whole view alone.
//   ratio 1: BM_StepToAWindowShownBefore / BM_ComposeWholeView                  target <= 1.5
//   ratio 2: BM_StepToANewWindow / BM_ComposeWholeView                          target <= 5
// 20 stages of 1920 x 1080, each with a picture of its own, a few action texts and mosaic. The
// allocator maps large blocks as it does in the editor: a step's window system buffers (the
// shown window's backing store) are then recycled from the window given back before, as they
// are for an author, where a fixed threshold would fault in fresh pages for them at every step.
#include "JpegFixtures.h"
#include "RatioReport.h"
#include "app/AppSetup.h"
#include "app/MainWindow.h"
#include "app/StageWindows.h"
#include "app/stage/StageWindow.h"
#include "stage/Stage.h"
#include "view/StageComposer.h"

#include <QAction>
#include <QApplication>
#include <cstdio>
#include <memory>

namespace {

constexpr int kStages = 20;
// A round takes about a second; more of them than the usual five steady the median.
constexpr int kRounds = 15;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

Project MakeProject() {
    Project project;
    for (int i = 0; i < kStages; ++i) {
        auto stage = std::make_unique<Stage>();
        if (!stage->LoadPicture(Fixtures::EncodeJpeg(Fixtures::PatternImage(kWidth, kHeight, i))))
            std::fprintf(stderr, "cannot load the benchmark picture\n");
        for (int a = 0; a < 5; ++a)
            stage->AddLoadedAction("action", Rect{150 * a, 90 * a, 150 * a + 300, 90 * a + 120});
        stage->PaintMosaic(Rect{800, 400, 1100, 700}, true);
        project.Stages.push_back(std::move(stage));
    }
    return project;
}

struct Editor {
    Project project = MakeProject();
    MainWindow mainWindow;
    StageWindows* windows = nullptr;
    // Where the window shown now is, and which way the steps go.
    int at = 0;
    int direction = 1;

    Editor() {
        mainWindow.show();
        mainWindow.document().Replace(project.Snapshot(), QString());
        windows = mainWindow.findChild<StageWindows*>(QStringLiteral("stageWindows"));
        Restart();
    }

    // Every stage window gone; the first stage's shown.
    void Restart() {
        mainWindow.document().Replace(project.Snapshot(), QString());
        at = 0;
        direction = 1;
        windows->Show(0);
        QApplication::processEvents();
    }

    // PageDown (or PageUp at the last stage) in the window shown, and what follows on screen.
    void Step() {
        if (at + direction < 0 || at + direction >= kStages)
            direction = -direction;
        StageWindow* from = windows->At(at);
        from->findChild<QAction*>(QLatin1String(direction > 0 ? "nextStage" : "previousStage"))
            ->trigger();
        QApplication::processEvents();
        at += direction;
    }
};

// Made at the first benchmark, gone before the application.
std::unique_ptr<Editor> theEditor;

Editor& TheEditor() {
    if (!theEditor)
        theEditor = std::make_unique<Editor>();
    return *theEditor;
}

// The offscreen platform says at every step that it cannot raise a window or hint its size.
QtMessageHandler otherMessages = nullptr;

void QuietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QLatin1String("This plugin does not support")) && otherMessages)
        otherMessages(type, context, message);
}

void BM_StepToAWindowShownBefore(benchmark::State& state) {
    Editor& e = TheEditor();
    // Every window made and shown once; outside the measured loop.
    e.Restart();
    for (int i = 1; i < kStages; ++i)
        e.Step();
    for (auto _ : state)
        e.Step();
}
BENCHMARK(BM_StepToAWindowShownBefore)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_StepToANewWindow(benchmark::State& state) {
    Editor& e = TheEditor();
    e.Restart();
    for (auto _ : state) {
        if (e.at + 1 >= kStages) {
            state.PauseTiming();
            e.Restart();
            state.ResumeTiming();
        }
        e.Step();
    }
}
BENCHMARK(BM_StepToANewWindow)->Unit(benchmark::kMillisecond)->Iterations(19);

void BM_ComposeWholeView(benchmark::State& state) {
    Editor& e = TheEditor();
    int stage = 0;
    for (auto _ : state) {
        StageComposer composer(e.mainWindow.document().StageAt(stage));
        benchmark::DoNotOptimize(composer.Compose(composer.WholePicture()));
        stage = (stage + 1) % kStages;
    }
}
BENCHMARK(BM_ComposeWholeView)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    otherMessages = qInstallMessageHandler(QuietPlatform);
    const int status =
        BenchRatios::Main(argc, argv,
                          {{"BM_StepToAWindowShownBefore", "BM_ComposeWholeView", 1.5},
                           {"BM_StepToANewWindow", "BM_ComposeWholeView", 5}},
                          kRounds, BenchRatios::LargeBlocks::AsTheEditor);
    theEditor.reset();
    qInstallMessageHandler(otherMessages);
    return status;
}
