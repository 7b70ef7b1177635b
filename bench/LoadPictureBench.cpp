// Stage::LoadPicture (decode, thumbnail, mask, byte copy) of a 1920 by 1080 JPEG against plain
// libjpeg decoding of the same bytes into a fresh buffer, measured in the same run. Prints the
// ratio of the two at the end; the target is at most 1.15.

#include "stage/Stage.h"

#include "JpegFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

// A photo-like picture: gradients with some noise, so the entropy decoder has real work.
const QByteArray& Picture() {
    static const QByteArray bytes = [] {
        QImage image = Fixtures::PatternImage(1920, 1080, 7);
        uint32_t state = 12345;
        for (int y = 0; y < image.height(); ++y) {
            auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                const int n = int(state >> 28) - 8;
                px[x] =
                    qRgb(std::clamp(qRed(px[x]) + n, 0, 255), std::clamp(qGreen(px[x]) + n, 0, 255),
                         std::clamp(qBlue(px[x]) - n, 0, 255));
            }
        }
        return Fixtures::EncodeJpeg(image, Fixtures::JpegKind::Baseline, 90);
    }();
    return bytes;
}

void PlainDecode(const QByteArray& jpeg, J_COLOR_SPACE space, int components) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = space;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * size_t(components);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[stride * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = buffer.get() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(buffer.get());
    benchmark::ClobberMemory();
}

void BM_PlainLibjpegRgb(benchmark::State& state) {
    const QByteArray& jpeg = Picture();
    for (auto _ : state)
        PlainDecode(jpeg, JCS_RGB, 3);
}

void BM_PlainLibjpegBgrx(benchmark::State& state) {
    const QByteArray& jpeg = Picture();
    for (auto _ : state)
        PlainDecode(jpeg, JCS_EXT_BGRX, 4);
}

void BM_LoadPicture(benchmark::State& state) {
    const QByteArray& jpeg = Picture();
    for (auto _ : state) {
        Stage stage;
        if (!stage.LoadPicture(jpeg.constData(), jpeg.size()))
            state.SkipWithError("LoadPicture failed");
        benchmark::DoNotOptimize(stage.ThumbNail().constBits());
    }
}

// Repetitions are interleaved (see main), so that a noisy machine slows all sides alike.
BENCHMARK(BM_PlainLibjpegRgb)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_PlainLibjpegBgrx)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMillisecond)->Repetitions(7);

// Keeps the fastest repetition of each benchmark, in wall time and in CPU time: the least
// disturbed measures of its cost on a shared machine.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Best {
        double real = 0;
        double cpu = 0;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            Best& b = best_[run.run_name.function_name];
            const double real = run.GetAdjustedRealTime();
            const double cpu = run.GetAdjustedCPUTime();
            b.real = b.real > 0 ? std::min(b.real, real) : real;
            b.cpu = b.cpu > 0 ? std::min(b.cpu, cpu) : cpu;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    using ConsoleReporter::ConsoleReporter;
    Best Get(const std::string& name) const {
        const auto it = best_.find(name);
        return it == best_.end() ? Best{} : it->second;
    }

private:
    std::map<std::string, Best> best_;
};

void PrintRatio(const char* label, const RatioReporter::Best& load,
                const RatioReporter::Best& base) {
    if (load.real > 0 && base.real > 0)
        std::printf("%s = %.3f wall, %.3f CPU (fastest repetitions)\n", label,
                    load.real / base.real, load.cpu / base.cpu);
}

} // namespace

int main(int argc, char** argv) {
    // Interleave the repetitions unless told otherwise on the command line.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Defaults
                                                  : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nJPEG: %lld bytes, 1920x1080; target LoadPicture / plain libjpeg RGB <= 1.15\n",
                static_cast<long long>(Picture().size()));
    const auto load = reporter.Get("BM_LoadPicture");
    PrintRatio("LoadPicture / plain libjpeg RGB ", load, reporter.Get("BM_PlainLibjpegRgb"));
    PrintRatio("LoadPicture / plain libjpeg BGRX", load, reporter.Get("BM_PlainLibjpegBgrx"));
    benchmark::Shutdown();
    return 0;
}
