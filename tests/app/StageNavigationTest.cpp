/*
 * Drives a real main window and its stage windows through clicks, keys and menu actions, and
 * checks how stepping between stages, the stage list and undo work together. The fixture shows one
 * main window per test; the tests fill it with stages, open a stage through the list's selection
 * and edit button, then step by Page Up, Page Down or the popup. What a step must carry over is
 * read back from the window that appears: place, zoom, mode, scroll and picture raster. Keys need
 * their window active first, and file dialogs, popups and confirmations are answered through what
 * the base fixture provides.
 */
#include "AppFixture.h"
#include "MainWindowParts.h"
#include "SettingsWindowParts.h"
#include "StageWindowParts.h"
#include "app/MainWindow.h"
#include "stage/Stage.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

using namespace MainWindowParts;

namespace {

// A main window with stages of 320 by 240, each of its own colour, shown.
class StageNavigation : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        mainWindow = std::make_unique<MainWindow>();
        mainWindow->show();
        // Waiting here keeps the tests from clicking or sending keys before the window system has
        // put the window on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    }
    void TearDown() override {
        // The window is destroyed while the base fixture is still set up, the reverse of the order
        // in SetUp.
        mainWindow.reset();
        AppFixture::TearDown();
    }

    // Files are named s0.jpg, s1.jpg and so on, and red grows by 40 a stage, so stage 2 has red
    // 80. QColor takes at most 255, which limits this to seven stages. A failed ASSERT leaves this
    // helper but not the calling test.
    void AddStages(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(AddStageFromFile(
                *mainWindow,
                Jpeg(QStringLiteral("s%1.jpg").arg(i), 320, 240, QColor(40 * i, 90, 200)), -1));
    }
    // The stage's window as the list's edit button opens it, active.
    StageWindow* OpenFromList(int position) {
        // The selection comes first because the edit button works on the selected stage and is
        // disabled when there is none.
        StageList(*mainWindow)->SelectPosition(position);
        EditStageButton(*mainWindow)->click();
        StageWindow* window = StageWindowAt(*mainWindow, position);
        // ASSERT cannot be used in a function that returns a value, so a missing window is
        // recorded here and handed back as null; callers assert on the result before using it.
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }
    // Shortcuts reach the active window, and a step or a click elsewhere may have moved the
    // activation, so it is taken back before each key. If that fails, the key is not sent.
    static void Key(StageWindow* window, Qt::Key key,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, key, modifiers);
    }
    static QPoint Scroll(StageWindow* window) {
        return {Parts(window).view()->horizontalScrollBar()->value(),
                Parts(window).view()->verticalScrollBar()->value()};
    }
    // A scroll bar clamps the value it is given to its range, so a test that relies on the exact
    // place reads it back with Scroll.
    static void ScrollTo(StageWindow* window, QPoint at) {
        Parts(window).view()->horizontalScrollBar()->setValue(at.x());
        Parts(window).view()->verticalScrollBar()->setValue(at.y());
    }
    static QAction* StageAction(StageWindow* window, const char* name) {
        return window->findChild<QAction*>(QLatin1String(name));
    }

    std::unique_ptr<MainWindow> mainWindow;
};

