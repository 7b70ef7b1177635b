// The file manager's thumbnail of a project of 200 stages of 1920 x 1080: `zmk thumbnail` against
// `zmk check` of the same file, each in a fresh process (CPU time of the child), and the
// thumbnail's own work in this process (stage 1's picture read, decoded reduced, fitted and
// written as a PNG into memory) against plain libjpeg scaled decoding of that picture alone.
#include "FastPng.h"
#include "JpegFixtures.h"
#include "ProjectThumbnail.h"
#include "RatioReport.h"
#include "ZmkBuilder.h"
#include "projectfile/ProjectFile.h"
#include "stage/PictureRaster.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

extern char** environ;

namespace {

constexpr int kStages = 200;
constexpr int kSide = 256;

// The file goes to a memory file system where there is one: reading it is not what is measured.
QString FixtureFolder() {
    return QDir(QStringLiteral("/dev/shm")).exists()
               ? QStringLiteral("/dev/shm/thumbnail-bench-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/thumbnail-bench-XXXXXX");
}

struct Fixture {
    QTemporaryDir dir{FixtureFolder()};
    QString path;
    QByteArray firstPicture;

    // 200 stages, a handful of different pictures among them, with a password, an about text
    // and a stage text each, as the editor writes them.
    Fixture() {
        std::vector<QByteArray> jpegs;
        for (int i = 0; i < 8; ++i)
            jpegs.push_back(Fixtures::EncodeJpeg(Fixtures::PatternImage(1920, 1080, i)));
        firstPicture = jpegs[1];
        Fixtures::ZmkBuilder zmk;
        zmk.Headers(kStages).Password("pw").AboutText("about");
        for (int s = 1; s <= kStages; ++s)
            zmk.StagePicture(uint32_t(s), jpegs[size_t(s) % jpegs.size()])
                .StageText(uint32_t(s), "t");
        zmk.End();
        path = dir.filePath(QStringLiteral("stages.zmk"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(zmk.Bytes()) != zmk.Size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// Runs a program with its output to /dev/null and gives its CPU time (user and system); false
// unless it exits with 0.
bool RunChild(std::vector<QByteArray> args, double& cpuSeconds) {
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return true;
}

void ZmkThumbnail(benchmark::State& state) {
    Fixture& f = Shared();
    const QByteArray out = QFile::encodeName(f.dir.filePath(QStringLiteral("thumb.png")));
    for (auto _ : state) {
        double cpu = 0;
        if (!RunChild({ZMK_PROGRAM, "thumbnail", QFile::encodeName(f.path), out, "--size",
                       QByteArray::number(kSide)},
                      cpu)) {
            state.SkipWithError("zmk thumbnail failed");
            break;
        }
        state.SetIterationTime(cpu);
    }
}
BENCHMARK(ZmkThumbnail)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void ZmkCheck(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        double cpu = 0;
        if (!RunChild({ZMK_PROGRAM, "check", QFile::encodeName(f.path)}, cpu)) {
            state.SkipWithError("zmk check failed");
            break;
        }
        state.SetIterationTime(cpu);
    }
}
BENCHMARK(ZmkCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// What zmk thumbnail does between starting and writing its file.
void ThumbnailInProcess(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        QImage thumbnail;
        if (!ProjectThumbnail::Make(f.path, kSide, thumbnail)) {
            state.SkipWithError("thumbnail failed");
            break;
        }
        const QByteArray png = FastPng::Encode(thumbnail, FastPng::Packing::Stored);
        if (png.isEmpty()) {
            state.SkipWithError("encoding failed");
            break;
        }
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(ThumbnailInProcess)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same without the PNG, for information.
void ThumbnailPictureInProcess(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        QImage thumbnail;
        if (!ProjectThumbnail::Make(f.path, kSide, thumbnail)) {
            state.SkipWithError("thumbnail failed");
            break;
        }
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
}
BENCHMARK(ThumbnailPictureInProcess)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// libjpeg alone: stage 1's picture from memory at the reduction the thumbnail uses (1/4 gives
// 480 x 270, the smallest not below 256 x 144), four bytes a pixel into a raster made as the
// reader makes one (fresh, as every picture a process decodes is).
void PlainScaledDecode(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        QImage raster;
        Fixtures::DecodeRows(
            f.firstPicture,
            [](jpeg_decompress_struct& cinfo) {
                cinfo.out_color_space = JCS_EXT_BGRX;
                cinfo.scale_num = 1;
                cinfo.scale_denom = 4;
            },
            [&](const jpeg_decompress_struct& cinfo) {
                raster = NewPictureRaster(int(cinfo.output_width), int(cinfo.output_height));
            },
            [&](int y) { return raster.scanLine(y); });
        benchmark::DoNotOptimize(raster.constBits());
    }
}
BENCHMARK(PlainScaledDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    return BenchRatios::Main(
        argc, argv,
        {{"ZmkThumbnail", "ZmkCheck", 1.0 / 50, BenchRatios::Measure::ManualTime},
         {"ThumbnailInProcess", "PlainScaledDecode", 1.5},
         {"ThumbnailPictureInProcess", "PlainScaledDecode", 0}});
}
