/*
 * Drives a real stage window with synthetic mouse and keyboard input and checks the stage data and
 * the pixels that result. Open or Show must run first, because the helpers reach every control
 * through form. Gestures go to the view; their effect is read from the stage's mask or text and
 * from the view's raster. To see what was redrawn, tests flood the raster with a sentinel colour,
 * act, and look for pixels that no longer hold it. MosaicPainting starts each test in mosaic mode
 * on a 100 by 80 picture, and the last test takes a painted mask through save and reload.
 */
#include "StageFixtures.h"
#include "StageWindowFixture.h"
#include "app/stage/Cp932TextEdit.h"
#include "text/Cp932.h"
#include "StageWindowParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace {

// It has no alpha byte because Shown masks alpha off; with one, a flooded pixel would not compare
// equal.
constexpr QRgb kSentinel = 0xFF00FF; // never composed from a white or green picture

// Inside this namespace the fixture hides the widget class of the same name, which is therefore
// written ::StageWindow below.
class StageWindow : public StageWindowFixture {
protected:
    // Takes a plain index so that tests can loop over the modes or list them in tables: 0 adds
    // action texts, 1 edits them, 2 edits the mosaic.
    QRadioButton* ModeButton(int index) { return Parts(form).modeButton(EditMode(index)); }
    void ChooseMode(int index) { QTest::mouseClick(ModeButton(index), Qt::LeftButton); }
    QCheckBox* MosaicOnlyBox() { return Parts(form).mosaicOnlyCheck(); }
    void ClickMosaicOnly() { QTest::mouseClick(MosaicOnlyBox(), Qt::LeftButton); }
    QSlider* Pen() { return Parts(form).penSizeSlider(); }
    void FillShown(QRgb colour) { View()->Raster().fill(colour); }
    // Samples one corner pixel, so it detects redraws that cover (0, 0), such as a recomposed
    // whole view, but not a local one elsewhere.
    bool Redrawn() const { return Shown(0, 0) != kSentinel; }
};

TEST_F(StageWindow, LayoutMatchesTheDesign) {
    Open(320, 240);
    form->SetStageNumber(3);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Stage 3"));
    EXPECT_EQ(form->size(), QSize(679, 455));

    QWidget* panel = Parts(form).toolPanel();
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 679, 145));

    QGroupBox* modes = Parts(form).modeSelector();
    EXPECT_EQ(modes->geometry(), QRect(8, 8, 169, 65));
    EXPECT_EQ(modes->title(), QStringLiteral("編集モード"));
    const QStringList items{QStringLiteral("アクションテキストの追加"),
                            QStringLiteral("アクションテキストの編集"),
                            QStringLiteral("モザイクの編集")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ModeButton(i)->parentWidget(), modes);
        EXPECT_EQ(ModeButton(i)->text(), items[i]);
        // The first mode is the one checked in a new window.
        EXPECT_EQ(ModeButton(i)->isChecked(), i == 0);
    }
    EXPECT_EQ(MosaicOnlyBox()->geometry(), QRect(16, 80, 161, 17));
    EXPECT_EQ(MosaicOnlyBox()->text(), QStringLiteral("モザイクだけ表示"));
    EXPECT_FALSE(MosaicOnlyBox()->isChecked());

    QLabel* penLabel = Parts(form).penSizeLabel();
    EXPECT_EQ(penLabel->pos(), QPoint(16, 104));
    // No number follows the colon yet although the pen already stands at 10; the label gains it
    // when the slider first changes.
    EXPECT_EQ(penLabel->text(), QStringLiteral("モザイクペンの太さ:"));
    EXPECT_EQ(Pen()->geometry(), QRect(8, 120, 169, 17));
    EXPECT_EQ(Pen()->minimum(), 1);
    EXPECT_EQ(Pen()->maximum(), 50);
    EXPECT_EQ(Pen()->value(), 10);
    EXPECT_EQ(Pen()->tickInterval(), 1);
    EXPECT_EQ(Pen()->tickPosition(), QSlider::TicksBelow);

    QLabel* textLabel = Parts(form).stageTextLabel();
    EXPECT_EQ(textLabel->pos(), QPoint(184, 5));
    EXPECT_EQ(textLabel->text(), QStringLiteral("このステージで表示するテキスト"));
    Cp932TextEdit* text = Parts(form).stageTextEdit();
    EXPECT_EQ(text->geometry(), QRect(185, 24, 353, 105));

    QScrollArea* scroll = Parts(form).view();
    EXPECT_EQ(scroll->widget(), View());
    // The view fills what the tool panel leaves: 455 - 145 = 310 rows, starting at row 145.
    EXPECT_EQ(scroll->geometry(), QRect(0, 145, 679, 455 - 145));
    EXPECT_EQ(View()->size(), QSize(320, 240));
    EXPECT_EQ(View()->pos(), QPoint(0, 0));
}

