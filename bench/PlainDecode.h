#pragma once

// The baseline of reading: plain libjpeg decoding to what a stage keeps, four bytes per pixel,
// every picture held until the caller lets go, as a read project holds them.
#include "stage/PictureRaster.h"

#include <QByteArray>
#include <QImage>

#include <vector>

#include <jpeglib.h>

namespace BenchBaselines {

enum class Rasters {
    FromTheHeap,       // an ordinary QImage each: plain decoding
    AsPicturesGetThem, // advised to use huge pages, as the reader's own pictures are
};

inline std::vector<QImage> PlainDecode(const std::vector<QByteArray>& jpegs,
                                       Rasters rasters = Rasters::FromTheHeap) {
    std::vector<QImage> pictures;
    for (const QByteArray& jpeg : jpegs) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                     static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&cinfo);
        const int w = int(cinfo.output_width), h = int(cinfo.output_height);
        pictures.push_back(rasters == Rasters::FromTheHeap ? QImage(w, h, QImage::Format_RGB32)
                                                           : NewPictureRaster(w, h));
        QImage& picture = pictures.back();
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = picture.scanLine(int(cinfo.output_scanline));
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
    return pictures;
}

} // namespace BenchBaselines
