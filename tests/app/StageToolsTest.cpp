#include "ProjectDocument.h"
#include "StageFixtures.h"
#include "app/stage/ActionTextDrag.h"
#include "app/stage/AddActionTextTool.h"
#include "app/stage/EditActionTextTool.h"
#include "app/stage/MosaicPenTool.h"
#include "view/StageComposer.h"

#include <algorithm>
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
    const Stage* stage = nullptr;
    std::vector<Rect> frontRectsAsked; // the front frame while the dialog was up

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
        frontRectsAsked.push_back(stage->ActionAt(0)->GetRect());
        if (texts.empty())
            return text;
        QByteArray t = texts.front();
        texts.pop_front();
        return t;
    }
    void SetPointerShape(Qt::CursorShape shape) override { shapes.push_back(shape); }
};

// What the document announced: the action texts' frames before and after each change, and the
// areas changed.
struct Announcements {
    struct Frames {
        std::vector<Rect> before;
        std::vector<Rect> after;
    };
    std::vector<Frames> frames;
    std::vector<Rect> areas;

    bool Empty() const { return frames.empty() && areas.empty(); }
    // Whether a change moved, added or took away a frame (a text alone moves none).
    bool FramesMoved() const {
        return std::any_of(frames.begin(), frames.end(),
                           [](const Frames& f) { return f.before != f.after; });
    }
    void Clear() { *this = {}; }
};

class Tools : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = Fixtures::StageWithPicture(200, 100);
        ASSERT_TRUE(made);
        document = std::make_unique<ProjectDocument>();
        // Tests arrange the stage directly, as a file read would.
        stage = const_cast<Stage*>(&document->StageAt(document->InsertStage(-1, std::move(made))));
        host.stage = stage;
        announced.Clear();
        QObject::connect(document.get(), &ProjectDocument::actionTextsChanged,
                         [this](const Stage*, const std::vector<Rect>& before) {
                             announced.frames.push_back({before, Frames()});
                         });
        QObject::connect(document.get(), &ProjectDocument::stageAreaChanged,
                         [this](const Stage*, const Rect& area) { announced.areas.push_back(area); });
        composer = std::make_unique<StageComposer>(*stage);
        drag = std::make_unique<ActionTextDrag>(*document, *stage, *composer);
        add = std::make_unique<AddActionTextTool>(*document, *stage, *drag, host);
        edit = std::make_unique<EditActionTextTool>(*document, *stage, *drag, host);
        pen = std::make_unique<MosaicPenTool>(*document, *stage, host);
    }
    std::vector<Rect> Frames() const {
        std::vector<Rect> frames;
        for (const auto& a : stage->ActionTexts())
            frames.push_back(a->GetRect());
        return frames;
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

    FakeHost host;
    Announcements announced;
    std::unique_ptr<ProjectDocument> document;
    Stage* stage = nullptr;
    std::unique_ptr<StageComposer> composer;
    std::unique_ptr<ActionTextDrag> drag;
    std::unique_ptr<AddActionTextTool> add;
    std::unique_ptr<EditActionTextTool> edit;
    std::unique_ptr<MosaicPenTool> pen;
};

TEST_F(Tools, AddingPutsANewTextInFrontDragsItOutAndAsksForItsText) {
    AddTexts("A");
    add->Press(MouseButton::Right, {30, 30});
    EXPECT_TRUE(announced.Empty());
    EXPECT_FALSE(add->Busy());
    EXPECT_EQ(Order(), "A");

    add->Press(MouseButton::Left, {100, 60});
    EXPECT_TRUE(add->Busy());
    EXPECT_EQ(Order(), "A"); // the new one has no text yet
    ASSERT_EQ(stage->ActionCount(), 2);
    EXPECT_EQ(RectAt(0), (Rect{100, 60, 100, 60}));
    EXPECT_EQ(drag->CurrentAction(), 0);
    EXPECT_EQ(drag->Held(), HitZone::BottomRight);
    // Every number changed: the frames as they were go with the announcement.
    ASSERT_EQ(announced.frames.size(), 1u);
    EXPECT_EQ(announced.frames[0].before, (std::vector<Rect>{Rect{10, 10, 50, 90}}));
    EXPECT_EQ(announced.frames[0].after,
              (std::vector<Rect>{Rect{100, 60, 100, 60}, Rect{10, 10, 50, 90}}));

    announced.Clear();
    add->Move({60, 80});
    EXPECT_EQ(RectAt(0), (Rect{60, 60, 100, 80}));
    EXPECT_EQ(drag->Held(), HitZone::BottomLeft);
    ASSERT_EQ(announced.frames.size(), 1u);
    EXPECT_EQ(announced.frames[0].before[0], (Rect{100, 60, 100, 60}));
    EXPECT_EQ(announced.frames[0].after[0], (Rect{60, 60, 100, 80}));

    announced.Clear();
    host.texts.push_back("new");
    add->Release({60, 80});
    EXPECT_FALSE(announced.FramesMoved()); // only the text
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
    // Settled, and announced so, while the dialog is up.
    EXPECT_EQ(host.frontRectsAsked, (std::vector<Rect>{Rect{0, 0, 20, 80}}));
    EXPECT_EQ(host.textsShown.size(), 1u);

    // Cancelled: settled all the same, and no dialog. The top-left handle jumps past the right
    // edge of the picture.
    edit->Press(MouseButton::Left, {1, 1});
    edit->Move({250, 1});
    EXPECT_EQ(RectAt(0), (Rect{20, 0, 249, 80}));
    announced.Clear();
    edit->Cancel();
    EXPECT_TRUE(announced.FramesMoved());
    EXPECT_EQ(RectAt(0), (Rect{20, 0, 200, 80}));
    EXPECT_FALSE(edit->Busy());
    EXPECT_EQ(host.textsShown.size(), 1u);

    // A press that moved nothing leaves even an outside rectangle as the file had it.
    stage->AddLoadedAction("far", {150, 50, 260, 120});
    edit->Press(MouseButton::Left, {230, 100});
    EXPECT_EQ(drag->CurrentAction(), 1);
    announced.Clear();
    edit->Release({230, 100});
    EXPECT_TRUE(announced.Empty());
    EXPECT_EQ(RectAt(1), (Rect{150, 50, 260, 120}));
}

