#include "JpegFixtures.h"
#include "MemoryLimit.h"
#include "stage/Stage.h"
#include "view/StageComposer.h"

#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr QRgb kSentinel = 0xFF00FF; // never composed from a white or green picture

// A stage with a flat picture and its composer, without any window.
class Composer : public ::testing::Test {
protected:
    StageComposer& Open(int width, int height, QColor colour = Qt::white) {
        stage = std::make_unique<Stage>();
        const QByteArray jpeg =
            Fixtures::MakeJpeg(width, height, colour, Fixtures::JpegKind::Baseline, 100);
        EXPECT_TRUE(stage->LoadPicture(jpeg.constData(), jpeg.size()));
        composer = std::make_unique<StageComposer>(*stage);
        composer->Compose(composer->WholePicture());
        return *composer;
    }
    void ComposeAll() { composer->Compose(composer->WholePicture()); }
    QRgb Shown(int x, int y) const { return composer->Raster().pixel(x, y) & 0xFFFFFF; }
    QRgb Picture(int x, int y) const { return stage->ImageBuffer().pixel(x, y) & 0xFFFFFF; }
    void Fill(QRgb colour) { composer->Raster().fill(colour); }

    std::unique_ptr<Stage> stage;
    std::unique_ptr<StageComposer> composer;
};

TEST_F(Composer, StartsWithThePlainPictureInTheAddMode) {
    Open(64, 48, QColor(10, 200, 30));
    EXPECT_EQ(composer->Mode(), EditMode::AddActionText);
    EXPECT_FALSE(composer->MosaicOnly());
    EXPECT_EQ(composer->WholePicture(), (Rect{0, 0, 64, 48}));
    EXPECT_EQ(composer->Raster(), stage->ImageBuffer().convertToFormat(QImage::Format_RGB32));
}

TEST_F(Composer, AStageWithoutAPictureShowsTheLayoutsWhiteArea) {
    Stage empty;
    StageComposer c(empty);
    EXPECT_EQ(c.WholePicture(), (Rect{0, 0, 513, 281}));
    EXPECT_EQ(c.Compose({0, 0, 1000, 1000}), (Rect{0, 0, 513, 281}));
    EXPECT_EQ(c.Raster().pixel(512, 280) & 0xFFFFFF, 0xFFFFFFu);
}

// Which changes of the mode and of the mosaic-only choice change what the view shows.
TEST_F(Composer, OnlySwitchesToOrFromTheMosaicOverlayChangeTheView) {
    using M = EditMode;
    struct Case {
        M from, to;
        bool changes;
    };
    const Case cases[] = {
        {M::AddActionText, M::EditActionText, false}, {M::EditActionText, M::AddActionText, false},
        {M::AddActionText, M::EditMosaic, true},      {M::EditActionText, M::EditMosaic, true},
        {M::EditMosaic, M::AddActionText, true},      {M::EditMosaic, M::EditActionText, true},
        {M::EditMosaic, M::EditMosaic, false},        {M::AddActionText, M::AddActionText, false},
    };
    Open(8, 8);
    for (const Case& c : cases) {
        composer->SetMode(c.from);
        EXPECT_EQ(composer->SetMode(c.to), c.changes) << int(c.from) << " -> " << int(c.to);
        EXPECT_EQ(composer->Mode(), c.to);
    }
    composer->SetMode(M::AddActionText);
    EXPECT_FALSE(composer->SetMosaicOnly(true)); // remembered only
    EXPECT_FALSE(composer->SetMosaicOnly(true));
    EXPECT_TRUE(composer->MosaicOnly());
    composer->SetMode(M::EditMosaic);
    EXPECT_TRUE(composer->SetMosaicOnly(false));
    EXPECT_FALSE(composer->SetMosaicOnly(false));
}

TEST_F(Composer, MosaicIsShownInvertedOrAloneInBlackAndWhite) {
    Open(64, 48, QColor(10, 200, 30));
    ASSERT_EQ(Picture(5, 5), qRgb(10, 200, 30) & 0xFFFFFF) << "fixture colour not exact";
    stage->SetMosaicBit(5, 5, true);
    composer->SetMode(EditMode::EditMosaic);
    ComposeAll();
    EXPECT_EQ(Shown(5, 5), qRgb(245, 55, 225) & 0xFFFFFF);
    EXPECT_EQ(Shown(6, 5), Picture(6, 5));
    EXPECT_EQ(Shown(5, 6), Picture(5, 6));

    composer->SetMosaicOnly(true);
    ComposeAll();
    EXPECT_EQ(Shown(5, 5), 0xFFFFFFu);
    EXPECT_EQ(Shown(6, 5), 0u);
    EXPECT_EQ(Shown(63, 47), 0u);
}

