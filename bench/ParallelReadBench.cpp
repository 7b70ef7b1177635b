// ReadProject of 20 stages of 1920 x 1080 with a decoding thread per core against plain libjpeg
// decoding of the same pictures shared among as many threads, into rasters made and kept as the
// reader's: wall time (what the same cores can give) and CPU time of the whole process, every
// thread counted. On a shared virtual machine two cores cost more CPU than one and do not halve
// the wall time, before our code does anything; so the floor is plain decoding on those same
// cores. For information, the read against the same on one core (every picture decoded by the
// reading thread), with one decoding thread (two threads: the reading thread makes the rasters on
// a core of its own) and against plain decoding on one thread.
#include "JpegFixtures.h"
#include "PlainDecode.h"
#include "RatioReport.h"
#include "ZmkBuilder.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kStages = 20;

struct Fixture {
    std::vector<QByteArray> jpegs;
    QByteArray file;
};

// Every stage with its picture, a text, an action text and a mosaic block, as an author's file.
const Fixture& Shared() {
    static const Fixture f = [] {
        Fixture fx;
        Fixtures::ZmkBuilder zmk;
        zmk.Headers(kStages);
        for (int i = 0; i < kStages; ++i) {
            fx.jpegs.push_back(Fixtures::EncodeJpeg(Fixtures::PatternImage(1920, 1080, i)));
            const auto s = uint16_t(i + 1);
            zmk.StagePicture(s, fx.jpegs.back())
                .Mosaic(s, Rect{800, 400, 832, 432}, QByteArray(4 * 32, '\xFF'))
                .StageText(s, "stage text")
                .ActionText(s, Rect{100, 100, 400, 200}, "action");
        }
        fx.file = zmk.End().Bytes();
        return fx;
    }();
    return f;
}

// Decoding threads as given; with onReadingThread every picture is decoded by the reading
// thread itself.
void ReadWith(benchmark::State& state, int threads, bool onReadingThread = false) {
    const Fixture& f = Shared();
    ReadOptions options;
    options.decodeThreads = threads;
    if (onReadingThread)
        options.inlinePixels = std::numeric_limits<int64_t>::max();
    for (auto _ : state) {
        QBuffer in;
        in.setData(f.file);
        in.open(QIODevice::ReadOnly);
        Project project;
        if (!ReadProject(in, project, nullptr, options))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(project.Stages.back()->ImageBuffer().constBits());
    }
}

void ReadWithAllWorkers(benchmark::State& state) {
    state.counters["workers"] = QThread::idealThreadCount();
    ReadWith(state, 0);
}
BENCHMARK(ReadWithAllWorkers)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime();

void ReadWithOneWorker(benchmark::State& state) {
    ReadWith(state, 1);
}
BENCHMARK(ReadWithOneWorker)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime();

void ReadOnTheReadingThread(benchmark::State& state) {
    ReadWith(state, 1, true);
}
BENCHMARK(ReadOnTheReadingThread)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();

// Plain decoding into rasters made and kept as the reader's are.
void PlainDecodeOf20(benchmark::State& state) {
    const Fixture& f = Shared();
    for (auto _ : state) {
        auto pictures = BenchBaselines::PlainDecode(f.jpegs);
        benchmark::DoNotOptimize(pictures.back().constBits());
    }
}
BENCHMARK(PlainDecodeOf20)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime();

// For information: plain decoding of pictures read into memory of their own first, as any
// program decoding a file's pictures must, bytes and rasters kept alike.
void PlainDecodeOf20FromFreshCopies(benchmark::State& state) {
    const Fixture& f = Shared();
    for (auto _ : state) {
        std::vector<QByteArray> copies;
        for (const QByteArray& jpeg : f.jpegs)
            copies.emplace_back(jpeg.constData(), jpeg.size());
        auto pictures = BenchBaselines::PlainDecode(copies);
        benchmark::DoNotOptimize(pictures.back().constBits());
    }
}
BENCHMARK(PlainDecodeOf20FromFreshCopies)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();

// The same shared among a thread per core, each decoding its share: the read's floor.
void PlainDecodeOnEveryCore(benchmark::State& state) {
    const Fixture& f = Shared();
    const size_t threads = size_t(std::max(1, QThread::idealThreadCount()));
    for (auto _ : state) {
        auto pictures = BenchBaselines::PlainDecodeOnThreads(f.jpegs, threads);
        benchmark::DoNotOptimize(pictures.front().back().constBits());
    }
}
BENCHMARK(PlainDecodeOnEveryCore)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();

// For information: the same into one raster, reused, whose pages are never fresh.
void PlainDecodeOf20IntoOneRaster(benchmark::State& state) {
    const Fixture& f = Shared();
    QImage reused(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        BenchBaselines::PlainDecodeIntoOne(f.jpegs, reused);
        benchmark::DoNotOptimize(reused.constBits());
    }
}
BENCHMARK(PlainDecodeOf20IntoOneRaster)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    // Against plain decoding on the same cores, the read may add reading the file and handing
    // the pictures over. The figures need every core idle but for this program, and nine rounds
    // for a median that a disturbed round or two cannot move.
    return BenchRatios::Main(
        argc, argv,
        {{"ReadWithAllWorkers", "PlainDecodeOnEveryCore", 1.05, BenchRatios::Measure::WallTime},
         {"ReadWithAllWorkers", "PlainDecodeOnEveryCore", 1.05},
         {"ReadWithAllWorkers", "ReadOnTheReadingThread", 0, BenchRatios::Measure::WallTime},
         {"ReadWithAllWorkers", "ReadWithOneWorker", 0, BenchRatios::Measure::WallTime},
         {"ReadWithAllWorkers", "PlainDecodeOf20", 0},
         {"ReadWithAllWorkers", "ReadWithOneWorker", 0},
         {"ReadOnTheReadingThread", "PlainDecodeOf20", 0},
         {"PlainDecodeOnEveryCore", "PlainDecodeOf20", 0},
         {"PlainDecodeOnEveryCore", "PlainDecodeOf20", 0, BenchRatios::Measure::WallTime},
         {"ReadOnTheReadingThread", "PlainDecodeOf20FromFreshCopies", 0},
         {"ReadWithAllWorkers", "PlainDecodeOf20IntoOneRaster", 0}},
        9);
}
