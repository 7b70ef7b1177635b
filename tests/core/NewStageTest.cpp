/*
 * Checks how a JPEG becomes a new stage. Each case builds a project with some stages of one size,
 * offers it a picture, and compares the kind of failure and the start of its wording. On success
 * the stage must carry the same JPEG bytes and a mask as large as its picture; on failure there
 * must be no stage.
 */
#include "NewStage.h"

#include "HostileFiles.h"
#include "JpegFixtures.h"
#include "StageFixtures.h"

#include <gtest/gtest.h>

namespace {

using Failure = Outcome::Failure;

// Stage 1's size rule and the pictures that make no stage, each failure with its words; the
// stage is made, never put into the project.
TEST(NewStage, FromJpegMakesAStageOfStageOnesSizeWithoutInsertingIt) {
    // Cut to two thirds in a case below, which keeps the header readable, so the failure comes
    // from decoding the pixels.
    const QByteArray whole = Fixtures::EncodeJpeg(Fixtures::PatternImage(200, 200));
    struct Case {
        const char* name;
        int stagesBefore; // of 70 x 50
        QByteArray jpeg;
        Failure failure;
        const char* reason; // the start of it
    };
    const Case cases[] = {
        {"any size starts an empty project", 0, Fixtures::MakeJpeg(71, 50), Failure::None, ""},
        {"stage 1's size", 2, Fixtures::MakeJpeg(70, 50), Failure::None, ""},
        {"one pixel wider", 1, Fixtures::MakeJpeg(71, 50), Failure::WrongPictureSize,
         "it is 71 x 50 pixels, but stage 1 is 70 x 50"},
        {"sides swapped", 1, Fixtures::MakeJpeg(50, 70), Failure::WrongPictureSize,
         "it is 50 x 70 pixels, but stage 1 is 70 x 50"},
        {"no JPEG", 1, QByteArray("GIF89a"), Failure::NotJpeg, "not a JPEG picture"},
        {"no bytes", 0, QByteArray(), Failure::NotJpeg, "not a JPEG picture"},
        {"pixels cut short", 0, whole.left(whole.size() * 2 / 3), Failure::CorruptPicture,
         "JPEG data error"},
        // libjpeg would decode it, for seconds; the file it went into could not be opened.
        {"costlier than a file may read", 0, Fixtures::ManyScansJpeg(499, 8192),
         Failure::Refused, "a project file holding it could not be read: its picture's 499 scans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        for (int i = 0; i < c.stagesBefore; ++i)
            project.Stages.push_back(Fixtures::StageWithPicture(70, 50));
        std::unique_ptr<Stage> stage;
        const Outcome made = NewStage::FromJpeg(c.jpeg, project, stage);
        EXPECT_EQ(made.failure, c.failure);
        // Success must leave no words at all. For a failure only the start is compared, since the
        // rest may hold details of the picture or of the decoder.
        EXPECT_TRUE(c.failure == Failure::None
                        ? made.reason.isEmpty()
                        : made.reason.startsWith(QString::fromLatin1(c.reason)))
            << made.reason.toStdString();
        EXPECT_EQ(project.Stages.size(), size_t(c.stagesBefore));
        if (c.failure != Failure::None) {
            // A refused picture must not leave a half-made stage for the caller.
            EXPECT_FALSE(stage);
            continue;
        }
        ASSERT_TRUE(stage);
        EXPECT_EQ(stage->JpegData(), c.jpeg);
        // The mask has to match the picture from the start, because mosaic is painted in picture
        // coordinates.
        EXPECT_EQ(stage->Mask().Width(), stage->GetPictureRect().Width());
        EXPECT_EQ(stage->Mask().Height(), stage->GetPictureRect().Height());
    }
}

} // namespace
