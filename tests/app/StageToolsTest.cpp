#include "StageFixtures.h"
#include "app/stage/ActionTextDrag.h"
#include "app/stage/AddActionTextTool.h"
#include "app/stage/EditActionTextTool.h"
#include "app/stage/MosaicPenTool.h"
#include "view/StageComposer.h"

#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers for the tools and a record of what they asked; no window anywhere.
class FakeHost : public ToolHost {
public:
    int penRadius = 10;
    std::deque<std::optional<ActionCommand>> commands;
    std::deque<QByteArray> texts; // what the dialog gives back; the text unchanged when empty
    std::vector<QPoint> popupsAt;
    std::vector<QByteArray> textsShown;
    std::vector<Qt::CursorShape> shapes;
    std::vector<Rect> redrawn;

    int PenRadius() const override { return penRadius; }
    std::optional<ActionCommand> ChooseCommand(const QPoint& at) override {
        popupsAt.push_back(at);
        if (commands.empty())
            return std::nullopt;
        auto c = commands.front();
        commands.pop_front();
        return c;
    }
    QByteArray AskText(const QByteArray& text) override {
        textsShown.push_back(text);
        if (texts.empty())
            return text;
        QByteArray t = texts.front();
        texts.pop_front();
        return t;
    }
    void SetPointerShape(Qt::CursorShape shape) override { shapes.push_back(shape); }
    void Redraw(const Dirty& dirty) override {
        redrawn.insert(redrawn.end(), dirty.Rects().begin(), dirty.Rects().end());
    }
    std::vector<QString> recorded; // the names of the steps
    void Record(std::unique_ptr<StageEdit> edit) override {
        if (edit)
            recorded.push_back(edit->Name());
    }
};

class Tools : public ::testing::Test {
protected:
    void SetUp() override {
        stage = Fixtures::StageWithPicture(200, 100);
        ASSERT_TRUE(stage);
        composer = std::make_unique<StageComposer>(*stage);
        drag = std::make_unique<ActionTextDrag>(*stage, *composer);
        add = std::make_unique<AddActionTextTool>(*stage, *drag, host);
        edit = std::make_unique<EditActionTextTool>(*stage, *drag, host);
        pen = std::make_unique<MosaicPenTool>(*stage, host);
    }
    void AddTexts(const char* names) {
        for (int i = 0; names[i]; ++i)
            stage->AddLoadedAction(QByteArray(1, names[i]), {10 + 45 * i, 10, 50 + 45 * i, 90});
    }
    QByteArray Order() const {
        QByteArray order;
        for (const auto& a : stage->ActionTexts())
            order += a->GetText();
        return order;
    }
    Rect RectAt(int i) const { return stage->ActionAt(i)->GetRect(); }
    std::vector<Rect> AllAreas() const {
        std::vector<Rect> areas;
        for (int i = 0; i < stage->ActionCount(); ++i)
            areas.push_back(composer->ActionArea(i));
        return areas;
    }

    FakeHost host;
    std::unique_ptr<Stage> stage;
    std::unique_ptr<StageComposer> composer;
    std::unique_ptr<ActionTextDrag> drag;
    std::unique_ptr<AddActionTextTool> add;
    std::unique_ptr<EditActionTextTool> edit;
    std::unique_ptr<MosaicPenTool> pen;
};

TEST_F(Tools, AddingPutsANewTextInFrontDragsItOutAndAsksForItsText) {
    AddTexts("A");
    EXPECT_TRUE(add->Press(MouseButton::Right, {30, 30}).IsEmpty());
    EXPECT_FALSE(add->Busy());
    EXPECT_EQ(Order(), "A");

    const Dirty pressed = add->Press(MouseButton::Left, {100, 60});
    EXPECT_TRUE(add->Busy());
    EXPECT_EQ(Order(), "A"); // the new one has no text yet
    ASSERT_EQ(stage->ActionCount(), 2);
    EXPECT_EQ(RectAt(0), (Rect{100, 60, 100, 60}));
    EXPECT_EQ(drag->CurrentAction(), 0);
    EXPECT_EQ(drag->Kind(), DragKind::BottomRight);
    EXPECT_EQ(pressed.Rects(), AllAreas()); // every number changed

    const Rect before = composer->ActionArea(0);
    const Dirty moved = add->Move({60, 80});
    EXPECT_EQ(RectAt(0), (Rect{60, 60, 100, 80}));
    EXPECT_EQ(drag->Kind(), DragKind::BottomLeft);
    ASSERT_EQ(moved.Rects().size(), 1u);
    EXPECT_EQ(moved.Rects()[0], before.United(composer->ActionArea(0)));

    host.texts.push_back("new");
    EXPECT_TRUE(add->Release({60, 80}).IsEmpty());
    EXPECT_FALSE(add->Busy());
    EXPECT_EQ(host.textsShown, std::vector<QByteArray>{QByteArray()});
    EXPECT_EQ(Order(), "newA");
}

