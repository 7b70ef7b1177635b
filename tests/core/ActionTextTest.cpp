/*
 * Checks which part of an action text's rectangle a point hits, and how a stage keeps its action
 * texts in order. The hit tests are tables of points around rectangles, including empty, narrow
 * and reversed ones and one that spans the whole integer range. The order tests fill a stage with
 * actions whose texts are single letters, change it, and compare the letters read back by Order,
 * so that "ABCDE" stands for a whole list.
 */
#include "stage/ActionText.h"
#include "stage/Stage.h"

#include <gtest/gtest.h>

namespace {

// One point against one rectangle, with the zone expected there.
struct HitCase {
    Rect rect;
    int x, y;
    HitZone zone;
};

TEST(ActionText, HitTestZones) {
    // A corner reaches two pixels to each side and is tried before the edges; an edge reaches one.
    // With left at 10, x = 8 to 12 can belong to a left corner but only 9 to 11 to the left edge,
    // so (12, 12) is TopLeft while (12, 35) is Inside.
    const Rect r{10, 10, 110, 60};
    // All four corners fall on one point, and the top left one wins: 8 to 12 hit it both ways, 13
    // is outside.
    const Rect zero{10, 10, 10, 10};
    // With sides at 10 and 14, x = 12 is within two pixels of both, so at the top the left corner
    // wins; further down it is the only column left inside.
    const Rect narrow{10, 10, 14, 60};
    // The sides keep their names: LeftEdge is at 110 and RightEdge at 10. No x lies between them,
    // so there is no inside and the top edge can't be hit at 60.
    const Rect reversed{110, 10, 10, 60}; // right below left, as a file may hold it
    const HitCase cases[] = {
        {r, 8, 8, HitZone::TopLeft},      {r, 7, 8, HitZone::Outside},      {r, 60, 9, HitZone::TopEdge},
        {r, 60, 8, HitZone::Outside},     {r, 110, 35, HitZone::RightEdge}, {r, 109, 35, HitZone::RightEdge},
        {r, 108, 35, HitZone::Inside},    {r, 12, 12, HitZone::TopLeft},    {r, 13, 11, HitZone::TopEdge},
        {r, 11, 13, HitZone::LeftEdge},   {r, 110, 60, HitZone::BottomRight}, {r, 112, 8, HitZone::TopRight},
        {r, 8, 62, HitZone::BottomLeft},  {r, 60, 61, HitZone::BottomEdge}, {r, 60, 59, HitZone::BottomEdge},
        {r, 60, 58, HitZone::Inside},     {r, 12, 35, HitZone::Inside},     {r, 111, 35, HitZone::RightEdge},
        {r, 112, 35, HitZone::Outside},   {r, 60, 62, HitZone::Outside},
        {zero, 8, 8, HitZone::TopLeft},   {zero, 12, 12, HitZone::TopLeft}, {zero, 10, 10, HitZone::TopLeft},
        {zero, 13, 10, HitZone::Outside},
        {narrow, 12, 10, HitZone::TopLeft}, {narrow, 12, 35, HitZone::Inside}, {narrow, 13, 35, HitZone::RightEdge},
        {narrow, 11, 35, HitZone::LeftEdge},
        {reversed, 110, 10, HitZone::TopLeft}, {reversed, 10, 60, HitZone::BottomRight}, {reversed, 60, 10, HitZone::Outside},
        {reversed, 60, 35, HitZone::Outside},  {reversed, 110, 35, HitZone::LeftEdge},   {reversed, 10, 35, HitZone::RightEdge},
    };
    for (const auto& c : cases) {
        ActionText a(c.rect, {});
        EXPECT_EQ(a.HitTest(c.x, c.y), c.zone)
            << "(" << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom
            << ") at " << c.x << "," << c.y;
    }
    // No point gives HitZone::Inside for a zero-size rectangle.
    ActionText z(zero, {});
    // The scan covers the whole 8 to 12 square of the corners and a margin around it.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_NE(z.HitTest(x, y), HitZone::Inside);
}

// Widening a side at INT32_MAX or INT32_MIN by the reach of a zone overflows 32 bits, and so does
// the width of this rectangle. The zones must still come out right.
TEST(ActionText, HitTestAtTheEndsOfTheIntegerRange) {
    ActionText a(Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {});
    EXPECT_EQ(a.HitTest(0, 0), HitZone::Inside);
    EXPECT_EQ(a.HitTest(INT32_MAX, INT32_MAX), HitZone::BottomRight);
    EXPECT_EQ(a.HitTest(INT32_MIN, 0), HitZone::LeftEdge);
}

// Joins the texts with nothing between them, so the result is only clear when each text is one
// letter.
QByteArray Order(const Stage& stage) {
    QByteArray names;
    for (const auto& a : stage.ActionTexts())
        names += a->GetText();
    return names;
}

// The target is the position after the move. For 1 to 4, B leaves ACDE and goes in at 4, giving
// ACDEB. A position outside the list on either end refuses the move, while a move onto itself
// counts as done.
TEST(StageActionTexts, RestackAction) {
    struct Case {
        int from, to;
        bool acted;
        const char* after;
    };
    const Case cases[] = {
        {0, -1, false, "ABCDE"}, {4, 5, false, "ABCDE"}, {-1, 0, false, "ABCDE"},
        {5, 0, false, "ABCDE"},  {2, 2, true, "ABCDE"},  {3, 0, true, "DABCE"},
        {1, 4, true, "ACDEB"},   {0, 4, true, "BCDEA"},  {4, 0, true, "EABCD"},
    };
    for (const auto& c : cases) {
        Stage stage;
        // Going through a QByteArray visits the five letters only; a plain string literal would
        // add its closing zero as a sixth.
        for (char n : QByteArray("ABCDE"))
            stage.AddLoadedAction(QByteArray(1, n), Rect{});
        EXPECT_EQ(stage.RestackAction(c.from, c.to), c.acted) << c.from << "->" << c.to;
        EXPECT_EQ(Order(stage), QByteArray(c.after)) << c.from << "->" << c.to;
    }
    // With no actions even position 0 does not exist.
    Stage empty;
    EXPECT_FALSE(empty.RestackAction(0, 0));
}

// Rectangles are stored as given, even with right and bottom smaller than left and top.
TEST(StageActionTexts, AddLoadedActionAppendsInOrderWithoutCheckingTheRectangle) {
    Stage stage;
    stage.AddLoadedAction("A", Rect{5, 5, 1, 1});
    stage.AddLoadedAction("B", Rect{0, 0, 65535, 65535});
    stage.AddLoadedAction("C", Rect{});
    EXPECT_EQ(Order(stage), QByteArray("ABC"));
    EXPECT_EQ(stage.ActionTexts()[0]->GetRect(), (Rect{5, 5, 1, 1}));
    EXPECT_EQ(stage.ActionTexts()[1]->GetRect(), (Rect{0, 0, 65535, 65535}));
}

} // namespace

