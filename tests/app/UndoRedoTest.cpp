/*
 * Drives a real stage window with mouse and key events and checks that undo and redo bring the
 * project back exactly. The fixture builds a two-stage document, opens the window on the first
 * stage and answers its dialogs and menus from queues, so an answer must be queued before the
 * gesture that asks for it. States are compared as the bytes of whole saved files, written to
 * memory. The window's buttons and keys work on the document's history for that stage; the last
 * test exercises a history by itself, with steps of made-up size.
 */
#include "ProjectDocument.h"
#include "ScriptedDialogs.h"
#include "StageFixtures.h"
#include "StageWindowFixture.h"
#include "StageWindowParts.h"
#include "app/stage/ActionTextDialog.h"
#include "app/stage/Cp932TextEdit.h"
#include "projectfile/ProjectFile.h"
#include "text/Cp932.h"

#include <QBuffer>
#include <QPushButton>
#include <QSlider>
#include <functional>

namespace {

// A project of two stages with the window of the first, saved at a fixed time so that two saves
// of the same state give the same bytes.
class UndoRedo : public ::testing::Test {
public:
    void SetUp() override {
        auto scripted = std::make_unique<ScriptedDialogs>();
        // Install takes the ownership, so a plain pointer is kept for queueing answers; the
        // dialogs in use before come back in TearDown.
        dialogs = scripted.get();
        previous_ = Dialogs::Install(std::move(scripted));
        document = std::make_unique<ProjectDocument>();
        auto first = Fixtures::StageWithPicture(200, 150);
        // A to D lie in a row, each 40 wide with a gap of 8: {5, 10, 45, 60}, {53, 10, 93, 60},
        // {101, 10, 141, 60} and {149, 10, 189, 60}. A click at y = 30 thus hits A at x = 20, B at
        // 70, C at 120 and D at 170.
        for (int i = 0; i < 4; ++i)
            first->AddLoadedAction(QByteArray(1, char('A' + i)), {5 + 48 * i, 10, 45 + 48 * i, 60});
        first->PaintMosaic({100, 90, 140, 130}, true);
        stage = first.get();
        document->InsertStage(-1, std::move(first));
        document->InsertStage(-1, Fixtures::StageWithPicture(200, 150));
        window = std::make_unique<StageWindow>(*document, *stage, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The window was built on the document and its stage, so it goes first; the earlier dialogs
    // return once both are gone.
    void TearDown() override {
        window.reset();
        document.reset();
        Dialogs::Install(std::move(previous_));
    }

public:
    QByteArray Saved() {
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        EXPECT_TRUE(WriteProject(file, document->project(),
                                 QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)));
        return file.data();
    }
    StageImage* View() const { return Parts(window).stageImage(); }
    void Press(Qt::MouseButton b, int x, int y) { QTest::mousePress(View(), b, {}, QPoint(x, y)); }
    void Move(int x, int y) { QTest::mouseMove(View(), QPoint(x, y)); }
    void Release(Qt::MouseButton b, int x, int y) {
        QTest::mouseRelease(View(), b, {}, QPoint(x, y));
    }
    void Drag(Qt::MouseButton b, int x0, int y0, int x1, int y1) {
        Press(b, x0, y0);
        Move((x0 + x1) / 2, (y0 + y1) / 2);
        Move(x1, y1);
        Release(b, x1, y1);
    }
    // The answer is queued first, because the menu asks for it during the right click. y = 30 lies
    // within the row of actions, so x alone picks the one to work on.
    void Command(int x, ActionCommand command) {
        dialogs->popups.push_back(
            [this, command](QMenu&) { return Parts(window).popupAction(command); });
        Press(Qt::RightButton, x, 30);
        Release(Qt::RightButton, x, 30);
    }
    void TypeInDialog(const QString& text) {
        // The text is captured by value, as the lambda runs later, when the dialog opens. Moving
        // the cursor to the end makes the typing append to a text already there.
        dialogs->modal.push_back([text](QDialog& dialog) {
            auto* d = qobject_cast<ActionTextDialog*>(&dialog);
            d->textArea()->moveCursor(QTextCursor::End);
            TypeText(d->textArea(), text);
            return int(QDialog::Accepted);
        });
    }
    void UndoKey() { QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier); }
    void RedoKey() { QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier); }
    // What the partial recompositions left must equal a composition of the whole view.
    void ExpectViewIsCurrent() {
        // A deep copy, or the redraw of the whole 200 by 150 picture could change the image it is
        // compared with.
        const QImage shown = View()->Raster().copy();
        Parts(window).RedrawRect({0, 0, 200, 150});
        EXPECT_EQ(shown, View()->Raster());
    }

    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<ProjectDocument> document;
    const Stage* stage = nullptr;
    std::unique_ptr<StageWindow> window;

private:
    std::unique_ptr<Dialogs> previous_;
};

