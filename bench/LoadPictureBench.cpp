// Stage::LoadPicture (decode, thumbnail, mask, byte copy) of a 1920 by 1080 JPEG against plain
// libjpeg decoding of the same bytes into a fresh buffer, measured in the same run.

#include "stage/Stage.h"

#include "JpegFixtures.h"
#include "PlainDecode.h"
#include "RatioReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

// A photo-like picture: gradients with some noise, so the entropy decoder has real work.
const QByteArray& Picture() {
    // Built once, on the first call, and then shared, so every benchmark decodes the same bytes.
    static const QByteArray bytes = [] {
        QImage image = Fixtures::PatternImage(1920, 1080, 7);
        uint32_t state = 12345;
        for (int y = 0; y < image.height(); ++y) {
            auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same noise
                // on every run.
                state = state * 1664525u + 1013904223u;
                // The top four bits, 0 to 15, become -8 to 7; the first state, 87628868, gives 0
                // and so -8.
                const int n = int(state >> 28) - 8;
                // qRgb keeps only the low eight bits of each channel, so without the clamp 253 + 7
                // would wrap to 4.
                px[x] =
                    qRgb(std::clamp(qRed(px[x]) + n, 0, 255), std::clamp(qGreen(px[x]) + n, 0, 255),
                         std::clamp(qBlue(px[x]) - n, 0, 255));
            }
        }
        return Fixtures::EncodeJpeg(image, Fixtures::JpegKind::Baseline, 90);
    }();
    return bytes;
}

// components must match the bytes per pixel of space, as it alone sizes the rows.
void PlainDecode(const QByteArray& jpeg, J_COLOR_SPACE space, int components) {
    std::unique_ptr<unsigned char[]> buffer;
    BenchBaselines::PlainDecodeOne(jpeg, space, [&](int w, int h) {
        const size_t stride = size_t(w) * size_t(components);
        // Plain new[] leaves the bytes unset; make_unique would zero them and add that cost to the
        // baseline.
        buffer.reset(new unsigned char[stride * size_t(h)]);
        return BenchBaselines::RowTarget{buffer.get(), stride};
    });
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
        // Made and destroyed inside the loop, so both costs count in the time.
        Stage stage;
        if (!stage.LoadPicture(jpeg.constData(), jpeg.size()))
            state.SkipWithError("LoadPicture failed");
        benchmark::DoNotOptimize(stage.ThumbNail().constBits());
    }
}

// The pairs in main look these up by function name; a rename missed there prints MISSING.
BENCHMARK(BM_PlainLibjpegRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibjpegBgrx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // This first call makes the picture before any timing starts.
    std::printf("JPEG: %lld bytes, 1920x1080\n", static_cast<long long>(Picture().size()));
    return BenchRatios::Main(argc, argv,
                             {{"BM_LoadPicture", "BM_PlainLibjpegRgb", 1.15},
                              {"BM_LoadPicture", "BM_PlainLibjpegBgrx", 1.15}},
                             7);
}
