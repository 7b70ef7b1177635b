#pragma once

// The baseline of reading: plain libjpeg decoding to what a stage keeps, four bytes per pixel,
// every picture held until the caller lets go, as a read project holds them.
#include "stage/PictureRaster.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <vector>

#include <jpeglib.h>

namespace BenchBaselines {

enum class Rasters {
    FromTheHeap,       // an ordinary QImage each: plain decoding
    AsPicturesGetThem, // advised to use huge pages, as the reader's own pictures are
};

// Where a picture's rows go: the first row and the bytes from one row to the next.
struct RowTarget {
    unsigned char* first;
    size_t stride;
};

// Plain libjpeg decoding of one picture into the given colour space; raster(width, height)
// makes room for it and says where its rows go.
template <class Raster>
void PlainDecodeOne(const QByteArray& jpeg, J_COLOR_SPACE space, Raster&& raster) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = space;
    jpeg_start_decompress(&cinfo);
    const RowTarget rows = raster(int(cinfo.output_width), int(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rows.first + rows.stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

inline std::vector<QImage> PlainDecode(const std::vector<QByteArray>& jpegs,
                                       Rasters rasters = Rasters::FromTheHeap) {
    std::vector<QImage> pictures;
    for (const QByteArray& jpeg : jpegs) {
        PlainDecodeOne(jpeg, JCS_EXT_BGRX, [&](int w, int h) {
            pictures.push_back(rasters == Rasters::FromTheHeap ? QImage(w, h, QImage::Format_RGB32)
                                                               : NewPictureRaster(w, h));
            return RowTarget{pictures.back().bits(), size_t(pictures.back().bytesPerLine())};
        });
    }
    return pictures;
}

} // namespace BenchBaselines
