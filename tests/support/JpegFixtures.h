#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <functional>

struct jpeg_compress_struct;
struct jpeg_decompress_struct;

namespace Fixtures {

// NonInterleaved: sequential, one scan per colour component. Arithmetic: arithmetic-coded
// baseline, and ArithmeticProgressive its progressive form; they stand in for the rare pictures
// whose data can be far smaller than any Huffman-coded picture of the same size.
enum class JpegKind {
    Baseline,
    Progressive,
    Greyscale,
    NonInterleaved,
    Arithmetic,
    ArithmeticProgressive
};

// Encodes a picture of the given size with libjpeg. Without an image, the picture is filled with
// colour; quality 100 keeps flat colours exact enough for pixel checks.
QByteArray MakeJpeg(int width, int height, QColor colour = QColor(10, 200, 30),
                    JpegKind kind = JpegKind::Baseline, int quality = 95);
QByteArray EncodeJpeg(const QImage& image, JpegKind kind = JpegKind::Baseline, int quality = 95);

// Encodes with libjpeg a picture of width x height with components samples per pixel in the
// libjpeg colour space given (a J_COLOR_SPACE). setUp adjusts the compressor after its
// defaults are set (scans, coding); rowAt(y) gives each row's samples.
QByteArray EncodeRows(int width, int height, int components, int colourSpace,
                      const std::function<void(jpeg_compress_struct&)>& setUp,
                      const std::function<const unsigned char*(int y)>& rowAt);

// Decodes with libjpeg alone, the counterpart of EncodeRows: setUp sees the header before
// decompression starts (to choose out_color_space, or read its markers), started sees the output
// size once it is known, and rowTo(y) says where each output row goes.
void DecodeRows(const QByteArray& jpeg, const std::function<void(jpeg_decompress_struct&)>& setUp,
                const std::function<void(const jpeg_decompress_struct&)>& started,
                const std::function<unsigned char*(int y)>& rowTo);

// A 16 by 16 greyscale progressive JPEG that refines every coefficient bit by bit: ten scans for
// each of the 64 coefficients. Valid, but far more scans than any real picture has.
QByteArray ManyScanJpeg();

// A picture with some structure (gradients), for benchmarks and realistic sizes.
QImage PatternImage(int width, int height, int seed = 0);

} // namespace Fixtures
