#include "StageWindowFixture.h"
#include "view/StageComposer.h"
#include "StageWindowParts.h"

#include <QComboBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;

class StageZoom : public StageWindowFixture {
protected:
    void ChooseMode(EditMode mode) { QTest::mouseClick(Parts(form).modeButton(mode), Qt::LeftButton); }
    QScrollBar* HBar() const { return Parts(form).view()->horizontalScrollBar(); }
    QScrollBar* VBar() const { return Parts(form).view()->verticalScrollBar(); }
    QImage Screen() const { return View()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

    void AddAction(const Rect& r) {
        stage->InsertAction(0, std::make_unique<ActionText>(r, QByteArray("a")));
        Parts(form).RedrawRect(Parts(form).composer().WholePicture());
    }

    // Ctrl with the wheel over a point of the viewport.
    void CtrlWheel(QPoint inViewport, int clicks) {
        const QPointF at = View()->mapFrom(Parts(form).view()->viewport(), inViewport);
        QWheelEvent wheel(at, View()->mapToGlobal(at), QPoint(), QPoint(0, 120 * clicks),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &wheel);
    }

    // The picture pixel shown under a point of the viewport.
    QPoint PictureUnder(QPoint inViewport) const {
        return View()->ToPicture(QPointF(View()->mapFrom(Parts(form).view()->viewport(), inViewport)));
    }

    void Key(const QKeySequence& keys) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keySequence(form, keys);
    }
};

// The rules themselves are tested on Zoom (tests/view); the widget follows them.
TEST(StageImageZoom, TheWidgetTakesThePictureSizeAtTheZoomAndMapsThroughIt) {
    StageImage view;
    view.SetRaster(nullptr, {0, 0, 100, 60});
    // A partly covered last pixel is left out.
    const std::pair<Zoom, QSize> sizes[] = {{{1, 1}, {100, 60}}, {{4, 1}, {400, 240}},
                                            {{1, 8}, {12, 7}},   {{2, 3}, {66, 40}},
                                            {{1, 3}, {33, 20}}};
    for (const auto& [zoom, size] : sizes) {
        view.SetZoom(zoom);
        EXPECT_EQ(view.size(), size) << zoom.num << "/" << zoom.den;
    }
    view.SetZoom({4, 1});
    EXPECT_EQ(view.ToPicture(QPointF(-5, 7)), QPoint(-2, 1));
    view.SetZoom({2, 3});
    EXPECT_EQ(view.ToPicture(QPointF(3, 0)), QPoint(4, 0));
    EXPECT_EQ(view.ToView(Rect{1, 1, 4, 2}), QRect(0, 0, 3, 2));
    EXPECT_EQ(view.ToPicture(QRect(0, 0, 3, 2)), (Rect{0, 0, 5, 3}));
    view.SetZoom({0, 1}); // no scale: refused
    EXPECT_EQ(view.GetZoom(), (Zoom{2, 3}));
}

TEST_F(StageZoom, MouseEventsOnAZoomedViewWorkOnPicturePixels) {
    Open(200, 150);
    ChooseMode(EditMode::EditMosaic);
    Parts(form).penSizeSlider()->setValue(1);
    Parts(form).ZoomTo({4, 1});
    EXPECT_EQ(View()->size(), QSize(800, 600));
    Press(Qt::LeftButton, 43, 23); // picture (10, 5)
    Release(Qt::LeftButton, 43, 23);
    EXPECT_EQ(stage->Mask().Bounds(), (Rect{9, 4, 11, 6}));

    // The pen's radius stays in picture pixels at any zoom.
    Parts(form).ZoomTo({1, 4});
    Parts(form).penSizeSlider()->setValue(5);
    Press(Qt::LeftButton, 10, 9); // picture (40, 36)
    Release(Qt::LeftButton, 10, 9);
    EXPECT_EQ(stage->Mask().Bounds(), (Rect{9, 4, 11, 6}).United({35, 31, 45, 41}));
    Press(Qt::RightButton, 2, 1); // picture (8, 4): erases the first disc
    Release(Qt::RightButton, 2, 1);
    EXPECT_EQ(stage->Mask().Bounds(), (Rect{35, 31, 45, 41}));
}

