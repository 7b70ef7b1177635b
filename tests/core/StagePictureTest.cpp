/*
 * Checks how a Stage takes in JPEG bytes and how JpegPicture decodes them. Tests make or damage
 * bytes with the Fixtures helpers, pass them through Load or straight to JpegPicture, and compare
 * good pictures with libjpeg's own decoding from ReferenceDecode. Most refusal tests start from
 * LoadedStage, take a StageSnapshot, try the bad bytes and compare a second snapshot, because a
 * failed load has to leave the earlier picture and mosaic in place. Two refusals are kept apart:
 * NotJpeg for input without a usable header, and CorruptPicture for a readable header whose size
 * or pixel data is refused.
 */
#include "stage/JpegPicture.h"
#include "stage/Stage.h"

#include "JpegEdits.h"
#include "JpegFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <jpeglib.h>

namespace {

using Fixtures::JpegKind;

Outcome Load(Stage& stage, const QByteArray& bytes) {
    return stage.LoadPicture(bytes.constData(), bytes.size());
}

// What libjpeg itself makes of the bytes, decoded the classic way (24-bit RGB rows).
QImage ReferenceDecode(const QByteArray& jpeg) {
    QImage image;
    // The three callbacks choose the output colours, allocate the image once the output size is
    // known, and hand out the target of each row. Asking for JCS_RGB makes libjpeg expand
    // greyscale files to three channels too, so one row layout serves both colour and grey.
    Fixtures::DecodeRows(
        jpeg, [](jpeg_decompress_struct& cinfo) { cinfo.out_color_space = JCS_RGB; },
        [&](const jpeg_decompress_struct& cinfo) {
            image = QImage(int(cinfo.output_width), int(cinfo.output_height),
                           QImage::Format_RGB888);
        },
        [&](int y) { return image.scanLine(y); });
    // The stage holds its raster as Format_RGB32, and QImage comparison needs matching formats, so
    // the 24-bit rows are converted before the tests compare the two.
    return image.convertToFormat(QImage::Format_RGB32);
}

// Compares red, green and blue separately and ignores alpha. The bound is inclusive: with the
// default tolerance, 196 to 204 all match a wanted 200. JPEG is lossy, so source colours can't be
// expected back exactly.
bool Near(QRgb a, QColor b, int tolerance = 4) {
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The reason of a refusal for corrupt picture data; empty for any other outcome.
QString CorruptReason(const Outcome& outcome) {
    // An outcome of another kind yields an empty text, which contains none of the expected
    // fragments. One contains() check on the result therefore tests both the kind of failure and
    // its message.
    return outcome.failure == Outcome::Failure::CorruptPicture ? outcome.reason : QString();
}

// One picture size with the numbers expected from it. Mask rows hold one bit per pixel, padded to
// 4 bytes: width 33 needs 5 bytes and gets a stride of 8, and maskSize is stride times height, so
// 33 by 2 gives 16.
struct SizeCase {
    int width, height;
    int stride, maskSize;
    int thumbRight, thumbBottom; // destination of the picture inside the 80 by 80 thumbnail
};

class StagePictureSize : public testing::TestWithParam<SizeCase> {};

TEST_P(StagePictureSize, LoadKeepsBytesAndBuildsRasterThumbnailAndClearMask) {
    const SizeCase c = GetParam();
    // A single flat colour lets every covered thumbnail pixel be checked against one value,
    // whatever the scaling does between neighbouring pixels.
    const QColor colour(200, 40, 60);
    QByteArray jpeg = Fixtures::MakeJpeg(c.width, c.height, colour, JpegKind::Baseline, 100);
    const QByteArray original = jpeg;
    Stage stage;
    ASSERT_TRUE(Load(stage, jpeg));
    jpeg.fill('x'); // the stage keeps a copy of its own

    EXPECT_EQ(stage.GetPictureRect(), (Rect{0, 0, c.width, c.height}));
    EXPECT_EQ(stage.JpegData(), original);
    EXPECT_EQ(stage.JpegSize(), uint32_t(original.size()));

    const QImage& image = stage.ImageBuffer();
    ASSERT_EQ(image.size(), QSize(c.width, c.height));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    // An exact comparison: the stage has to decode with settings that give the same pixels as
    // plain libjpeg, not merely similar ones.
    EXPECT_EQ(image, ReferenceDecode(original));
    EXPECT_EQ(qAlpha(image.pixel(c.width - 1, c.height - 1)), 255);

    const MosaicMask& mask = stage.Mask();
    EXPECT_EQ(mask.Width(), c.width);
    EXPECT_EQ(mask.Height(), c.height);
    EXPECT_EQ(mask.Stride(), c.stride);
    EXPECT_EQ(mask.Size(), c.maskSize);
    EXPECT_EQ(mask.Bytes(), QByteArray(c.maskSize, '\0'));

    // The picture keeps its proportions, starts at the top left, and the rest stays pure white.
    // Small pictures are scaled up: 1 by 1 fills all 80 by 80.
    const QImage thumb = stage.ThumbNail();
    ASSERT_EQ(thumb.size(), QSize(80, 80));
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            const QRgb px = thumb.pixel(x, y);
            // ASSERT ends the test at the first wrong pixel, which avoids up to 6400 failure
            // messages for one bad thumbnail.
            if (x < c.thumbRight && y < c.thumbBottom)
                ASSERT_TRUE(Near(px, colour)) << x << "," << y;
            else
                ASSERT_EQ(px, qRgb(255, 255, 255)) << x << "," << y;
        }
    }
}

