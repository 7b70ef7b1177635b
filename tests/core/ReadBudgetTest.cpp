#include "projectfile/ReadBudget.h"
#include "HostileFiles.h"
#include "JpegEdits.h"
#include "JpegFixtures.h"
#include "MemoryLimit.h"
#include "StageFixtures.h"
#include "ZmkBuilder.h"
#include "projectfile/ProjectFile.h"
#include "stage/JpegLayout.h"
#include "stage/JpegPicture.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Fixtures::JpegKind;

JpegLayout LayoutOf(const QByteArray& jpeg) {
    JpegLayout layout;
    EXPECT_TRUE(JpegLayout::Read(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                                 size_t(jpeg.size()), layout));
    return layout;
}

TEST(JpegLayout, CountsScansAndTheSamplesEachWalks) {
    // 4:2:0 colour: the chroma components have a quarter of the samples each.
    const JpegLayout baseline = LayoutOf(Fixtures::MakeJpeg(64, 32));
    EXPECT_EQ(baseline.width, 64);
    EXPECT_EQ(baseline.height, 32);
    EXPECT_EQ(baseline.components, 3);
    EXPECT_FALSE(baseline.progressive);
    EXPECT_EQ(baseline.scans, 1);
    EXPECT_EQ(baseline.samples, 64 * 32 * 3 / 2);
    EXPECT_EQ(baseline.scanWork, baseline.samples);
    EXPECT_EQ(baseline.upsampled, 2);
    EXPECT_FALSE(baseline.buffered);

    // The simple progression: ten scans, each decoding its band of coefficients in every block
    // of its components (32 of luma, 8 of each chroma): the DC scans one a block, the others up
    // to 63. Every coefficient is kept until the last scan.
    const JpegLayout progressive =
        LayoutOf(Fixtures::MakeJpeg(64, 32, Qt::red, JpegKind::Progressive));
    EXPECT_TRUE(progressive.progressive);
    EXPECT_TRUE(progressive.buffered);
    EXPECT_EQ(progressive.scans, 10);
    EXPECT_EQ(progressive.scanWork, 2 * 48 + 32 * (5 + 58 + 63 + 63) + 2 * 2 * 8 * 63);

    // Partial blocks count whole; every repeated scan counts again, whatever its size in bytes.
    const QByteArray arithmetic =
        Fixtures::MakeJpeg(9, 9, Qt::red, JpegKind::ArithmeticProgressive);
    const JpegLayout repeated = LayoutOf(Fixtures::WithRepeatedLastScan(arithmetic, 90));
    EXPECT_TRUE(repeated.arithmetic);
    EXPECT_EQ(repeated.scans, 100);
    EXPECT_EQ(repeated.samples, 16 * 16 + 2 * 8 * 8);
    EXPECT_EQ(repeated.scanWork, LayoutOf(arithmetic).scanWork + 90 * 4 * 63);

    // After a sequential scan of every component libjpeg decodes nothing more: scans that
    // follow it cost nothing.
    const JpegLayout trailing =
        LayoutOf(Fixtures::WithRepeatedLastScan(Fixtures::MakeJpeg(64, 32), 90));
    EXPECT_EQ(trailing.scans, 1);
    EXPECT_EQ(trailing.scanWork, baseline.scanWork);

    // Application data, a comment or a line count whose length is below two: libjpeg passes
    // over the length alone and reads on, and so does the walk.
    QByteArray shortSegments = Fixtures::MakeJpeg(64, 32);
    shortSegments.insert(
        2, QByteArray("\xFF\xE0\x00\x01\xFF\xFE\x00\x00\x12\xFF\xE5\x00\x01", 13));
    const JpegLayout followed = LayoutOf(shortSegments);
    EXPECT_EQ(followed.width, 64);
    EXPECT_EQ(followed.scanWork, baseline.scanWork);
    QImage decoded;
    EXPECT_TRUE(JpegPicture::Decode(reinterpret_cast<const uint8_t*>(shortSegments.constData()),
                                    size_t(shortSegments.size()), decoded));
    // Any other segment so short is an error to libjpeg, and the walk stops there.
    QByteArray shortTable = Fixtures::MakeJpeg(64, 32);
    shortTable.insert(2, QByteArray("\xFF\xDB\x00\x01", 4));
    JpegLayout stopped;
    EXPECT_FALSE(JpegLayout::Read(reinterpret_cast<const uint8_t*>(shortTable.constData()),
                                  size_t(shortTable.size()), stopped));
    EXPECT_FALSE(JpegPicture::Decode(reinterpret_cast<const uint8_t*>(shortTable.constData()),
                                     size_t(shortTable.size()), decoded));

    // A sequential picture whose first scan lacks components is kept whole too.
    EXPECT_TRUE(LayoutOf(Fixtures::MakeJpeg(16, 16, Qt::red, JpegKind::NonInterleaved)).buffered);

    const JpegLayout grey = LayoutOf(Fixtures::MakeJpeg(17, 8, Qt::red, JpegKind::Greyscale));
    EXPECT_EQ(grey.samples, 24 * 8);

    JpegLayout none;
    EXPECT_FALSE(JpegLayout::Read(reinterpret_cast<const uint8_t*>("\xFF\xD8\xFF\xD9"), 4, none));
    EXPECT_FALSE(JpegLayout::Read(nullptr, 0, none));
}

