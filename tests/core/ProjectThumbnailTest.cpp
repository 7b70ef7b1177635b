/*
 * Tests the way from a project file to its thumbnail: finding the picture of stage 1 without
 * reading the rest, working out the thumbnail's size, and decoding the JPEG at a reduced scale.
 * ZmkBuilder puts together files chunk by chunk, including malformed ones, and ReadFirst runs the
 * short read on them. Where both reads must refuse a file, the result of the whole read serves as
 * the expected value, so the two have to agree on reason and offset. The last test runs the
 * complete thumbnail call on a damaged picture.
 */
#include "ProjectThumbnail.h"
#include "HostileFiles.h"
#include "JpegFixtures.h"
#include "StageFixtures.h"
#include "ZmkBuilder.h"
#include "projectfile/ProjectFile.h"
#include "stage/JpegPicture.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

Outcome ReadFirst(const QByteArray& file, StagePictureBytes& picture, qint64* stoppedAt = nullptr,
                  const ReadLimits& limits = {}) {
    // QBuffer works on a QByteArray it can modify, so the constant argument is copied first. The
    // copy has to live as long as the buffer.
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const Outcome read = ReadStageOnePicture(buffer, picture, limits);
    // The position is reported for refused files too, as it is stored before the outcome is
    // returned.
    if (stoppedAt)
        *stoppedAt = buffer.pos();
    return read;
}

TEST(ReadStageOnePicture, StopsAfterStageOnesPictureAndReadsNothingBeyond) {
    const QByteArray jpeg = Fixtures::MakeJpeg(32, 24);
    // After stage 1's picture comes a chunk that runs past the end: the whole read refuses it,
    // the thumbnail never gets there.
    const QByteArray file = Fixtures::ZmkBuilder()
                                .Headers(3)
                                .Password("pw")
                                .StagePicture(1, jpeg)
                                .ChunkWithLength(0xFF20, 1000000, "x")
                                .Bytes();
    Project whole;
    // Shows that the file really is bad as a whole, so the success below must come from stopping
    // early.
    EXPECT_FALSE(Fixtures::ReadBytes(file, whole));
    StagePictureBytes picture;
    // Starts at a value no read can end on, so a position that was not stored would fail the
    // check.
    qint64 stoppedAt = -1;
    ASSERT_TRUE(ReadFirst(file, picture, &stoppedAt).Ok());
    // 72 bytes of headers and a 20 byte password chunk put the picture's chunk at offset 92.
    const qint64 chunk = 72 + 20; // after the headers and the password chunk
    EXPECT_TRUE(picture.found);
    EXPECT_EQ(picture.jpeg, jpeg);
    EXPECT_EQ(picture.offset, chunk);
    EXPECT_EQ(picture.size.width, 32);
    EXPECT_EQ(picture.size.height, 24);
    // The JPEG starts 16 bytes into its chunk, so the read ends at 92 + 16 + the JPEG's size,
    // right where the bad chunk begins.
    EXPECT_EQ(stoppedAt, chunk + 16 + jpeg.size());
}

TEST(ReadStageOnePicture, PassesOverEveryOtherChunkUnread) {
    const QByteArray jpeg = Fixtures::MakeJpeg(40, 30, QColor(200, 10, 10));
    // Chunks the whole read would refuse for their contents (an about picture that is no JPEG,
    // a stage text of a stage the file lacks) and another stage's picture come first.
    const QByteArray file = Fixtures::ZmkBuilder()
                                .Headers(2)
                                .AboutPicture(0, "no picture")
                                .StageText(7, "text")
                                .StagePicture(2, Fixtures::MakeJpeg(16, 16))
                                .StagePicture(1, jpeg)
                                .StagePicture(1, Fixtures::MakeJpeg(8, 8))
                                .End()
                                .Pad()
                                .Bytes();
    StagePictureBytes picture;
    ASSERT_TRUE(ReadFirst(file, picture).Ok());
    // The file holds two pictures for stage 1. The 40 by 30 one comes first and is taken, as the
    // read ends there and does not reach the 8 by 8 one.
    EXPECT_EQ(picture.jpeg, jpeg);
}