namespace {

// Insertion pulls a position outside the list to the nearest end, so 9 appends and -4 puts in
// front, but taking from such a position gives nothing and changes nothing.
TEST(StageActionTexts, InsertAndTakeKeepTheOrderAroundThem) {
    struct Case {
        const char* op; // 'i' inserts "X" at position, 't' takes the one at position
        int position;
        const char* after;
        const char* taken; // "" when nothing comes out
    };
    const Case cases[] = {
        {"i", 0, "XABC", ""},  {"i", 2, "ABXC", ""},  {"i", 3, "ABCX", ""},
        {"i", 9, "ABCX", ""},  {"i", -4, "XABC", ""}, {"t", 0, "BC", "A"},
        {"t", 2, "AB", "C"},   {"t", 3, "ABC", ""},   {"t", -1, "ABC", ""},
    };
    for (const auto& c : cases) {
        Stage stage;
        for (char n : QByteArray("ABC"))
            stage.AddLoadedAction(QByteArray(1, n), Rect{});
        QByteArray taken;
        // Compared as a QByteArray, since == on two char pointers would compare addresses.
        if (QByteArray(c.op) == "i") {
            stage.InsertAction(c.position, std::make_unique<ActionText>(Rect{1, 2, 3, 4}, "X"));
        } else if (auto a = stage.TakeAction(c.position)) {
            taken = a->GetText();
        }
        EXPECT_EQ(Order(stage), QByteArray(c.after)) << c.op << c.position;
        EXPECT_EQ(taken, QByteArray(c.taken)) << c.op << c.position;
    }
}

TEST(StageActionTexts, ActionAtNamesOnlyExistingPositions) {
    Stage stage;
    stage.AddLoadedAction("A", Rect{});
    stage.AddLoadedAction("B", Rect{});
    EXPECT_EQ(stage.ActionAt(1)->GetText(), QByteArray("B"));
    EXPECT_EQ(stage.ActionAt(2), nullptr);
    EXPECT_EQ(stage.ActionAt(-1), nullptr);
    EXPECT_EQ(stage.ActionCount(), 2);
}

} // namespace
