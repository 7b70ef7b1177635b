/*
 * Checks that a picture is reduced by averaging areas, first on its own and then as part of
 * decoding a JPEG. AreaReduction is given the sizes with Start, then the rows from top to bottom
 * with AddRow, and hands over the result with Take. Its results are compared with a slow floating
 * point mean worked out pixel by pixel. The decoder tests then use the same reduction, fed from a
 * fully decoded picture, as the measure for the one made while decoding.
 */
#include "stage/AreaReduction.h"
#include "JpegFixtures.h"
#include "stage/JpegPicture.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Gives a null image when Start refuses the sizes. The rows are read as QRgb, so the picture must
// be in a 32 bit format.
QImage Reduce(const QImage& picture, int width, int height) {
    AreaReduction reduction;
    if (!reduction.Start(picture.width(), picture.height(), width, height))
        return {};
    for (int y = 0; y < picture.height(); ++y)
        reduction.AddRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y)));
    return reduction.Take();
}

// The generator is seeded, so a failing case fails again with the same picture on the next run.
QImage RandomPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(int(random() % 256), int(random() % 256),
                                      int(random() % 256)));
    return image;
}

// Each new pixel as the mean of the picture over its square, pixels cut by its edges counted by
// the part inside, in floating point.
QColor AreaMean(const QImage& picture, int width, int height, int x, int y) {
    // From 7 to 3 pixels each new one covers 2.333 old ones. The middle one spans 2.333 to 4.667
    // and so takes 0.667 of pixel 2, all of pixel 3 and 0.667 of pixel 4.
    const double sx = double(picture.width()) / width, sy = double(picture.height()) / height;
    const double left = x * sx, right = (x + 1) * sx, top = y * sy, bottom = (y + 1) * sy;
    double r = 0, g = 0, b = 0, area = 0;
    // The bound on the height is needed because bottom is a rounded product and may land just past
    // the last row.
    for (int py = int(top); py < picture.height() && py < bottom; ++py) {
        const double h = std::min<double>(py + 1, bottom) - std::max<double>(py, top);
        for (int px = int(left); px < picture.width() && px < right; ++px) {
            const double a = h * (std::min<double>(px + 1, right) - std::max<double>(px, left));
            const QRgb p = picture.pixel(px, py);
            r += a * qRed(p);
            g += a * qGreen(p);
            b += a * qBlue(p);
            area += a;
        }
    }
    // Dividing by the area actually summed, and not by sx * sy, keeps the weights adding up to one
    // despite rounding.
    return QColor(int(std::lround(r / area)), int(std::lround(g / area)),
                  int(std::lround(b / area)));
}

TEST(AreaReduction, EveryNewPixelIsTheMeanOfTheAreaItCovers) {
    const struct {
        QSize from, to;
    } cases[] = {
        {{480, 270}, {256, 144}}, // a screen picture's thumbnail after libjpeg's quarter
        {{8, 6}, {4, 3}},         // whole blocks
        {{12, 8}, {3, 2}},
        {{7, 5}, {3, 2}},         // pixels shared between new ones both ways
        {{5, 5}, {1, 1}},
        {{1000, 1}, {256, 1}},
        {{1, 333}, {1, 80}},
        {{17, 9}, {17, 9}},       // the same size: every pixel as it was
    };
    // Raised for each case, so every case has a picture of its own.
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.width()) + "x" + std::to_string(c.from.height()) +
                     " to " + std::to_string(c.to.width()) + "x" +
                     std::to_string(c.to.height()));
        const QImage picture = RandomPicture(c.from.width(), c.from.height(), seed++);
        const QImage reduced = Reduce(picture, c.to.width(), c.to.height());
        ASSERT_EQ(reduced.size(), c.to);
        ASSERT_EQ(reduced.format(), QImage::Format_RGB32);
        // With nothing to average there is nothing to round, so the result must match exactly and
        // not just within one step.
        if (c.from == c.to) {
            EXPECT_EQ(reduced, picture);
            continue;
        }
        int worst = 0;
        for (int y = 0; y < c.to.height(); ++y)
            for (int x = 0; x < c.to.width(); ++x) {
                const QColor want = AreaMean(picture, c.to.width(), c.to.height(), x, y);
                const QRgb got = reduced.pixel(x, y);
                EXPECT_EQ(qAlpha(got), 255);
                // Only the largest difference over all pixels and channels is kept, so a broken
                // reduction gives one failure and not thousands.
                worst = std::max({worst, std::abs(qRed(got) - want.red()),
                                  std::abs(qGreen(got) - want.green()),
                                  std::abs(qBlue(got) - want.blue())});
            }
        // Only a mean that falls on a half may round the other way.
        EXPECT_LE(worst, 1);
    }
}