// Whatever is wrong before stage 1's picture, and the picture's own checks, are refused as the
// whole read refuses them: the same reason at the same offset.
TEST(ReadStageOnePicture, RefusesWhatTheWholeReadRefusesUpToThePicture) {
    const QByteArray jpeg = Fixtures::MakeJpeg(16, 16);
    const QByteArray prefixWithoutIdent =
        Fixtures::ZmkBuilder().MacBinary().FileHeader({}).IdentHeader("ABCD").Pad(400).Bytes();
    // With nothing granted per byte, the allowance is the floor of 100 pixels, and the 16 by 16
    // picture needs 256. The same file passes the other checks, so the limit alone causes the
    // refusal.
    ReadLimits fewPixels;
    fewPixels.pixelFloor = 100;
    fewPixels.pixelsPerByte = 0;
    const struct {
        const char* name;
        QByteArray file;
        ReadLimits limits;
    } cases[] = {
        {"shorter than 128 bytes", QByteArray(100, 'x'), {}},
        {"old version",
         Fixtures::ZmkBuilder()
             .FileHeader({.version = 299, .stageCount = 1})
             .IdentHeader()
             .Pad()
             .Bytes(),
         {}},
        {"no mark",
         Fixtures::ZmkBuilder().FileHeader({.stageCount = 1}).IdentHeader("ABCD").Pad().Bytes(),
         {}},
        {"MacBinary prefix, then no mark", prefixWithoutIdent, {}},
        {"chunk length below 4",
         Fixtures::ZmkBuilder()
             .Headers(1)
             .ChunkWithLength(0x1234, 2, {})
             .StagePicture(1, jpeg)
             .End()
             .Pad()
             .Bytes(),
         {}},
        {"chunk past the end",
         Fixtures::ZmkBuilder().Headers(1).ChunkWithLength(0x1234, 5000, "abc").Pad(300).Bytes(),
         {}},
        {"no end marker", Fixtures::ZmkBuilder().Headers(1).Password({}).Pad(200).Bytes(), {}},
        {"picture tag",
         Fixtures::ZmkBuilder().Headers(1).StagePicture(1, jpeg, "JPEG").End().Pad().Bytes(),
         {}},
        {"stage beyond the file's",
         Fixtures::ZmkBuilder().Headers(2).StagePicture(3, jpeg).End().Pad().Bytes(),
         {}},
        {"no JPEG in stage 1's picture",
         Fixtures::ZmkBuilder()
             .Headers(1)
             .StagePicture(1, "text, not a picture")
             .End()
             .Pad()
             .Bytes(),
         {}},
        {"budget: scans", Fixtures::ManyScansOverAHugePicture(499, 8192), {}},
        {"budget: pixels",
         Fixtures::ZmkBuilder().Headers(1).StagePicture(1, jpeg).End().Pad().Bytes(), fewPixels},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project whole;
        Outcome expected;
        ReadOptions options;
        options.limits = c.limits;
        // The whole read gets the same limits and supplies the expected reason and offset. A
        // changed message therefore needs no change here, but both readers must still report
        // alike.
        ASSERT_FALSE(Fixtures::ReadBytes(c.file, whole, &expected, nullptr, options));
        StagePictureBytes picture;
        const Outcome read = ReadFirst(c.file, picture, nullptr, c.limits);
        EXPECT_EQ(read.failure, Outcome::Failure::Refused);
        EXPECT_EQ(read.reason, expected.reason);
        EXPECT_EQ(read.offset, expected.offset);
        // A refused read must not claim a picture, even when the fault lies in the picture's own
        // chunk.
        EXPECT_FALSE(picture.found);
    }
}

TEST(ReadStageOnePicture, RefusesAFileWithoutAPictureForStageOne) {
    // A file that declares no stages is refused with its own reason, different from one whose
    // stage 1 merely lacks a picture.
    const QByteArray noStages = Fixtures::ZmkBuilder().Headers(0).End().Pad().Bytes();
    const QByteArray onlyStageTwo = Fixtures::ZmkBuilder()
                                        .Headers(2)
                                        .StagePicture(2, Fixtures::MakeJpeg(16, 16))
                                        .End()
                                        .Pad()
                                        .Bytes();
    StagePictureBytes picture;
    const Outcome none = ReadFirst(noStages, picture);
    EXPECT_EQ(none.failure, Outcome::Failure::Refused);
    EXPECT_EQ(none.reason, QStringLiteral("The file has no stages"));
    const Outcome missing = ReadFirst(onlyStageTwo, picture);
    EXPECT_EQ(missing.failure, Outcome::Failure::Refused);
    EXPECT_EQ(missing.reason, QStringLiteral("Stage 1 has no picture"));
    // The offset points just behind stage 2's picture, which is where the search for stage 1
    // ended, not at the start of the file.
    EXPECT_EQ(missing.offset, Fixtures::ChunkOffset(onlyStageTwo, 0xFF00, 0) + 16 +
                                  Fixtures::MakeJpeg(16, 16).size());
    EXPECT_FALSE(picture.found);
}