// Pictures as real encoders make them: libjpeg with its defaults for the colour space, the
// sampling and, where asked, its simple progression and arithmetic coding; flat, the smallest
// such a picture gets.
struct Kind {
    const char* name;
    int components;
    J_COLOR_SPACE space; // as stored
    bool subsampled;     // chroma at half size both ways
    bool progressive;
    bool arithmetic;
};

QByteArray Encode(const Kind& kind, int width, int height) {
    const std::vector<unsigned char> row(size_t(width) * size_t(kind.components), 120);
    const J_COLOR_SPACE input = kind.components == 1   ? JCS_GRAYSCALE
                                : kind.components == 3 ? JCS_RGB
                                                       : JCS_CMYK;
    return Fixtures::EncodeRows(
        width, height, kind.components, input,
        [&](jpeg_compress_struct& cinfo) {
            jpeg_set_colorspace(&cinfo, kind.space);
            for (int c = 0; c < kind.components; ++c) {
                const bool full = !kind.subsampled || c == 0 || c == 3;
                cinfo.comp_info[c].h_samp_factor = full && kind.subsampled ? 2 : 1;
                cinfo.comp_info[c].v_samp_factor = full && kind.subsampled ? 2 : 1;
            }
            cinfo.arith_code = kind.arithmetic;
            if (kind.progressive)
                jpeg_simple_progression(&cinfo);
        },
        [&](int) { return row.data(); });
}

const Kind kGrey{"grey", 1, JCS_GRAYSCALE, false, false, false};
const Kind k420{"4:2:0", 3, JCS_YCbCr, true, false, false};
const Kind k444{"4:4:4", 3, JCS_YCbCr, false, false, false};
const Kind kCmyk{"CMYK", 4, JCS_CMYK, false, false, false};
const Kind kYcck{"YCCK", 4, JCS_YCCK, false, false, false};
const Kind kYcck420{"YCCK 4:2:0", 4, JCS_YCCK, true, false, false};

Kind Progressive(Kind k) {
    k.progressive = true;
    return k;
}
Kind Arithmetic(Kind k) {
    k.arithmetic = true;
    return k;
}

