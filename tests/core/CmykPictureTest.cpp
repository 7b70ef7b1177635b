/*
 * Encodes CMYK JPEGs with and without the Adobe marker and checks that JpegPicture::Decode gives
 * exactly the RGB values worked out here. CmykJpeg makes the bytes; Expected decodes the same
 * bytes to raw CMYK through libjpeg and converts them pixel by pixel. Both sides start from the
 * same compressed bytes, so what the encoder loses does not matter.
 */
#include "JpegFixtures.h"
#include "stage/JpegPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// A CMYK picture whose every pixel holds different inks, with or without the Adobe marker.
QByteArray CmykJpeg(int width, int height, bool adobe) {
    std::vector<unsigned char> rows(size_t(width) * height * 4);
    // Pixel 0 becomes 0, 37, 74, 111 and pixel 1 becomes 159, 196, 233, 14, where the modulo wraps
    // 270 to 14.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<unsigned char>((i * 37 + i / 4 * 11) % 256);
    return Fixtures::EncodeRows(
        width, height, 4, JCS_CMYK,
        [&](jpeg_compress_struct& cinfo) {
            jpeg_set_quality(&cinfo, 90, TRUE);
            cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
        },
        [&](int y) { return rows.data() + size_t(y) * width * 4; });
}

// libjpeg's own CMYK samples of the picture, turned into RGB by the rule written out plainly.
QImage Expected(const QByteArray& jpeg) {
    bool inverted = false;
    int width = 0, height = 0;
    std::vector<unsigned char> samples;
    Fixtures::DecodeRows(
        jpeg,
        [&](jpeg_decompress_struct& cinfo) {
            // libjpeg fills in both of these fields while reading the header, so this step must
            // run after that and before decompression starts.
            cinfo.out_color_space = JCS_CMYK;
            inverted = cinfo.saw_Adobe_marker;
        },
        [&](const jpeg_decompress_struct& cinfo) {
            width = int(cinfo.output_width);
            height = int(cinfo.output_height);
            samples.resize(size_t(width) * size_t(height) * 4);
        },
        [&](int y) { return samples.data() + size_t(y) * size_t(width) * 4; });
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* pixel = samples.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // With the Adobe marker a sample of 255 means no ink, without it 0 does; here 255 is
            // no ink in both cases. Unmarked samples 0, 37, 74, 111 turn into 255, 218, 181, 144,
            // and the truncating division gives RGB 144, 123, 102.
            int ink[4];
            for (int i = 0; i < 4; ++i)
                ink[i] = inverted ? pixel[i] : 255 - pixel[i];
            image.setPixel(x, y, qRgb(ink[0] * ink[3] / 255, ink[1] * ink[3] / 255,
                                      ink[2] * ink[3] / 255));
        }
    }
    return image;
}

// Widths around the four pixels converted at once, and both ways the inks are stored.
TEST(CmykPicture, DecodesToTheRgbOfItsInksAtEveryWidth) {
    for (const bool adobe : {true, false}) {
        for (const int width : {1, 3, 4, 5, 7, 8, 9, 16, 17, 33}) {
            const QByteArray jpeg = CmykJpeg(width, 6, adobe);
            QImage decoded;
            ASSERT_TRUE(JpegPicture::Decode(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                                            size_t(jpeg.size()), decoded));
            const QImage expected = Expected(jpeg);
            // Equal sizes keep the coordinates of the loop below valid in both images.
            ASSERT_EQ(decoded.size(), expected.size());
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    ASSERT_EQ(decoded.pixel(x, y), expected.pixel(x, y))
                        << "adobe " << adobe << ", width " << width << ", at " << x << "," << y;
        }
    }
}

} // namespace