TEST_F(Tools, AnOvershootComesBackInsideBeforeTheDialogOpensOrWhenCancelled) {
    add->Press(MouseButton::Left, {20, 80});
    add->Move({-40, -30});
    EXPECT_EQ(RectAt(0), (Rect{-40, -30, 20, 80}));
    add->Release({-40, -30});
    EXPECT_EQ(RectAt(0), (Rect{0, 0, 20, 80}));
    ASSERT_FALSE(host.redrawn.empty()); // shown settled while the dialog is up
    EXPECT_EQ(host.textsShown.size(), 1u);

    // Cancelled: settled all the same, and no dialog. The top-left handle jumps past the right
    // edge of the picture.
    edit->Press(MouseButton::Left, {1, 1});
    edit->Move({250, 1});
    EXPECT_EQ(RectAt(0), (Rect{20, 0, 249, 80}));
    EXPECT_FALSE(edit->Cancel().IsEmpty());
    EXPECT_EQ(RectAt(0), (Rect{20, 0, 200, 80}));
    EXPECT_FALSE(edit->Busy());
    EXPECT_EQ(host.textsShown.size(), 1u);

    // A press that moved nothing leaves even an outside rectangle as the file had it.
    stage->AddLoadedAction("far", {150, 50, 260, 120});
    edit->Press(MouseButton::Left, {230, 100});
    EXPECT_EQ(drag->CurrentAction(), 1);
    EXPECT_TRUE(edit->Release({230, 100}).IsEmpty());
    EXPECT_EQ(RectAt(1), (Rect{150, 50, 260, 120}));
}

TEST_F(Tools, EditPressPicksTheFirstTextFromTheFrontThatThePointTouches) {
    stage->AddLoadedAction("front", {60, 20, 150, 90});
    stage->AddLoadedAction("back", {20, 30, 100, 80});
    struct Case {
        QPoint at;
        int picked; // -1: none, and CurrentAction keeps its value
        DragKind kind;
    };
    const Case cases[] = {
        {{100, 50}, 0, DragKind::Move}, // the back one's right edge, inside the front one
        {{20, 30}, 1, DragKind::TopLeft}, {{60, 60}, 0, DragKind::LeftEdge},
        {{30, 50}, 1, DragKind::Move},    {{150, 90}, 0, DragKind::BottomRight},
        {{180, 50}, -1, DragKind::Move},
    };
    for (const Case& c : cases) {
        drag->SetCurrentAction(7);
        EXPECT_TRUE(edit->Press(MouseButton::Left, c.at).IsEmpty());
        EXPECT_EQ(edit->Busy(), c.picked >= 0) << c.at.x() << ", " << c.at.y();
        EXPECT_EQ(drag->CurrentAction(), c.picked >= 0 ? c.picked : 7);
        if (c.picked >= 0) {
            EXPECT_EQ(drag->Kind(), c.kind) << c.at.x() << ", " << c.at.y();
        }
        edit->Release(c.at);
    }
    EXPECT_TRUE(host.popupsAt.empty());
}

TEST_F(Tools, HoverShowsTheFirstHandleOrEdgeFromTheFront) {
    stage->AddLoadedAction({}, {50, 20, 150, 80});
    stage->AddLoadedAction({}, {100, 40, 190, 95});
    const std::pair<QPoint, Qt::CursorShape> hovers[] = {
        {{50, 20}, Qt::SizeFDiagCursor}, {{150, 20}, Qt::SizeBDiagCursor},
        {{100, 80}, Qt::SizeVerCursor},  {{150, 50}, Qt::SizeHorCursor},
        {{100, 60}, Qt::SizeHorCursor}, // inside the front one, on the back one's left edge
        {{120, 50}, Qt::ArrowCursor},    {{10, 10}, Qt::ArrowCursor},
    };
    for (const auto& [at, shape] : hovers) {
        edit->Hover(at);
        EXPECT_EQ(host.shapes.back(), shape) << at.x() << ", " << at.y();
    }
}