// What decoding a picture of 8192 x 8192 costs, in passes over its pixels: the scans, the
// output (transform, upsampling, colours, raster) and the coefficients a progressive picture
// keeps, which cost most.
TEST(JpegLayout, CountsWhatEachStepOfDecodingCosts) {
    struct Case {
        Kind kind;
        double passes;
    };
    const Case cases[] = {
        {kGrey, 1.625},                 // 1 + 0.375 transform + 0.25 raster
        {k420, 3.0625},                 // 1.5 + 0.5625 + 0.5 upsampling + 0.25 colour + 0.25
        {k444, 4.625},                  // 3 + 1.125 + 0.25 + 0.25
        {kCmyk, 6.25},                  // 4 + 1.5 + 0.5 colour + 0.25
        {kYcck, 6.25},                  //
        {kYcck420, 4.6875},             // 2.5 + 0.9375 + 2 * 0.25 + 0.5 + 0.25
        {Progressive(kGrey), 6.609375}, // 191 coefficients a block + 0.625 + 3 kept
        {Progressive(k420), 10.046875}, // 255 / 64 + 1.5625 + 4.5 kept
        {Progressive(k444), 17.609375}, // 447 / 64 + 1.625 + 9 kept
        {Progressive(kCmyk), 26.1875},  // 764 / 64 + 2.25 + 12 kept
        {Progressive(kYcck), 26.1875},  //
    };
    for (const Case& c : cases) {
        const JpegLayout layout =
            LayoutOf(Fixtures::WithAnnouncedSize(Encode(c.kind, 16, 16), 8192, 8192));
        EXPECT_EQ(layout.Work(), int64_t(c.passes * 8192 * 8192))
            << c.kind.name << (c.kind.progressive ? " progressive" : "");
    }
    // Four full components kept after a single scan of their DC coefficients, and smoothed for
    // want of their AC ones: more than three times a baseline CMYK picture.
    const JpegLayout dc = LayoutOf(Fixtures::FourComponentJpeg(
        Fixtures::Inks::Cmyk, Fixtures::Progression::DcScans, 8192, 8192));
    EXPECT_TRUE(dc.smoothed);
    EXPECT_EQ(dc.Work(), int64_t(22.3125 * 8192 * 8192));
}

// Every picture a real encoder makes of the largest size held fits the budget of the file that
// holds it: a Huffman-coded one (what encoders make) by its bytes, at their fewest (a flat
// picture), and an arithmetic-coded one, whose flat picture is nearly empty, by the floor, but
// for a progressive one of more than two full components: that costs more than a small file
// may (17.6 to 26.2 passes over 64 mebipixels) and holds at most 38 and 25 mebipixels.
TEST(ReadBudget, LetsThroughEveryPictureARealEncoderMakesOfTheLargestSize) {
    struct Case {
        Kind kind;
        bool passes;
    };
    const Case cases[] = {
        {kGrey, true},
        {k420, true},
        {k444, true},
        {kCmyk, true},
        {kYcck, true},
        {kYcck420, true},
        {Progressive(kGrey), true},
        {Progressive(k420), true},
        {Progressive(k444), true},
        {Progressive(kCmyk), true},
        {Progressive(kYcck), true},
        {Arithmetic(kGrey), true},
        {Arithmetic(k420), true},
        {Arithmetic(k444), true},
        {Arithmetic(kCmyk), true},
        {Arithmetic(kYcck), true},
        {Arithmetic(Progressive(kGrey)), true},
        {Arithmetic(Progressive(k420)), true},
        {Arithmetic(Progressive(k444)), false},
        {Arithmetic(Progressive(kCmyk)), false},
    };
    for (const Case& c : cases) {
        // A flat picture's bytes grow with its blocks: those of 8192 x 8192 are 64 times those of
        // 1024 x 1024. The layout of the large one is that of the small one with its size.
        const QByteArray small = Encode(c.kind, 1024, 1024);
        const JpegLayout layout = LayoutOf(Fixtures::WithAnnouncedSize(small, 8192, 8192));
        const int64_t fileSize = 200 + 64 * int64_t(small.size());
        ReadBudget budget(fileSize);
        const QString over = budget.TakePicture(layout);
        const std::string name =
            std::string(c.kind.name) + (c.kind.progressive ? " progressive" : "") +
            (c.kind.arithmetic ? " arithmetic" : "") + " in " + std::to_string(fileSize) + " bytes";
        EXPECT_EQ(over.isEmpty(), c.passes) << name << ": " << over.toStdString();
    }
    // The refused ones pass a size below: a progressive CMYK picture of 5000 x 5000.
    ReadBudget budget(1000);
    EXPECT_TRUE(budget
                    .TakePicture(LayoutOf(Fixtures::WithAnnouncedSize(
                        Encode(Arithmetic(Progressive(kCmyk)), 16, 16), 5000, 5000)))
                    .isEmpty());
}

