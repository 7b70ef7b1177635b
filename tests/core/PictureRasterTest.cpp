#include "stage/PictureRaster.h"

#include "MemoryLimit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PictureRaster, EveryPixelIsItsOwnAndACopyDetachesOnWrite) {
    // Small ones from the allocator; large ones mapped, with a last huge page made whole or not.
    const QSize sizes[] = {{1, 1}, {640, 480}, {1280, 960}, {1920, 1080}, {2048, 1024}, {8191, 3},
                           {3, 700000}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        QImage raster = NewPictureRaster(size.width(), size.height());
        ASSERT_FALSE(raster.isNull());
        EXPECT_EQ(raster.format(), QImage::Format_RGB32);
        EXPECT_EQ(raster.size(), size);
        EXPECT_EQ(raster.bytesPerLine(), 4 * size.width());
        // Every byte can be written and keeps what was written.
        for (int y = 0; y < size.height(); ++y)
            std::memset(raster.scanLine(y), y & 0xFF, size_t(raster.bytesPerLine()));
        const int last = size.height() - 1;
        EXPECT_EQ(raster.constScanLine(last)[raster.bytesPerLine() - 1], uchar(last & 0xFF));

        QImage copy = raster;
        copy.setPixel(0, last, 0xFF123456);
        EXPECT_NE(copy.constBits(), raster.constBits());
        EXPECT_EQ(raster.pixel(0, last) & 0xFFFFFF, QRgb(0x010101u * uint(last & 0xFF)));
        EXPECT_EQ(copy.pixel(0, last), 0xFF123456u);
    }
}

TEST(PictureRaster, ALargeRasterGivesItsMemoryBackWhenLetGo) {
    const long long before = Fixtures::AddressSpaceKiB();
    ASSERT_GT(before, 0);
    // 300 rasters of 8 MB: 2.4 GB if a mapping were kept.
    for (int i = 0; i < 300; ++i) {
        QImage raster = NewPictureRaster(1920, 1080);
        ASSERT_FALSE(raster.isNull());
        raster.scanLine(i)[0] = 1;
    }
    EXPECT_LT(Fixtures::AddressSpaceKiB() - before, 64 * 1024);
}

TEST(PictureRaster, NoRasterOfNoPixels) {
    EXPECT_TRUE(NewPictureRaster(0, 10).isNull());
    EXPECT_TRUE(NewPictureRaster(10, -1).isNull());
}

} // namespace
