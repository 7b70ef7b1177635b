#include "StageFixtures.h"
#include "StageWindowFixture.h"
#include "stage/Cp932TextEdit.h"
#include "text/Cp932.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace {

constexpr QRgb kSentinel = 0xFF00FF; // never composed from a white or green picture

class StageWindow : public StageWindowFixture {
protected:
    QRadioButton* ModeButton(int index) {
        const auto buttons = form->findChild<QGroupBox*>(QStringLiteral("ModeSelector"))
                                 ->findChildren<QRadioButton*>();
        return buttons.at(index);
    }
    void ChooseMode(int index) { QTest::mouseClick(ModeButton(index), Qt::LeftButton); }
    QCheckBox* MosaicOnlyBox() { return form->findChild<QCheckBox*>(QStringLiteral("MosCheckBox")); }
    void ClickMosaicOnly() { QTest::mouseClick(MosaicOnlyBox(), Qt::LeftButton); }
    QSlider* Pen() { return form->findChild<QSlider*>(QStringLiteral("PenSize")); }
    void FillShown(QRgb colour) { View()->Raster().fill(colour); }
    bool Redrawn() const { return Shown(0, 0) != kSentinel; }
};

TEST_F(StageWindow, LayoutMatchesTheDesign) {
    Open(320, 240);
    form->SetStageNumber(3);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Stage 3"));
    EXPECT_EQ(form->size(), QSize(679, 455));

    auto* panel = form->findChild<QWidget*>(QStringLiteral("Panel1"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 679, 145));

    auto* modes = form->findChild<QGroupBox*>(QStringLiteral("ModeSelector"));
    ASSERT_TRUE(modes);
    EXPECT_EQ(modes->geometry(), QRect(8, 8, 169, 65));
    EXPECT_EQ(modes->title(), QStringLiteral("編集モード"));
    const QStringList items{QStringLiteral("アクションテキストの追加"),
                            QStringLiteral("アクションテキストの編集"),
                            QStringLiteral("モザイクの編集")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ModeButton(i)->text(), items[i]);
        EXPECT_EQ(ModeButton(i)->isChecked(), i == 0);
    }
    EXPECT_EQ(MosaicOnlyBox()->geometry(), QRect(16, 80, 161, 17));
    EXPECT_EQ(MosaicOnlyBox()->text(), QStringLiteral("モザイクだけ表示"));
    EXPECT_FALSE(MosaicOnlyBox()->isChecked());

    auto* penLabel = form->findChild<QLabel*>(QStringLiteral("PenLabel"));
    EXPECT_EQ(penLabel->pos(), QPoint(16, 104));
    EXPECT_EQ(penLabel->text(), QStringLiteral("モザイクペンの太さ:"));
    EXPECT_EQ(Pen()->geometry(), QRect(8, 120, 169, 17));
    EXPECT_EQ(Pen()->minimum(), 1);
    EXPECT_EQ(Pen()->maximum(), 50);
    EXPECT_EQ(Pen()->value(), 10);
    EXPECT_EQ(Pen()->tickInterval(), 1);
    EXPECT_EQ(Pen()->tickPosition(), QSlider::TicksBelow);

    auto* label1 = form->findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_EQ(label1->pos(), QPoint(184, 5));
    EXPECT_EQ(label1->text(), QStringLiteral("このステージで表示するテキスト"));
    auto* text = form->findChild<Cp932TextEdit*>(QStringLiteral("StageText"));
    EXPECT_EQ(text->geometry(), QRect(185, 24, 353, 105));

    auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->widget(), View());
    EXPECT_EQ(scroll->geometry(), QRect(0, 145, 679, 455 - 145));
    EXPECT_EQ(View()->size(), QSize(320, 240));
    EXPECT_EQ(View()->pos(), QPoint(0, 0));
}