// The longer side becomes 80 and the shorter is rounded down: 32 by 7 gives 7 * 80 / 32 = 17.5, so
// 17 rows. For 1000 by 1 the height drops to 0 and the thumbnail stays white all over, yet the
// load must still succeed. Widths 32 and 33 sit on either side of a mask stride step, 4 against 8
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Sizes, StagePictureSize,
    testing::Values(SizeCase{1, 1, 4, 4, 80, 80}, SizeCase{33, 2, 8, 16, 80, 4},
                    SizeCase{640, 480, 80, 38400, 80, 60}, SizeCase{480, 640, 60, 38400, 60, 80},
                    SizeCase{1000, 1, 128, 128, 80, 0}, SizeCase{1, 1000, 4, 4000, 0, 80},
                    SizeCase{100, 100, 16, 1600, 80, 80}, SizeCase{32, 7, 4, 28, 80, 17},
                    // A raster large enough for huge pages.
                    SizeCase{1024, 768, 128, 98304, 80, 60}));

// These accessors have to work before the first load and give empty values, so callers need no
// separate check for a loaded picture.
TEST(StagePicture, FreshStageHasNoPictureAndEmptyTexts) {
    Stage stage;
    EXPECT_EQ(stage.GetPictureRect(), Rect{});
    EXPECT_TRUE(stage.JpegData().isEmpty());
    EXPECT_EQ(stage.JpegSize(), 0u);
    EXPECT_TRUE(stage.Mask().IsNull());
    EXPECT_TRUE(stage.StageText().isEmpty());
    EXPECT_TRUE(stage.ActionTexts().empty());
}

TEST(StagePicture, ProgressiveAndGreyscaleDecodeLikeLibjpeg) {
    // Neither 97 nor 61 is a multiple of 8, so the blocks at the right and bottom edges are only
    // partly used and get tested as well.
    const QImage pattern = Fixtures::PatternImage(97, 61, 3);
    for (JpegKind kind : {JpegKind::Baseline, JpegKind::Progressive, JpegKind::Greyscale}) {
        const QByteArray jpeg = Fixtures::EncodeJpeg(pattern, kind);
        Stage stage;
        ASSERT_TRUE(Load(stage, jpeg)) << int(kind);
        EXPECT_EQ(stage.ImageBuffer(), ReferenceDecode(jpeg)) << int(kind);
    }
}

// Decode may reuse the caller's raster instead of allocating, but only if the size matches exactly
// and no other QImage shares its pixels. In the other cases it must still deliver the right
// picture from memory of its own.
TEST(JpegPicture, DecodesIntoAGivenRasterOnlyWhenItFitsAndIsItsOwn) {
    const QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(97, 61, 3));
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const QImage expected = ReferenceDecode(jpeg);
    struct Case {
        const char* what;
        QSize size;
        bool shared;
        bool used;
    };
    const Case cases[] = {{"fits", {97, 61}, false, true},
                          {"too wide", {98, 61}, false, false},
                          {"too low", {97, 60}, false, false},
                          {"shared with another image", {97, 61}, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage raster(c.size, QImage::Format_RGB32);
        raster.fill(Qt::red);
        // QImage copies share pixels until one of them is written. The copy has to come after the
        // fill, which would otherwise detach the raster and end the sharing this case depends on.
        const QImage other = c.shared ? raster : QImage();
        // Read through constBits, since bits() would detach a shared raster and change the very
        // address being recorded.
        const uchar* where = raster.constBits();
        QImage out;
        ASSERT_TRUE(JpegPicture::Decode(data, size_t(jpeg.size()), out, std::move(raster)));
        EXPECT_EQ(out, expected);
        // The same address means the picture was decoded into the given raster; a different one
        // means new memory was used.
        EXPECT_EQ(out.constBits() == where, c.used);
        if (c.shared) {
            // The other holder of the pixels must still see its red fill.
            EXPECT_EQ(other.pixel(0, 0), QColor(Qt::red).rgb());
        }
    }
}