TEST_F(StageWindow, PointerPositionsArePictureCoordinatesWhateverTheScrollPosition) {
    Open(1200, 900);
    QScrollArea* scroll = Parts(form).view();
    scroll->horizontalScrollBar()->setValue(300);
    scroll->verticalScrollBar()->setValue(200);
    // Scroll bars clamp to their range, so this confirms that the picture is wide enough for the
    // offset to have been taken.
    ASSERT_EQ(scroll->horizontalScrollBar()->value(), 300);
    ChooseMode(2);
    Pen()->setValue(1);
    // Pressed through the top-level window, as the window system delivers it.
    const QPoint inWindow = View()->mapTo(form, QPoint(400, 300));
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, inWindow);
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, inWindow);
    EXPECT_TRUE(stage->Mask().Bit(400, 300));
    // Right and bottom are exclusive. A pen of 1 reaches from 400 - 1 = 399 up to but not
    // including 400 + 1 = 401, and likewise 299 to 301 vertically. Had the scroll offset been
    // lost, the bounds would lie elsewhere.
    EXPECT_EQ(stage->Mask().Bounds(), (Rect{399, 299, 401, 301}));
}

TEST_F(StageWindow, PenLabelShowsTheSizeAfterTheFirstChange) {
    Open(40, 40);
    QLabel* penLabel = Parts(form).penSizeLabel();
    // 25 differs from the initial 10, so the slider reports a change; setting the value it already
    // has would not.
    Pen()->setValue(25);
    EXPECT_EQ(penLabel->text(), QStringLiteral("モザイクペンの太さ:25"));
    Pen()->setValue(1);
    EXPECT_EQ(penLabel->text(), QStringLiteral("モザイクペンの太さ:1"));
}

TEST_F(StageWindow, StageTextKeepsItsBytesUntilEditedAndThenWritesCp932WithCrLf) {
    auto shown = std::make_unique<Stage>();
    const QByteArray jpeg = Fixtures::MakeJpeg(40, 30);
    ASSERT_TRUE(shown->LoadPicture(jpeg.constData(), jpeg.size()));
    // A lone LF and a final CR LF: both must survive a window that only shows them.
    const QByteArray original = QByteArray("one\ntwo\r\n") + Cp932::FromQString(QStringLiteral("あ")).value() + "\r\n";
    shown->SetStageText(original);
    Show(std::move(shown));
    Cp932TextEdit* text = Parts(form).stageTextEdit();
    EXPECT_EQ(stage->StageText(), original);
    EXPECT_EQ(text->Cp932Text(), original);

    // The text ends with a line break, so typing at the end puts the new character on a line of
    // its own.
    text->moveCursor(QTextCursor::End);
    TypeText(text, QStringLiteral("い"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("x"));
    // The first edit rewrites the whole text, not just the typed part: the lone LF after "one" has
    // become CR LF too.
    EXPECT_EQ(stage->StageText(),
              Cp932::FromQString(QStringLiteral("one\r\ntwo\r\nあ\r\nい\r\nx")).value());

    const QByteArray before = stage->StageText();
    // CP932 has no "ä", so the character is refused: the stage text stays as it was and a dialog
    // names the character.
    TypeText(text, QStringLiteral("ä"));
    EXPECT_EQ(stage->StageText(), before);
    // Fatal, because the next lines index the first entry. A count of one also shows that the
    // earlier, encodable typing raised no dialog.
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("Stagewright"));
    EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("ä")));
}

TEST_F(StageWindow, ShowsThePictureAtOneToOneOnShow) {
    Open(64, 48, QColor(10, 200, 30));
    // QImage comparison also depends on the pixel format, so the picture is converted to RGB32
    // first.
    EXPECT_EQ(View()->Raster(), stage->ImageBuffer().convertToFormat(QImage::Format_RGB32));
    // Grabbing runs the widget's own painting, which comparing the raster alone would not
    // exercise.
    const QImage painted = View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted.pixel(10, 10) & 0xFFFFFF, Picture(10, 10));

    // Hidden, it gives its raster back; shown again, it composes it afresh.
    form->hide();
    // The composer's raster must be released by the hide itself, not by a later event, as no
    // events are processed in between.
    EXPECT_TRUE(Parts(form).composer().Raster().isNull());
    FillShown(kSentinel);
    form->show();
    EXPECT_EQ(Shown(0, 0), Picture(0, 0));
}