TEST_F(StageNavigation, PageDownShowsTheNextStageInPlaceAndPageUpComesBack) {
    AddStages(3);
    StageWindow* first = OpenFromList(0);
    ASSERT_NE(first, nullptr);
    first->setGeometry(30, 40, 700, 500); // within the offscreen screen
    // At 4:1 the 320 by 240 picture is 1280 by 960. In a window of 700 by 500 the scroll ranges
    // therefore reach at least 580 and 460, which leaves room for the scroll to 300, 200 without
    // clamping.
    Parts(first).ZoomTo(Zoom{4, 1});
    Parts(first).ChangeMode(EditMode::EditMosaic);
    ScrollTo(first, QPoint(300, 200));
    // Taken after the resize, as the window system may have adjusted the geometry asked for; both
    // steps are compared with what the window really got.
    const QRect place = first->geometry();
    ASSERT_EQ(Scroll(first), QPoint(300, 200));

    Key(first, Qt::Key_PageDown);
    StageWindow* second = StageWindowAt(*mainWindow, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Stage 2"));
    EXPECT_EQ(second->geometry(), place);
    EXPECT_EQ(Parts(second).zoom(), (Zoom{4, 1}));
    EXPECT_EQ(Parts(second).editMode(), EditMode::EditMosaic);
    EXPECT_EQ(Scroll(second), QPoint(300, 200));
    EXPECT_EQ(StageList(*mainWindow)->SelectedPosition(), 1);
    EXPECT_EQ(Parts(second).composer().Mode(), EditMode::EditMosaic) << "composed in its mode";

    // Moved on in the second window, the first takes that back.
    Parts(second).ZoomTo(Zoom{2, 1});
    Parts(second).ChangeMode(EditMode::EditActionText);
    Key(second, Qt::Key_PageUp);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(first->geometry(), place);
    EXPECT_EQ(Parts(first).zoom(), (Zoom{2, 1}));
    EXPECT_EQ(Parts(first).editMode(), EditMode::EditActionText);
    EXPECT_EQ(StageList(*mainWindow)->SelectedPosition(), 0);

    // Nothing before the first stage, nothing after the last.
    Key(first, Qt::Key_PageUp);
    EXPECT_TRUE(first->isVisible());
    // Stage 3 has not been opened or stepped to yet, so it has no window. This also shows that a
    // single Page Down went one stage and not further.
    EXPECT_EQ(StageWindowAt(*mainWindow, 2), nullptr);
    StageList(*mainWindow)->SelectPosition(2);
    EditStageButton(*mainWindow)->click();
    StageWindow* last = StageWindowAt(*mainWindow, 2);
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(first->isVisible());
    // Triggering the action directly needs no active window, unlike the key.
    StageAction(last, "nextStage")->trigger();
    EXPECT_TRUE(last->isVisible());
    EXPECT_TRUE(first->isVisible()) << "only the window stepped from is hidden";
}

// The window stepped from hands its view's raster to the one stepped to, which composes its own
// stage whole in it, in its own mode, whether shown before or not; the one hidden keeps none.
TEST_F(StageNavigation, AStepComposesTheNextStageWholeInTheRasterOfTheOneHidden) {
    AddStages(3);
    // The middle stage alone gets an action text, so its composed picture differs from its
    // neighbours' by more than the colour.
    mainWindow->document().InsertAction(mainWindow->document().StageAt(1), 0, {20, 20, 120, 90},
                                        "a");
    StageWindow* first = OpenFromList(0);
    ASSERT_NE(first, nullptr);
    // The expected picture comes from a fresh composer with a raster of its own, so nothing left
    // over from another stage in a handed-on raster can be in it.
    const auto composedAlone = [&](int position, EditMode mode) {
        StageComposer alone(mainWindow->document().StageAt(position));
        alone.SetMode(mode);
        alone.Compose(alone.WholePicture());
        return alone.Raster();
    };
    StageWindow* from = first;
    // Starting at stage 0, the first two steps reach windows not shown before, and the last two go
    // back to windows that were hidden earlier.
    for (const int to : {1, 2, 1, 0}) {
        // The mode is set on the window about to be left; the one stepped to must take it over,
        // and the reference picture is composed in the same mode.
        const EditMode mode = to == 2 ? EditMode::EditMosaic : EditMode::AddActionText;
        Parts(from).ChangeMode(mode);
        // Only the address is kept. A QImage copy held here would share the pixels, and the next
        // write to the raster would then detach into a new buffer, making the comparison below
        // fail.
        const uchar* raster = Parts(from).composer().Raster().constBits();
        ASSERT_NE(raster, nullptr);
        // The list's selection follows each step, so it tells the current position: from 0 to 1 is
        // Page Down, from 2 to 1 Page Up.
        Key(from,
            to > StageList(*mainWindow)->SelectedPosition() ? Qt::Key_PageDown : Qt::Key_PageUp);
        StageWindow* shown = StageWindowAt(*mainWindow, to);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->isVisible()) << to;
        EXPECT_TRUE(Parts(from).composer().Raster().isNull()) << to;
        EXPECT_EQ(Parts(shown).composer().Raster().constBits(), raster) << to;
        EXPECT_EQ(Parts(shown).composer().Raster(), composedAlone(to, mode)) << to;
        from = shown;
    }
}