TEST(StagePicture, PictureAndThumbnailKeepOrientationAndChannels) {
    // Quadrants: red, green / blue, white.
    QImage source(160, 120, QImage::Format_RGB32);
    // Four different quadrants expose orientation and channel errors: a vertical flip puts blue
    // where red belongs, a horizontal one puts green there, and swapping the red and blue channels
    // exchanges the two left quadrants.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            source.setPixel(x, y,
                            y < 60 ? (x < 80 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                   : (x < 80 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    Stage stage;
    ASSERT_TRUE(Load(stage, Fixtures::EncodeJpeg(source, JpegKind::Baseline, 100)));
    // The probes lie well inside their quadrants, at least 40 pixels from a colour border, where
    // JPEG coding and scaling would blend the neighbours.
    const struct {
        int x, y;
        QColor colour;
    } probes[] = {
        {20, 20, Qt::red}, {140, 20, Qt::green}, {20, 100, Qt::blue}, {140, 100, Qt::white}};
    for (const auto& p : probes) {
        EXPECT_TRUE(Near(stage.ImageBuffer().pixel(p.x, p.y), p.colour, 8)) << p.x << "," << p.y;
        // 160 by 120 becomes 80 by 60 in the thumbnail.
        EXPECT_TRUE(Near(stage.ThumbNail().pixel(p.x / 2, p.y / 2), p.colour, 8))
            << p.x << "," << p.y;
    }
    // The scaled picture ends at row 60, so row 70 lies in the white margin below it.
    EXPECT_EQ(stage.ThumbNail().pixel(40, 70), qRgb(255, 255, 255));
}

TEST(StagePicture, MaskIsStoredBottomRowFirstWithLeftmostPixelInTheHighBit) {
    Stage stage;
    ASSERT_TRUE(Load(stage, Fixtures::MakeJpeg(33, 2)));
    stage.SetMosaicBit(0, 0, true);  // top row: the second stored row
    stage.SetMosaicBit(32, 1, true); // bottom row: the first stored row, byte 4
    // The byte offset is (height - 1 - y) * stride + x / 8. With a stride of 8, pixel (0, 0) gives
    // 1 * 8 + 0 = 8 and pixel (32, 1) gives 0 * 8 + 4 = 4. Both x values are multiples of 8, so
    // each sets the top bit, 0x80.
    QByteArray expected(16, '\0');
    expected[8] = char(0x80);
    expected[4] = char(0x80);
    EXPECT_EQ(stage.Mask().Bytes(), expected);
}

TEST(StagePicture, SecondLoadReplacesBytesAndClearsTheMask) {
    Stage stage;
    ASSERT_TRUE(Load(stage, Fixtures::MakeJpeg(640, 480)));
    stage.SetMosaicBit(5, 5, true);
    const QByteArray second = Fixtures::MakeJpeg(33, 2, Qt::blue);
    ASSERT_TRUE(Load(stage, second));
    EXPECT_EQ(stage.JpegData(), second);
    EXPECT_EQ(stage.GetPictureRect(), (Rect{0, 0, 33, 2}));
    EXPECT_EQ(stage.ImageBuffer().size(), QSize(33, 2));
    // The mask has to shrink with the picture, from 38400 to 16 bytes, and the bit set at (5, 5)
    // must not survive.
    EXPECT_EQ(stage.Mask().Bytes(), QByteArray(16, '\0'));
}

// Everything a failed load must leave alone.
struct StageSnapshot {
    // The raster is represented by its cacheKey, which also changes if the picture is replaced by
    // one with equal pixels. The mask bytes are copied out, so later changes to the stage can't
    // reach the snapshot.
    explicit StageSnapshot(const Stage& s)
        : rect(s.GetPictureRect()), jpeg(s.JpegData()), image(s.ImageBuffer().cacheKey()),
          thumb(s.ThumbNail()), mask(s.Mask().Bytes().toByteArray()) {}
    bool operator==(const StageSnapshot&) const = default;
    Rect rect;
    QByteArray jpeg;
    qint64 image;
    QImage thumb;
    QByteArray mask;
};

// A stage with a picture and some mosaic, to see that nothing of it changes.
std::unique_ptr<Stage> LoadedStage() {
    auto stage = std::make_unique<Stage>();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(Load(*stage, Fixtures::MakeJpeg(64, 48)));
    // One set bit makes the mask differ from a freshly cleared one, so a failed load that wiped it
    // would show up in the snapshot.
    stage->SetMosaicBit(3, 4, true);
    return stage;
}

struct BadBytes {
    const char* name;
    QByteArray bytes;
};

// A width or height of zero counts as a header failure here, so it gives NotJpeg and not
// CorruptPicture.
TEST(StagePicture, BytesWithoutAReadableHeaderAreNoJpegAndChangeNothing) {
    const QByteArray jpeg = Fixtures::MakeJpeg(40, 30);
    const BadBytes cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("This is a text file.\r\nNot a picture.\r\n")},
        {"png signature", QByteArray::fromHex("89504E470D0A1A0A0000000D49484452")},
        {"start of image only", QByteArray::fromHex("FFD8")},
        {"header cut short", jpeg.left(20)},
        {"zero width", Fixtures::WithAnnouncedSize(jpeg, 0, 30)},
        {"zero height", Fixtures::WithAnnouncedSize(jpeg, 40, 0)},
    };
    for (const auto& c : cases) {
        auto stage = LoadedStage();
        const StageSnapshot before(*stage);
        EXPECT_EQ(Load(*stage, c.bytes).failure, Outcome::Failure::NotJpeg) << c.name;
        EXPECT_TRUE(StageSnapshot(*stage) == before) << c.name;
    }
    // The three calls share one stage, so the final comparison covers them all. A negative length
    // has to be refused before any conversion to size_t, where -5 would turn into an enormous
    // size.
    auto stage = LoadedStage();
    const StageSnapshot before(*stage);
    EXPECT_EQ(stage->LoadPicture(nullptr, 0).failure, Outcome::Failure::NotJpeg);
    EXPECT_EQ(stage->LoadPicture(jpeg.constData(), 0).failure, Outcome::Failure::NotJpeg);
    EXPECT_EQ(stage->LoadPicture(jpeg.constData(), -5).failure, Outcome::Failure::NotJpeg);
    EXPECT_TRUE(StageSnapshot(*stage) == before);
}