TEST_F(StageWindow, PointerPositionsArePictureCoordinatesWhateverTheScrollPosition) {
    Open(1200, 900);
    auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
    scroll->horizontalScrollBar()->setValue(300);
    scroll->verticalScrollBar()->setValue(200);
    ASSERT_EQ(scroll->horizontalScrollBar()->value(), 300);
    ChooseMode(2);
    Pen()->setValue(1);
    // Pressed through the top-level window, as the window system delivers it.
    const QPoint inWindow = View()->mapTo(form, QPoint(400, 300));
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, inWindow);
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, inWindow);
    EXPECT_TRUE(stage->Mask().Bit(400, 300));
    EXPECT_EQ(stage->Mask().Bounds(), (Rect{399, 299, 401, 301}));
}

TEST_F(StageWindow, PenLabelShowsTheSizeAfterTheFirstChange) {
    Open(40, 40);
    auto* penLabel = form->findChild<QLabel*>(QStringLiteral("PenLabel"));
    Pen()->setValue(25);
    EXPECT_EQ(penLabel->text(), QStringLiteral("モザイクペンの太さ:25"));
    Pen()->setValue(1);
    EXPECT_EQ(penLabel->text(), QStringLiteral("モザイクペンの太さ:1"));
}

TEST_F(StageWindow, StageTextKeepsItsBytesUntilEditedAndThenWritesCp932WithCrLf) {
    stage = std::make_unique<Stage>();
    const QByteArray jpeg = Fixtures::MakeJpeg(40, 30);
    ASSERT_TRUE(stage->LoadPicture(jpeg.constData(), jpeg.size()));
    // A lone LF and a final CR LF: both must survive a window that only shows them.
    const QByteArray original = QByteArray("one\ntwo\r\n") + Cp932::FromQString(QStringLiteral("あ")).value() + "\r\n";
    stage->SetStageText(original);
    Show();
    auto* text = form->findChild<Cp932TextEdit*>(QStringLiteral("StageText"));
    EXPECT_EQ(stage->StageText(), original);
    EXPECT_EQ(text->Cp932Text(), original);

    text->moveCursor(QTextCursor::End);
    TypeText(text, QStringLiteral("い"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("x"));
    EXPECT_EQ(stage->StageText(),
              Cp932::FromQString(QStringLiteral("one\r\ntwo\r\nあ\r\nい\r\nx")).value());

    const QByteArray before = stage->StageText();
    TypeText(text, QStringLiteral("ä"));
    EXPECT_EQ(stage->StageText(), before);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("Stagewright"));
    EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("ä")));
}

TEST_F(StageWindow, ShowsThePictureAtOneToOneOnShow) {
    Open(64, 48, QColor(10, 200, 30));
    EXPECT_EQ(View()->Raster(), stage->ImageBuffer().convertToFormat(QImage::Format_RGB32));
    const QImage painted = View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted.pixel(10, 10) & 0xFFFFFF, Picture(10, 10));

    // Shown again after hiding: composed afresh.
    form->hide();
    FillShown(kSentinel);
    form->show();
    EXPECT_EQ(Shown(0, 0), Picture(0, 0));
}

TEST_F(StageWindow, MosaicIsShownInvertedOrAloneInBlackAndWhite) {
    Open(64, 48, QColor(10, 200, 30));
    ASSERT_EQ(Picture(5, 5), qRgb(10, 200, 30) & 0xFFFFFF) << "fixture colour not exact";
    stage->Mask().SetBit(5, 5, true);
    ChooseMode(2);
    EXPECT_EQ(form->EditMode(), 2);
    EXPECT_EQ(Shown(5, 5), qRgb(245, 55, 225) & 0xFFFFFF);
    EXPECT_EQ(Shown(6, 5), Picture(6, 5));
    EXPECT_EQ(Shown(5, 6), Picture(5, 6));

    ClickMosaicOnly();
    EXPECT_TRUE(form->MosaicOnly());
    EXPECT_EQ(Shown(5, 5), 0xFFFFFFu);
    EXPECT_EQ(Shown(6, 5), 0u);
    EXPECT_EQ(Shown(63, 47), 0u);
}