// Each kind of step: after undo the saved file is the one before the step, after redo the one
// after it, byte for byte; the buttons name the step.
TEST_F(UndoRedo, EachStepKindGoesBackAndForthByteForByteInTheSavedFile) {
    struct Case {
        const char* name;
        std::function<void(UndoRedo&)> gesture;
    };
    const Case cases[] = {
        {"モザイク",
         [](UndoRedo& t) {
             Parts(t.window).ChangeMode(EditMode::EditMosaic);
             Parts(t.window).penSizeSlider()->setValue(7);
             t.Drag(Qt::LeftButton, 20, 100, 60, 140);
         }},
        {"モザイク", // erasing a bite out of the painted disc
         [](UndoRedo& t) {
             Parts(t.window).ChangeMode(EditMode::EditMosaic);
             t.Drag(Qt::RightButton, 110, 100, 118, 104);
         }},
        {"アクションテキストの追加",
         [](UndoRedo& t) {
             t.TypeInDialog(QStringLiteral("グー"));
             t.Drag(Qt::LeftButton, 20, 80, 90, 140);
         }},
        {"アクションテキストの移動",
         [](UndoRedo& t) {
             Parts(t.window).ChangeMode(EditMode::EditActionText);
             t.Drag(Qt::LeftButton, 70, 30, 90, 100);
         }},
        {"アクションテキストの大きさ", // past the right edge: brought back inside at the release
         [](UndoRedo& t) {
             Parts(t.window).ChangeMode(EditMode::EditActionText);
             // The top left corner of D. x = 260 lies beyond D's right edge at 189 and the
             // picture's at 200.
             t.Press(Qt::LeftButton, 149, 10);
             t.Move(260, 10);
             t.Release(Qt::LeftButton, 260, 10);
         }},
        {"テキストの編集",
         [](UndoRedo& t) {
             Parts(t.window).ChangeMode(EditMode::EditActionText);
             t.TypeInDialog(QStringLiteral("x"));
             t.Command(70, ActionCommand::EditText);
         }},
        {"削除",
         [](UndoRedo& t) {
             Parts(t.window).ChangeMode(EditMode::EditActionText);
             t.Command(70, ActionCommand::Delete);
         }},
        {"一つ前に移動",
         [](UndoRedo& t) {
             // The four reorderings pick an action with room to move, or the file would not
             // change: C goes one forward, D to the front, A one back and B to the back.
             Parts(t.window).ChangeMode(EditMode::EditActionText);
             t.Command(120, ActionCommand::MoveBefore);
         }},
        {"最前面に移動",
         [](UndoRedo& t) {
             Parts(t.window).ChangeMode(EditMode::EditActionText);
             t.Command(170, ActionCommand::MoveFront);
         }},
        {"一つ後ろに移動",
         [](UndoRedo& t) {
             Parts(t.window).ChangeMode(EditMode::EditActionText);
             t.Command(20, ActionCommand::MoveAfter);
         }},
        {"最背面に移動",
         [](UndoRedo& t) {
             Parts(t.window).ChangeMode(EditMode::EditActionText);
             t.Command(70, ActionCommand::MoveBack);
         }},
    };
    for (const Case& c : cases) {
        // The framework sets up once for the whole test, so the loop does it again for each case:
        // a new document with an empty history. The framework's own TearDown then clears up after
        // the last case.
        TearDown();
        SetUp();
        const QString name = QString::fromUtf8(c.name);
        const QByteArray before = Saved(); // also keeps the mask's encoded block
        EXPECT_FALSE(Parts(window).undoButton()->isEnabled());
        c.gesture(*this);
        const QByteArray after = Saved();
        // A gesture that missed its target would let the file comparisons below pass without
        // proving anything.
        ASSERT_NE(after, before) << c.name;
        EXPECT_TRUE(Parts(window).undoButton()->isEnabled()) << c.name;
        EXPECT_EQ(Parts(window).undoButton()->toolTip(), QStringLiteral("元に戻す: ") + name);
        EXPECT_EQ(document->History(*stage).Steps(), 1u) << c.name;

        UndoKey();
        EXPECT_EQ(Saved(), before) << c.name;
        EXPECT_FALSE(Parts(window).undoButton()->isEnabled()) << c.name;
        EXPECT_EQ(Parts(window).redoButton()->toolTip(), QStringLiteral("やり直し: ") + name);
        // Undoing an addition shortens the list, so an index kept from before must not point past
        // its end.
        EXPECT_LT(Parts(window).currentAction(), stage->ActionCount()) << c.name;
        ExpectViewIsCurrent();

        QTest::mouseClick(Parts(window).redoButton(), Qt::LeftButton);
        EXPECT_EQ(Saved(), after) << c.name;
        EXPECT_FALSE(Parts(window).redoButton()->isEnabled()) << c.name;
        ExpectViewIsCurrent();
        UndoKey();
        RedoKey();
        EXPECT_EQ(Saved(), after) << c.name;

        // What was undone reads back as it was.
        UndoKey();
        Project back;
        QBuffer file;
        file.setData(Saved());
        file.open(QIODevice::ReadOnly);
        ASSERT_TRUE(ReadProject(file, back));
        EXPECT_TRUE(back.Stages[0]->Mask() == stage->Mask()) << c.name;
        ASSERT_EQ(back.Stages[0]->ActionCount(), stage->ActionCount()) << c.name;
        for (int i = 0; i < stage->ActionCount(); ++i) {
            EXPECT_EQ(back.Stages[0]->ActionAt(i)->GetRect(), stage->ActionAt(i)->GetRect());
            EXPECT_EQ(back.Stages[0]->ActionAt(i)->GetText(), stage->ActionAt(i)->GetText());
        }
    }
}