// The mean of equal values is that value, so no rounding is allowed here. Weights adding up to
// slightly too little would turn 255 into 254 or 1 into 0, which shows best at ratios that don't
// divide evenly, such as 480 to 479.
TEST(AreaReduction, AFlatColourStaysExactlyThatColour) {
    for (const QSize to : {QSize(256, 144), QSize(255, 143), QSize(1, 1), QSize(479, 269)}) {
        QImage flat(480, 270, QImage::Format_RGB32);
        flat.fill(qRgb(255, 1, 128));
        const QImage reduced = Reduce(flat, to.width(), to.height());
        ASSERT_EQ(reduced.size(), to);
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x)
                ASSERT_EQ(reduced.pixel(x, y), qRgb(255, 1, 128)) << x << "," << y;
    }
}

// One pixel too many in either direction is enough to be refused, and so is a size of zero.
TEST(AreaReduction, RefusesToEnlargeAndGivesNothingBeforeTheLastRow) {
    AreaReduction reduction;
    EXPECT_FALSE(reduction.Start(10, 10, 11, 10));
    EXPECT_FALSE(reduction.Start(10, 10, 10, 11));
    EXPECT_FALSE(reduction.Start(10, 10, 0, 5));
    ASSERT_TRUE(reduction.Start(4, 4, 2, 2));
    const QRgb row[4] = {};
    // Three of four rows: the first new row is complete, but the second still lacks half its area,
    // so no part of the picture is handed out.
    for (int y = 0; y < 3; ++y)
        reduction.AddRow(row);
    EXPECT_TRUE(reduction.Take().isNull());
}

// Inks varying across and down, as libjpeg stores CMYK without an Adobe marker.
QByteArray CmykJpeg(int width, int height) {
    // One buffer serves all rows, so what the row function returns is valid only until its next
    // call.
    std::vector<unsigned char> row(size_t(width) * 4);
    return Fixtures::EncodeRows(
        width, height, 4, JCS_CMYK, [](jpeg_compress_struct&) {},
        [&](int y) {
            for (int x = 0; x < width; ++x) {
                unsigned char* ink = row.data() + 4 * x;
                // The casts wrap at 256: in a picture 300 wide the first ink climbs to 255 and
                // starts again at 0, ending at 43. That gives sharp steps as well as smooth
                // slopes.
                ink[0] = uchar(x);
                ink[1] = uchar(y);
                ink[2] = uchar(x + y);
                ink[3] = uchar(255 - y / 2);
            }
            return row.data();
        });
}

// The reduction made while decoding is the one made from the decoded picture, for every kind of
// picture the decoder turns into RGB32 its own way.
TEST(JpegPicture, DecodesReducedAsTheScaledPictureReducesRowByRow) {
    // Large enough that the decoder can drop most of the detail itself: a quarter is 480x270,
    // still above the 256x144 asked for, while an eighth would be 240 wide and too small.
    const QImage pattern = Fixtures::PatternImage(1920, 1080, 3);
    const struct {
        const char* name;
        QByteArray jpeg;
        QSize fit;
    } cases[] = {
        {"baseline at a quarter", Fixtures::EncodeJpeg(pattern), {256, 144}},
        {"progressive at full size", Fixtures::EncodeJpeg(pattern.copy(0, 0, 200, 120),
                                                          Fixtures::JpegKind::Progressive),
         {199, 119}},
        {"greyscale at an eighth", Fixtures::MakeJpeg(1000, 800, Qt::gray,
                                                      Fixtures::JpegKind::Greyscale),
         {100, 80}},
        {"CMYK", CmykJpeg(300, 200), {128, 85}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* data = reinterpret_cast<const uint8_t*>(c.jpeg.constData());
        QImage scaled, reduced;
        // This picture is decoded only as far as libjpeg's own scaling goes, so it is usually
        // still larger than the size asked for.
        ASSERT_TRUE(JpegPicture::DecodeScaled(data, size_t(c.jpeg.size()), c.fit.width(),
                                              c.fit.height(), scaled)
                        .Ok());
        ASSERT_TRUE(JpegPicture::DecodeReduced(data, size_t(c.jpeg.size()), c.fit.width(),
                                               c.fit.height(), reduced)
                        .Ok());
        // Compared without any tolerance: both ways must feed the same rows into the same
        // arithmetic.
        EXPECT_EQ(reduced, Reduce(scaled, c.fit.width(), c.fit.height()));
    }
    QImage out;
    EXPECT_EQ(JpegPicture::DecodeReduced(reinterpret_cast<const uint8_t*>("nope"), 4, 1, 1, out)
                  .failure,
              Outcome::Failure::NotJpeg);
    // The start is a proper JPEG but the data ends early, so the fault shows only once decoding is
    // under way. It must be told apart from data that was never a JPEG.
    const QByteArray cut = Fixtures::MakeJpeg(640, 480).left(2000);
    EXPECT_EQ(JpegPicture::DecodeReduced(reinterpret_cast<const uint8_t*>(cut.constData()),
                                         size_t(cut.size()), 64, 48, out)
                  .failure,
              Outcome::Failure::CorruptPicture);
    // Neither failure may leave a partly filled picture behind.
    EXPECT_TRUE(out.isNull());
}

} // namespace