// Pictures made by libjpeg of every kind, at a size a test can decode, read within their
// file's budget and decode.
TEST(ReadProject, ReadsRealPicturesOfEveryKind) {
    for (const Kind& kind :
         {kGrey, k420, k444, kCmyk, kYcck, kYcck420, Progressive(k420), Progressive(k444),
          Progressive(kCmyk), Progressive(kYcck), Arithmetic(Progressive(kYcck))}) {
        Project p;
        Outcome error;
        EXPECT_TRUE(Fixtures::ReadBytes(Fixtures::OneStage(Encode(kind, 2048, 1536)), p, &error))
            << kind.name << (kind.progressive ? " progressive: " : ": ")
            << error.reason.toStdString();
        ASSERT_EQ(p.Stages.size(), 1u);
        EXPECT_EQ(p.Stages[0]->ImageBuffer().size(), QSize(2048, 1536)) << kind.name;
    }
}

// The worst a small file held before four-component pictures were counted in full (three DC
// scans over 8192 x 8192 in 235 bytes, 2.2 to 3.6 s of decoding) is refused before decoding;
// the largest such picture a small file may hold is less than half that size.
TEST(ReadBudget, RefusesFourFullComponentsKeptOverTheLargestPicture) {
    using Fixtures::Inks;
    using Fixtures::Progression;
    struct Case {
        Inks inks;
        Progression progression;
        int height;
        bool passes;
    };
    const Case cases[] = {
        {Inks::Cmyk, Progression::DcScans, 8192, false},
        {Inks::Ycck, Progression::DcScans, 8192, false},
        {Inks::Cmyk, Progression::Simple, 8192, false},
        {Inks::Cmyk, Progression::DcScans, 3600, true},
        {Inks::Ycck, Progression::Simple, 3200, true},
        {Inks::Ycck, Progression::Baseline, 8192, true},
    };
    for (const Case& c : cases) {
        const QByteArray file = Fixtures::OneStage(
            Fixtures::FourComponentJpeg(c.inks, c.progression, 8192, c.height, 3));
        ASSERT_LT(file.size(), 1000);
        ReadBudget budget(file.size());
        const QString over = budget.TakePicture(
            LayoutOf(Fixtures::FourComponentJpeg(c.inks, c.progression, 8192, c.height, 3)));
        EXPECT_EQ(over.isEmpty(), c.passes) << c.height << ": " << over.toStdString();
    }
    Project p;
    Outcome error;
    EXPECT_FALSE(Fixtures::ReadBytes(Fixtures::CmykScansOverAHugePicture(3, 8192), p, &error));
    EXPECT_TRUE(
        error.reason.contains(QLatin1String("its picture's 3 scans over 8192 x 8192 pixels")))
        << error.reason.toStdString();
}

// Takes count pictures and mosaic blocks from a budget for a file of fileSize bytes; the number
// of pictures taken before the first refusal.
int PicturesTaken(int64_t fileSize, const JpegLayout& layout, int count) {
    ReadBudget budget(fileSize);
    for (int i = 0; i < count; ++i)
        if (!budget.TakePicture(layout).isEmpty())
            return i;
    return count;
}

