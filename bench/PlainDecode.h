#pragma once

// The baseline of reading: plain libjpeg decoding to what a stage keeps, four bytes per pixel,
// every picture held until the caller lets go, as a read project holds them.
#include <QByteArray>

#include <memory>
#include <vector>

#include <jpeglib.h>

namespace BenchBaselines {

inline std::vector<std::unique_ptr<unsigned char[]>> PlainDecode(const std::vector<QByteArray>& jpegs) {
    std::vector<std::unique_ptr<unsigned char[]>> pictures;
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
        const size_t stride = size_t(cinfo.output_width) * 4;
        pictures.emplace_back(new unsigned char[stride * cinfo.output_height]);
        unsigned char* pixels = pictures.back().get();
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels + stride * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
    return pictures;
}

} // namespace BenchBaselines