// Here the header can be read, so the refusal is CorruptPicture. The size cases hit separate
// limits: 65501 is one above libjpeg's side limit of 65500, while 20000 by 20000 keeps both sides
// below it but has 400,000,000 pixels, against a limit of 8192 * 8192 = 67,108,864.
TEST(StagePicture, ErrorsInPixelDataOrSizeAreCorruptPicturesAndChangeNothing) {
    const QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(200, 150));
    const qsizetype scan = Fixtures::ScanDataOffset(jpeg);
    ASSERT_GT(scan, 0);
    const struct {
        const char* name;
        QByteArray bytes;
        QString expected; // part of the message
    } cases[] = {
        {"truncated in the scan data", jpeg.left(scan + (jpeg.size() - scan) / 2),
         QStringLiteral("JPEG data error")},
        {"header only", jpeg.left(scan), QStringLiteral("JPEG data error")},
        {"beyond libjpeg's own limit", Fixtures::WithAnnouncedSize(jpeg, 65535, 65535),
         QStringLiteral("too large")},
        {"wider than libjpeg's side limit", Fixtures::WithAnnouncedSize(jpeg, 65501, 16),
         QStringLiteral("too large")},
        {"taller than libjpeg's side limit", Fixtures::WithAnnouncedSize(jpeg, 16, 65535),
         QStringLiteral("too large")},
        {"beyond the pixel limit", Fixtures::WithAnnouncedSize(jpeg, 20000, 20000),
         QStringLiteral("too large")},
        {"too many scans", Fixtures::ManyScanJpeg(), QStringLiteral("scans")},
    };
    for (const auto& c : cases) {
        auto stage = LoadedStage();
        const StageSnapshot before(*stage);
        const QString message = CorruptReason(Load(*stage, c.bytes));
        EXPECT_TRUE(message.contains(c.expected)) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(StageSnapshot(*stage) == before) << c.name;
    }
}