TEST_F(UndoRedo, StepsComeBackInOrderAndANewStepDropsTheUndoneOnes) {
    const QByteArray s0 = Saved();
    Parts(window).ChangeMode(EditMode::EditMosaic);
    Drag(Qt::LeftButton, 20, 100, 30, 110);
    const QByteArray s1 = Saved();
    Parts(window).ChangeMode(EditMode::EditActionText);
    Command(20, ActionCommand::Delete);
    const QByteArray s2 = Saved();
    UndoKey();
    UndoKey();
    EXPECT_EQ(Saved(), s0);
    UndoKey(); // nothing left: nothing happens
    EXPECT_EQ(Saved(), s0);
    // Brings back the stroke alone; the deletion is still undone when the next command comes, and
    // is dropped by it. That leaves two steps, the stroke and the move to the front.
    RedoKey();
    EXPECT_EQ(Saved(), s1);
    Command(120, ActionCommand::MoveFront);
    EXPECT_FALSE(Parts(window).redoButton()->isEnabled());
    EXPECT_EQ(document->History(*stage).Steps(), 2u);
    EXPECT_EQ(Parts(window).undoButton()->toolTip(), QStringLiteral("元に戻す: 最前面に移動"));
    UndoKey();
    EXPECT_EQ(Saved(), s1);
    EXPECT_NE(s1, s2);
}

