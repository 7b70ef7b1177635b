#include "StageFixtures.h"
#include "StageWindowFixture.h"
#include "app/stage/ActionTextDialog.h"
#include "app/stage/Cp932TextEdit.h"
#include "text/Cp932.h"
#include "StageWindowParts.h"

#include <QAction>
#include <QGroupBox>
#include <QRadioButton>

namespace {

constexpr QRgb kSentinel = 0xFF00FF;

QByteArray Sjis(const QString& text) { return Cp932::FromEditorText(text).value(); }

class ActionEdit : public StageWindowFixture {
protected:
    void ChooseMode(int index) { QTest::mouseClick(Parts(form).modeButton(EditMode(index)), Qt::LeftButton); }

    // The next text dialog gets this typed into it and is closed with result.
    void ScriptDialog(const QString& typed, int result = QDialog::Accepted) {
        dialogs->modal.push_back([typed, result](QDialog& dialog) {
            auto* textDialog = qobject_cast<ActionTextDialog*>(&dialog);
            EXPECT_TRUE(textDialog);
            if (textDialog) {
                textDialog->textArea()->moveCursor(QTextCursor::End);
                TypeText(textDialog->textArea(), typed);
            }
            return result;
        });
    }

    void AddByDrag(int x0, int y0, int x1, int y1, const QString& text) {
        ScriptDialog(text);
        Press(Qt::LeftButton, x0, y0);
        Move((x0 + x1) / 2, (y0 + y1) / 2);
        Move(x1, y1);
        Release(Qt::LeftButton, x1, y1);
    }

    // Chooses the popup item of this command at the next right press.
    void ScriptPopup(ActionCommand command) {
        dialogs->popups.push_back([this, command](QMenu& menu) -> QAction* {
            QAction* item = Parts(form).popupAction(command);
            EXPECT_TRUE(menu.actions().contains(item));
            return item;
        });
    }

    Rect RectAt(int i) const { return stage->ActionTexts()[size_t(i)]->GetRect(); }
    QByteArray TextAt(int i) const { return stage->ActionTexts()[size_t(i)]->GetText(); }
    int Count() const { return int(stage->ActionTexts().size()); }
    int Modals() const {
        int n = 0;
        for (const auto& s : dialogs->shown)
            n += s.kind == QStringLiteral("modal");
        return n;
    }

    // What the partial refreshes left on screen must equal a composition of the whole view.
    void ExpectViewMatchesFullComposition() {
        const QImage shown = View()->Raster().copy();
        Parts(form).RedrawRect({0, 0, shown.width(), shown.height()});
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_EQ(shown.pixel(x, y), View()->Raster().pixel(x, y))
                    << "stale pixel at " << x << ", " << y;
    }
};

TEST_F(ActionEdit, AddingByDraggingMakesAFrontActionTextAndAsksForItsText) {
    Open(320, 240);
    AddByDrag(40, 30, 140, 90, QStringLiteral("はじめ"));
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(RectAt(0), (Rect{40, 30, 140, 90}));
    EXPECT_EQ(TextAt(0), Sjis(QStringLiteral("はじめ")));
    EXPECT_EQ(dialogs->shown.back().kind, QStringLiteral("modal"));
    EXPECT_EQ(dialogs->shown.back().caption, QStringLiteral("アクションテキスト"));
    EXPECT_EQ(dialogs->shown.back().owner, form);
    EXPECT_FALSE(Parts(form).buttonHeld());

    // Dragged up-left past the press point: the handle turns into the top-left one.
    AddByDrag(200, 200, 150, 120, QStringLiteral("二つ目\n二行目"));
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(RectAt(0), (Rect{150, 120, 200, 200}));
    EXPECT_EQ(TextAt(0), Sjis(QStringLiteral("二つ目\n二行目")));
    EXPECT_EQ(TextAt(0), QByteArray("\x93\xf1\x82\xc2\x96\xda\r\n\x93\xf1\x8d\x73\x96\xda"));
    EXPECT_EQ(RectAt(1), (Rect{40, 30, 140, 90}));
    ExpectViewMatchesFullComposition();
}

TEST_F(ActionEdit, AddModeDragFollowsTheWorkedExample) {
    Open(320, 240);
    ScriptDialog({});
    Press(Qt::LeftButton, 100, 100);
    EXPECT_EQ(RectAt(0), (Rect{100, 100, 100, 100}));
    EXPECT_EQ(Parts(form).heldZone(), HitZone::BottomRight);
    Move(60, 80);
    EXPECT_EQ(RectAt(0), (Rect{60, 80, 100, 100}));
    EXPECT_EQ(Parts(form).heldZone(), HitZone::TopLeft);
    Move(120, 90);
    EXPECT_EQ(RectAt(0), (Rect{100, 90, 120, 100}));
    EXPECT_EQ(Parts(form).heldZone(), HitZone::TopRight);
    Release(Qt::LeftButton, 120, 90);
    ExpectViewMatchesFullComposition();
}

TEST_F(ActionEdit, APlainClickAddsAZeroSizeActionTextThatIsKeptWhateverTheDialogSays) {
    Open(200, 150);
    stage->AddLoadedAction("old", {10, 10, 60, 60});
    ScriptDialog({}, QDialog::Rejected);
    QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(30, 30)); // on the other one: no pick
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(RectAt(0), (Rect{30, 30, 30, 30}));
    EXPECT_EQ(TextAt(0), QByteArray());
    EXPECT_EQ(RectAt(1), (Rect{10, 10, 60, 60}));
    EXPECT_EQ(Modals(), 1);
    EXPECT_EQ(Parts(form).currentAction(), 0);
    ExpectViewMatchesFullComposition();
}

