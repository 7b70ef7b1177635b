#pragma once

// The baseline of reading: plain libjpeg decoding to what a stage keeps, four bytes per pixel,
// into rasters made as the reader makes them (NewPictureRaster) and every picture held until the
// caller lets go, as a read project holds them. Decoding into one reused raster, which never
// pays for fresh pages, is there for information.
#include "JpegFixtures.h"
#include "stage/PictureRaster.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace BenchBaselines {

// Where a picture's rows go: the first row and the bytes from one row to the next.
struct RowTarget {
    unsigned char* first;
    size_t stride;
};

// Plain libjpeg decoding of one picture into the given colour space; raster(width, height)
// makes room for it and says where its rows go.
template <class Raster>
void PlainDecodeOne(const QByteArray& jpeg, J_COLOR_SPACE space, Raster&& raster) {
    RowTarget rows{};
    Fixtures::DecodeRows(
        jpeg, [&](jpeg_decompress_struct& cinfo) { cinfo.out_color_space = space; },
        [&](const jpeg_decompress_struct& cinfo) {
            rows = raster(int(cinfo.output_width), int(cinfo.output_height));
        },
        [&](int y) { return rows.first + rows.stride * size_t(y); });
}

inline std::vector<QImage> PlainDecode(const std::vector<QByteArray>& jpegs) {
    std::vector<QImage> pictures;
    for (const QByteArray& jpeg : jpegs) {
        PlainDecodeOne(jpeg, JCS_EXT_BGRX, [&](int w, int h) {
            pictures.push_back(NewPictureRaster(w, h));
            return RowTarget{pictures.back().bits(), size_t(pictures.back().bytesPerLine())};
        });
    }
    return pictures;
}

// The same shared among the given number of threads, each decoding every threads-th picture
// into rasters of its own.
inline std::vector<std::vector<QImage>> PlainDecodeOnThreads(const std::vector<QByteArray>& jpegs,
                                                             size_t threads) {
    threads = std::max<size_t>(1, threads);
    std::vector<std::vector<QByteArray>> shares(threads);
    for (size_t i = 0; i < jpegs.size(); ++i)
        shares[i % threads].push_back(jpegs[i]);
    std::vector<std::vector<QImage>> pictures(threads);
    std::vector<std::thread> decoders;
    for (size_t t = 0; t < threads; ++t)
        decoders.emplace_back([&, t] { pictures[t] = PlainDecode(shares[t]); });
    for (std::thread& decoder : decoders)
        decoder.join();
    return pictures;
}

// Every picture into the same raster, made once by the caller and large enough for each.
inline void PlainDecodeIntoOne(const std::vector<QByteArray>& jpegs, QImage& reused) {
    for (const QByteArray& jpeg : jpegs)
        PlainDecodeOne(jpeg, JCS_EXT_BGRX, [&](int, int) {
            return RowTarget{reused.bits(), size_t(reused.bytesPerLine())};
        });
}

} // namespace BenchBaselines