TEST_F(UndoRedo, NothingIsUndoneWhileAButtonIsHeldAndAClickThatChangedNothingIsNoStep) {
    Parts(window).ChangeMode(EditMode::EditActionText);
    Press(Qt::LeftButton, 20, 30); // picks A and changes nothing
    Release(Qt::LeftButton, 20, 30);
    EXPECT_EQ(document->History(*stage).Steps(), 0u);

    Parts(window).ChangeMode(EditMode::EditMosaic);
    Drag(Qt::LeftButton, 20, 100, 30, 110);
    const QByteArray painted = Saved();
    // With the button down, neither the key nor the direct call may undo the first stroke. After
    // the release the second stroke makes two steps, and the undo that follows takes back just
    // that one.
    Press(Qt::LeftButton, 60, 100);
    UndoKey();
    Parts(window).Undo();
    Release(Qt::LeftButton, 60, 100);
    EXPECT_EQ(document->History(*stage).Steps(), 2u);
    UndoKey();
    EXPECT_EQ(Saved(), painted);
}

TEST_F(UndoRedo, TheStageTextKeepsItsOwnUndoWhileItHasTheFocus) {
    Parts(window).ChangeMode(EditMode::EditMosaic);
    Drag(Qt::LeftButton, 20, 100, 30, 110);
    const QByteArray painted = Saved();
    Cp932TextEdit* text = Parts(window).stageTextEdit();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("ab"));
    EXPECT_EQ(stage->StageText(), QByteArray("ab"));
    // With the focus in the text, the key takes back the typing and not the stroke: one step is
    // left, and the file equals the painted one again.
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stage->StageText(), QByteArray());
    EXPECT_EQ(document->History(*stage).Steps(), 1u);
    EXPECT_TRUE(Parts(window).undoButton()->isEnabled()); // the stroke is still there to undo
    EXPECT_EQ(Saved(), painted);

    // Every redo key the window knows brings the text back, and never the picture's steps.
    Parts(window).Undo();
    const QByteArray unpainted = Saved();
    ASSERT_TRUE(Parts(window).redoButton()->isEnabled());
    for (const auto modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                 Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        const Qt::Key key = modifiers & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y;
        SCOPED_TRACE(QKeySequence(modifiers | key).toString().toStdString());
        QTest::keyClick(text, key, modifiers);
        EXPECT_EQ(stage->StageText(), QByteArray("ab"));
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(stage->StageText(), QByteArray());
        EXPECT_EQ(Saved(), unpainted) << "the stroke stays undone";
    }
}

TEST_F(UndoRedo, TypingTheStageTextIsOneStepOfTheStage) {
    const QByteArray before = Saved();
    Cp932TextEdit* text = Parts(window).stageTextEdit();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("ab"));
    // Return does not split the step. The widget holds it as \n and the stage as \r\n, so ab\nc in
    // one is ab\r\nc in the other.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("c"));
    EXPECT_EQ(stage->StageText(), QByteArray("ab\r\nc"));
    EXPECT_EQ(document->History(*stage).Steps(), 1u);
    EXPECT_EQ(Parts(window).undoButton()->toolTip(),
              QStringLiteral("元に戻す: ステージのテキスト"));

    QTest::mouseClick(Parts(window).undoButton(), Qt::LeftButton);
    EXPECT_TRUE(text->toPlainText().isEmpty());
    EXPECT_EQ(Saved(), before);
    QTest::mouseClick(Parts(window).redoButton(), Qt::LeftButton);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("ab\nc"));
    EXPECT_EQ(stage->StageText(), QByteArray("ab\r\nc"));

    // Typing after another step is a step of its own.
    Parts(window).ChangeMode(EditMode::EditMosaic);
    Drag(Qt::LeftButton, 20, 100, 30, 110);
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("d"));
    // The first typing, the stroke and the d: the stroke between them keeps the two typings from
    // merging.
    EXPECT_EQ(document->History(*stage).Steps(), 3u);
}