TEST_F(ActionEdit, RightAndMiddleClicksDoNothingWhereNothingIsPicked) {
    Open(200, 150);
    stage->AddLoadedAction("a", {10, 10, 60, 60});
    // A right click there opens only the window's own popup (next and previous stage), from
    // which nothing is chosen here.
    QStringList menus;
    for (int i = 0; i < 2; ++i)
        dialogs->popups.push_back([&menus](QMenu& menu) -> QAction* {
            menus << menu.objectName();
            return nullptr;
        });
    QTest::mouseClick(View(), Qt::RightButton, {}, QPoint(30, 30)); // add mode
    QTest::mouseClick(View(), Qt::MiddleButton, {}, QPoint(100, 100));
    ChooseMode(1);
    QTest::mouseClick(View(), Qt::RightButton, {}, QPoint(150, 120)); // empty picture
    QTest::mouseClick(View(), Qt::MiddleButton, {}, QPoint(30, 30));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(RectAt(0), (Rect{10, 10, 60, 60}));
    EXPECT_EQ(menus, (QStringList{QStringLiteral("stagePopup"), QStringLiteral("stagePopup")}));
    EXPECT_EQ(dialogs->shown.size(), 2u) << "no other dialog";
    EXPECT_EQ(Parts(form).currentAction(), -1);
}