TEST(ReadBudget, LegitimateProjectsFitEvenWithTheSmallestPicturesOfTheirSize) {
    // Flat pictures are the smallest a real encoder makes of a size; real photographs are
    // several times larger, and so is their allowance.
    struct Case {
        const char* name;
        QByteArray jpeg;
        int count;
    };
    const Case cases[] = {
        {"200 stages of 1920 x 1080", Fixtures::MakeJpeg(1920, 1080), 200},
        {"200 progressive stages of 1920 x 1080",
         Fixtures::MakeJpeg(1920, 1080, Qt::red, JpegKind::Progressive), 200},
        {"2000 stages of 320 x 240", Fixtures::MakeJpeg(320, 240), 2000},
        {"2000 progressive stages of 320 x 240",
         Fixtures::MakeJpeg(320, 240, Qt::red, JpegKind::Progressive), 2000},
        // However small its bytes: the floors hold one picture of 8000 x 6000.
        {"one 8000 x 6000", Fixtures::WithAnnouncedSize(Fixtures::MakeJpeg(16, 16), 8000, 6000), 1},
        {"one progressive 8000 x 6000",
         Fixtures::WithAnnouncedSize(Fixtures::MakeJpeg(16, 16, Qt::red, JpegKind::Progressive),
                                     8000, 6000),
         1},
    };
    for (const auto& c : cases) {
        const int64_t fileSize = 100 + int64_t(c.count) * (c.jpeg.size() + 16);
        EXPECT_EQ(PicturesTaken(fileSize, LayoutOf(c.jpeg), c.count), c.count) << c.name;
    }

    // Twenty stages of 1920 x 1080 whose whole pictures are mosaic: each block holds its pixels.
    const QByteArray jpeg = Fixtures::MakeJpeg(1920, 1080);
    const int64_t block = int64_t(MosaicMask::StrideFor(1920)) * 1080;
    ReadBudget budget(100 + 20 * (jpeg.size() + 16 + block + 24));
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(budget.TakePicture(LayoutOf(jpeg)).isEmpty());
        EXPECT_TRUE(budget.TakeMosaic({0, 0, 1920, 1080}).isEmpty());
    }
}

TEST(ReadBudget, SmallHostileFilesRunOutAtOnce) {
    const auto picture = [](const QByteArray& jpeg) { return LayoutOf(jpeg); };
    const QByteArray tiny = Fixtures::WithAnnouncedSize(
        Fixtures::MakeJpeg(16, 16, Qt::red, JpegKind::Arithmetic), 8192, 8192);
    ASSERT_LT(tiny.size(), 400);

    // Ten such pictures in a file of 1.5 KB: the first takes the whole floor.
    EXPECT_EQ(PicturesTaken(1500, picture(tiny), 10), 1);
    // 499 scans over 64 mebipixels: not even the first.
    const QByteArray scans = Fixtures::WithAnnouncedSize(
        Fixtures::WithRepeatedLastScan(
            Fixtures::MakeJpeg(16, 16, Qt::red, JpegKind::ArithmeticProgressive), 489),
        8192, 8192);
    ASSERT_LT(scans.size(), 10000);
    EXPECT_EQ(PicturesTaken(scans.size() + 100, picture(scans), 1), 0);

    // A thousand empty blocks over 8192 x 8192 in 24 KB: sixteen whole-mask passes at most.
    ReadBudget mosaics(24 * 1000 + 500);
    int taken = 0;
    while (taken < 1000 && mosaics.TakeMosaic({0, 0, 8192, 8192}).isEmpty())
        ++taken;
    EXPECT_EQ(taken, 16);
    const QString why = mosaics.TakeMosaic({0, 0, 1, 1});
    EXPECT_TRUE(why.contains(QStringLiteral("more than the %1").arg(int64_t(1) << 30)))
        << why.toStdString();
}