TEST(ProjectThumbnail, FitsTheSquareKeepingTheAspectAndNeverEnlarges) {
    // The longer side is brought down to the square's side and the other follows: 1920 by 1080 in
    // 256 gives 1080 * 256 / 1920 = 144. A picture that already fits, such as 100 by 60, keeps its
    // size. No side drops to zero: 1000 by 1 would give a height of 0.256 and gets 1.
    const struct {
        int width, height, side;
        QSize fit;
    } cases[] = {
        {1920, 1080, 256, {256, 144}}, {1080, 1920, 256, {144, 256}}, {640, 480, 128, {128, 96}},
        {100, 60, 256, {100, 60}},     {256, 256, 256, {256, 256}},   {300, 300, 256, {256, 256}},
        {1, 1, 256, {1, 1}},           {1000, 1, 256, {256, 1}},      {1, 1000, 80, {1, 80}},
        {8000, 6000, 256, {256, 192}}, {1920, 1080, 1, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectThumbnail::FitSize(c.width, c.height, c.side), c.fit)
            << c.width << "x" << c.height << " in " << c.side;
}

TEST(JpegPicture, DecodesScaledToTheSmallestReductionNotBelowTheTarget) {
    const QColor colour(30, 60, 200);
    const QByteArray jpeg =
        Fixtures::MakeJpeg(1920, 1080, colour, Fixtures::JpegKind::Baseline, 100);
    // The picture can be decoded at full, half, quarter or eighth size, here 1920, 960, 480 or 240
    // wide. A target of 256 by 144 rules out 240, so 480 by 270 is taken, while 240 by 135 is met
    // exactly by the eighth. Asking for 961 already needs the full picture, and a target above the
    // original gets the full size without enlarging.
    const struct {
        int minWidth, minHeight;
        QSize decoded;
    } cases[] = {
        {256, 144, {480, 270}},     {240, 135, {240, 135}}, {241, 1, {480, 270}},
        {961, 1, {1920, 1080}},     {960, 540, {960, 540}}, {1, 1, {240, 135}},
        {4000, 4000, {1920, 1080}},
    };
    for (const auto& c : cases) {
        QImage out;
        ASSERT_TRUE(JpegPicture::DecodeScaled(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                                              size_t(jpeg.size()), c.minWidth, c.minHeight, out)
                        .Ok());
        EXPECT_EQ(out.size(), c.decoded) << c.minWidth << "x" << c.minHeight;
        EXPECT_EQ(out.format(), QImage::Format_RGB32);
        const QColor middle = out.pixelColor(out.width() / 2, out.height() / 2);
        // JPEG is lossy, so even a plain colour may come back a few steps off.
        EXPECT_NEAR(middle.red(), colour.red(), 4);
        EXPECT_NEAR(middle.blue(), colour.blue(), 4);
    }
    // Sides that do not divide are rounded up, as libjpeg does.
    const QByteArray odd = Fixtures::MakeJpeg(17, 9);
    QImage out;
    ASSERT_TRUE(JpegPicture::DecodeScaled(reinterpret_cast<const uint8_t*>(odd.constData()),
                                          size_t(odd.size()), 1, 1, out)
                    .Ok());
    // At an eighth, 17 / 8 = 2.125 becomes 3 and 9 / 8 = 1.125 becomes 2.
    EXPECT_EQ(out.size(), QSize(3, 2));
    // Data that is no JPEG at all has a failure of its own, apart from the CorruptPicture expected
    // for a damaged one below.
    EXPECT_EQ(
        JpegPicture::DecodeScaled(reinterpret_cast<const uint8_t*>("nope"), 4, 1, 1, out).failure,
        Outcome::Failure::NotJpeg);
}

TEST(ProjectThumbnail, NamesACorruptPictureAtItsChunk) {
    QByteArray jpeg = Fixtures::MakeJpeg(640, 480);
    // Keeps the first half of the JPEG and closes it with an end-of-image marker, so image data is
    // missing in the middle. It is cut before the file is built, so the chunk's length matches its
    // shortened content and the fault shows up in decoding, not in reading the file.
    jpeg = jpeg.left(jpeg.size() / 2) + QByteArray("\xFF\xD9", 2);
    const QByteArray file =
        Fixtures::ZmkBuilder().Headers(1).StagePicture(1, jpeg).End().Pad().Bytes();
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage out;
    const Outcome made = ProjectThumbnail::Make(buffer, 256, out);
    EXPECT_EQ(made.failure, Outcome::Failure::CorruptPicture);
    EXPECT_TRUE(
        made.reason.startsWith(QStringLiteral("ChunkStagePicture: stage 1: JPEG data error")))
        << made.reason.toStdString();
    // The offset names the start of the chunk that holds the picture, not the place inside the
    // JPEG where decoding failed.
    EXPECT_EQ(made.offset, Fixtures::ChunkOffset(file, 0xFF00, 0));
    // No half-decoded image is handed out on failure.
    EXPECT_TRUE(out.isNull());
}

} // namespace
