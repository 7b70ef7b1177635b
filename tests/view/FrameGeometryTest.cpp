#include "view/FrameGeometry.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

QImage White(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

std::string Name(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// The band is a 3-pixel line centred on the border whatever the rectangle's size or corner order:
// on white, the outline is black all through and the inside and outside stay white. Drawn on a
// raster (the composer) and through a painter (the zoomed view) it comes out alike.
TEST(FrameGeometry, TheBandInvertsEachOfItsPixelsOnceInEitherDrawing) {
    const Rect rects[] = {
        {10, 10, 30, 25}, {30, 25, 10, 10},                                     // reversed corners
        {10, 10, 11, 30}, {10, 10, 12, 30}, {10, 10, 13, 30}, {10, 10, 14, 30}, // thin
        {10, 10, 30, 13}, {10, 10, 10, 10}, {10, 10, 15, 15},
    };
    const Rect whole{0, 0, 40, 40};
    for (const Rect& rect : rects) {
        QImage raster = White(40, 40);
        FrameGeometry::InvertBand(raster, rect, whole);
        QImage painted = White(40, 40);
        {
            QPainter painter(&painted);
            FrameGeometry::InvertBand(painter, rect, whole);
        }
        EXPECT_EQ(raster, painted) << Name(rect);

        const Rect r = rect.Normalised();
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool nearSide =
                    (x >= r.left - 1 && x <= r.left + 1) || (x >= r.right - 1 && x <= r.right + 1);
                const bool nearEnd =
                    (y >= r.top - 1 && y <= r.top + 1) || (y >= r.bottom - 1 && y <= r.bottom + 1);
                const bool inX = x >= r.left - 1 && x <= r.right + 1;
                const bool inY = y >= r.top - 1 && y <= r.bottom + 1;
                const bool band = (nearSide && inY) || (nearEnd && inX);
                ASSERT_EQ(raster.pixel(x, y), band ? 0xFF000000 : kWhite)
                    << Name(rect) << " at " << x << ", " << y;
            }
        // The outline is exactly what the band reaches.
        EXPECT_EQ(FrameGeometry::Outline(rect),
                  (Rect{r.left - 1, r.top - 1, r.right + 2, r.bottom + 2}))
            << Name(rect);
    }
    // Only what lies inside the clip changes.
    QImage raster = White(40, 40);
    FrameGeometry::InvertBand(raster, {10, 10, 30, 25}, {0, 0, 20, 12});
    EXPECT_EQ(raster.pixel(19, 10), 0xFF000000);
    EXPECT_EQ(raster.pixel(20, 10), kWhite);
    EXPECT_EQ(raster.pixel(15, 12), kWhite);
    EXPECT_EQ(raster.pixel(10, 20), kWhite);
}

// A number's ink stays inside its box, and the box is as wide for 0 as for 99999, so that
// composing it wipes whatever number stood there before.
TEST(FrameGeometry, TheNumberBoxHoldsFiveDigitsAndAllOfTheInk) {
    const FrameGeometry frames(QGuiApplication::font());
    const Rect rect{20, 30, 60, 70};
    const QPoint origin = FrameGeometry::LabelOrigin(rect);
    EXPECT_EQ(origin, QPoint(25, 35));
    EXPECT_EQ(FrameGeometry::LabelOrigin({60, 70, 20, 30}), QPoint(65, 75)); // as the file has it
    EXPECT_EQ(frames.NumberBox(rect, 0), frames.NumberBox(rect, 99999));
    EXPECT_GT(frames.NumberBox(rect, 123456).right, frames.NumberBox(rect, 99999).right);
    EXPECT_GT(frames.NumberWidth(), 0);
    EXPECT_GT(frames.NumberHeight(), 0);
    for (int index : {0, 1, 7, 10, 48, 888, 12345, 99999, 888888}) {
        QImage image = White(200, 120);
        {
            QPainter painter(&image);
            frames.PrepareNumbers(painter);
            frames.DrawNumber(painter, rect, index);
        }
        const Rect box = frames.NumberBox(rect, index);
        bool ink = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == kWhite)
                    continue;
                ink = true;
                ASSERT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom)
                    << index << " at " << x << ", " << y;
            }
        EXPECT_TRUE(ink) << index;
    }
}

TEST(FrameGeometry, TheFrameAreaCoversTheBandAndTheNumber) {
    const FrameGeometry frames(QGuiApplication::font());
    const Rect rects[] = {{100, 50, 40, 20}, {10, 10, 12, 12}, {150, 100, 190, 140}};
    for (const Rect& r : rects)
        for (int index : {0, 9, 12345}) {
            const Rect area = frames.FrameArea(r, index);
            EXPECT_EQ(area.United(FrameGeometry::Outline(r)), area) << Name(r);
            EXPECT_EQ(area.United(frames.NumberBox(r, index)), area) << Name(r);
        }
    // A tiny frame's number reaches far past its outline.
    EXPECT_GT(frames.FrameArea({10, 10, 12, 12}, 0).right, 12 + 2);
}

// A repaint of the area a rectangle spans, grown by the margins, covers all of its frame.
TEST(FrameGeometry, TheRepaintMarginsReachAsFarAsAFrameDoes) {
    const FrameGeometry frames(QGuiApplication::font());
    const QMargins m = frames.RepaintMargins();
    const Rect rects[] = {{40, 20, 100, 50}, {10, 10, 12, 12}, {150, 100, 190, 140}, {5, 5, 5, 5}};
    for (const Rect& r : rects)
        for (int index : {0, 9, 12345, 99999}) {
            const Rect grown{r.left - m.left(), r.top - m.top(), r.right + m.right(),
                             r.bottom + m.bottom()};
            EXPECT_EQ(grown.United(frames.FrameArea(r, index)), grown) << Name(r) << " " << index;
        }
}

} // namespace