TEST_F(ActionEdit, EditPressPicksTheFrontActionTextOverAHandleBehindIt) {
    Open(400, 300);
    stage->AddLoadedAction("front", {150, 50, 300, 250});
    stage->AddLoadedAction("back", {100, 100, 200, 200});
    Parts(form).RedrawRect({0, 0, 400, 300});
    ChooseMode(1);

    // The back one's right edge at x = 200 lies inside the front one: hover shows its arrow...
    QMouseEvent hover(QEvent::MouseMove, QPointF(200, 150), View()->mapToGlobal(QPointF(200, 150)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &hover);
    EXPECT_EQ(View()->PointerShape(), Qt::SizeHorCursor);
    // ...but a press picks the front one and moves it.
    Press(Qt::LeftButton, 200, 150);
    EXPECT_EQ(Parts(form).currentAction(), 0);
    EXPECT_EQ(Parts(form).heldZone(), HitZone::Inside);
    Move(210, 160);
    Release(Qt::LeftButton, 210, 160);
    EXPECT_EQ(RectAt(0), (Rect{160, 60, 310, 260}));
    EXPECT_EQ(RectAt(1), (Rect{100, 100, 200, 200}));
    EXPECT_TRUE(dialogs->shown.empty()); // edit mode opens no dialog
    ExpectViewMatchesFullComposition();
}

TEST_F(ActionEdit, HoverSetsThePointerShapeOnlyWhenItChanges) {
    Open(300, 200);
    stage->AddLoadedAction({}, {50, 50, 150, 150});
    ChooseMode(1);
    struct Hover {
        QPoint at;
        Qt::CursorShape shape;
    };
    const Hover hovers[] = {
        {{50, 50}, Qt::SizeFDiagCursor},  {{150, 150}, Qt::SizeFDiagCursor},
        {{150, 50}, Qt::SizeBDiagCursor}, {{50, 150}, Qt::SizeBDiagCursor},
        {{100, 50}, Qt::SizeVerCursor},   {{100, 151}, Qt::SizeVerCursor},
        {{49, 100}, Qt::SizeHorCursor},   {{151, 100}, Qt::SizeHorCursor},
        {{100, 100}, Qt::ArrowCursor},    {{250, 20}, Qt::ArrowCursor},
    };
    // Moves without a button go straight to the view: QTest would warp the real pointer.
    auto hover = [this](int x, int y) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), View()->mapToGlobal(QPointF(x, y)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(View(), &move);
    };
    for (const Hover& h : hovers) {
        hover(h.at.x(), h.at.y());
        EXPECT_EQ(View()->PointerShape(), h.shape) << h.at.x() << ", " << h.at.y();
    }
    const int changes = View()->PointerChanges();
    hover(101, 100);
    hover(102, 101);
    hover(251, 21);
    EXPECT_EQ(View()->PointerChanges(), changes);
    hover(100, 49);
    hover(101, 51);
    EXPECT_EQ(View()->PointerChanges(), changes + 1);

    // No other mode touches the pointer.
    ChooseMode(0);
    hover(100, 100);
    EXPECT_EQ(View()->PointerShape(), Qt::SizeVerCursor);
}

TEST_F(ActionEdit, DraggingHandlesAndEdgesResizesAndTheViewFollows) {
    Open(300, 300);
    stage->AddLoadedAction({}, {100, 100, 200, 200});
    Parts(form).RedrawRect({0, 0, 300, 300});
    ChooseMode(1);
    // The top-right handle jumps past the left and bottom edges in one step.
    Press(Qt::LeftButton, 200, 100);
    EXPECT_EQ(Parts(form).heldZone(), HitZone::TopRight);
    Move(50, 250);
    EXPECT_EQ(RectAt(0), (Rect{50, 200, 100, 250}));
    EXPECT_EQ(Parts(form).heldZone(), HitZone::BottomLeft);
    Move(40, 260);
    EXPECT_EQ(RectAt(0), (Rect{40, 200, 100, 260}));
    Release(Qt::LeftButton, 40, 260);
    ExpectViewMatchesFullComposition();

    // Moving against the edge loses the movement; coming back moves at once.
    Press(Qt::LeftButton, 70, 230);
    Move(20, 230);
    EXPECT_EQ(RectAt(0), (Rect{0, 200, 60, 260}));
    Move(30, 230);
    EXPECT_EQ(RectAt(0), (Rect{10, 200, 70, 260}));
    Release(Qt::LeftButton, 30, 230);
    ExpectViewMatchesFullComposition();
}

