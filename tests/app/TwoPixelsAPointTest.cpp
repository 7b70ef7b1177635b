#include "StageWindowFixture.h"
#include "StageWindowParts.h"

#include <QFontMetrics>
#include <QPixmap>

namespace {

// Run again by ctest with QT_SCALE_FACTOR=2 (a screen of two pixels a point); skipped otherwise.
class TwoPixelsAPoint : public StageWindowFixture {
protected:
    void SetUp() override {
        StageWindowFixture::SetUp();
        if (qApp->devicePixelRatio() < 2.0)
            GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
    }
};

TEST_F(TwoPixelsAPoint, FrameNumbersAreDrawnOnTheScreensPixels) {
    auto loaded = std::make_unique<Stage>();
    const QByteArray jpeg =
        Fixtures::MakeJpeg(240, 180, Qt::white, Fixtures::JpegKind::Baseline, 100);
    ASSERT_TRUE(loaded->LoadPicture(jpeg.constData(), jpeg.size()));
    const Rect frame{20, 30, 150, 120};
    loaded->AddLoadedAction("front", {100, 100, 230, 170});
    loaded->AddLoadedAction("numbered 1", frame);
    Show(std::move(loaded));
    ASSERT_TRUE(Parts(form).zoom().IsOne());

    // The picture is composed plain: the frames are the view's, or a scaled copy of the raster
    // would show a blocky number.
    EXPECT_EQ(Shown(frame.left, frame.top + 20), 0xFFFFFFu);
    const QImage shown = View()->grab().toImage();
    ASSERT_EQ(shown.devicePixelRatio(), 2.0);
    const auto dark = [&](int x, int y) { return qGray(shown.pixel(x, y)) < 128; };
    EXPECT_TRUE(dark(2 * frame.left, 2 * (frame.top + 20))) << "the band, inverted white";

    // Where the number "1" goes, in device pixels: 2 by 2 blocks of one colour each are a
    // number drawn at one pixel a point and enlarged.
    const QFontMetrics metrics(View()->font());
    const QRect number(2 * (frame.left + 5), 2 * (frame.top + 5),
                       2 * metrics.horizontalAdvance(QLatin1Char('1')), 2 * metrics.height());
    int inked = 0, split = 0;
    for (int y = number.top(); y < number.bottom(); y += 2)
        for (int x = number.left(); x < number.right(); x += 2) {
            const int n = dark(x, y) + dark(x + 1, y) + dark(x, y + 1) + dark(x + 1, y + 1);
            inked += n > 0;
            const QRgb c = shown.pixel(x, y);
            split += c != shown.pixel(x + 1, y) || c != shown.pixel(x, y + 1) ||
                     c != shown.pixel(x + 1, y + 1);
        }
    EXPECT_GT(inked, 3) << "the number is shown";
    EXPECT_GT(split, 3) << "its edges fall between the points";

    // The mosaic mode shows no frames, composed or drawn.
    Parts(form).ChangeMode(EditMode::EditMosaic);
    const QImage mosaic = View()->grab().toImage();
    EXPECT_EQ(mosaic.pixel(2 * frame.left, 2 * (frame.top + 20)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(mosaic.pixel(number.topLeft() + QPoint(2, 4)) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace
