#include "HostileFiles.h"
#include "JpegEdits.h"
#include "JpegFixtures.h"
#include "MemoryLimit.h"
#include "StageFixtures.h"
#include "ZmkBuilder.h"
#include "projectfile/ProjectFile.h"
#include "projectfile/ReadBudget.h"
#include "stage/JpegLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // The simple progression: ten scans, eight passes over the pixels in all.
    const JpegLayout progressive = LayoutOf(Fixtures::MakeJpeg(64, 32, Qt::red, JpegKind::Progressive));
    EXPECT_TRUE(progressive.progressive);
    EXPECT_EQ(progressive.scans, 10);
    EXPECT_EQ(progressive.scanWork, 8 * 64 * 32);

    // Partial blocks count whole; every repeated scan counts again, whatever its size in bytes.
    const QByteArray arithmetic = Fixtures::MakeJpeg(9, 9, Qt::red, JpegKind::ArithmeticProgressive);
    const JpegLayout repeated = LayoutOf(Fixtures::WithRepeatedLastScan(arithmetic, 90));
    EXPECT_TRUE(repeated.arithmetic);
    EXPECT_EQ(repeated.scans, 100);
    EXPECT_EQ(repeated.samples, 16 * 16 + 2 * 8 * 8);
    EXPECT_EQ(repeated.scanWork, LayoutOf(arithmetic).scanWork + 90 * 16 * 16);

    const JpegLayout grey = LayoutOf(Fixtures::MakeJpeg(17, 8, Qt::red, JpegKind::Greyscale));
    EXPECT_EQ(grey.samples, 24 * 8);

    JpegLayout none;
    EXPECT_FALSE(JpegLayout::Read(reinterpret_cast<const uint8_t*>("\xFF\xD8\xFF\xD9"), 4, none));
    EXPECT_FALSE(JpegLayout::Read(nullptr, 0, none));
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
         Fixtures::TinyPicturesAnnouncingHugeSizes(10, side), threePictures, 0xFF00, 3, "pixels", 4},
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

// What the read leaves of the scan work is what composing and encoding a view may take: nine
// sample passes a pixel. Small limits keep the pictures small.
TEST(ReadBudget, AViewIsHeldToWhatTheReadLeft) {
    const int side = 256;
    const int64_t pass = int64_t(side) * side;
    ReadOptions options;
    options.limits.scanWorkFloor = 16 * pass;
    options.limits.viewWorkPerPixel = 6;
    options.limits.scanWorkPerByte = 0;
    struct Case {
        int cmykScans;
        bool viewFits;
    };
    // One scan of four components leaves 12 passes, three leave 4: the view needs 6.
    for (const Case c : {Case{1, true}, Case{3, false}}) {
        ReadBudget left(0);
        options.budgetLeft = &left;
        Project p;
        Outcome error;
        ASSERT_TRUE(Fixtures::ReadBytes(Fixtures::CmykScansOverAHugePicture(c.cmykScans, side), p,
                                        &error, nullptr, options))
            << error.reason.toStdString();
        EXPECT_EQ(left.ScanWorkAllowance(), 16 * pass);
        const QString over = left.TakeView(side, side);
        EXPECT_EQ(over.isEmpty(), c.viewFits) << over.toStdString();
        if (!c.viewFits) {
            EXPECT_EQ(over, QStringLiteral("its view of 256 x 256 pixels would bring the work for "
                                           "this file to %1 sample passes, more than the %2 a "
                                           "file of %3 bytes may take")
                                .arg(18 * pass)
                                .arg(16 * pass)
                                .arg(Fixtures::CmykScansOverAHugePicture(3, side).size()));
        }
    }
    // The default limits: the floor holds a view of the largest picture and a third of its
    // samples decoded besides, not a whole pass of four components.
    ReadBudget fresh(0);
    EXPECT_TRUE(fresh.TakeView(8192, 8192).isEmpty());
    ReadBudget afterCmyk(0);
    JpegLayout cmyk;
    cmyk.width = cmyk.height = 8192;
    cmyk.components = 4;
    cmyk.scans = 1;
    cmyk.samples = cmyk.scanWork = int64_t(8192) * 8192 * 4;
    EXPECT_TRUE(afterCmyk.TakePicture(cmyk).isEmpty());
    EXPECT_FALSE(afterCmyk.TakeView(8192, 8192).isEmpty());
}

TEST(ReadProject, RefusesManyScansOverAHugePictureBeforeDecodingIt) {
    // With the real limits; the refusal comes before any raster is made, so this stays cheap.
    const QByteArray file = Fixtures::ManyScansOverAHugePicture(499, 8192);
    ASSERT_LT(file.size(), 10000);
    Project p;
    Outcome error;
    EXPECT_FALSE(Fixtures::ReadBytes(file, p, &error));
    EXPECT_EQ(error.offset, 72);
    EXPECT_TRUE(error.reason.startsWith(QStringLiteral("ChunkStagePicture: stage 1: its picture's 499 scans")))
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
        std::fprintf(stderr, "%s at %lld\n", qPrintable(error.reason), static_cast<long long>(error.offset));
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
