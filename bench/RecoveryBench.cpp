// What a recovery copy costs the editor's own thread: taking the snapshot and queueing it, the
// writing left to the copy's thread, against a plain Save of the same project by that thread.
//   ratio 1: RecoveryCopyOnCallingThread / PlainSave                           target <= 1/20
//   for information: the slowest of 20 such copies / PlainSave
//   ratio 2: FinalCopyWhileOneIsWritten / PlainSaveWall                       target <= 2
//   (the final copy at an end signal, taken while a copy is being written on the copy's
//   thread, costs less than that copy and itself written one after the other; its own time is
//   the one to read against the second the editor has at a signal)
//   for information: the first pen move on a stage after a copy (its mask is copied then, as
//   the snapshot still shares it) / a pen move on a mask shared with nobody
#include "JpegFixtures.h"
#include "ProjectFiles.h"
#include "RatioReport.h"
#include "recovery/RecoveryCopy.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int kStages = 20;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Copies (and saves) per repetition.
constexpr int kCopies = 20;

struct Fixture {
    QTemporaryDir dir;
    Project project;
    std::unique_ptr<RecoveryCopy> copy;

    Fixture() {
        for (int i = 0; i < kStages; ++i) {
            auto stage = std::make_unique<Stage>();
            if (!stage->LoadPicture(
                    Fixtures::EncodeJpeg(Fixtures::PatternImage(kWidth, kHeight, i))))
                std::fprintf(stderr, "cannot load the benchmark picture\n");
            stage->SetStageText("\x83\x58\x83\x65\x81\x5B\x83\x57\r\nstage text");
            for (int a = 0; a < 3; ++a)
                stage->AddLoadedAction("\x8D\xB6\x82\xCC\x8E\xE8\r\naction",
                                       Rect{200 * a, 100 * a, 200 * a + 300, 100 * a + 120});
            for (int d = 0; d < 12; ++d) {
                const int x = 600 + 9 * i + 70 * (d % 4), y = 400 + 70 * (d / 4);
                stage->PaintMosaic(Rect{x - 50, y - 50, x + 50, y + 50}, true);
            }
            project.Stages.push_back(std::move(stage));
        }
        project.Settings.SetAboutText("about\r\nthis file");
        project.Settings.SetPassword("secret");
        copy = std::make_unique<RecoveryCopy>(dir.filePath(QStringLiteral("recovery")),
                                              RecoveryCopy::Source());
        if (!copy->Ready())
            std::fprintf(stderr, "%s\n", qPrintable(copy->Ready().reason));
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The calling thread's share of one copy in wall time, so that any wait for the copy's thread
// would count; the write itself is waited for outside the measure.
double OneCopyOnCallingThread(Fixture& f, const QString& original) {
    const auto start = std::chrono::steady_clock::now();
    f.copy->Write(f.project.Snapshot(), original);
    const auto queued = std::chrono::steady_clock::now();
    f.copy->Flush();
    QCoreApplication::processEvents();
    return Seconds(queued - start);
}

void RecoveryCopyOnCallingThread(benchmark::State& state) {
    Fixture& f = Shared();
    const QString original = f.dir.filePath(QStringLiteral("game.zmk"));
    for (auto _ : state)
        state.SetIterationTime(OneCopyOnCallingThread(f, original));
}
BENCHMARK(RecoveryCopyOnCallingThread)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kCopies);

// The slowest of as many copies: a stall now and then (the copy's thread taking the editor's
// core when woken) hides in a mean.
void SlowestRecoveryCopyOnCallingThread(benchmark::State& state) {
    Fixture& f = Shared();
    const QString original = f.dir.filePath(QStringLiteral("game.zmk"));
    for (auto _ : state) {
        double slowest = 0;
        for (int i = 0; i < kCopies; ++i)
            slowest = std::max(slowest, OneCopyOnCallingThread(f, original));
        state.SetIterationTime(slowest);
    }
}
BENCHMARK(SlowestRecoveryCopyOnCallingThread)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1);

// The calling thread's CPU time, so that the disk's waits do not flatter the baseline.
void PlainSave(benchmark::State& state) {
    Fixture& f = Shared();
    const QString path = f.dir.filePath(QStringLiteral("plain.zmk"));
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        const Outcome saved = ProjectFiles::Save(path, f.project);
        state.SetIterationTime(ThreadCpuSeconds() - start);
        if (!saved)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(PlainSave)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(kCopies);

// Wall time, the sync included, as the final copy's is.
void PlainSaveWall(benchmark::State& state) {
    Fixture& f = Shared();
    const QString path = f.dir.filePath(QStringLiteral("plain.zmk"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome saved = ProjectFiles::Save(path, f.project);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        if (!saved)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(PlainSaveWall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The editor's thread at an end signal: a copy is just being written on the copy's thread when
// the final one is asked for.
void FinalCopyWhileOneIsWritten(benchmark::State& state) {
    Fixture& f = Shared();
    const QString original = f.dir.filePath(QStringLiteral("game.zmk"));
    RecoveryCopy copy(f.dir.filePath(QStringLiteral("final")), [&] {
        return RecoveryCopy::Contents{f.project.Snapshot(), original};
    });
    for (auto _ : state) {
        copy.Write(f.project.Snapshot(), original);
        const auto start = std::chrono::steady_clock::now();
        const Outcome kept = copy.KeepFinal();
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        if (!kept)
            state.SkipWithError("the final copy failed");
    }
    copy.Discard();
}
BENCHMARK(FinalCopyWhileOneIsWritten)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

Rect PenAt(int step) {
    const int x = 300 + 13 * step % 1200, y = 200 + 7 * step % 600;
    return Rect{x - 50, y - 50, x + 50, y + 50};
}

void FirstPenMoveAfterACopy(benchmark::State& state) {
    Fixture& f = Shared();
    Stage& stage = *f.project.Stages.front();
    int step = 0;
    for (auto _ : state) {
        f.copy->Write(f.project.Snapshot(), QString());
        const auto start = std::chrono::steady_clock::now();
        stage.PaintMosaic(PenAt(++step), true);
        const auto painted = std::chrono::steady_clock::now();
        f.copy->Flush();
        QCoreApplication::processEvents();
        state.SetIterationTime(Seconds(painted - start));
    }
}
BENCHMARK(FirstPenMoveAfterACopy)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kCopies);

void PenMoveUnshared(benchmark::State& state) {
    Fixture& f = Shared();
    Stage& stage = *f.project.Stages.front();
    int step = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        stage.PaintMosaic(PenAt(++step), true);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    }
}
BENCHMARK(PenMoveUnshared)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(kCopies);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using BenchRatios::Measure;
    return BenchRatios::Main(
        argc, argv,
        {{"RecoveryCopyOnCallingThread", "PlainSave", 1.0 / 20, Measure::ManualTime},
         {"SlowestRecoveryCopyOnCallingThread", "PlainSave", 0, Measure::ManualTime},
         {"FinalCopyWhileOneIsWritten", "PlainSaveWall", 2, Measure::ManualTime},
         {"FirstPenMoveAfterACopy", "PenMoveUnshared", 0, Measure::ManualTime}});
}