TEST_F(Composer, MosaicOverWhiteShowsBlackAndAnEmptyMaskShowsThePictureOrBlack) {
    Open(40, 30);
    composer->SetMode(EditMode::EditMosaic);
    ComposeAll();
    EXPECT_EQ(composer->Raster(), stage->ImageBuffer().convertToFormat(QImage::Format_RGB32));
    stage->SetMosaicBit(39, 29, true);
    ComposeAll();
    EXPECT_EQ(Shown(39, 29), 0u);
    stage->SetMosaicBit(39, 29, false);
    composer->SetMosaicOnly(true);
    ComposeAll();
    for (const QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
        EXPECT_EQ(Shown(p.x(), p.y()), 0u);
}

// Every byte and word boundary of the mask against the overlay's fast paths.
TEST_F(Composer, MosaicOverlayFollowsTheMaskBitForBit) {
    Open(80, 3, QColor(10, 200, 30));
    const int lit[] = {0, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 79};
    for (int x : lit)
        stage->SetMosaicBit(x, 1, true);
    for (int x = 24; x < 32; ++x) // one full byte
        stage->SetMosaicBit(x, 2, true);
    composer->SetMode(EditMode::EditMosaic);
    const Rect clips[] = {{0, 0, 80, 3}, {3, 0, 70, 3}, {9, 1, 10, 3}};
    for (const Rect& clip : clips) {
        for (bool only : {false, true}) {
            composer->SetMosaicOnly(only);
            Fill(kSentinel);
            composer->Compose(clip);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 80; ++x) {
                    const bool inClip =
                        x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    const bool bit = stage->Mask().Bit(x, y);
                    const QRgb want = !inClip ? kSentinel
                                      : only  ? (bit ? 0xFFFFFFu : 0u)
                                              : (bit ? Picture(x, y) ^ 0xFFFFFF : Picture(x, y));
                    ASSERT_EQ(Shown(x, y), want) << x << ", " << y << " only " << only;
                }
        }
    }
}

TEST_F(Composer, FrameIsAThreePixelInvertedBandCentredOnTheBorder) {
    Open(120, 90);
    stage->AddLoadedAction({}, {20, 30, 80, 70});
    ComposeAll();
    const QRgb black = 0, white = 0xFFFFFF;
    // Across the left and right sides at y = 50, across the top and bottom at x = 60.
    const int xs[] = {18, 19, 20, 21, 22, 50, 78, 79, 80, 81, 82};
    const QRgb across[] = {white, black, black, black, white, white,
                           white, black, black, black, white};
    for (size_t i = 0; i < std::size(xs); ++i)
        EXPECT_EQ(Shown(xs[i], 50), across[i]) << "x = " << xs[i];
    const int ys[] = {28, 29, 30, 31, 32, 68, 69, 70, 71, 72};
    const QRgb down[] = {white, black, black, black, white, white, black, black, black, white};
    for (size_t i = 0; i < std::size(ys); ++i)
        EXPECT_EQ(Shown(60, ys[i]), down[i]) << "y = " << ys[i];
    // Corners: each pixel inverted once.
    EXPECT_EQ(Shown(19, 29), black);
    EXPECT_EQ(Shown(81, 71), black);
    EXPECT_EQ(Shown(82, 72), white);
    // Not in the mosaic mode.
    composer->SetMode(EditMode::EditMosaic);
    ComposeAll();
    EXPECT_EQ(Shown(20, 50), white);
}

TEST_F(Composer, CrossingFramesRestoreThePictureWhereTheyCross) {
    Open(200, 150, QColor(10, 200, 30));
    stage->AddLoadedAction({}, {20, 60, 120, 100});
    stage->AddLoadedAction({}, {60, 40, 160, 80});
    ComposeAll();
    for (int d = -1; d <= 1; ++d) {
        // Where the second's left side crosses the first's top side: inverted twice.
        EXPECT_EQ(Shown(60 + d, 60), Picture(60 + d, 60));
        EXPECT_EQ(Shown(60, 60 + d), Picture(60, 60 + d));
        // Where only one outline runs: inverted once.
        EXPECT_EQ(Shown(40, 60 + d), Picture(40, 60 + d) ^ 0xFFFFFF);
        EXPECT_EQ(Shown(60 + d, 50), Picture(60 + d, 50) ^ 0xFFFFFF);
    }
}