TEST_F(ActionEdit, AReleaseAfterAnOvershootBringsTheRectangleBackInside) {
    Open(100, 100);
    stage->AddLoadedAction({}, {10, 10, 50, 50});
    ChooseMode(1);
    Press(Qt::LeftButton, 10, 10);
    Move(150, 10); // beyond the picture, past the right edge
    EXPECT_EQ(RectAt(0), (Rect{50, 10, 150, 50}));
    EXPECT_EQ(Parts(form).heldZone(), HitZone::TopRight);
    Release(Qt::LeftButton, 150, 10);
    EXPECT_EQ(RectAt(0), (Rect{50, 10, 100, 50}));
    ExpectViewMatchesFullComposition();

    // Also in add mode, and when the pointer left the picture on the top-left side.
    ChooseMode(0);
    ScriptDialog({});
    Press(Qt::LeftButton, 20, 80);
    Move(-40, -30);
    Release(Qt::LeftButton, -40, -30);
    EXPECT_EQ(RectAt(0), (Rect{0, 0, 20, 80}));

    // Also when the mosaic mode was chosen before the release: that release ends the drag too.
    ChooseMode(1);
    Press(Qt::LeftButton, 1, 1); // the top-left handle ((0, 0) would mean the view's centre)
    Move(-29, 131);
    EXPECT_EQ(RectAt(0), (Rect{0, 80, 20, 130}));
    Parts(form).ChangeMode(EditMode::EditMosaic);
    Release(Qt::LeftButton, -29, 131);
    EXPECT_FALSE(Parts(form).buttonHeld());
    EXPECT_EQ(RectAt(0), (Rect{0, 80, 20, 100}));
    EXPECT_EQ(stage->Mask().Bounds(), (Rect{})); // the release paints nothing
    Parts(form).ChangeMode(EditMode::EditActionText);
    ExpectViewMatchesFullComposition();
}

// Closing the window with a button still held: the release goes nowhere, so hiding ends the
// press; an overshot rectangle comes back inside and the next press is taken as usual.
TEST_F(ActionEdit, HidingTheWindowEndsAPressInProgress) {
    Open(100, 100);
    stage->AddLoadedAction({}, {10, 10, 50, 50});
    ChooseMode(1);
    Press(Qt::LeftButton, 10, 10);
    Move(150, 10);
    EXPECT_EQ(RectAt(0), (Rect{50, 10, 150, 50}));
    form->hide();
    EXPECT_FALSE(Parts(form).buttonHeld());
    EXPECT_EQ(RectAt(0), (Rect{50, 10, 100, 50}));
    EXPECT_EQ(Modals(), 0);
    form->show();
    Press(Qt::LeftButton, 75, 30); // inside: a new drag starts at once
    EXPECT_TRUE(Parts(form).buttonHeld());
    Release(Qt::LeftButton, 75, 30);
    EXPECT_FALSE(Parts(form).buttonHeld());
}

TEST_F(ActionEdit, AModeChangeTakesEffectInTheMiddleOfAPress) {
    Open(200, 150);
    ScriptDialog({});
    Press(Qt::LeftButton, 20, 20);
    Parts(form).ChangeMode(EditMode::EditActionText);
    Move(60, 50); // still a drag step
    EXPECT_EQ(RectAt(0), (Rect{20, 20, 60, 50}));
    Release(Qt::LeftButton, 60, 50); // an edit-mode release: no dialog
    EXPECT_EQ(Modals(), 0);
    EXPECT_FALSE(Parts(form).buttonHeld());

    // A mosaic stroke that ends in add mode drags no action text and asks for no text.
    Parts(form).ChangeMode(EditMode::EditMosaic);
    Press(Qt::LeftButton, 150, 120);
    Parts(form).ChangeMode(EditMode::AddActionText);
    Move(160, 125);
    Release(Qt::LeftButton, 160, 125);
    EXPECT_FALSE(Parts(form).buttonHeld());
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(RectAt(0), (Rect{20, 20, 60, 50}));
    EXPECT_EQ(Modals(), 0);
    EXPECT_TRUE(stage->Mask().Bit(150, 120));
}