// A closed window gives back its native window and backing store once the event loop runs;
// shown again it has them anew, in the same place, with its picture and its history.
TEST_F(StageWindow, ClosedWindowGivesBackItsNativeWindowAndComesBackWhole) {
    // The window object has to survive close(), since form is used again below; only its native
    // resources go.
    Open(64, 48, QColor(10, 200, 30));
    ChooseMode(2);
    form->move(40, 30);
    // Lets the move settle before the position is recorded for the comparison after reopening.
    QCoreApplication::processEvents();
    const QPoint place = form->pos();
    // Leaves one stroke in the history, so that the undo at the end has something to take back.
    Press(Qt::LeftButton, 20, 20);
    Release(Qt::LeftButton, 20, 20);
    ASSERT_TRUE(stage->Mask().Bit(20, 20));

    form->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->windowHandle(), nullptr);
    EXPECT_EQ(form->backingStore(), nullptr);

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->pos(), place);
    const QImage painted = View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted.pixel(5, 5) & 0xFFFFFF, Picture(5, 5));
    // Clearing the bit painted before the close shows that the undo history outlived the native
    // window.
    Parts(form).Undo();
    EXPECT_FALSE(stage->Mask().Bit(20, 20));
}

// Each switch either recomposes the whole view or leaves it untouched.
TEST_F(StageWindow, ModeAndMosaicOnlySwitchesRedrawExactlyWhenTheOverlayChanges) {
    struct Case {
        int from;
        int to;
        bool redraw;
    };
    // A redraw is due just when the switch enters or leaves mode 2. Moving between 0 and 1, or
    // choosing the current mode again, must leave the sentinel in place.
    const Case cases[] = {{0, 1, false}, {1, 0, false}, {0, 2, true}, {1, 2, true},
                          {2, 0, true},  {2, 1, true},  {2, 2, false}, {0, 0, false}};
    Open(40, 30);
    for (const Case& c : cases) {
        // The starting mode is set before the flood; otherwise its own redraw could be mistaken
        // for that of the switch under test.
        ChooseMode(c.from);
        FillShown(kSentinel);
        ChooseMode(c.to);
        EXPECT_EQ(int(Parts(form).editMode()), c.to);
        EXPECT_EQ(Redrawn(), c.redraw) << c.from << " -> " << c.to;
    }

    ChooseMode(0);
    FillShown(kSentinel);
    ClickMosaicOnly(); // remembered only
    EXPECT_TRUE(Parts(form).mosaicOnly());
    EXPECT_FALSE(Redrawn());
    ChooseMode(2); // now it shows: an empty mask alone is black
    EXPECT_EQ(Shown(0, 0), 0u);
    FillShown(kSentinel);
    // In mosaic mode the box acts at once: the sentinel gives way to the picture without a mode
    // change.
    ClickMosaicOnly();
    EXPECT_FALSE(Parts(form).mosaicOnly());
    EXPECT_EQ(Shown(0, 0), Picture(0, 0));
}

class MosaicPainting : public StageWindow {
protected:
    // The base SetUp must come first, since it creates the owner widget that Open hands to the
    // window. The pen keeps its default of 10 unless a test changes it.
    void SetUp() override {
        StageWindow::SetUp();
        Open(100, 80);
        ChooseMode(2);
    }
    // Counts set mask bits over the size opened in SetUp; the two must be changed together.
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
    EXPECT_TRUE(Parts(form).buttonHeld());
    EXPECT_TRUE(stage->Mask().Bit(50, 40));
    EXPECT_TRUE(stage->Mask().Bit(55, 40));
    EXPECT_FALSE(stage->Mask().Bit(61, 40));
    EXPECT_EQ(Shown(50, 40), 0u); // inverted white
    Release(Qt::LeftButton, 50, 40);
    EXPECT_FALSE(Parts(form).buttonHeld());

    // With a pen of 10 the paint spans columns 40 to 59 at most and the eraser at 52 spans 42 to
    // 61, so column 41 belongs to the paint alone.
    Press(Qt::RightButton, 52, 40);
    EXPECT_FALSE(stage->Mask().Bit(52, 40));
    EXPECT_TRUE(stage->Mask().Bit(41, 40)); // painted from 50, beyond the eraser at 52
    Release(Qt::RightButton, 52, 40);
    EXPECT_EQ(Shown(52, 40), Picture(52, 40));

    // Comparing the total catches a stray change anywhere in the mask, not just near the middle
    // button's path.
    const int before = Painted();
    Press(Qt::MiddleButton, 20, 20);
    EXPECT_FALSE(Parts(form).buttonHeld());
    Move(25, 25);
    Release(Qt::MiddleButton, 25, 25);
    EXPECT_EQ(Painted(), before);
}