TEST_F(Tools, EditPressPicksTheFirstTextFromTheFrontThatThePointTouches) {
    stage->AddLoadedAction("front", {60, 20, 150, 90});
    stage->AddLoadedAction("back", {20, 30, 100, 80});
    struct Case {
        QPoint at;
        int picked; // -1: none, and CurrentAction keeps its value
        HitZone kind;
    };
    const Case cases[] = {
        {{100, 50}, 0, HitZone::Inside}, // the back one's right edge, inside the front one
        {{20, 30}, 1, HitZone::TopLeft}, {{60, 60}, 0, HitZone::LeftEdge},
        {{30, 50}, 1, HitZone::Inside},    {{150, 90}, 0, HitZone::BottomRight},
        {{180, 50}, -1, HitZone::Inside},
    };
    for (const Case& c : cases) {
        drag->SetCurrentAction(7);
        announced.Clear();
        edit->Press(MouseButton::Left, c.at);
        EXPECT_TRUE(announced.Empty());
        EXPECT_EQ(edit->Busy(), c.picked >= 0) << c.at.x() << ", " << c.at.y();
        EXPECT_EQ(drag->CurrentAction(), c.picked >= 0 ? c.picked : 7);
        if (c.picked >= 0) {
            EXPECT_EQ(drag->Held(), c.kind) << c.at.x() << ", " << c.at.y();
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
        bool announced; // the document said the action texts changed
        bool framesMoved;
    };
    const Case cases[] = {
        {100, ActionCommand::MoveBefore, "ACBD", 2, true, true},
        {10, ActionCommand::MoveBefore, "ABCD", 0, false, false}, // already at the front
        {100, ActionCommand::MoveFront, "CABD", 2, true, true},
        {10, ActionCommand::MoveFront, "ABCD", 0, true, false}, // onto its own place
        {55, ActionCommand::MoveAfter, "ACBD", 1, true, true},
        {145, ActionCommand::MoveAfter, "ABCD", 3, false, false},
        {55, ActionCommand::MoveBack, "ACDB", 1, true, true},
        {55, ActionCommand::Delete, "ACD", -1, true, true},
        {55, ActionCommand::EditText, "AxCD", 1, true, false}, // the view shows no text
    };
    for (const Case& c : cases) {
        host = FakeHost();
        SetUp();
        AddTexts("ABCD");
        host.commands.push_back(c.command);
        host.texts.push_back("x");
        const std::vector<Rect> framesBefore = Frames();
        edit->Press(MouseButton::Right, {c.x + 15, 50});
        EXPECT_FALSE(edit->Busy());
        EXPECT_EQ(host.popupsAt, std::vector<QPoint>{QPoint(c.x + 15, 50)});
        EXPECT_EQ(Order(), QByteArray(c.order)) << int(c.command) << " at " << c.x;
        EXPECT_EQ(drag->CurrentAction(), c.current) << int(c.command) << " at " << c.x;
        EXPECT_EQ(!announced.frames.empty(), c.announced) << int(c.command) << " at " << c.x;
        EXPECT_EQ(announced.FramesMoved(), c.framesMoved) << int(c.command) << " at " << c.x;
        // The frames as they were, so that a view wipes the old ones (the deleted one's too).
        if (c.announced) {
            EXPECT_EQ(announced.frames.front().before, framesBefore);
            EXPECT_EQ(announced.frames.back().after, Frames());
        }
    }
    // No command chosen, or none picked: nothing happens.
    host = FakeHost();
    SetUp();
    AddTexts("AB");
    edit->Press(MouseButton::Right, {20, 50});
    edit->Press(MouseButton::Right, {190, 5});
    EXPECT_TRUE(announced.Empty());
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
    pen->Press(MouseButton::Left, {40, 30});
    EXPECT_EQ(pen->GetStroke(), MosaicPenTool::Stroke::Painting);
    EXPECT_EQ(announced.areas, (std::vector<Rect>{Rect{35, 25, 46, 36}}));
    EXPECT_TRUE(stage->Mask().Bit(40, 30));
    EXPECT_EQ(stage->Mask().Bounds(), (Rect{35, 25, 45, 35}));
    pen->Move({120, 30});
    EXPECT_TRUE(stage->Mask().Bit(120, 30));
    EXPECT_FALSE(stage->Mask().Bit(80, 30)); // moves are not joined
    pen->Release({120, 30});
    EXPECT_FALSE(pen->Busy());
    announced.Clear();
    pen->Move({150, 30});
    EXPECT_TRUE(announced.Empty());
    EXPECT_FALSE(stage->Mask().Bit(150, 30));

    pen->Press(MouseButton::Right, {40, 30});
    EXPECT_EQ(pen->GetStroke(), MosaicPenTool::Stroke::Erasing);
    EXPECT_FALSE(stage->Mask().Bit(40, 30));
    announced.Clear();
    pen->Cancel();
    EXPECT_TRUE(announced.Empty());
    EXPECT_FALSE(pen->Busy());
    EXPECT_TRUE(stage->Mask().Bit(120, 30)); // what was painted stays
}

} // namespace