TEST_F(ActionEdit, PopupHasItsNineItemsAndOpensAtThePointer) {
    Open(200, 150);
    // Also where it opens: a recording stand-in for the duration of this test.
    struct Recording : ScriptedDialogs {
        QPoint at;
        QAction* Popup(QMenu& menu, const QPoint& globalPos) override {
            at = globalPos;
            return ScriptedDialogs::Popup(menu, globalPos);
        }
    };
    auto recording = std::make_unique<Recording>();
    Recording* recorder = recording.get();
    auto fixtureDialogs = Dialogs::Install(std::move(recording));
    dialogs = recorder;
    stage->AddLoadedAction({}, {10, 10, 100, 100});
    ChooseMode(1);
    QStringList seen;
    dialogs->popups.push_back([&seen](QMenu& menu) -> QAction* {
        for (QAction* a : menu.actions())
            seen << (a->isSeparator() ? QStringLiteral("-") : a->text()) +
                        (a->isEnabled() && a->isVisible() ? QString() : QStringLiteral("!"));
        return nullptr;
    });
    Press(Qt::RightButton, 50, 50);
    Release(Qt::RightButton, 50, 50);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("テキストの編集"), QStringLiteral("-"),
                                 QStringLiteral("一つ前に移動"), QStringLiteral("最前面に移動"),
                                 QStringLiteral("-"), QStringLiteral("一つ後ろに移動"),
                                 QStringLiteral("最背面に移動"), QStringLiteral("-"),
                                 QStringLiteral("削除")}));
    // Each command's item is the one its caption names.
    const QList<QAction*> items = Parts(form).editPopup()->actions();
    const std::pair<ActionCommand, int> commands[] = {
        {ActionCommand::EditText, 0},  {ActionCommand::MoveBefore, 2}, {ActionCommand::MoveFront, 3},
        {ActionCommand::MoveAfter, 5}, {ActionCommand::MoveBack, 6},   {ActionCommand::Delete, 8}};
    for (const auto& [command, index] : commands)
        EXPECT_EQ(Parts(form).popupAction(command), items.at(index)) << index;
    EXPECT_EQ(dialogs->shown.back().kind, QStringLiteral("popup"));
    EXPECT_EQ(recorder->at, View()->mapToGlobal(QPoint(50, 50)));
    EXPECT_EQ(Parts(form).currentAction(), 0);
    EXPECT_FALSE(Parts(form).buttonHeld());
    dialogs = static_cast<ScriptedDialogs*>(fixtureDialogs.get());
    Dialogs::Install(std::move(fixtureDialogs));
}

class Restacking : public ActionEdit {
protected:
    void SetUp() override {
        ActionEdit::SetUp();
        Open(400, 120);
        for (int i = 0; i < 4; ++i)
            stage->AddLoadedAction(QByteArray(1, char('A' + i)),
                                   {10 + 95 * i, 10, 90 + 95 * i, 100});
        Parts(form).RedrawRect({0, 0, 400, 120});
        ChooseMode(1);
    }
    QByteArray Order() const {
        QByteArray order;
        for (int i = 0; i < Count(); ++i)
            order += TextAt(i);
        return order;
    }
    void Command(int x, ActionCommand item) {
        ScriptPopup(item);
        Press(Qt::RightButton, x, 50);
        Release(Qt::RightButton, x, 50);
    }
};

TEST_F(Restacking, PopupCommandsRestackAndRenumber) {
    Command(240, ActionCommand::MoveBefore); // C (position 2) one forward
    EXPECT_EQ(Order(), "ACBD");
    EXPECT_EQ(Parts(form).currentAction(), 2);
    ExpectViewMatchesFullComposition();
    Command(240, ActionCommand::MoveFront); // C, now at position 1
    EXPECT_EQ(Order(), "CABD");
    ExpectViewMatchesFullComposition();
    Command(50, ActionCommand::MoveBack); // A, at position 1
    EXPECT_EQ(Order(), "CBDA");
    EXPECT_EQ(Parts(form).currentAction(), 1);
    ExpectViewMatchesFullComposition();
    Command(335, ActionCommand::MoveAfter); // D, at position 2
    EXPECT_EQ(Order(), "CBAD");
    ExpectViewMatchesFullComposition();
}

TEST_F(Restacking, MovesPastEitherEndChangeAndRefreshNothing) {
    View()->Raster().fill(kSentinel);
    Command(50, ActionCommand::MoveBefore); // A is frontmost
    Command(335, ActionCommand::MoveAfter); // D is backmost
    EXPECT_EQ(Order(), "ABCD");
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 400; ++x)
            ASSERT_EQ(Shown(x, y), kSentinel) << x << ", " << y;

    // Onto its own place: nothing moves, yet every area is refreshed.
    Command(335, ActionCommand::MoveBack);
    Command(50, ActionCommand::MoveFront);
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_EQ(Shown(50, 50), Picture(50, 50));
    EXPECT_EQ(Shown(10, 10), 0u); // A's frame over white
    EXPECT_EQ(Shown(335, 50), Picture(335, 50));
}