// The same picture whole, without its end-of-image marker, and with its pixel data cut short.
// Only the missing marker is made up for.
TEST(StagePicture, AMissingEndMarkerIsSuppliedButMissingPixelDataIsRefused) {
    const QImage pattern = Fixtures::PatternImage(200, 150, 5);
    for (JpegKind kind : {JpegKind::Baseline, JpegKind::Progressive, JpegKind::NonInterleaved}) {
        const QByteArray jpeg = Fixtures::EncodeJpeg(pattern, kind);
        ASSERT_TRUE(jpeg.endsWith("\xFF\xD9")) << int(kind);
        Stage whole;
        ASSERT_TRUE(Load(whole, jpeg)) << int(kind);

        // Cutting one byte leaves a lone 0xFF at the end, and cutting two removes the whole
        // marker. Both must load.
        for (int cut : {1, 2}) {
            const QByteArray open = jpeg.chopped(cut);
            Stage stage;
            ASSERT_TRUE(Load(stage, open)) << int(kind) << " without " << cut;
            EXPECT_EQ(stage.ImageBuffer(), whole.ImageBuffer()) << int(kind);
            // The supplied marker serves decoding only: the stage keeps the bytes exactly as they
            // were given.
            EXPECT_EQ(stage.JpegData(), open) << int(kind);
        }

        const QList<qsizetype> scans = Fixtures::ScanOffsets(jpeg);
        ASSERT_FALSE(scans.isEmpty());
        std::vector<std::pair<const char*, QByteArray>> shortened = {
            {"cut inside the last scan", jpeg.left((scans.last() + jpeg.size()) / 2)},
            {"cut inside the first scan", jpeg.left(Fixtures::ScanDataOffset(jpeg) + 40)},
        };
        // In a progressive file the earlier scans already describe the full area at lower quality,
        // so getting every row is no proof of a whole picture. A file that stops neatly between
        // two scans has to be refused as well.
        if (scans.size() > 1)
            shortened.push_back({"missing its last scan", jpeg.left(scans.last())});
        for (const auto& entry : shortened) {
            const char* name = entry.first;
            const QByteArray& bytes = entry.second;
            auto stage = LoadedStage();
            const StageSnapshot before(*stage);
            const QString message = CorruptReason(Load(*stage, bytes));
            EXPECT_TRUE(message.contains(QStringLiteral("JPEG data error")))
                << int(kind) << " " << name << ": " << message.toStdString();
            EXPECT_TRUE(StageSnapshot(*stage) == before) << int(kind) << " " << name;
        }
    }
}

// Arithmetic coding reads a marker inside its data as zeros, so a cut there looks whole: such a
// picture loads only with its own end marker.
TEST(StagePicture, ArithmeticCodedPicturesNeedTheirEndMarker) {
    const QByteArray jpeg =
        Fixtures::EncodeJpeg(Fixtures::PatternImage(120, 90, 2), JpegKind::Arithmetic);
    Stage whole;
    ASSERT_TRUE(Load(whole, jpeg));
    EXPECT_EQ(whole.ImageBuffer(), ReferenceDecode(jpeg));
    // The first cut loses only the marker and the second half the file. Both are refused alike,
    // unlike the other codings, where a missing marker alone is forgiven.
    for (const QByteArray& cut : {jpeg.chopped(2), jpeg.left(jpeg.size() / 2)}) {
        Stage stage;
        const QString message = CorruptReason(Load(stage, cut));
        EXPECT_TRUE(message.contains(QStringLiteral("JPEG data error"))) << message.toStdString();
    }
}

// ReadHeader reports the size without judging it; Decode applies the limits. Only the announced
// size is altered, so the pixel data no longer fits it, which must not matter here.
TEST(JpegPicture, ReadHeaderReportsTheAnnouncedSizeEvenBeyondTheLimits) {
    const QByteArray jpeg = Fixtures::MakeJpeg(40, 30);
    const struct {
        int width, height;
    } sizes[] = {{40, 30}, {1, 65535}, {65535, 65535}, {20000, 20000}};
    for (const auto& s : sizes) {
        JpegSize2D dims;
        const QByteArray bytes = Fixtures::WithAnnouncedSize(jpeg, s.width, s.height);
        ASSERT_TRUE(JpegPicture::ReadHeader(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                            size_t(bytes.size()), dims))
            << s.width << "x" << s.height;
        EXPECT_EQ(dims.width, s.width);
        EXPECT_EQ(dims.height, s.height);
    }
}

TEST(JpegPicture, APictureAtThePixelLimitIsNotRefusedForItsSize) {
    // 8192 by 8192 is exactly the limit: the size passes, and the missing pixel data is what fails.
    const QByteArray bytes = Fixtures::WithAnnouncedSize(Fixtures::MakeJpeg(16, 16), 8192, 8192);
    QImage image;
    const QString message = CorruptReason(JpegPicture::Decode(
        reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), image));
    // A refusal for size is a CorruptPicture too, so only the message shows that the size passed
    // and the data failed.
    EXPECT_TRUE(message.contains(QStringLiteral("JPEG data error"))) << message.toStdString();
}

} // namespace
