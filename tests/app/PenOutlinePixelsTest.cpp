#include "app/stage/OutlineRing.h"
#include "app/stage/StageImage.h"
#include "stage/PenDisc.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// The view's pixels in area as a paint of it draws them, into a picture of the area's size.
QImage Painted(StageImage& view, const QRect& area) {
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    view.Paint(painter, area);
    return image;
}

// What the outline must look like: the view without it, and over that the points of the disc's
// edge in black and, one pixel in, in white, each drawn where the area shows it.
QImage Expected(StageImage& view, QPoint centre, int radius, const QRect& area) {
    view.SetPenOutline(std::nullopt, 0);
    QImage image = Painted(view, area);
    view.SetPenOutline(centre, radius);
    const QRect box = view.PenOutlineBox();
    const OutlineRing dark(box.size());
    const OutlineRing light =
        box.width() > 4 && box.height() > 4 ? OutlineRing(box.size() - QSize(2, 2)) : OutlineRing();
    const auto put = [&](const OutlineRing& ring, QPoint topLeft, QRgb colour) {
        QPolygon points;
        ring.AppendPoints(topLeft, area, points);
        for (const QPoint& p : points)
            image.setPixel(p - area.topLeft(), colour);
    };
    put(dark, box.topLeft(), qRgb(0, 0, 0));
    put(light, box.topLeft() + QPoint(1, 1), qRgb(255, 255, 255));
    return image;
}

// Whichever way the outline is drawn (its points, or a picture of them kept for the box), a paint
// gives the same pixels, for the whole box and for parts of it, at every zoom and for pens too
// large to keep a picture of.
TEST(PenOutlinePixels, AreTheEdgePointsOverThePictureInEveryExposedPart) {
    QImage raster(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            raster.setPixel(x, y, qRgb(x & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
    struct Case {
        Zoom zoom;
        int radius;
    };
    const Case cases[] = {{{1, 4}, 20}, {{1, 1}, 1},  {{1, 1}, 2},  {{1, 1}, 50},
                          {{4, 1}, 10}, {{8, 1}, 50}, {{16, 1}, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.zoom.num << "/" << c.zoom.den << " radius " << c.radius);
        StageImage view;
        view.SetRaster(&raster, Rect{0, 0, raster.width(), raster.height()});
        view.SetZoom(c.zoom);
        const QPoint centre(120, 90);
        view.SetPenOutline(centre, c.radius);
        const QRect box = view.PenOutlineBox();
        ASSERT_FALSE(box.isNull());
        const QRect areas[] = {
            box,
            box.adjusted(-7, -5, 9, 3),
            QRect(box.left() - 3, box.center().y() - 2, box.width() / 2, 5),
            QRect(box.center(), box.bottomRight() + QPoint(4, 4)),
        };
        for (const QRect& area : areas) {
            SCOPED_TRACE(testing::Message() << area.x() << "," << area.y() << " " << area.width()
                                            << "x" << area.height());
            const QImage painted = Painted(view, area);
            EXPECT_EQ(painted, Expected(view, centre, c.radius, area));
        }
    }
}

} // namespace