// Each popup command on the action text a right press picked.
TEST_F(Tools, PopupCommandsActOnThePickedText) {
    struct Case {
        int x; // the press, on the text at that position of "ABCD"
        ActionCommand command;
        const char* order;
        int current;
        bool refreshed;
    };
    const Case cases[] = {
        {100, ActionCommand::MoveBefore, "ACBD", 2, true},
        {10, ActionCommand::MoveBefore, "ABCD", 0, false}, // already at the front
        {100, ActionCommand::MoveFront, "CABD", 2, true},
        {10, ActionCommand::MoveFront, "ABCD", 0,
         true}, // onto its own place: renumbered all the same
        {55, ActionCommand::MoveAfter, "ACBD", 1, true},
        {145, ActionCommand::MoveAfter, "ABCD", 3, false},
        {55, ActionCommand::MoveBack, "ACDB", 1, true},
        {55, ActionCommand::Delete, "ACD", -1, true},
        {55, ActionCommand::EditText, "AxCD", 1, false},
    };
    for (const Case& c : cases) {
        host = FakeHost();
        SetUp();
        AddTexts("ABCD");
        host.commands.push_back(c.command);
        host.texts.push_back("x");
        const std::vector<Rect> areasBefore = AllAreas();
        const Dirty dirty = edit->Press(MouseButton::Right, {c.x + 15, 50});
        EXPECT_FALSE(edit->Busy());
        EXPECT_EQ(host.popupsAt, std::vector<QPoint>{QPoint(c.x + 15, 50)});
        EXPECT_EQ(Order(), QByteArray(c.order)) << int(c.command) << " at " << c.x;
        EXPECT_EQ(drag->CurrentAction(), c.current) << int(c.command) << " at " << c.x;
        EXPECT_EQ(!dirty.IsEmpty(), c.refreshed) << int(c.command) << " at " << c.x;
        if (c.command == ActionCommand::Delete) { // the deleted one's area, then the rest
            EXPECT_EQ(dirty.Rects().front(), areasBefore[1]);
        } else if (c.refreshed) {
            EXPECT_EQ(dirty.Rects(), AllAreas());
        }
    }
    // No command chosen, or none picked: nothing happens.
    host = FakeHost();
    SetUp();
    AddTexts("AB");
    EXPECT_TRUE(edit->Press(MouseButton::Right, {20, 50}).IsEmpty());
    EXPECT_TRUE(edit->Press(MouseButton::Right, {190, 5}).IsEmpty());
    EXPECT_EQ(host.popupsAt.size(), 1u);
    EXPECT_EQ(Order(), "AB");
}

TEST_F(Tools, ADragGoesOnFromTheAddToTheEditToolWhichAsksNothing) {
    add->Press(MouseButton::Left, {20, 20});
    EXPECT_TRUE(edit->Busy());
    edit->Move({60, 50});
    EXPECT_EQ(RectAt(0), (Rect{20, 20, 60, 50}));
    edit->Release({60, 50});
    EXPECT_FALSE(add->Busy());
    EXPECT_TRUE(host.textsShown.empty());
}

TEST_F(Tools, ThePenPaintsWithTheLeftButtonAndErasesWithTheRight) {
    host.penRadius = 5;
    const Dirty first = pen->Press(MouseButton::Left, {40, 30});
    EXPECT_EQ(pen->GetStroke(), MosaicPenTool::Stroke::Painting);
    EXPECT_EQ(first.Rects(), (std::vector<Rect>{Rect{35, 25, 46, 36}}));
    EXPECT_TRUE(stage->Mask().Bit(40, 30));
    EXPECT_EQ(stage->Mask().Bounds(), (Rect{35, 25, 45, 35}));
    pen->Move({120, 30});
    EXPECT_TRUE(stage->Mask().Bit(120, 30));
    EXPECT_FALSE(stage->Mask().Bit(80, 30)); // moves are not joined
    pen->Release({120, 30});
    EXPECT_FALSE(pen->Busy());
    EXPECT_TRUE(pen->Move({150, 30}).IsEmpty());
    EXPECT_FALSE(stage->Mask().Bit(150, 30));

    pen->Press(MouseButton::Right, {40, 30});
    EXPECT_EQ(pen->GetStroke(), MosaicPenTool::Stroke::Erasing);
    EXPECT_FALSE(stage->Mask().Bit(40, 30));
    EXPECT_TRUE(pen->Cancel().IsEmpty());
    EXPECT_FALSE(pen->Busy());
    EXPECT_TRUE(stage->Mask().Bit(120, 30)); // what was painted stays
}

} // namespace
