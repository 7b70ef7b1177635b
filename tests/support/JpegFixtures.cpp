/*
 * Encodes and decodes test pictures through libjpeg, one row at a time. EncodeRows and DecodeRows
 * own the library's call order and leave settings and pixels to callbacks; EncodeJpeg supplies
 * rows from a QImage, MakeJpeg gives it a flat one, and ManyScanJpeg calls EncodeRows with its own
 * scan script. The standard error manager is used, so a fatal libjpeg error ends the process
 * instead of returning.
 */
#include "JpegFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace Fixtures {

QByteArray EncodeRows(int width, int height, int components, int colourSpace,
                      const std::function<void(jpeg_compress_struct&)>& setUp,
                      const std::function<const unsigned char*(int y)>& rowAt) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // A null buffer makes jpeg_mem_dest allocate one with malloc and replace it as the data grows.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = J_COLOR_SPACE(colourSpace);
    jpeg_set_defaults(&cinfo);
    // Runs after the defaults, which would overwrite its settings, and before compression starts,
    // when they take effect.
    setUp(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<unsigned char*>(rowAt(int(cinfo.next_scanline)));
        // Advances next_scanline, which ends the loop. The row is consumed during the call, so
        // rowAt may hand out the same buffer each time.
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Only after jpeg_finish_compress do out and outSize describe the whole picture. Destroying
    // the compressor does not release this buffer, hence the free below.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

void DecodeRows(const QByteArray& jpeg, const std::function<void(jpeg_decompress_struct&)>& setUp,
                const std::function<void(const jpeg_decompress_struct&)>& started,
                const std::function<unsigned char*(int y)>& rowTo) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Reading the header sets the default output settings, so changes to them must come after it
    // and before decompression starts.
    setUp(cinfo);
    jpeg_start_decompress(&cinfo);
    started(cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rowTo(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

QByteArray EncodeJpeg(const QImage& source, JpegKind kind, int quality) {
    // Rows are converted here rather than by QImage, which hands a large picture to Qt's own
    // thread pool: ThreadSanitizer cannot see that pool's locking, and its reports of it would
    // bury any of ours.
    const bool direct =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
    const QImage image = direct ? source : source.convertToFormat(QImage::Format_ARGB32);
    const bool grey = kind == JpegKind::Greyscale;
    // libjpeg keeps only a pointer to the scan script, so the array lives out here, beyond the end
    // of the setUp callback.
    jpeg_scan_info scans[3] = {};
    std::vector<unsigned char> rgbRow(size_t(image.width()) * 3);
    std::vector<unsigned char> greyRow(size_t(image.width()));
    return EncodeRows(
        image.width(), image.height(), grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB,
        [&](jpeg_compress_struct& cinfo) {
            jpeg_set_quality(&cinfo, quality, TRUE);
            cinfo.arith_code =
                kind == JpegKind::Arithmetic || kind == JpegKind::ArithmeticProgressive;
            if (kind == JpegKind::Progressive || kind == JpegKind::ArithmeticProgressive)
                jpeg_simple_progression(&cinfo);
            if (kind == JpegKind::NonInterleaved) {
                for (int i = 0; i < 3; ++i) {
                    scans[i].comps_in_scan = 1;
                    scans[i].component_index[0] = i;
                    // With Ss, Ah and Al left at zero, the scan covers coefficients 0 to 63 at
                    // full precision, which keeps the picture sequential.
                    scans[i].Se = DCTSIZE2 - 1;
                }
                cinfo.scan_info = scans;
                cinfo.num_scans = 3;
            }
        },
        [&](int y) -> const unsigned char* {
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            unsigned char* line = rgbRow.data();
            for (int x = 0; x < image.width(); ++x) {
                line[3 * x] = uchar(qRed(pixels[x]));
                line[3 * x + 1] = uchar(qGreen(pixels[x]));
                line[3 * x + 2] = uchar(qBlue(pixels[x]));
            }
            if (!grey)
                return line;
            // The weights add up to 1000, so the result stays within 0 to 255. The colour 10, 200,
            // 30 gives 123810 / 1000 = 123.
            for (int x = 0; x < image.width(); ++x)
                greyRow[size_t(x)] = uchar((line[3 * x] * 299 + line[3 * x + 1] * 587 +
                                            line[3 * x + 2] * 114) / 1000);
            return greyRow.data();
        });
}

QByteArray MakeJpeg(int width, int height, QColor colour, JpegKind kind, int quality) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return EncodeJpeg(image, kind, quality);
}

QByteArray ManyScanJpeg() {
    std::vector<jpeg_scan_info> scans;
    for (int k = 0; k < 64; ++k) {
        for (int al = 9; al >= 0; --al) {
            jpeg_scan_info s{};
            s.comps_in_scan = 1;
            s.component_index[0] = 0;
            s.Ss = k;
            s.Se = k;
            // A first pass has Ah = 0; each refinement must name the previous Al and go one bit
            // lower: (0, 9), (9, 8), down to (1, 0). Coefficient 0 comes first because libjpeg
            // wants DC data before any AC scan.
            s.Ah = al == 9 ? 0 : al + 1;
            s.Al = al;
            scans.push_back(s);
        }
    }
    // Level 128 becomes zero after JPEG's level shift, so every coefficient is zero and the scans
    // carry almost no data.
    const std::vector<unsigned char> row(16, 128);
    return EncodeRows(
        16, 16, 1, JCS_GRAYSCALE,
        [&](jpeg_compress_struct& cinfo) {
            cinfo.scan_info = scans.data();
            cinfo.num_scans = int(scans.size());
        },
        [&](int) { return row.data(); });
}

QImage PatternImage(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Each channel wraps at 256. With seed 1, the pixel at x = 3, y = 5 is (40, 11, 17), the
        // same on every run.
        for (int x = 0; x < width; ++x)
            px[x] = qRgb((x + seed * 37) & 0xff, (y * 2 + seed) & 0xff, ((x ^ y) + seed * 11) & 0xff);
    }
    return image;
}

} // namespace Fixtures