TEST_F(StageNavigation, TheScrollIsKeptWithinTheNextPicture) {
    // Stages read from a file may differ in size: the scroll stays within the smaller one.
    Fixtures::ZmkBuilder file;
    file.Headers(2);
    file.StagePicture(1, Fixtures::MakeJpeg(640, 480, Qt::red));
    file.StagePicture(2, Fixtures::MakeJpeg(200, 150, Qt::blue));
    Files(*mainWindow).OpenProject(WriteFile(QStringLiteral("sizes.zmk"), file.End().Bytes()));
    ASSERT_EQ(mainWindow->project().Stages.size(), 2u);
    StageWindow* first = OpenFromList(0);
    ASSERT_NE(first, nullptr);
    Parts(first).ZoomTo(Zoom{2, 1});
    ScrollTo(first, QPoint(600, 500));
    const QPoint scrolled = Scroll(first);
    // At 2:1 the second picture is 400 wide, so in a view wider than 100 its horizontal range ends
    // below 300. A first scroll beyond 300 makes sure there is something to cut back.
    ASSERT_GT(scrolled.x(), 300);

    Key(first, Qt::Key_PageDown);
    StageWindow* second = StageWindowAt(*mainWindow, 1);
    ASSERT_NE(second, nullptr);
    const QScrollBar* h = Parts(second).view()->horizontalScrollBar();
    const QScrollBar* v = Parts(second).view()->verticalScrollBar();
    EXPECT_EQ(Scroll(second),
              QPoint(std::min(scrolled.x(), h->maximum()), std::min(scrolled.y(), v->maximum())));
    // Without this the check above would also pass when the scroll fitted the second picture
    // anyway and nothing had to be clamped.
    EXPECT_LT(h->maximum(), scrolled.x());
}

TEST_F(StageNavigation, ThePopupSteps) {
    AddStages(2);
    StageWindow* first = OpenFromList(0);
    ASSERT_NE(first, nullptr);
    QAction* next = StageAction(first, "nextStage");
    QAction* previous = StageAction(first, "previousStage");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(next->text(), QStringLiteral("次のステージ"));
    EXPECT_EQ(previous->text(), QStringLiteral("前のステージ"));
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::Key_PageUp));

    // A right click on the picture where no tool takes it opens the window's popup.
    QMenu* shown = nullptr;
    // The queued function stands in for the user: it gets the menu about to be shown and returns
    // the action to choose. It looks for the action in the menu first, so a different popup would
    // choose nothing and no step would follow.
    dialogs->popups.push_back([&](QMenu& menu) -> QAction* {
        shown = &menu;
        return menu.findChild<QAction*>(QStringLiteral("nextStage")) ? next : nullptr;
    });
    QTest::mousePress(Parts(first).stageImage(), Qt::RightButton, {}, QPoint(30, 30));
    QTest::mouseRelease(Parts(first).stageImage(), Qt::RightButton, {}, QPoint(30, 30));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->actions(), (QList<QAction*>{next, previous}));
    StageWindow* second = StageWindowAt(*mainWindow, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());

    // And so does one on the panel, where no control has a menu of its own.
    dialogs->popups.push_back([&](QMenu&) { return StageAction(second, "previousStage"); });
    const QPoint onPanelAt(600, 130);
    // The event is built by hand, with the panel point given in both local and screen coordinates.
    // sendEvent delivers it before returning, so the step can be checked right after.
    QContextMenuEvent onPanel(QContextMenuEvent::Mouse, onPanelAt,
                              Parts(second).toolPanel()->mapToGlobal(onPanelAt));
    QApplication::sendEvent(Parts(second).toolPanel(), &onPanel);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());

    // The mosaic pen keeps its right button: it erases, no popup.
    const size_t popups = dialogs->shown.size();
    Parts(first).ChangeMode(EditMode::EditMosaic);
    QTest::mousePress(Parts(first).stageImage(), Qt::RightButton, {}, QPoint(30, 30));
    QTest::mouseRelease(Parts(first).stageImage(), Qt::RightButton, {}, QPoint(30, 30));
    EXPECT_EQ(dialogs->shown.size(), popups);
}

