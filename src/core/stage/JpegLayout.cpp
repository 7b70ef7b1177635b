#include "stage/JpegLayout.h"

#include "stage/EntropyEnd.h"
#include "stage/JpegPicture.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kMaxComponents = 4;

struct Component {
    int id = 0;
    int64_t samples = 0;
    // The first nine AC coefficients a scan has brought to their last bit (bits 1 to 9).
    unsigned finished = 0;
};

constexpr unsigned kFirstNineAc = 0x3FE;

bool IsFrameMarker(uint8_t code) {
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max()
                                                       : a + b;
}

// The cost of each step of decoding, counted in coefficients decoded by a scan (whose worst, an
// arithmetic-coded decision for each, takes about 3 ns with libjpeg-turbo here), per block of 64
// samples or per 64 pixels: what pictures of 64 mebipixels cost.
constexpr int64_t kInverseTransformPerBlock = 24;
constexpr int64_t kUpsamplingPer64Pixels = 16; // for each component below full resolution
constexpr int64_t kRasterPer64Pixels = 16;     // its four fresh bytes a pixel
// A buffered picture's coefficients: two fresh bytes a sample, zeroed, then filled scan by scan,
// read again for the output and smoothed where bits are missing.
constexpr int64_t kKeptCoefficientsPerBlock = 192;
// Smoothing such a picture's blocks where coefficients lack bits: each block estimated from its
// neighbours.
constexpr int64_t kSmoothingPerBlock = 128;

// Colour conversion to the raster, per 64 pixels: grey is copied, three components are converted
// by libjpeg, four (CMYK, or YCCK that libjpeg turns into CMYK first) by libjpeg and then by us.
int64_t ColourPer64Pixels(int components) {
    return components >= 4 ? 32 : components >= 2 ? 16 : 0;
}

} // namespace

int64_t JpegLayout::Work() const {
    const int64_t blocks = samples / 64;
    int64_t work = scanWork;
    work = SaturatingAdd(work, blocks * kInverseTransformPerBlock);
    const int64_t perPixel =
        kUpsamplingPer64Pixels * upsampled + ColourPer64Pixels(components) + kRasterPer64Pixels;
    work = SaturatingAdd(work, Pixels() / 64 * perPixel);
    if (buffered)
        work = SaturatingAdd(work, blocks * kKeptCoefficientsPerBlock);
    if (smoothed)
        work = SaturatingAdd(work, blocks * kSmoothingPerBlock);
    return work;
}

JpegLayout JpegLayout::ReadOrCostliest(const uint8_t* data, size_t size, int width, int height) {
    JpegLayout layout;
    if (Read(data, size, layout) && layout.width == width && layout.height == height)
        return layout;
    // Four full components over the most scans, every coefficient kept and smoothed.
    layout = JpegLayout();
    layout.width = width;
    layout.height = height;
    layout.components = kMaxComponents;
    layout.samples = layout.Pixels() * kMaxComponents;
    layout.scans = kMaxJpegScans;
    layout.scanWork = layout.samples * kMaxJpegScans;
    layout.buffered = layout.smoothed = true;
    return layout;
}