TEST_F(StageZoom, OneToOneShowsExactlyTheComposedPixelsAndCtrlZeroComesBack) {
    Open(160, 120, QColor(10, 200, 30));
    AddAction({20, 20, 90, 70});
    const QImage composed = View()->Raster().copy();
    EXPECT_EQ(Screen(), composed);

    Parts(form).ZoomTo({3, 1});
    EXPECT_FALSE(Parts(form).composer().FramesShown());
    Key(QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_TRUE(Parts(form).zoom().IsOne());
    EXPECT_EQ(Parts(form).zoomBox()->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(View()->size(), QSize(160, 120));
    EXPECT_EQ(View()->Raster(), composed);
    EXPECT_EQ(Screen(), composed);
}

TEST_F(StageZoom, WholeNumberZoomsShowEachPicturePixelAsASquare) {
    auto shown = std::make_unique<Stage>();
    const QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(41, 29));
    ASSERT_TRUE(shown->LoadPicture(jpeg.constData(), jpeg.size()));
    Show(std::move(shown));
    const QImage composed = View()->Raster().copy();
    // Every whole-number step, and 5, which only fitting a small picture gives.
    for (int n : {2, 3, 4, 5, 6, 8}) {
        Parts(form).ZoomTo({n, 1});
        const QImage screen = Screen();
        ASSERT_EQ(screen.size(), QSize(41 * n, 29 * n)) << "zoom " << n;
        int wrong = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                wrong += At(screen, x, y) != At(composed, x / n, y / n);
        EXPECT_EQ(wrong, 0) << "zoom " << n;
    }
}

TEST_F(StageZoom, ZoomKeysAndTheBoxGoThroughTheSteps) {
    Open(300, 200);
    Key(QKeySequence::ZoomIn);
    EXPECT_EQ(Parts(form).zoom(), (Zoom{2, 1}));
    EXPECT_EQ(Parts(form).zoomBox()->currentText(), QStringLiteral("200%"));
    Key(QKeySequence::ZoomOut);
    Key(QKeySequence::ZoomOut);
    EXPECT_EQ(Parts(form).zoom(), (Zoom{2, 3}));
    for (int i = 0; i < 8; ++i)
        Key(QKeySequence::ZoomOut);
    EXPECT_EQ(Parts(form).zoom(), (Zoom{1, 8})); // the smallest step holds
    EXPECT_EQ(Parts(form).zoomBox()->currentText(), QStringLiteral("12.5%"));

    Parts(form).zoomBox()->activated(8);
    EXPECT_EQ(Parts(form).zoom(), (Zoom{4, 1}));
    // Fitting shows all of the picture in the scroll area, as large as it goes.
    Parts(form).zoomBox()->activated(Parts(form).zoomBox()->count() - 1);
    EXPECT_TRUE(Parts(form).zoomFits());
    const QSize room = Parts(form).view()->maximumViewportSize();
    EXPECT_LE(View()->width(), room.width());
    EXPECT_LE(View()->height(), room.height());
    EXPECT_TRUE(View()->width() >= room.width() - 1 || View()->height() >= room.height() - 1);
    // From a fitted zoom the next step is the neighbouring one.
    const Zoom fitted = Parts(form).zoom();
    Key(QKeySequence::ZoomIn);
    EXPECT_FALSE(Parts(form).zoomFits());
    EXPECT_TRUE(fitted < Parts(form).zoom());
    Key(QKeySequence::ZoomOut);
    EXPECT_FALSE(fitted < Parts(form).zoom());
}

TEST_F(StageZoom, CtrlWheelKeepsThePicturePointUnderThePointer) {
    Open(1200, 900);
    HBar()->setValue(300);
    VBar()->setValue(200);
    const QPoint pointer(200, 100);
    ASSERT_EQ(PictureUnder(pointer), QPoint(500, 300));

    CtrlWheel(pointer, 1);
    EXPECT_EQ(Parts(form).zoom(), (Zoom{2, 1}));
    EXPECT_EQ(PictureUnder(pointer), QPoint(500, 300));
    CtrlWheel(pointer, 2);
    EXPECT_EQ(Parts(form).zoom(), (Zoom{4, 1}));
    EXPECT_EQ(PictureUnder(pointer), QPoint(500, 300));
    CtrlWheel(pointer, -4);
    EXPECT_EQ(Parts(form).zoom(), (Zoom{2, 3}));
    const QPoint under = PictureUnder(pointer);
    EXPECT_LE(std::abs(under.x() - 500), 1);
    EXPECT_LE(std::abs(under.y() - 300), 1);

    // A wheel without Ctrl is left to the scroll area.
    QWheelEvent wheel(QPointF(pointer), View()->mapToGlobal(QPointF(pointer)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(Parts(form).zoom(), (Zoom{2, 3}));
}

TEST_F(StageZoom, FramesAndNumbersKeepTheirScreenSizeAtEveryZoom) {
    Open(800, 480);
    AddAction({80, 80, 400, 240});
    struct Case {
        Zoom zoom;
        int left, top; // where the frame's corner falls on the screen
    };
    for (const Case& c : {Case{{1, 8}, 10, 10}, Case{{2, 3}, 53, 53}, Case{{4, 1}, 320, 320}}) {
        Parts(form).ZoomTo(c.zoom);
        HBar()->setValue(0);
        VBar()->setValue(0);
        const QImage screen = Screen();
        const int y = c.top + 10; // down the left edge
        EXPECT_EQ(At(screen, c.left - 2, y), kWhite) << c.zoom.num << "/" << c.zoom.den;
        for (int x = c.left - 1; x <= c.left + 1; ++x)
            EXPECT_EQ(At(screen, x, y), kBlack) << c.zoom.num << "/" << c.zoom.den << " x " << x;
        EXPECT_EQ(At(screen, c.left + 2, y), kWhite) << c.zoom.num << "/" << c.zoom.den;
        // The number "0" is drawn beside the corner, at the font's own size.
        int dark = 0;
        for (int ny = c.top + 5; ny < c.top + 25; ++ny)
            for (int nx = c.left + 5; nx < c.left + 25; ++nx)
                dark += qGray(screen.pixel(nx, ny)) < 128;
        EXPECT_GT(dark, 4) << c.zoom.num << "/" << c.zoom.den;
    }
    // The mosaic view has no frames at any zoom.
    ChooseMode(EditMode::EditMosaic);
    Parts(form).ZoomTo({1, 8});
    EXPECT_EQ(At(Screen(), 10, 20), kWhite);
}

TEST_F(StageZoom, HandlesStayWithinTwoScreenPixelsInAReducedView) {
    Open(400, 300);
    AddAction({42, 40, 200, 120});
    ChooseMode(EditMode::EditActionText);
    Parts(form).ZoomTo({1, 4});
    // Screen x 11 shows picture x 44, two pixels from the edge at 42: within two screen pixels.
    Move(11, 20);
    EXPECT_EQ(View()->PointerShape(), Qt::SizeHorCursor);
    Move(13, 20); // picture 52: inside, away from the edge
    EXPECT_EQ(View()->PointerShape(), Qt::ArrowCursor);
    Press(Qt::LeftButton, 11, 20);
    Move(21, 20);
    Release(Qt::LeftButton, 21, 20);
    EXPECT_EQ(stage->ActionTexts()[0]->GetRect(), (Rect{82, 40, 200, 120}));
}

TEST_F(StageZoom, ScrollingAnEnlargedViewRepaintsOnlyTheStripComingIntoView) {
    Open(400, 300);
    Parts(form).ZoomTo({4, 1});
    QApplication::processEvents();
    const QSize viewport = Parts(form).view()->viewport()->size();
    View()->ClearPaintedArea();
    VBar()->setValue(VBar()->value() + 40);
    QApplication::processEvents();
    EXPECT_GT(View()->PaintedArea(), 0);
    EXPECT_LE(View()->PaintedArea(), qint64(viewport.width()) * 40);
    View()->ClearPaintedArea();
    // Zoomed in around the middle, the view may stand at its right end: the strip comes from
    // the left.
    HBar()->setValue(HBar()->value() - 24);
    QApplication::processEvents();
    EXPECT_GT(View()->PaintedArea(), 0);
    EXPECT_LE(View()->PaintedArea(), qint64(viewport.height()) * 24);
}

// Away from 1:1 the view draws each frame as the composer draws one at 1:1, around the screen
// pixels its corners fall on: the window at any zoom and `zmk render` share one frame look.
TEST_F(StageZoom, ZoomedFramesAreTheComposersFramesOnScreenPixels) {
    Open(300, 210);
    const Rect rects[] = {{30, 40, 150, 120}, {200, 180, 120, 90}, {60, 60, 61, 62}};
    for (const Rect& r : rects)
        stage->AddLoadedAction("a", r);
    Parts(form).RedrawRect(Parts(form).composer().WholePicture());
    for (const Zoom zoom : {Zoom{2, 1}, Zoom{2, 3}, Zoom{1, 3}}) {
        Parts(form).ZoomTo(zoom);
        const QImage screen = Screen();
        // The same frames composed at 1:1 over a white picture of the screen's size.
        Stage onScreen;
        const QByteArray jpeg = Fixtures::MakeJpeg(screen.width(), screen.height(), Qt::white,
                                                   Fixtures::JpegKind::Baseline, 100);
        ASSERT_TRUE(onScreen.LoadPicture(jpeg.constData(), jpeg.size()));
        for (const Rect& r : rects)
            onScreen.AddLoadedAction("a", {zoom.ToViewFloor(r.left), zoom.ToViewFloor(r.top),
                                           zoom.ToViewFloor(r.right), zoom.ToViewFloor(r.bottom)});
        StageComposer composer(onScreen, View()->font());
        composer.Compose(composer.WholePicture());
        int wrong = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                wrong += At(screen, x, y) != At(composer.Raster(), x, y);
        EXPECT_EQ(wrong, 0) << zoom.num << "/" << zoom.den;
    }
}

} // namespace
