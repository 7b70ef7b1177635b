#include "JpegFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace Fixtures {

QByteArray EncodeJpeg(const QImage& source, JpegKind kind, int quality) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    const bool grey = kind == JpegKind::Greyscale;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.arith_code = kind == JpegKind::Arithmetic || kind == JpegKind::ArithmeticProgressive;
    if (kind == JpegKind::Progressive || kind == JpegKind::ArithmeticProgressive)
        jpeg_simple_progression(&cinfo);
    jpeg_scan_info scans[3] = {};
    if (kind == JpegKind::NonInterleaved) {
        for (int i = 0; i < 3; ++i) {
            scans[i].comps_in_scan = 1;
            scans[i].component_index[0] = i;
            scans[i].Se = DCTSIZE2 - 1;
        }
        cinfo.scan_info = scans;
        cinfo.num_scans = 3;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> greyRow(size_t(image.width()));
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar* line = image.constScanLine(int(cinfo.next_scanline));
        JSAMPROW row;
        if (grey) {
            for (int x = 0; x < image.width(); ++x)
                greyRow[size_t(x)] = uchar((line[3 * x] * 299 + line[3 * x + 1] * 587 +
                                            line[3 * x + 2] * 114) / 1000);
            row = greyRow.data();
        } else {
            row = const_cast<uchar*>(line);
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

QByteArray MakeJpeg(int width, int height, QColor colour, JpegKind kind, int quality) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return EncodeJpeg(image, kind, quality);
}

QByteArray ManyScanJpeg() {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    std::vector<jpeg_scan_info> scans;
    for (int k = 0; k < 64; ++k) {
        for (int al = 9; al >= 0; --al) {
            jpeg_scan_info s{};
            s.comps_in_scan = 1;
            s.component_index[0] = 0;
            s.Ss = k;
            s.Se = k;
            s.Ah = al == 9 ? 0 : al + 1;
            s.Al = al;
            scans.push_back(s);
        }
    }
    cinfo.scan_info = scans.data();
    cinfo.num_scans = int(scans.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(16, 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

QImage PatternImage(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            px[x] = qRgb((x + seed * 37) & 0xff, (y * 2 + seed) & 0xff, ((x ^ y) + seed * 11) & 0xff);
    }
    return image;
}

} // namespace Fixtures