// The reader takes every cost from the budget in file order and refuses the chunk that overdraws
// it, before decoding or applying it. Small limits keep the files small.
TEST(ReadProject, RefusesTheChunkThatOverdrawsTheBudget) {
    const int side = 256;
    const int64_t picture = side * side;
    ReadOptions threePictures;
    threePictures.limits.pixelFloor = 3 * picture;
    threePictures.limits.pixelsPerByte = 0;
    ReadOptions tenMasks;
    tenMasks.limits.mosaicFloor = 10 * picture;
    tenMasks.limits.mosaicPerByte = 0;
    ReadOptions littleWork;
    littleWork.limits.scanWorkFloor = 20 * picture;
    littleWork.limits.scanWorkPerByte = 0;

    struct Case {
        const char* name;
        QByteArray file;
        ReadOptions options;
        uint32_t chunk;
        int refusedAt; // which chunk of that type
        const char* reason;
        int stage;
    };
    const Case cases[] = {
        {"tiny pictures announcing large sizes",
         Fixtures::TinyPicturesAnnouncingHugeSizes(10, side), threePictures, 0xFF00, 3, "pixels",
         4},
        {"the same picture again and again", Fixtures::RepeatedPicture(10, side), threePictures,
         0xFF00, 3, "pixels", 1},
        {"many scans", Fixtures::ManyScansOverAHugePicture(60, side), littleWork, 0xFF00, 0,
         "60 scans", 1},
        {"empty mosaic blocks over the whole picture",
         Fixtures::EmptyMosaicsOverAHugePicture(100, side), tenMasks, 0xFF01, 10, "mask pixels", 1},
    };
    for (const auto& c : cases) {
        Project p;
        Outcome error;
        EXPECT_FALSE(Fixtures::ReadBytes(c.file, p, &error, nullptr, c.options)) << c.name;
        EXPECT_EQ(error.offset, Fixtures::ChunkOffset(c.file, c.chunk, c.refusedAt)) << c.name;
        EXPECT_TRUE(error.reason.contains(QLatin1String(c.reason))) << error.reason.toStdString();
        EXPECT_TRUE(error.reason.contains(QStringLiteral("stage %1:").arg(c.stage)))
            << error.reason.toStdString();
    }

    // Blocks that cannot be applied cost nothing, and a block counts only inside the picture.
    Fixtures::ZmkBuilder file;
    file.Headers(1);
    for (int i = 0; i < 20; ++i)
        file.Mosaic(1, Rect{0, 0, side, side}, {}); // before the picture: dropped
    file.StagePicture(1, Fixtures::MakeJpeg(side, side));
    for (int i = 0; i < 10; ++i)
        file.Mosaic(1, Rect{side / 2, 0, 3 * side / 2, side}, {}); // half outside
    Project p;
    Outcome error;
    EXPECT_TRUE(Fixtures::ReadBytes(file.End().Pad().Bytes(), p, &error, nullptr, tenMasks))
        << error.reason.toStdString();
}

// What the read leaves of the scan work is what composing and encoding a view may take: five
// sample passes a pixel. Small limits keep the pictures small.
TEST(ReadBudget, AViewIsHeldToWhatTheReadLeft) {
    const int side = 256;
    const int64_t pass = int64_t(side) * side;
    ReadOptions options;
    options.limits.scanWorkFloor = 24 * pass;
    options.limits.viewWorkPerPixel = 6;
    options.limits.scanWorkPerByte = 0;
    using Fixtures::Progression;
    struct Case {
        Progression progression;
        double passes; // what reading the picture takes
        bool viewFits;
    };
    // Baseline CMYK leaves 17.75 passes; kept after a DC scan and smoothed, its coefficients
    // leave 1.69: the view needs 6.
    for (const Case c :
         {Case{Progression::Baseline, 6.25, true}, Case{Progression::DcScans, 22.3125, false}}) {
        ReadBudget left(0);
        options.budgetLeft = &left;
        Project p;
        Outcome error;
        const QByteArray file = Fixtures::OneStage(
            Fixtures::FourComponentJpeg(Fixtures::Inks::Cmyk, c.progression, side, side));
        ASSERT_TRUE(Fixtures::ReadBytes(file, p, &error, nullptr, options))
            << error.reason.toStdString();
        EXPECT_EQ(left.ScanWorkAllowance(), 24 * pass);
        const QString over = left.TakeView(side, side);
        EXPECT_EQ(over.isEmpty(), c.viewFits) << over.toStdString();
        if (!c.viewFits) {
            EXPECT_EQ(over, QStringLiteral("its view of 256 x 256 pixels would bring the work for "
                                           "this file to %1 sample passes, more than the %2 a "
                                           "file of %3 bytes may take")
                                .arg(int64_t(c.passes * pass) + 6 * pass)
                                .arg(24 * pass)
                                .arg(file.size()));
        }
    }
    // The default limits: the floor holds the largest picture in 4:2:0 and its view, not a
    // baseline picture of four components and its view.
    struct Large {
        QByteArray jpeg;
        bool viewFits;
    };
    const Large large[] = {
        {Fixtures::WithAnnouncedSize(Fixtures::MakeJpeg(16, 16), 8192, 8192), true},
        {Fixtures::FourComponentJpeg(Fixtures::Inks::Cmyk, Progression::Baseline, 8192, 8192),
         false},
    };
    for (const Large& l : large) {
        ReadBudget budget(0);
        EXPECT_TRUE(budget.TakePicture(LayoutOf(l.jpeg)).isEmpty());
        EXPECT_EQ(budget.TakeView(8192, 8192).isEmpty(), l.viewFits);
    }
}