TEST_F(UndoRedo, UndoingAnAddedTextLeavesNoCurrentActionPastTheList) {
    TypeInDialog(QStringLiteral("a"));
    // An empty spot, clear of A to D. The click adds the text at position 0, ahead of the others,
    // which makes five.
    QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(190, 140));
    EXPECT_EQ(Parts(window).currentAction(), 0);
    ASSERT_EQ(stage->ActionCount(), 5);
    Parts(window).ChangeMode(EditMode::EditActionText);
    Command(20 + 0, ActionCommand::MoveBack); // A, now at position 1, to the back
    Parts(window).Undo();
    Parts(window).Undo();
    EXPECT_EQ(stage->ActionCount(), 4);
    EXPECT_LT(Parts(window).currentAction(), 4);
    Parts(window).Redo();
    EXPECT_EQ(stage->ActionAt(0)->GetText(), QByteArray("a"));
}

TEST_F(UndoRedo, AMosaicStepKeepsOnlyTheBytesItTouched) {
    Parts(window).ChangeMode(EditMode::EditMosaic);
    Parts(window).penSizeSlider()->setValue(3);
    // The pen size of 3 widens the stroke to 40 - 3 = 37 and 44 + 3 = 47, eleven rows. Columns 37
    // to 47 lie in bytes 4 and 5, at eight pixels a byte.
    Drag(Qt::LeftButton, 40, 40, 44, 44);
    // Rows 37..47 and two byte columns, before and after: far less than the whole mask.
    EXPECT_LT(document->History(*stage).Bytes(), size_t(stage->Mask().Size()) / 4);
    EXPECT_GT(document->History(*stage).Bytes(), 2u * 11 * 4);
}

// A step that changes nothing and merely claims a size, so the budget can be tested with large
// numbers and no such memory in use.
class Sized : public StageEdit {
public:
    explicit Sized(size_t bytes) : bytes_(bytes) {}
    StageStep Kind() const override { return StageStep::Mosaic; }
    Part Changes() const override { return Part::Mask; }
    void Undo(Stage&) const override {}
    void Redo(Stage&) const override {}
    size_t Bytes() const override { return bytes_; }

private:
    size_t bytes_;
};

TEST(StageHistory, DropsTheOldestStepsBeyondItsBudgetButNeverTheNewest) {
    constexpr size_t MiB = size_t(1) << 20;
    Stage stage;
    StageHistory history;
    for (int i = 0; i < 4; ++i)
        history.Push(std::make_unique<Sized>(20 * MiB));
    // Four steps of 20 MiB make 80, and dropping the oldest leaves 60: the budget is at least 60
    // MiB and less than 80.
    EXPECT_EQ(history.Steps(), 3u);
    EXPECT_EQ(history.Bytes(), 60 * MiB);
    // Over the budget by itself: the older steps go, but the newest stays, so that the last change
    // can still be undone.
    history.Push(std::make_unique<Sized>(100 * MiB));
    EXPECT_EQ(history.Steps(), 1u);
    EXPECT_EQ(history.NextUndo()->Bytes(), 100 * MiB);
    // 100 + 1 MiB is too much again, and now the big step is the oldest, so it goes.
    history.Push(std::make_unique<Sized>(MiB));
    EXPECT_EQ(history.Steps(), 1u);
    EXPECT_EQ(history.Bytes(), MiB);
    // Undone steps go when a new one comes.
    history.Push(std::make_unique<Sized>(2 * MiB));
    // Undoes the 2 MiB step, then the 1 MiB one; both wait for redo until the push of 3 MiB drops
    // them.
    history.Undo(stage);
    history.Undo(stage);
    EXPECT_EQ(history.NextUndo(), nullptr);
    history.Push(std::make_unique<Sized>(3 * MiB));
    EXPECT_EQ(history.Steps(), 1u);
    EXPECT_EQ(history.Bytes(), 3 * MiB);
    EXPECT_EQ(history.NextRedo(), nullptr);
}

} // namespace