bool JpegLayout::Read(const uint8_t* p, size_t size, JpegLayout& out) {
    if (!p || size < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    JpegLayout layout;
    Component frame[kMaxComponents];
    bool haveFrame = false;
    size_t i = 2;
    for (;;) {
        // Like libjpeg, pass over stray bytes and fill bytes to the next marker code.
        while (i < size && p[i] != 0xFF)
            ++i;
        while (i < size && p[i] == 0xFF)
            ++i;
        if (i >= size)
            break;
        const uint8_t code = p[i++];
        if (code == 0xD9 || code == 0xD8)
            break; // end of image, or a second start that libjpeg refuses
        if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue; // no segment follows
        if (i + 2 > size)
            break;
        const size_t length = size_t(p[i]) << 8 | p[i + 1];
        if (length < 2) {
            // libjpeg passes over a segment it skips (application data, a comment, a line
            // count) by its length less two, and so over nothing when that is below two; any
            // other segment so short is an error.
            if (!((code >= 0xE0 && code <= 0xEF) || code == 0xFE || code == 0xDC))
                break;
            i += 2;
            continue;
        }
        if (i + length > size)
            break; // libjpeg runs out of data here
        const uint8_t* seg = p + i + 2;
        const size_t segSize = length - 2;
        i += length;

        if (IsFrameMarker(code)) {
            if (haveFrame || segSize < 6)
                break; // libjpeg refuses a second frame header, and a short one
            const int count = seg[5];
            if (count < 1 || count > kMaxComponents || segSize < size_t(6 + 3 * count))
                break;
            layout.height = seg[1] << 8 | seg[2];
            layout.width = seg[3] << 8 | seg[4];
            layout.components = count;
            layout.progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
            layout.arithmetic = code >= 0xC9;
            int hMax = 1, vMax = 1;
            for (int c = 0; c < count; ++c) {
                hMax = std::max(hMax, seg[7 + 3 * c] >> 4);
                vMax = std::max(vMax, seg[7 + 3 * c] & 15);
            }
            for (int c = 0; c < count; ++c) {
                const int h = std::max(1, seg[7 + 3 * c] >> 4);
                const int v = std::max(1, seg[7 + 3 * c] & 15);
                // As libjpeg sizes a component: rounded up to whole blocks.
                const int64_t blocksWide = (int64_t(layout.width) * h + 8 * hMax - 1) / (8 * hMax);
                const int64_t blocksHigh = (int64_t(layout.height) * v + 8 * vMax - 1) / (8 * vMax);
                frame[c] = {seg[6 + 3 * c], blocksWide * blocksHigh * 64};
                layout.samples += frame[c].samples;
                if (h < hMax || v < vMax)
                    ++layout.upsampled;
            }
            haveFrame = true;
            continue;
        }
        if (code != 0xDA)
            continue;

        if (!haveFrame)
            return false; // libjpeg refuses a scan before the frame
        ++layout.scans;
        int64_t work = 0;
        const int named = segSize >= 1 ? seg[0] : 0;
        bool known = named >= 1 && named <= kMaxComponents && segSize >= size_t(1 + 2 * named);
        for (int s = 0; known && s < named; ++s) {
            const Component* c =
                std::find_if(frame, frame + layout.components,
                             [&](const Component& f) { return f.id == seg[1 + 2 * s]; });
            if (c == frame + layout.components)
                known = false;
            else
                work += c->samples;
        }
        Component* scanned[kMaxComponents] = {};
        for (int s = 0; known && s < named; ++s)
            scanned[s] = std::find_if(frame, frame + layout.components,
                                      [&](const Component& f) { return f.id == seg[1 + 2 * s]; });
        // A progressive scan decodes the coefficients of its spectral band in every block (libjpeg
        // refuses a band out of order); a sequential one all 64, whatever its header says.
        int64_t band = 64;
        if (layout.progressive && known && segSize >= size_t(3 + 2 * named)) {
            const int ss = seg[1 + 2 * named], se = seg[2 + 2 * named];
            band = ss <= se && se < 64 ? se - ss + 1 : 64;
            // A scan whose last bit is bit 0 finishes its band's coefficients.
            if ((seg[3 + 2 * named] & 15) == 0 && ss <= se && se < 64) {
                const unsigned bandBits =
                    unsigned((uint64_t(2) << std::min(se, 9)) - (uint64_t(1) << ss));
                for (int s = 0; s < named; ++s)
                    scanned[s]->finished |= bandBits & kFirstNineAc;
            }
        }
        layout.scanWork =
            SaturatingAdd(layout.scanWork, (known ? work : layout.samples) / 64 * band);
        // libjpeg decides at the first scan whether it must keep every coefficient.
        if (layout.scans == 1)
            layout.buffered = layout.progressive || !known || named < layout.components;
        // A sequential first scan of every component is the whole picture: libjpeg decodes no
        // other scan of it (a second one is an error), so its bytes need no walk.
        if (!layout.buffered)
            break;
        // Entropy-coded data ends at a marker other than a stuffed zero or a restart.
        i = FindEntropyEnd(p, i, size);
        const bool ended = i < size;
        if (!ended)
            break;
    }
    if (!haveFrame)
        return false;
    // libjpeg smooths the blocks of a progressive picture where any of the first nine AC
    // coefficients of a component lacks bits.
    for (int c = 0; layout.progressive && c < layout.components; ++c)
        layout.smoothed = layout.smoothed || (frame[c].finished & kFirstNineAc) != kFirstNineAc;
    out = layout;
    return true;
}