TEST(ReadProject, RefusesManyScansOverAHugePictureBeforeDecodingIt) {
    // With the real limits; the refusal comes before any raster is made, so this stays cheap.
    const QByteArray file = Fixtures::ManyScansOverAHugePicture(499, 8192);
    ASSERT_LT(file.size(), 10000);
    Project p;
    Outcome error;
    EXPECT_FALSE(Fixtures::ReadBytes(file, p, &error));
    EXPECT_EQ(error.offset, 72);
    EXPECT_TRUE(error.reason.startsWith(
        QStringLiteral("ChunkStagePicture: stage 1: its picture's 499 scans")))
        << error.reason.toStdString();
    EXPECT_TRUE(p.Stages[0]->JpegData().isEmpty());
}

QByteArray& ManyStages() {
    static QByteArray file = [] {
        // 1500 pictures of 512 x 512: 1.5 GB of rasters from a file of 7 MB.
        const QByteArray jpeg = Fixtures::MakeJpeg(512, 512);
        Fixtures::ZmkBuilder b;
        b.Headers(1500);
        for (int s = 1; s <= 1500; ++s)
            b.StagePicture(uint32_t(s), jpeg);
        return b.End().Bytes();
    }();
    return file;
}

TEST(ReadProject, RunningOutOfMemoryIsARefusalWithAReason) {
    ManyStages();
    const int status = Fixtures::InChildWithLimitedMemory(size_t(400) << 20, [] {
        Project p;
        Outcome error;
        if (Fixtures::ReadBytes(ManyStages(), p, &error))
            return 1;
        std::fprintf(stderr, "%s at %lld\n", qPrintable(error.reason),
                     static_cast<long long>(error.offset));
        return error.reason.contains(QLatin1String("memory"), Qt::CaseInsensitive) ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

void* volatile sink; // keeps the compiler from dropping the allocations

TEST(StagePicture, NoMemoryLeftIsFalseNeverACrash) {
    static const QByteArray jpeg = Fixtures::MakeJpeg(64, 48);
    static const QImage picture = Fixtures::PatternImage(64, 48);
    const int status = Fixtures::InChildWithLimitedMemory(size_t(32) << 20, [] {
        // Take every block that can be had, large ones first, so that the small allocations of
        // a picture or thumbnail find nothing either.
        for (size_t size = size_t(1) << 20; size >= 16; size /= 4) {
            for (void* p = std::malloc(size); p; p = std::malloc(size))
                sink = p;
        }
        const QImage thumb = Stage::MakeThumbnail(picture);
        if (!thumb.isNull() && thumb.size() != QSize(80, 80))
            return 1;
        Stage stage;
        try {
            if (stage.LoadPicture(jpeg.constData(), jpeg.size()))
                return 2;
        } catch (const std::bad_alloc&) {
            return 3;
        }
        return stage.JpegData().isEmpty() ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