TEST_F(StageWindow, MosaicOverWhiteShowsBlackAndAnEmptyMaskShowsThePictureOrBlack) {
    Open(40, 30);
    ChooseMode(2);
    EXPECT_TRUE(PlainOutside({}));
    stage->Mask().SetBit(39, 29, true);
    form->RedrawRect({0, 0, 40, 30});
    EXPECT_EQ(Shown(39, 29), 0u);
    stage->Mask().SetBit(39, 29, false);
    ClickMosaicOnly();
    for (const QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
        EXPECT_EQ(Shown(p.x(), p.y()), 0u);
}

// Each switch either recomposes the whole view or leaves it untouched.
TEST_F(StageWindow, ModeAndMosaicOnlySwitchesRedrawExactlyWhenTheOverlayChanges) {
    struct Case {
        int from;
        int to;
        bool redraw;
    };
    const Case cases[] = {{0, 1, false}, {1, 0, false}, {0, 2, true}, {1, 2, true},
                          {2, 0, true},  {2, 1, true},  {2, 2, false}, {0, 0, false}};
    Open(40, 30);
    for (const Case& c : cases) {
        ChooseMode(c.from);
        FillShown(kSentinel);
        ChooseMode(c.to);
        EXPECT_EQ(form->EditMode(), c.to);
        EXPECT_EQ(Redrawn(), c.redraw) << c.from << " -> " << c.to;
    }

    ChooseMode(0);
    FillShown(kSentinel);
    ClickMosaicOnly(); // remembered only
    EXPECT_TRUE(form->MosaicOnly());
    EXPECT_FALSE(Redrawn());
    ChooseMode(2); // now it shows: an empty mask alone is black
    EXPECT_EQ(Shown(0, 0), 0u);
    FillShown(kSentinel);
    ClickMosaicOnly();
    EXPECT_FALSE(form->MosaicOnly());
    EXPECT_EQ(Shown(0, 0), Picture(0, 0));
}

TEST_F(StageWindow, FrameIsAThreePixelInvertedBandCentredOnTheBorder) {
    Open(120, 90);
    stage->AddLoadedAction({}, {20, 30, 80, 70});
    form->RedrawRect({0, 0, 120, 90});
    const QRgb black = 0, white = 0xFFFFFF;
    // Across the left and right sides at y = 50, across the top and bottom at x = 60.
    const int xs[] = {18, 19, 20, 21, 22, 50, 78, 79, 80, 81, 82};
    const QRgb across[] = {white, black, black, black, white, white, white, black, black, black, white};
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
}

TEST_F(StageWindow, CrossingFramesRestoreThePictureWhereTheyCross) {
    Open(200, 150, QColor(10, 200, 30));
    stage->AddLoadedAction({}, {20, 60, 120, 100});
    stage->AddLoadedAction({}, {60, 40, 160, 80});
    form->RedrawRect({0, 0, 200, 150});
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

TEST_F(StageWindow, LabelsNumberTheFramesFromFrontToBack) {
    Open(300, 100);
    const Rect rects[] = {{10, 10, 90, 90}, {110, 10, 190, 90}, {210, 10, 290, 90}};
    for (const Rect& r : rects)
        stage->AddLoadedAction({}, r);
    form->RedrawRect({0, 0, 300, 100});

    auto labelShows = [&](const Rect& r, int number) {
        const QImage reference = ReferenceLabel(stage->ImageBuffer(), r.left + 5, r.top + 5, number);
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
    form->RedrawRect({0, 0, 300, 100});
    EXPECT_TRUE(labelShows(rects[0], 2));
    EXPECT_TRUE(labelShows(rects[1], 0));
    EXPECT_TRUE(labelShows(rects[2], 1));
}

TEST_F(StageWindow, RedrawRectPartlyOutsideThePictureRedrawsOnlyTheInside) {
    Open(60, 50);
    FillShown(kSentinel);
    form->RedrawRect({-10, -10, 11, 11});
    EXPECT_EQ(Shown(0, 0), Picture(0, 0));
    EXPECT_EQ(Shown(10, 10), Picture(10, 10));
    EXPECT_EQ(Shown(11, 10), kSentinel);
    EXPECT_EQ(Shown(10, 11), kSentinel);
    form->RedrawRect({55, 45, 100, 100});
    EXPECT_EQ(Shown(59, 49), Picture(59, 49));
    EXPECT_EQ(Shown(54, 49), kSentinel);
    form->RedrawRect({70, 70, 90, 90}); // wholly outside: nothing, and no fault
    form->RedrawRect({30, 30, 20, 20});
    EXPECT_EQ(Shown(25, 25), kSentinel);
}

// Any small redraw must give exactly what a full composition gives there, also where it cuts
// through an outline's outer line or a label.
TEST_F(StageWindow, PartialRedrawsAgreeWithTheFullComposition) {
    Open(160, 120, QColor(10, 200, 30));
    stage->AddLoadedAction({}, {20, 20, 100, 80});
    stage->AddLoadedAction({}, {40, 40, 41, 41});
    stage->AddLoadedAction({}, {90, 10, 150, 110});
    form->RedrawRect({0, 0, 160, 120});
    const QImage full = View()->Raster().copy();
    const Rect cuts[] = {{0, 0, 19, 120},   {21, 0, 22, 120}, {101, 0, 103, 120},
                         {25, 25, 27, 27},  {44, 44, 48, 50}, {0, 79, 160, 81},
                         {95, 15, 97, 17},  {100, 30, 160, 32}};
    for (const Rect& c : cuts) {
        FillShown(kSentinel);
        form->RedrawRect(c);
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
                ASSERT_EQ(Shown(x, y), full.pixel(x, y) & 0xFFFFFF)
                    << "cut (" << c.left << ", " << c.top << ") at " << x << ", " << y;
    }
}

class MosaicPainting : public StageWindow {
protected:
    void SetUp() override {
        StageWindow::SetUp();
        Open(100, 80);
        ChooseMode(2);
    }
    int Painted() const {
        int n = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                n += stage->Mask().Bit(x, y);
        return n;
    }
};

TEST_F(MosaicPainting, LeftPaintsRightErasesMiddleIsIgnored) {
    Press(Qt::LeftButton, 50, 40);
    EXPECT_TRUE(form->ButtonHeld());
    EXPECT_TRUE(stage->Mask().Bit(50, 40));
    EXPECT_TRUE(stage->Mask().Bit(55, 40));
    EXPECT_FALSE(stage->Mask().Bit(61, 40));
    EXPECT_EQ(Shown(50, 40), 0u); // inverted white
    Release(Qt::LeftButton, 50, 40);
    EXPECT_FALSE(form->ButtonHeld());

    Press(Qt::RightButton, 52, 40);
    EXPECT_FALSE(stage->Mask().Bit(52, 40));
    EXPECT_TRUE(stage->Mask().Bit(41, 40)); // painted from 50, beyond the eraser at 52
    Release(Qt::RightButton, 52, 40);
    EXPECT_EQ(Shown(52, 40), Picture(52, 40));

    const int before = Painted();
    Press(Qt::MiddleButton, 20, 20);
    EXPECT_FALSE(form->ButtonHeld());
    Move(25, 25);
    Release(Qt::MiddleButton, 25, 25);
    EXPECT_EQ(Painted(), before);
}

TEST_F(MosaicPainting, OnlyTheReleaseOfTheHeldButtonEndsTheStroke) {
    Press(Qt::LeftButton, 20, 20);
    Press(Qt::RightButton, 20, 20); // ignored: nothing erased
    EXPECT_TRUE(stage->Mask().Bit(20, 20));
    Release(Qt::RightButton, 20, 20); // not the held button
    EXPECT_TRUE(form->ButtonHeld());
    Move(70, 50); // still painting, still with the left button's value
    EXPECT_TRUE(stage->Mask().Bit(70, 50));
    EXPECT_FALSE(stage->Mask().Bit(45, 35)); // moves are not joined
    Release(Qt::LeftButton, 70, 50);
    EXPECT_FALSE(form->ButtonHeld());
    Move(85, 20);
    EXPECT_FALSE(stage->Mask().Bit(85, 20));
}

TEST_F(MosaicPainting, EachMoveRedrawsItsBoxGrownByOneToTheRightAndBottom) {
    Pen()->setValue(5);
    FillShown(kSentinel);
    Press(Qt::LeftButton, 40, 30);
    // The disc stays inside (35, 25, 45, 35); the redraw covers (35, 25, 46, 36).
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inBox = x >= 35 && x < 45 && y >= 25 && y < 35;
            const bool inRedraw = x >= 35 && x < 46 && y >= 25 && y < 36;
            if (!inBox) {
                ASSERT_FALSE(stage->Mask().Bit(x, y)) << x << ", " << y;
            }
            ASSERT_EQ(Shown(x, y) != kSentinel, inRedraw) << x << ", " << y;
        }
    EXPECT_TRUE(stage->Mask().Bit(40, 30));
    EXPECT_TRUE(stage->Mask().Bit(36, 30));
    EXPECT_TRUE(stage->Mask().Bit(40, 26));
    Release(Qt::LeftButton, 40, 30);
}

TEST_F(MosaicPainting, DiscsAreClippedAtThePictureEdgesAlsoWithThePointerOutside) {
    Press(Qt::LeftButton, 0, 1); // (0, 0) would mean "the widget's centre" to QTest
    EXPECT_TRUE(stage->Mask().Bit(0, 0));
    EXPECT_TRUE(stage->Mask().Bit(5, 5));
    Move(-8, 75); // outside to the left, disc reaches into the picture
    EXPECT_TRUE(stage->Mask().Bit(0, 75));
    Move(-50, -50); // wholly outside
    Move(105, 85);
    EXPECT_TRUE(stage->Mask().Bit(99, 79));
    Release(Qt::LeftButton, 105, 85);
    EXPECT_FALSE(form->ButtonHeld());
    EXPECT_EQ(Shown(99, 79), 0u);
}

} // namespace



namespace {

TEST_F(StageWindow, PaintedMaskIsSavedAndReadBackBitForBit) {
    Project project;
    for (int i = 0; i < 2; ++i) {
        auto s = Fixtures::StageWithPicture(123, 77);
        ASSERT_TRUE(s);
        project.Stages.push_back(std::move(s));
    }
    Stage& painted = *project.Stages[1];
    form = new ::StageWindow(painted, nullptr);
    std::unique_ptr<::StageWindow> owned(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::mouseClick(form->findChild<QGroupBox*>(QStringLiteral("ModeSelector"))
                          ->findChildren<QRadioButton*>()
                          .at(2),
                      Qt::LeftButton);
    form->findChild<QSlider*>(QStringLiteral("PenSize"))->setValue(7);
    Press(Qt::LeftButton, 10, 10);
    Move(30, 20);
    Move(121, 70); // at the right edge: clipped
    Release(Qt::LeftButton, 121, 70);
    Press(Qt::RightButton, 28, 20); // a bite out of the second disc
    Release(Qt::RightButton, 28, 20);
    const MosaicMask before = painted.Mask();
    ASSERT_FALSE(before.Bounds().IsEmpty());

    Project back;
    ASSERT_TRUE(Fixtures::SaveAndReopen(project, back));
    ASSERT_EQ(back.Stages.size(), 2u);
    EXPECT_TRUE(back.Stages[1]->Mask() == before);
    EXPECT_EQ(back.Stages[1]->Mask().Bytes(), before.Bytes());
    EXPECT_TRUE(back.Stages[0]->Mask().Bounds().IsEmpty());
    owned.reset();
    form = nullptr;
}

} // namespace
