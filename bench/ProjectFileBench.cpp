// ReadProject of a 20-stage 1280 x 960 project against plain libjpeg decoding of its 20 JPEGs
// into rasters made and kept as the reader's, shared among as many threads as the read decodes
// on (CPU time of every thread: what the same cores cost without our code), and a save of it
// (WriteProject through SafeSave) against a save of the file's bytes in one write. The saves go to
// a memory file system where there is one, so that the disk's syncing, the same on both sides,
// hides nothing.
#include "JpegFixtures.h"
#include "PlainDecode.h"
#include "RatioReport.h"
#include "files/SafeSave.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kStages = 20;

struct Fixture {
    Project project;
    std::vector<QByteArray> jpegs;
    QByteArray file;
};

// Texts, action texts and on every stage a mosaic of twelve discs of radius 40 (a block of
// about 260 x 200 pixels, a face or a sign); with largeMosaic, six discs of radius 50 strewn
// diagonally over a block of 550 x 400 pixels.
Fixture MakeFixture(bool largeMosaic) {
    Fixture fx;
    for (int i = 0; i < kStages; ++i) {
        fx.jpegs.push_back(Fixtures::EncodeJpeg(Fixtures::PatternImage(1280, 960, i)));
        auto stage = std::make_unique<Stage>();
        stage->LoadPicture(fx.jpegs.back().constData(), fx.jpegs.back().size());
        stage->SetStageText("\x83\x58\x83\x65\x81\x5B\x83\x57\r\nstage text");
        for (int a = 0; a < 4; ++a)
            stage->AddLoadedAction("\x8D\xB6\x82\xCC\x8E\xE8\r\naction",
                                   Rect{100 * a, 50 * a, 100 * a + 200, 50 * a + 80});
        if (largeMosaic) {
            for (int d = 0; d < 6; ++d) {
                const int x = 300 + 90 * d, y = 200 + 60 * d + 10 * i;
                stage->PaintMosaic(Rect{x - 50, y - 50, x + 50, y + 50}, true);
            }
        } else {
            for (int d = 0; d < 12; ++d) {
                const int x = 500 + 7 * i + 60 * (d % 4), y = 400 + 60 * (d / 4);
                stage->PaintMosaic(Rect{x - 40, y - 40, x + 40, y + 40}, true);
            }
        }
        fx.project.Stages.push_back(std::move(stage));
    }
    fx.project.Settings.SetAboutText("about\r\nthis file");
    fx.project.Settings.SetUrl("http://example.org/");
    fx.project.Settings.SetPassword("secret");
    QBuffer out(&fx.file);
    out.open(QIODevice::WriteOnly);
    if (!WriteProject(out, fx.project))
        std::fprintf(stderr, "cannot write the benchmark project\n");
    return fx;
}

Fixture& Shared() {
    static Fixture f = MakeFixture(false);
    return f;
}

Fixture& SharedLarge() {
    static Fixture f = MakeFixture(true);
    return f;
}

void ReadProjectOf20Stages(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        QBuffer in(&f.file);
        in.open(QIODevice::ReadOnly);
        Project project;
        if (!ReadProject(in, project))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(project.Stages.back()->ImageBuffer().constBits());
    }
}
BENCHMARK(ReadProjectOf20Stages)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();

void PlainLibjpegDecodeOf20(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        auto pictures = BenchBaselines::PlainDecode(f.jpegs);
        benchmark::DoNotOptimize(pictures.back().constBits());
    }
}
BENCHMARK(PlainLibjpegDecodeOf20)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();

// The same shared among a thread per core, as the read shares its pictures: on a shared virtual
// machine decoding on two cores costs more CPU than on one before our code does anything.
void PlainLibjpegDecodeOnEveryCore(benchmark::State& state) {
    Fixture& f = Shared();
    const size_t threads = size_t(std::max(1, QThread::idealThreadCount()));
    for (auto _ : state) {
        auto pictures = BenchBaselines::PlainDecodeOnThreads(f.jpegs, threads);
        benchmark::DoNotOptimize(pictures.front().back().constBits());
    }
}
BENCHMARK(PlainLibjpegDecodeOnEveryCore)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();

// For information: the same into one raster, reused, whose pages are never fresh.
void PlainLibjpegDecodeOf20IntoOneRaster(benchmark::State& state) {
    Fixture& f = Shared();
    QImage reused(1280, 960, QImage::Format_RGB32);
    for (auto _ : state) {
        BenchBaselines::PlainDecodeIntoOne(f.jpegs, reused);
        benchmark::DoNotOptimize(reused.constBits());
    }
}
BENCHMARK(PlainLibjpegDecodeOf20IntoOneRaster)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();

// Where the saves go: a folder in /dev/shm when the machine has it.
QString SaveTarget() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/bench-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/bench-XXXXXX"));
    return dir.filePath(QStringLiteral("saved.zmk"));
}

void Save(benchmark::State& state, const Project& project) {
    if (!SafeSave::Write(SaveTarget(),
                         [&](QIODevice& device) { return WriteProject(device, project).Ok(); }))
        state.SkipWithError("save failed");
}

void SaveInto(benchmark::State& state, Fixture& f) {
    for (auto _ : state)
        Save(state, f.project);
}

void SaveInOneWrite(benchmark::State& state, Fixture& f) {
    for (auto _ : state) {
        if (!SafeSave::Write(SaveTarget(), [&](QIODevice& device) {
                return device.write(f.file.constData(), f.file.size()) == f.file.size();
            }))
            state.SkipWithError("save failed");
    }
}

void WriteProjectOf20Stages(benchmark::State& state) {
    SaveInto(state, Shared());
}

// The first save after every mask was edited: each mosaic block is found and encoded afresh
// (repeated saves reuse the block a mask keeps until it changes).
void WriteProjectAfterMaskEdits(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& stage : f.project.Stages)
            stage->SetMosaicBit(0, 0, false);
        state.ResumeTiming();
        Save(state, f.project);
    }
}
BENCHMARK(WriteProjectAfterMaskEdits)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(WriteProjectOf20Stages)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void OneWriteOfAsManyBytes(benchmark::State& state) {
    SaveInOneWrite(state, Shared());
}
BENCHMARK(OneWriteOfAsManyBytes)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void WriteProjectLargeMosaics(benchmark::State& state) {
    SaveInto(state, SharedLarge());
}
BENCHMARK(WriteProjectLargeMosaics)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void OneWriteOfAsManyBytesLarge(benchmark::State& state) {
    SaveInOneWrite(state, SharedLarge());
}
BENCHMARK(OneWriteOfAsManyBytesLarge)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    return BenchRatios::Main(argc, argv,
                             {{"ReadProjectOf20Stages", "PlainLibjpegDecodeOnEveryCore", 1.05},
                              {"ReadProjectOf20Stages", "PlainLibjpegDecodeOf20", 0},
                              {"PlainLibjpegDecodeOnEveryCore", "PlainLibjpegDecodeOf20", 0},
                              {"ReadProjectOf20Stages", "PlainLibjpegDecodeOf20IntoOneRaster", 0},
                              {"WriteProjectOf20Stages", "OneWriteOfAsManyBytes", 1.10},
                              {"WriteProjectAfterMaskEdits", "OneWriteOfAsManyBytes", 1.5},
                              // Twice as much mosaic as picture per stage.
                              {"WriteProjectLargeMosaics", "OneWriteOfAsManyBytesLarge", 1.2}});
}