TEST_F(StageNavigation, EachStageKeepsItsOwnHistory) {
    AddStages(2);
    StageWindow* first = OpenFromList(0);
    ASSERT_NE(first, nullptr);
    Parts(first).ChangeMode(EditMode::EditMosaic);
    // A press and release in the mosaic mode make one stroke, and so one step to undo in this
    // stage's history.
    QTest::mousePress(Parts(first).stageImage(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(Parts(first).stageImage(), Qt::LeftButton, {}, QPoint(50, 50));
    const Stage& one = mainWindow->document().StageAt(0);
    const Stage& two = mainWindow->document().StageAt(1);
    ASSERT_TRUE(mainWindow->document().History(one).NextUndo());

    Key(first, Qt::Key_PageDown);
    StageWindow* second = StageWindowAt(*mainWindow, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(Parts(second).undoButton()->isEnabled()) << "stage 2 has no step yet";
    QTest::mousePress(Parts(second).stageImage(), Qt::LeftButton, {}, QPoint(80, 80));
    QTest::mouseRelease(Parts(second).stageImage(), Qt::LeftButton, {}, QPoint(80, 80));
    ASSERT_TRUE(mainWindow->document().History(two).NextUndo());
    // Ctrl+Z goes to the second window and must take back its own stroke, although stage 1 has a
    // step waiting too.
    Key(second, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(mainWindow->document().History(two).NextUndo());
    EXPECT_TRUE(mainWindow->document().History(one).NextUndo()) << "stage 1's step stays";
    Key(second, Qt::Key_PageUp);
    EXPECT_TRUE(Parts(first).undoButton()->isEnabled());
    // At this point stage 1 has one step to undo and stage 2 one to redo. Undoing the first must
    // not drop the second, as it would if both shared one history.
    Parts(first).Undo();
    EXPECT_FALSE(mainWindow->document().History(one).NextUndo());
    EXPECT_TRUE(mainWindow->document().History(two).NextRedo()) << "stage 2's redo stays";
}

TEST_F(StageNavigation, AWindowOpenedFromTheListTakesTheLastZoomAndMode) {
    AddStages(3);
    StageWindow* first = OpenFromList(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Parts(first).zoom(), (Zoom{1, 1})) << "the first window ever at 100 %";
    Parts(first).ZoomTo(Zoom{2, 1});
    Parts(first).ChangeMode(EditMode::EditActionText);

    StageWindow* third = OpenFromList(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(Parts(third).zoom(), (Zoom{2, 1}));
    EXPECT_EQ(Parts(third).editMode(), EditMode::EditActionText);

    // Fitting the window is taken as such; a window already shown keeps its own.
    Parts(third).FitToWindow();
    Parts(third).ChangeMode(EditMode::EditMosaic);
    // The first window is still open, so the edit button brings it forward rather than making a
    // new one, and its zoom and mode must not be replaced by the third's.
    StageList(*mainWindow)->SelectPosition(0);
    EditStageButton(*mainWindow)->click();
    EXPECT_EQ(Parts(first).zoom(), (Zoom{2, 1}));
    EXPECT_EQ(Parts(first).editMode(), EditMode::EditActionText);
    StageWindow* second = OpenFromList(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Parts(second).zoomFits()) << "the first window was only raised, not used";
    EXPECT_EQ(Parts(second).editMode(), EditMode::EditMosaic);

    // The look of a window whose stage is gone still counts.
    Parts(second).ZoomTo(Zoom{1, 2});
    RemoveStage(*mainWindow, 1);
    // Not to be used once its stage is removed. The third stage has now moved up to position 1.
    second = nullptr;
    first->close();
    third->close();
    StageWindow* reopened = OpenFromList(0);
    ASSERT_NE(reopened, nullptr);
    // This stage's own window was last at 2:1 and the third was fitted, so 1:2 can come only from
    // the window of the removed stage.
    EXPECT_EQ(Parts(reopened).zoom(), (Zoom{1, 2}));
}

// Each row: what the user did, then the selection and the enabled state of delete, edit, up
// and down.
TEST_F(StageNavigation, ButtonsThatNeedAStageFollowTheSelection) {
    enum class Op { None, Select, Delete, Up, Down, UndoProject, RedoProject, Deselect };
    // select is read by Op::Select alone and is -1 elsewhere; selected is the position expected
    // afterwards, -1 for none.
    struct Row {
        const char* what;
        Op op;
        int select;
        int selected;
        bool del, edit, up, down;
    };
    // The rows run in order on the same four stages, each starting from what the previous one
    // left, so they cannot be reordered or removed singly. Up needs a position above 0 and down
    // one below the last: at 3 of 0 to 3, up is enabled and down is not.
    const Row rows[] = {
        {"at start", Op::None, -1, -1, false, false, false, false},
        {"the first selected", Op::Select, 0, 0, true, true, false, true},
        {"a middle one", Op::Select, 1, 1, true, true, true, true},
        {"the last", Op::Select, 3, 3, true, true, true, false},
        {"up from the last", Op::Up, -1, 2, true, true, true, true},
        {"up to the first", Op::Select, 1, 1, true, true, true, true},
        {"up once more", Op::Up, -1, 0, true, true, false, true},
        {"down from the first", Op::Down, -1, 1, true, true, true, true},
        {"undo selects the stage moved back", Op::UndoProject, -1, 0, true, true, false, true},
        {"redo selects it where it went", Op::RedoProject, -1, 1, true, true, true, true},
        {"nothing selected", Op::Deselect, -1, -1, false, false, false, false},
        {"the last again", Op::Select, 3, 3, true, true, true, false},
        {"deleted", Op::Delete, -1, -1, false, false, false, false},
        {"undo brings the deleted one back selected", Op::UndoProject, -1, 3, true, true, true,
         false},
        {"redo deletes it again", Op::RedoProject, -1, -1, false, false, false, false},
    };
    AddStages(4);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        switch (row.op) {
        case Op::None:
            break;
        case Op::Select:
            StageList(*mainWindow)->SelectPosition(row.select);
            break;
        case Op::Deselect:
            StageList(*mainWindow)->SelectPosition(-1);
            break;
        case Op::Delete:
            // The confirmation's answer must be waiting before the click, since the question is
            // asked during it.
            dialogs->answers = {true};
            DeleteStageButton(*mainWindow)->click();
            break;
        case Op::Up:
            MoveUpButton(*mainWindow)->click();
            break;
        case Op::Down:
            MoveDownButton(*mainWindow)->click();
            break;
        case Op::UndoProject:
            UndoMenuItem(*mainWindow)->trigger();
            break;
        case Op::RedoProject:
            RedoMenuItem(*mainWindow)->trigger();
            break;
        }
        EXPECT_EQ(StageList(*mainWindow)->SelectedPosition(), row.selected);
        EXPECT_EQ(DeleteStageButton(*mainWindow)->isEnabled(), row.del);
        EXPECT_EQ(EditStageButton(*mainWindow)->isEnabled(), row.edit);
        EXPECT_EQ(MoveUpButton(*mainWindow)->isEnabled(), row.up);
        EXPECT_EQ(MoveDownButton(*mainWindow)->isEnabled(), row.down);
        EXPECT_TRUE(AddStageButton(*mainWindow)->isEnabled());
        EXPECT_TRUE(FileSettingsButton(*mainWindow)->isEnabled());
    }
    // Four stages were added and the deletion stands after its undo and redo; the moves change the
    // order, not the count.
    EXPECT_EQ(mainWindow->project().Stages.size(), 3u);
}

TEST_F(StageNavigation, UndoAndRedoOfAnAdditionSelectTheStageAdded) {
    AddStages(3);
    StageList(*mainWindow)->SelectPosition(1);
    // Added before the selection: the new stage 2.
    ASSERT_TRUE(AddStageFromFile(*mainWindow, Jpeg(QStringLiteral("new.jpg"), 320, 240), 1));
    // The address identifies the stage: after undo and redo the same object must be back at
    // position 1, not a copy of it.
    const Stage* added = &mainWindow->document().StageAt(1);
    UndoMenuItem(*mainWindow)->trigger();
    EXPECT_EQ(StageList(*mainWindow)->SelectedPosition(), -1) << "the stage is gone";
    RedoMenuItem(*mainWindow)->trigger();
    EXPECT_EQ(StageList(*mainWindow)->SelectedPosition(), 1);
    EXPECT_EQ(&mainWindow->document().StageAt(1), added);

    // A setting's step leaves the selection alone.
    StageList(*mainWindow)->SelectPosition(2);
    mainWindow->document().SetAdult(true);
    UndoMenuItem(*mainWindow)->trigger();
    EXPECT_EQ(StageList(*mainWindow)->SelectedPosition(), 2);
}

TEST_F(StageNavigation, CtrlYRedoesInTheMainAndTheSettingsWindow) {
    AddStages(2);
    EXPECT_TRUE(
        RedoMenuItem(*mainWindow)->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    // The platform may list several redo keys or none. With none, value falls back to Ctrl+Y, so
    // that is then expected first.
    EXPECT_EQ(
        RedoMenuItem(*mainWindow)->shortcuts().value(0),
        QKeySequence::keyBindings(QKeySequence::Redo).value(0, QKeySequence(Qt::CTRL | Qt::Key_Y)))
        << "the platform's key first";

    // A move that is undone leaves exactly one step to redo, with the stages back in their first
    // order. Redoing it puts the other stage at position 0, which the address comparison detects.
    mainWindow->document().MoveStage(0, 1);
    UndoMenuItem(*mainWindow)->trigger();
    const Stage* firstBefore = &mainWindow->document().StageAt(0);
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    QTest::keyClick(mainWindow.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_NE(&mainWindow->document().StageAt(0), firstBefore) << "the move was done again";
    EXPECT_FALSE(RedoMenuItem(*mainWindow)->isEnabled());

    FileSettingsButton(*mainWindow)->click();
    SettingsWindow* settings = Settings(*mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    mainWindow->document().SetAdult(true);
    UndoMenuItem(*mainWindow)->trigger();
    // Confirms that the undo took the setting back, so finding it set at the end can only be the
    // work of the key sent to the settings window.
    ASSERT_FALSE(mainWindow->document().Settings().Adult());
    settings->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    QTest::keyClick(settings, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(mainWindow->document().Settings().Adult());
}

} // namespace