// Draws what a label should look like on a copy of the picture.
QImage ReferenceLabel(const QImage& picture, int x, int y, int number) {
    QImage reference = picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&reference);
    painter.setFont(QFont());
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, y, 100, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     QString::number(number));
    return reference;
}

TEST_F(Composer, LabelsNumberTheFramesFromFrontToBack) {
    Open(300, 100);
    const Rect rects[] = {{10, 10, 90, 90}, {110, 10, 190, 90}, {210, 10, 290, 90}};
    for (const Rect& r : rects)
        stage->AddLoadedAction({}, r);
    ComposeAll();

    auto labelShows = [&](const Rect& r, int number) {
        const QImage reference =
            ReferenceLabel(stage->ImageBuffer(), r.left + 5, r.top + 5, number);
        bool ink = false;
        for (int y = r.top + 3; y < r.top + 40; ++y)
            for (int x = r.left + 3; x < r.left + 40; ++x) {
                if ((reference.pixel(x, y) & 0xFFFFFF) != Shown(x, y))
                    return false;
                ink = ink || Shown(x, y) != Picture(x, y);
            }
        return ink;
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(labelShows(rects[i], i)) << i;
        EXPECT_FALSE(labelShows(rects[i], (i + 1) % 3)) << i;
    }

    // The front one moved to the back becomes 2, the others 0 and 1.
    ASSERT_TRUE(stage->RestackAction(0, 2));
    ComposeAll();
    EXPECT_TRUE(labelShows(rects[0], 2));
    EXPECT_TRUE(labelShows(rects[1], 0));
    EXPECT_TRUE(labelShows(rects[2], 1));
}

TEST_F(Composer, ARectanglePartlyOutsideThePictureComposesOnlyTheInside) {
    Open(60, 50);
    struct Case {
        Rect asked;
        Rect composed;
    };
    const Case cases[] = {
        {{-10, -10, 11, 11}, {0, 0, 11, 11}},
        {{55, 45, 100, 100}, {55, 45, 60, 50}},
        {{70, 70, 90, 90}, {}}, // wholly outside
        {{30, 30, 20, 20}, {}}, // inverted
    };
    for (const Case& c : cases) {
        Fill(kSentinel);
        EXPECT_EQ(composer->Compose(c.asked), c.composed);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) {
                const bool in = x >= c.composed.left && x < c.composed.right &&
                                y >= c.composed.top && y < c.composed.bottom;
                ASSERT_EQ(Shown(x, y), in ? Picture(x, y) : kSentinel) << x << ", " << y;
            }
    }
}

// Any small composition must give exactly what a full one gives there, also where it cuts
// through an outline's outer line or a label.
TEST_F(Composer, PartialCompositionsAgreeWithTheFullOne) {
    Open(160, 120, QColor(10, 200, 30));
    stage->AddLoadedAction({}, {20, 20, 100, 80});
    stage->AddLoadedAction({}, {40, 40, 41, 41});
    stage->AddLoadedAction({}, {90, 10, 150, 110});
    ComposeAll();
    const QImage full = composer->Raster().copy();
    const Rect cuts[] = {{0, 0, 19, 120},  {21, 0, 22, 120},  {101, 0, 103, 120},
                         {25, 25, 27, 27}, {44, 44, 48, 50},  {0, 79, 160, 81},
                         {95, 15, 97, 17}, {100, 30, 160, 32}};
    for (const Rect& c : cuts) {
        Fill(kSentinel);
        composer->Compose(c);
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
                ASSERT_EQ(Shown(x, y), full.pixel(x, y) & 0xFFFFFF)
                    << "cut (" << c.left << ", " << c.top << ") at " << x << ", " << y;
    }
}

