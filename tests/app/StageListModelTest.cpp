/*
 * Checks the model that presents a document's stages as rows: their numbered text, their
 * thumbnails, and their moves by call or by drop. The fixture puts a model on a document and Qt's
 * model tester on the model, so inserts, moves and removals made through the document are checked
 * for proper signals as well, and a breach ends the run. Order reads the stages' sequence from the
 * document, to be compared with the pointers noted when they were inserted.
 */
#include "app/StageListModel.h"

#include "JpegFixtures.h"
#include "ProjectDocument.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class StageListModelTest : public ::testing::Test {
protected:
    // Each raw pointer is noted before the move, after which the document owns the stage. The
    // pointers serve to tell the stages apart. The position -1 adds at the end.
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            auto stage = std::make_unique<Stage>();
            stages.push_back(stage.get());
            project.InsertStage(-1, std::move(stage));
        }
    }
    std::vector<const Stage*> Order() const {
        std::vector<const Stage*> order;
        for (const auto& s : project.project().Stages)
            order.push_back(s.get());
        return order;
    }

    // The model refers to the project and the tester to the model, so the order of these three
    // matters: each is made after what it uses and destroyed before it.
    ProjectDocument project;
    StageListModel model{project};
    // Checks every signal the model sends against what it reports before and after.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::vector<const Stage*> stages;
};

TEST_F(StageListModelTest, RowsAreTheStagesNumberedFromOne) {
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Stage1"));
    EXPECT_EQ(model.index(3, 0).data().toString(), QStringLiteral("Stage4"));
    EXPECT_TRUE(model.index(2, 0).data(Qt::DecorationRole).canConvert<QImage>());
    // Four rows end at index 3, so row 4 gives an invalid index, whose data is an invalid
    // QVariant.
    EXPECT_FALSE(model.index(4, 0).data().isValid());
}

// Stages keep no thumbnail; the model makes each row's from its stage's picture and keeps some.
// Whatever it kept, a row shows its own stage's picture after rows moved, went and came.
TEST_F(StageListModelTest, EachRowShowsTheThumbnailOfItsOwnStagesPicture) {
    // Makes the thumbnail afresh from the stage's picture and compares, so one kept for another
    // stage is found out where the pictures differ.
    const auto shows = [&](int row) {
        const QImage shown = model.index(row, 0).data(Qt::DecorationRole).value<QImage>();
        const Stage& stage = *project.project().Stages[size_t(row)];
        return shown == Stage::MakeThumbnail(stage.ImageBuffer()) && shown.size() == QSize(80, 80);
    };
    const auto showsAll = [&] {
        for (int row = 0; row < model.rowCount(); ++row)
            if (!shows(row))
                return false;
        return true;
    };
    // Rows are added at the end: a row's text is its number.
    const auto add = [&](QColor colour) {
        auto stage = std::make_unique<Stage>();
        ASSERT_TRUE(stage->LoadPicture(Fixtures::MakeJpeg(64, 48, colour)));
        project.InsertStage(-1, std::move(stage));
    };
    add(Qt::red);
    add(Qt::blue);
    EXPECT_TRUE(showsAll());
    EXPECT_EQ(model.index(4, 0).data(Qt::DecorationRole).value<QImage>().pixel(10, 10),
              project.project().Stages[4]->ImageBuffer().pixel(5, 5));
    // A stage without a picture is white.
    EXPECT_EQ(model.index(2, 0).data(Qt::DecorationRole).value<QImage>().pixel(40, 40),
              qRgb(255, 255, 255));
    // Red goes from row 4 to row 0 and blue stays at row 5. Blue is then removed and green added
    // in its place, so a thumbnail kept by row number alone would still show blue there.
    ASSERT_TRUE(project.MoveStage(4, 0));
    EXPECT_TRUE(showsAll());
    project.RemoveStage(5);
    add(Qt::green);
    EXPECT_TRUE(showsAll());
    EXPECT_NE(model.index(0, 0).data(Qt::DecorationRole).value<QImage>(),
              model.index(5, 0).data(Qt::DecorationRole).value<QImage>());
}

TEST_F(StageListModelTest, AMovedRowTakesItsSelectionAndIndexesAlong) {
    struct Case {
        int from;
        int to;
        // The original numbers of the stages in their new order. The target is the row the stage
        // ends on: 0 -> 3 gives 1, 2, 3, 0.
        std::vector<int> order;
    };
    for (const Case& c : {Case{0, 3, {1, 2, 3, 0}}, Case{3, 0, {3, 0, 1, 2}},
                          Case{1, 2, {0, 2, 1, 3}}, Case{2, 1, {0, 2, 1, 3}}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // The model and its tester stay attached while the document is emptied and filled again.
        // SetUp is called by hand because gtest runs it once per test, not per case.
        project.Clear();
        stages.clear();
        SetUp();
        // A persistent index follows a row that is moved, but would become invalid, with row -1,
        // if the model were reset instead.
        const QPersistentModelIndex moved(model.index(c.from, 0));
        ASSERT_TRUE(project.MoveStage(c.from, c.to));
        EXPECT_EQ(moved.row(), c.to);
        std::vector<const Stage*> expected;
        for (int i : c.order)
            expected.push_back(stages[size_t(i)]);
        EXPECT_EQ(Order(), expected);
    }
}

TEST_F(StageListModelTest, ADropMovesTheDraggedStageOntoTheTargetRow) {
    // The caller owns what mimeData returns, hence the unique_ptr.
    const std::unique_ptr<QMimeData> drag(model.mimeData({model.index(0, 0)}));
    ASSERT_TRUE(drag);
    EXPECT_TRUE(model.canDropMimeData(drag.get(), Qt::MoveAction, -1, -1, {}));
    // Below the rows: accepted, nothing moves.
    EXPECT_TRUE(model.dropMimeData(drag.get(), Qt::MoveAction, -1, -1, {}));
    EXPECT_EQ(Order(), stages);
    EXPECT_TRUE(model.dropMimeData(drag.get(), Qt::MoveAction, -1, -1, model.index(2, 0)));
    // The dragged stage takes the row it was dropped on, here row 2.
    EXPECT_EQ(Order(), (std::vector<const Stage*>{stages[1], stages[2], stages[0], stages[3]}));

    // Another model's drag, or one of no model, is not ours.
    ProjectDocument otherProject;
    StageListModel other(otherProject);
    otherProject.InsertStage(-1, std::make_unique<Stage>());
    // Made by a model of the same class and also from row 0, so neither its format nor its row
    // tells it from our own drag.
    const std::unique_ptr<QMimeData> foreign(other.mimeData({other.index(0, 0)}));
    QMimeData text;
    text.setText(QStringLiteral("Stage1"));
    const QMimeData* notOurs[] = {foreign.get(), &text};
    for (const QMimeData* data : notOurs) {
        EXPECT_FALSE(model.canDropMimeData(data, Qt::MoveAction, -1, -1, {}));
        EXPECT_FALSE(model.dropMimeData(data, Qt::MoveAction, -1, -1, model.index(3, 0)));
    }
    EXPECT_EQ(Order(), (std::vector<const Stage*>{stages[1], stages[2], stages[0], stages[3]}));
    EXPECT_EQ(model.mimeData({}), nullptr);
}

} // namespace
