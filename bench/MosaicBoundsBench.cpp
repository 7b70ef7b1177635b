// MosaicBounds on a 4096 x 4096 mask with one pixel at the far end of its bytes, against a plain
// byte scan of the same mask for a non-zero byte.
#include "RatioReport.h"
#include "stage/MosaicMask.h"

namespace {

MosaicMask& BigMask() {
    static MosaicMask mask = [] {
        MosaicMask m(4096, 4096);
        // Painted all over and erased again, so that Bounds has every byte to look at.
        const Rect all{-8192, -8192, 12288, 12288};
        m.PaintDisc(all, true);
        m.PaintDisc(all, false);
        // The top-right corner: rows are stored bottom first, so its byte is the last row's.
        m.SetBit(4093, 2, true);
        return m;
    }();
    return mask;
}

void MosaicBounds(benchmark::State& state) {
    const MosaicMask& mask = BigMask();
    for (auto _ : state) {
        Rect r = mask.Bounds();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(MosaicBounds);

void PlainByteScan(benchmark::State& state) {
    const MosaicMask& mask = BigMask();
    const uint8_t* p = mask.Bits();
    const int64_t n = mask.Size();
    for (auto _ : state) {
        int64_t i = 0;
        while (i < n && p[i] == 0)
            ++i;
        benchmark::DoNotOptimize(i);
    }
}
BENCHMARK(PlainByteScan);

} // namespace

int main(int argc, char** argv) {
    return BenchRatios::Main(argc, argv, {{"MosaicBounds", "PlainByteScan", 2.0}});
}
