/*
 * Tests the stage list of a project: inserting, taking and moving stages, the picture size that
 * new stages must match, and the conditions for saving. Stages are told apart by address:
 * FillProject returns the pointers in the order it appended them, and Order reads them back from
 * the project, so a test can state the expected order as a list of pointers. The project keeps
 * ownership, so the pointers stay valid just as long as their stages live.
 */
#include "Project.h"
#include "ProjectFiles.h"

#include "StageFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A project of n stages, all 64 by 48, and the stages in their order.
std::vector<const Stage*> FillProject(Project& project, int n) {
    // Holds the stages added by this call. Calling it on a project that already has stages appends
    // to them.
    std::vector<const Stage*> stages;
    for (int i = 0; i < n; ++i) {
        auto stage = Fixtures::StageWithPicture(64, 48);
        stages.push_back(stage.get());
        project.Stages.push_back(std::move(stage));
    }
    return stages;
}

std::vector<const Stage*> Order(const Project& project) {
    std::vector<const Stage*> order;
    for (const auto& s : project.Stages)
        order.push_back(s.get());
    return order;
}

TEST(ProjectStages, InsertGoesBeforeThePositionOrAppends) {
    struct Case {
        int position;
        size_t landed;
    };
    // With three stages, 0 and 2 insert before that position, while -1, 3 and 99 all append and
    // land at 3.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{-1, 3}, Case{3, 3}, Case{99, 3}}) {
        SCOPED_TRACE(c.position);
        Project project;
        auto before = FillProject(project, 3);
        auto stage = Fixtures::StageWithPicture(64, 48);
        // Fetched before the move below, which leaves stage empty.
        const Stage* added = stage.get();
        EXPECT_EQ(project.InsertStage(c.position, std::move(stage)), c.landed);
        before.insert(before.begin() + ptrdiff_t(c.landed), added);
        EXPECT_EQ(Order(project), before);
    }
}

TEST(ProjectStages, TakeRemovesOnlyAnExistingStage) {
    Project project;
    const auto before = FillProject(project, 3);
    // The nearest positions outside the valid 0..2 on both sides.
    for (int position : {-1, 3}) {
        EXPECT_EQ(project.TakeStage(position), nullptr);
        EXPECT_EQ(Order(project), before);
    }
    // Ownership passes to the caller, so the stage is still alive when its address is compared.
    const std::unique_ptr<Stage> taken = project.TakeStage(1);
    EXPECT_EQ(taken.get(), before[1]);
    EXPECT_EQ(Order(project), (std::vector<const Stage*>{before[0], before[2]}));
}

TEST(ProjectStages, MoveEndsAtTheTargetAndShiftsTheStagesBetween) {
    struct Case {
        int from;
        int to;
        bool moved;
        std::vector<int> order;
    };
    // The target is the position the stage has after the move: 0 to 3 gives 1, 2, 3, 0 and 3 to 1
    // gives 0, 3, 1, 2. Moving a stage onto itself counts as moved, while a position outside 0..3
    // on either side returns false and leaves the order alone.
    const Case cases[] = {
        {0, 3, true, {1, 2, 3, 0}},  {3, 1, true, {0, 3, 1, 2}},   {2, 1, true, {0, 2, 1, 3}},
        {2, 2, true, {0, 1, 2, 3}},  {1, -1, false, {0, 1, 2, 3}}, {-1, 0, false, {0, 1, 2, 3}},
        {0, 4, false, {0, 1, 2, 3}}, {4, 0, false, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Project project;
        const auto before = FillProject(project, 4);
        EXPECT_EQ(project.MoveStage(c.from, c.to), c.moved);
        std::vector<const Stage*> expected;
        for (int i : c.order)
            expected.push_back(before[size_t(i)]);
        EXPECT_EQ(Order(project), expected);
    }
}

TEST(ProjectStages, StageOneGovernsThePictureSize) {
    Project project;
    // 48 by 64 and 64 by 48 both have 3072 pixels, so comparing areas would not tell them apart.
    const auto tall = Fixtures::StageWithPicture(48, 64);
    const auto wide = Fixtures::StageWithPicture(64, 48);
    const auto wider = Fixtures::StageWithPicture(65, 48);
    EXPECT_TRUE(project.FitsPictureSize(*tall)) << "any picture starts an empty project";
    EXPECT_TRUE(project.FitsPictureSize(*wide));

    FillProject(project, 2);
    EXPECT_TRUE(project.FitsPictureSize(*wide));
    EXPECT_FALSE(project.FitsPictureSize(*tall)) << "same area, sides swapped";
    EXPECT_FALSE(project.FitsPictureSize(*wider));

    // Only stage 1 counts: with another size first, that size governs.
    project.InsertStage(0, Fixtures::StageWithPicture(48, 64));
    EXPECT_TRUE(project.FitsPictureSize(*tall));
    EXPECT_FALSE(project.FitsPictureSize(*wide));
    // Taking the 48 by 64 stage out makes a 64 by 48 stage the first again, and the accepted size
    // follows at once.
    project.TakeStage(0);
    EXPECT_TRUE(project.FitsPictureSize(*wide));
}

TEST(ProjectStages, SavingNeedsTwoStagesEachWithAPicture) {
    using Refusal = Outcome::Failure;
    const auto whyNot = [](const Project& p) { return ProjectFiles::MaySave(p).failure; };
    Project project;
    EXPECT_EQ(whyNot(project), Refusal::TooFewStages);
    FillProject(project, 1);
    EXPECT_EQ(whyNot(project), Refusal::TooFewStages);
    // One stage without a picture: still too few, which is what the user is told first.
    project.Stages.front() = std::make_unique<Stage>();
    EXPECT_EQ(whyNot(project), Refusal::TooFewStages);

    // Puts a picture back into the only stage and appends a second one, which is the smallest
    // project that may be saved.
    project.Stages.front() = Fixtures::StageWithPicture(64, 48);
    FillProject(project, 1);
    EXPECT_EQ(whyNot(project), Refusal::None);
    EXPECT_EQ(project.FirstStageWithoutPicture(), -1);

    // The order is now picture, none, picture, none. The result is the zero-based position of the
    // first gap, hence 1 and not 3; with no gap it is -1.
    project.InsertStage(1, std::make_unique<Stage>());
    project.InsertStage(-1, std::make_unique<Stage>());
    EXPECT_EQ(whyNot(project), Refusal::StageWithoutPicture);
    EXPECT_EQ(project.FirstStageWithoutPicture(), 1);
}

} // namespace