TEST_F(Restacking, DeleteRemovesTheFrameAndRenumbersTheRest) {
    Command(145, ActionCommand::Delete); // B at position 1
    EXPECT_EQ(Order(), "ACD");
    EXPECT_EQ(Parts(form).currentAction(), -1);
    ExpectViewMatchesFullComposition();
    EXPECT_EQ(Shown(104, 50), Picture(104, 50)); // B's left side is gone
    // Commands that need a pick stay harmless without one: nothing changes, nothing is redrawn.
    int changes = 0;
    QObject counting;
    QObject::connect(document.get(), &ProjectDocument::actionTextsChanged, &counting,
                     [&] { ++changes; });
    for (ActionCommand c : {ActionCommand::MoveBack, ActionCommand::Delete, ActionCommand::EditText})
        Parts(form).editTool().Run(c);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Order(), "ACD");
}

TEST_F(Restacking, EditTextGoesThroughANewDialogEachTime) {
    const QByteArray undecodable("C\x81", 2); // a lead byte without its trail byte
    stage->SetActionText(2, undecodable);
    QList<QString> shownTexts;
    QList<QDialog*> dialogsSeen;
    auto record = [&](QDialog& d) {
        dialogsSeen << &d;
        shownTexts << qobject_cast<ActionTextDialog*>(&d)->textArea()->toPlainText();
        return int(QDialog::Accepted);
    };
    dialogs->modal.push_back(record);
    Command(240, ActionCommand::EditText); // unchanged: the very bytes come back
    EXPECT_EQ(TextAt(2), undecodable);
    dialogs->modal.push_back(record);
    Command(240, ActionCommand::EditText);
    EXPECT_EQ(TextAt(2), undecodable);
    ScriptDialog(QStringLiteral("x"), QDialog::Rejected); // closed without OK: taken all the same
    Command(50, ActionCommand::EditText);
    EXPECT_EQ(TextAt(0), "Ax");
    ASSERT_EQ(shownTexts.size(), 2);
    EXPECT_EQ(shownTexts[0], shownTexts[1]);
    EXPECT_TRUE(form->findChildren<ActionTextDialog*>().isEmpty()); // none kept
    EXPECT_EQ(Order(), QByteArray("AxB") + undecodable + "D");
}

TEST_F(ActionEdit, SavedAndReopenedActionTextsKeepRectanglesTextsAndOrder) {
    ProjectDocument project;
    for (int i = 0; i < 2; ++i) {
        auto s = Fixtures::StageWithPicture(320, 240);
        ASSERT_TRUE(s);
        project.InsertStage(-1, std::move(s));
    }
    const Stage& edited = project.StageAt(0);
    std::unique_ptr<StageWindow> owned(new StageWindow(project, edited, nullptr));
    form = owned.get();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    AddByDrag(10, 10, 100, 80, QStringLiteral("グー"));
    AddByDrag(120, 20, 200, 120, QStringLiteral("チョキ\nです"));
    AddByDrag(210, 130, 310, 230, QStringLiteral("パー"));
    ChooseMode(1);
    Press(Qt::LeftButton, 150, 60); // move "チョキ" right and down
    Move(165, 70);
    Release(Qt::LeftButton, 165, 70);
    Press(Qt::LeftButton, 310, 230); // resize "パー" past the bottom-right corner
    Move(400, 300);
    Release(Qt::LeftButton, 400, 300);

    std::vector<std::pair<Rect, QByteArray>> expected;
    for (const auto& a : edited.ActionTexts())
        expected.emplace_back(a->GetRect(), a->GetText());
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(expected[0].first, (Rect{210, 130, 320, 240}));
    EXPECT_EQ(expected[1].first, (Rect{135, 30, 215, 130}));
    EXPECT_EQ(expected[1].second, Sjis(QStringLiteral("チョキ\nです")));

    Project back;
    ASSERT_TRUE(Fixtures::SaveAndReopen(project.project(), back));
    const auto& read = back.Stages[0]->ActionTexts();
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i]->GetRect(), expected[i].first) << i;
        EXPECT_EQ(read[i]->GetText(), expected[i].second) << i;
    }
    owned.reset();
    form = nullptr;
}

} // namespace