TEST_F(Composer, ActionAreaCoversTheOutlineAndTheNumber) {
    Open(200, 150);
    // Reversed, as a file may hold it; and one so small that its number reaches far beyond it.
    const Rect rects[] = {{100, 50, 40, 20}, {10, 10, 12, 12}, {150, 100, 190, 140}};
    for (const Rect& r : rects) {
        stage->AddLoadedAction({}, r);
        ComposeAll();
        const Rect area = composer->ActionArea(0);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool inside =
                    x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                if (!inside) {
                    ASSERT_EQ(Shown(x, y), Picture(x, y)) << x << ", " << y;
                }
            }
        // Composing the area alone wipes the frame once it is gone.
        stage->TakeAction(0);
        composer->Compose(area);
        EXPECT_EQ(composer->Raster(), stage->ImageBuffer().convertToFormat(QImage::Format_RGB32));
    }
    stage->AddLoadedAction({}, rects[1]);
    EXPECT_GT(composer->ActionArea(0).right, 12 + 2);
    EXPECT_TRUE(composer->ActionArea(1).IsEmpty());
    EXPECT_TRUE(composer->ActionArea(-1).IsEmpty());
    // Where a frame was before a change: the same area for the rectangle the action text had.
    stage->AddLoadedAction({}, rects[0]);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(composer->FrameArea(stage->ActionAt(i)->GetRect(), i), composer->ActionArea(i));
    EXPECT_EQ(composer->FrameArea(rects[2], 7), composer->Frames().FrameArea(rects[2], 7));
    EXPECT_NE(composer->FrameArea(rects[0], 0), composer->FrameArea(rects[2], 0));
}

TEST_F(Composer, AReleasedRasterIsMadeAndComposedWholeAgainWhenNeeded) {
    Open(50, 40, QColor(10, 200, 30));
    stage->AddLoadedAction({}, {5, 5, 45, 35});
    ComposeAll();
    const QImage full = composer->Raster().copy();
    composer->ReleaseRaster();
    EXPECT_TRUE(composer->Raster().isNull());
    // Asked for a corner only, it composes all of it: nothing else would fill the rest.
    EXPECT_EQ(composer->Compose({0, 0, 2, 2}), (Rect{0, 0, 50, 40}));
    EXPECT_EQ(composer->Raster(), full);
}

// A raster handed over by another view holds that view's pixels: the first composition after it
// composes all of it, whatever it is asked for, and only a raster of the view's size is taken.
TEST_F(Composer, AnAdoptedRasterIsComposedWholeAndOnlyOfTheViewsSize) {
    Open(50, 40, QColor(10, 200, 30));
    stage->AddLoadedAction({}, {5, 5, 45, 35});
    ComposeAll();
    const QImage full = composer->Raster().copy();

    QImage given = composer->TakeRaster();
    EXPECT_TRUE(composer->Raster().isNull());
    given.fill(kSentinel);
    const uchar* bits = given.constBits();
    composer->AdoptRaster(std::move(given));
    EXPECT_EQ(composer->Compose({0, 0, 2, 2}), (Rect{0, 0, 50, 40}));
    EXPECT_EQ(composer->Raster().constBits(), bits) << "composed where it was handed";
    EXPECT_EQ(composer->Raster(), full);
    EXPECT_EQ(composer->Compose({0, 0, 2, 2}), (Rect{0, 0, 2, 2})) << "whole once only";

    // Refused: another size, a shared one, or while it has a raster of its own.
    // The array keeps a reference to each: only a detached copy is unshared.
    const QImage offered[] = {QImage(51, 40, QImage::Format_RGB32),
                              QImage(50, 40, QImage::Format_RGB32),
                              QImage(50, 40, QImage::Format_RGB32)};
    for (int i = 0; i < 3; ++i) {
        if (i < 2)
            composer->ReleaseRaster();
        QImage raster = offered[i];
        if (i != 1)
            raster.detach();
        const uchar* refused = raster.constBits();
        composer->AdoptRaster(std::move(raster));
        EXPECT_NE(composer->Raster().constBits(), refused) << i;
        ComposeAll();
        EXPECT_EQ(composer->Raster(), full) << i;
    }
}

void* volatile sink; // keeps the compiler from dropping the allocations

// With no memory left for the raster, composing writes nothing and the raster stays null, so
// the window and `zmk render` can say so instead of writing through a null image.
TEST(ComposerMemory, NoMemoryForTheRasterComposesNothing) {
    Stage stage;
    const QByteArray jpeg = Fixtures::MakeJpeg(4000, 4000);
    ASSERT_TRUE(stage.LoadPicture(jpeg.constData(), jpeg.size()));
    StageComposer composer(stage);
    const int status = Fixtures::InChildWithLimitedMemory(size_t(64) << 20, [&] {
        // Take every block that can be had, large ones first, freed heap included.
        for (size_t block = size_t(256) << 20; block >= 4096; block /= 2)
            while (void* p = std::malloc(block))
                sink = p;
        const Rect composed = composer.Compose(composer.WholePicture());
        return composed.IsEmpty() && composer.Raster().isNull() ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "128 + signal, or 1 when it composed";
    // With memory it composes as ever.
    EXPECT_EQ(composer.Compose(composer.WholePicture()), (Rect{0, 0, 4000, 4000}));
}

} // namespace