TEST_F(MosaicPainting, OnlyTheReleaseOfTheHeldButtonEndsTheStroke) {
    Press(Qt::LeftButton, 20, 20);
    Press(Qt::RightButton, 20, 20); // ignored: nothing erased
    EXPECT_TRUE(stage->Mask().Bit(20, 20));
    Release(Qt::RightButton, 20, 20); // not the held button
    EXPECT_TRUE(Parts(form).buttonHeld());
    Move(70, 50); // still painting, still with the left button's value
    EXPECT_TRUE(stage->Mask().Bit(70, 50));
    // (45, 35) is the midpoint between the two discs, about 29 pixels from either centre and so
    // well beyond the pen's 10.
    EXPECT_FALSE(stage->Mask().Bit(45, 35)); // moves are not joined
    Release(Qt::LeftButton, 70, 50);
    EXPECT_FALSE(Parts(form).buttonHeld());
    Move(85, 20);
    EXPECT_FALSE(stage->Mask().Bit(85, 20));
}

TEST_F(MosaicPainting, EachMoveRedrawsItsBoxGrownByOneToTheRightAndBottom) {
    Pen()->setValue(5);
    // Flooded after the pen is set and before the press, so any pixel that differs from the
    // sentinel was redrawn by that press.
    FillShown(kSentinel);
    Press(Qt::LeftButton, 40, 30);
    // The disc stays inside (35, 25, 45, 35); the redraw covers (35, 25, 46, 36).
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            // This is the disc's bounding box, 40 ± 5 by 30 ± 5 with exclusive far edges. Its
            // corners may stay unpainted, so the loop checks only that nothing outside it is set.
            const bool inBox = x >= 35 && x < 45 && y >= 25 && y < 35;
            const bool inRedraw = x >= 35 && x < 46 && y >= 25 && y < 36;
            if (!inBox) {
                ASSERT_FALSE(stage->Mask().Bit(x, y)) << x << ", " << y;
            }
            // Must match exactly in both directions: column 45 and row 45 - 10 = 35 are redrawn
            // though no mask bit lies there, and nothing past them is.
            ASSERT_EQ(Shown(x, y) != kSentinel, inRedraw) << x << ", " << y;
        }
    // The centre and two points 4 pixels from it, one short of the radius, show that the disc
    // really fills its box.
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
    // The centre lies 8 columns left of this pixel, within the pen's 10.
    EXPECT_TRUE(stage->Mask().Bit(0, 75));
    Move(-50, -50); // wholly outside
    Move(105, 85);
    // The offset from the centre is 6 by 6, about 8.5 pixels, so the last corner pixel is still
    // reached.
    EXPECT_TRUE(stage->Mask().Bit(99, 79));
    Release(Qt::LeftButton, 105, 85);
    EXPECT_FALSE(Parts(form).buttonHeld());
    EXPECT_EQ(Shown(99, 79), 0u);
}

} // namespace



namespace {

TEST_F(StageWindow, PaintedMaskIsSavedAndReadBackBitForBit) {
    ProjectDocument project;
    // Two stages, of which only the second is painted, so that a mask saved to or read into the
    // wrong stage shows up.
    for (int i = 0; i < 2; ++i) {
        auto s = Fixtures::StageWithPicture(123, 77);
        ASSERT_TRUE(s);
        project.InsertStage(-1, std::move(s));
    }
    const Stage& painted = project.StageAt(1);
    // This window has no owner widget, so the unique_ptr owns it. It is declared after the project
    // and thus destroyed before it, even when an ASSERT returns early. Setting form lets the
    // inherited mouse helpers work on this window.
    form = new ::StageWindow(project, painted, nullptr);
    std::unique_ptr<::StageWindow> owned(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::mouseClick(Parts(form).modeButton(EditMode::EditMosaic), Qt::LeftButton);
    Parts(form).penSizeSlider()->setValue(7);
    Press(Qt::LeftButton, 10, 10);
    // Each event stamps a separate disc. The last one would span columns 114 to 127, but the
    // picture ends at column 122.
    Move(30, 20);
    Move(121, 70); // at the right edge: clipped
    Release(Qt::LeftButton, 121, 70);
    Press(Qt::RightButton, 28, 20); // a bite out of the second disc
    Release(Qt::RightButton, 28, 20);
    // A copy, so that the reloaded mask is compared with the state before saving.
    const MosaicMask before = painted.Mask();
    // An empty mask would let the comparisons below pass without proving anything.
    ASSERT_FALSE(before.Bounds().IsEmpty());

    Project back;
    ASSERT_TRUE(Fixtures::SaveAndReopen(project.project(), back));
    ASSERT_EQ(back.Stages.size(), 2u);
    EXPECT_TRUE(back.Stages[1]->Mask() == before);
    EXPECT_EQ(back.Stages[1]->Mask().Bytes(), before.Bytes());
    EXPECT_TRUE(back.Stages[0]->Mask().Bounds().IsEmpty());
    // The window goes while its project still exists, and form is cleared because it would
    // otherwise point to a destroyed widget.
    owned.reset();
    form = nullptr;
}

} // namespace
