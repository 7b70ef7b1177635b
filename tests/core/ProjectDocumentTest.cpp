/*
 * Exercises a project document from opening a file through editing, undoing, redoing and saving,
 * and checks at each point whether it counts as differing from the file. Stage edits change the
 * document at once and become a step when recorded, while stage text and project changes make
 * their steps themselves. Stage histories and the project history are separate, yet both decide
 * whether the document is modified. Results are judged by reading the saved file back, by
 * comparing written bytes, or by counting signals. The last test drives the history template
 * alone, with a small step type of its own.
 */
#include "ProjectDocument.h"
#include "JpegFixtures.h"
#include "ProjectCompare.h"
#include "StageFixtures.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A document holding a file of three stages (the first with two action texts, a stage text and
// some mosaic), opened from disk, so that "differs from the file" starts false.
class ProjectDocumentTest : public ::testing::Test {
protected:
    // Runs before each test, and the table tests call it again for every case, so that each case
    // starts from the same file and an unmodified document. When called from a test body, a failed
    // ASSERT here leaves this function but not the test.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("game.zmk"));
        Project made;
        // The rectangles and texts given here are the "before" values that the recorded steps
        // below repeat by hand, so a change here must be made there too.
        auto first = Fixtures::StageWithPicture(96, 64);
        first->AddLoadedAction("A", {5, 5, 30, 30});
        first->AddLoadedAction("B", {40, 10, 80, 50});
        first->SetStageText("text");
        first->PaintMosaic({50, 30, 70, 50}, true);
        made.Stages.push_back(std::move(first));
        made.Stages.push_back(Fixtures::StageWithPicture(96, 64, Qt::red));
        made.Stages.push_back(Fixtures::StageWithPicture(96, 64, Qt::green));
        made.Settings.SetUrl("http://example.jp/");
        // A second document writes the file, so that the one under test gets its state from Open
        // alone and starts with nothing to undo.
        ProjectDocument writer;
        writer.Replace(std::move(made), QString());
        ASSERT_TRUE(writer.Save(path));
        ASSERT_TRUE(document.Open(path));
        ASSERT_FALSE(document.IsModified());
    }

    // Looks the stage up anew on each call. After the first stage is removed or moved it names
    // whichever stage is first then, so a test that follows one stage must keep its address.
    const Stage& First() const { return document.StageAt(0); }
    // The project the file holds now.
    Project InFile() const {
        // A separate document reads the file, which leaves the history and the modified state of
        // the one under test alone. It sees just what was last saved to path, not edits still in
        // memory.
        ProjectDocument read;
        EXPECT_TRUE(read.Open(path));
        Project project;
        EXPECT_TRUE(Fixtures::SaveAndReopen(read.project(), project));
        return project;
    }

    // Declared before the document, so it is destroyed after it and the folder outlives the
    // document that was opened from it.
    QTemporaryDir dir;
    QString path;
    ProjectDocument document;
};

// A gesture on the first stage made through the document and recorded as its step.
using Gesture = std::function<void(ProjectDocument&, const Stage&)>;

// Two strokes make one step: the block is copied before the first stroke and again after the
// second, and the step holds both copies. Each stroke still announces its own area, which the test
// of the signals counts on.
void Paint(ProjectDocument& d, const Stage& s, bool value) {
    const Rect block{0, 0, 32, 40};
    // Must be taken before painting, since PaintMosaic changes the mask at once and the old bytes
    // could not be read afterwards.
    QByteArray before = s.Mask().CopyBlock(block);
    d.PaintMosaic(s, {4, 4, 24, 24}, value);
    d.PaintMosaic(s, {10, 20, 30, 40}, value);
    d.Record(s, MosaicEdit(block, std::move(before), s.Mask().CopyBlock(block)));
}

// Walks each kind of step through the same round: change, undo, save, redo, save, undo, redo. The
// first save happens with the step undone and the second with it done, so the state that counts as
// unmodified is tested on both sides of the step.
TEST_F(ProjectDocumentTest, EveryStageStepDiffersFromTheFileUntilUndoneOrSaved) {
    struct Case {
        const char* name;
        Gesture gesture;
    };
    const Case cases[] = {
        {"paint", [](ProjectDocument& d, const Stage& s) { Paint(d, s, true); }},
        {"erase",
         [](ProjectDocument& d, const Stage& s) {
             // The erased rectangle lies within the mosaic that SetUp painted from 50, 30 to 70,
             // 50. Elsewhere there would be nothing to erase and the step would change nothing.
             const Rect block{48, 30, 72, 50};
             QByteArray before = s.Mask().CopyBlock(block);
             d.PaintMosaic(s, {55, 35, 65, 45}, false);
             d.Record(s, MosaicEdit(block, std::move(before), s.Mask().CopyBlock(block)));
         }},
        {"add action text",
         [](ProjectDocument& d, const Stage& s) {
             // The text first appears as a tiny empty one, then grows and gets its words, as in a
             // drag. The recorded step carries the final rectangle and text, so one redo brings
             // back the finished text.
             d.InsertAction(s, 0, {1, 1, 1, 1}, {});
             d.SetActionRect(s, 0, {1, 1, 20, 20});
             d.SetActionText(s, 0, "new");
             d.Record(s, ActionInsertEdit(0, {1, 1, 20, 20}, "new"));
         }},
        {"move action text",
         [](ProjectDocument& d, const Stage& s) {
             // The step goes straight from the first rectangle to the last, 5 to the right and 2
             // down. The place in between, at 41, 12, is not part of it.
             d.SetActionRect(s, 1, {41, 12, 81, 52});
             d.SetActionRect(s, 1, {45, 12, 85, 52});
             d.Record(s, ActionRectEdit(1, {40, 10, 80, 50}, {45, 12, 85, 52},
                                        StageStep::MoveActionText));
         }},
        {"resize action text",
         [](ProjectDocument& d, const Stage& s) {
             d.SetActionRect(s, 0, {5, 5, 60, 30});
             d.Record(
                 s, ActionRectEdit(0, {5, 5, 30, 30}, {5, 5, 60, 30}, StageStep::ResizeActionText));
         }},
        {"action text's text",
         [](ProjectDocument& d, const Stage& s) {
             d.SetActionText(s, 1, "Bb");
             d.Record(s, ActionTextEdit(1, "B", "Bb"));
         }},
        {"delete action text",
         [](ProjectDocument& d, const Stage& s) {
             // The action text is gone by the time the step is recorded, so the step must carry
             // the rectangle and the text needed to put it back.
             d.RemoveAction(s, 0);
             d.Record(s, ActionRemoveEdit(0, {5, 5, 30, 30}, "A"));
         }},
        {"restack action text",
         [](ProjectDocument& d, const Stage& s) {
             ASSERT_TRUE(d.RestackAction(s, 1, 0));
             d.Record(s, ActionRestackEdit(1, 0, StageStep::MoveFront));
         }},
        {"stage text typed",
         [](ProjectDocument& d, const Stage& s) {
             // No Record call here: SetStageText makes its own step and joins the next typing to
             // it, which is why the count below is still 1.
             d.SetStageText(s, "text!");
             d.SetStageText(s, "text!!"); // one step with the typing before it
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Read before the gesture, as the saves further down overwrite the same file.
        const Project opened = InFile();
        // Made after SetUp, so that signals from opening the file are not counted.
        QSignalSpy modified(&document, &ProjectDocument::modifiedChanged);
        c.gesture(document, First());
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(document.History(First()).Steps(), 1u);
        // One signal even for gestures of several calls: it tells that the modified state turned,
        // not that another edit came.
        ASSERT_EQ(modified.size(), 1);
        EXPECT_TRUE(modified[0][0].toBool());

        ASSERT_TRUE(document.Undo(First()));
        EXPECT_FALSE(document.IsModified());
        // Saving the undone state and reading it back shows that undo restored the content, not
        // just the modified flag.
        ASSERT_TRUE(document.Save(path));
        EXPECT_EQ(Fixtures::DifferenceInFile(opened, InFile()), QString())
            << "undone: the file as opened";
        ASSERT_TRUE(document.Redo(First()));
        EXPECT_TRUE(document.IsModified());

        ASSERT_TRUE(document.Save(path));
        EXPECT_FALSE(document.IsModified());
        // The saved state is now after the step: taking it back differs again.
        ASSERT_TRUE(document.Undo(First()));
        EXPECT_TRUE(document.IsModified());
        ASSERT_TRUE(document.Redo(First()));
        EXPECT_FALSE(document.IsModified());
    }
}

TEST_F(ProjectDocumentTest, AGestureDiffersWhileItLastsAndNotWhenItChangedNothingInTheEnd) {
    document.SetActionRect(First(), 0, {6, 5, 31, 30});
    EXPECT_TRUE(document.IsModified()) << "a drag in progress";
    document.SetActionRect(First(), 0, {5, 5, 30, 30});
    // The null step ends the gesture. Without a recorded step the document is compared by its
    // history again, which has not moved from the saved state.
    document.Record(First(), nullptr); // back where it started: no step
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.History(First()).Steps(), 0u);

    // Typing that is deleted again leaves no step either.
    document.SetStageText(First(), "texts");
    // This typing merges with the one before it. Together they lead from "text" back to "text", so
    // the merged step is dropped instead of being kept as an empty one.
    document.SetStageText(First(), "text");
    EXPECT_EQ(document.History(First()).Steps(), 0u);
    EXPECT_FALSE(document.IsModified());
}

// The bytes a save would write, at a fixed moment so that two writes compare byte for byte.
QByteArray Written(const Project& project) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QDateTime moment(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    EXPECT_TRUE(WriteProject(buffer, project, moment));
    return buffer.data();
}

TEST_F(ProjectDocumentTest, EveryProjectStepIsUndoneAndRedoneToTheBytesBeforeAndAfter) {
    struct Case {
        const char* name;
        std::function<void(ProjectDocument&)> change;
        ProjectStep step;
        bool withAboutPicture = false; // the file has one before the change
    };
    const QByteArray jpeg = Fixtures::MakeJpeg(96, 64, Qt::blue);
    const Case cases[] = {
        {"stage added", [&](ProjectDocument& d) { ASSERT_TRUE(d.AddStageFromJpeg(jpeg, 1)); },
         ProjectStep::AddStage},
        {"stage appended", [&](ProjectDocument& d) { ASSERT_TRUE(d.AddStageFromJpeg(jpeg, -1)); },
         ProjectStep::AddStage},
        {"several stages added, a refused one between",
         [&](ProjectDocument& d) {
             // The middle picture is 64 x 96 where the stages are 96 x 64, so it is refused and
             // the other two join: 3 + 2 = 5 stages. One undo must take both away, since the bytes
             // are compared after a single UndoProject.
             d.AddStagesFromJpegs(
                 {jpeg, Fixtures::MakeJpeg(64, 96), Fixtures::MakeJpeg(96, 64, Qt::yellow)}, 1);
             ASSERT_EQ(d.StageCount(), 5);
         },
         ProjectStep::AddStage},
        {"first stage deleted", [](ProjectDocument& d) { d.RemoveStage(0); },
         ProjectStep::DeleteStage},
        {"last stage deleted", [](ProjectDocument& d) { d.RemoveStage(2); },
         ProjectStep::DeleteStage},
        {"stage moved", [](ProjectDocument& d) { ASSERT_TRUE(d.MoveStage(0, 2)); },
         ProjectStep::MoveStage},
        {"rule", [](ProjectDocument& d) { d.SetRule(2); }, ProjectStep::Rule},
        {"adult", [](ProjectDocument& d) { d.SetAdult(true); }, ProjectStep::Adult},
        {"about text", [](ProjectDocument& d) { d.SetAboutText("about"); }, ProjectStep::AboutText},
        {"url", [](ProjectDocument& d) { d.SetUrl("http://example.com/"); }, ProjectStep::Url},
        {"password", [](ProjectDocument& d) { d.SetPassword("pw"); }, ProjectStep::Password},
        // Only a file with an about picture stores when and where it shows.
        {"timing", [](ProjectDocument& d) { d.SetAppearTiming(1); }, ProjectStep::AppearTiming,
         true},
        {"place", [](ProjectDocument& d) { d.SetAppearPlace(1); }, ProjectStep::AppearPlace, true},
        {"about picture", [&](ProjectDocument& d) { ASSERT_TRUE(d.LoadAboutPicture(jpeg)); },
         ProjectStep::LoadAboutPicture},
        {"about picture cleared", [](ProjectDocument& d) { d.ClearAboutPicture(); },
         ProjectStep::ClearAboutPicture, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QSignalSpy steps(&document, &ProjectDocument::projectHistoryChanged);
        // Stage histories are untouched by project steps; one with a step shows that.
        document.SetStageText(document.StageAt(1), "second");
        if (c.withAboutPicture) {
            ASSERT_TRUE(document.LoadAboutPicture(jpeg));
        }
        // Puts the stage text and any about picture into the file, so that the modified state seen
        // below comes from the tested change alone.
        ASSERT_TRUE(document.Save(path));
        const QByteArray before = Written(document.project());
        c.change(document);
        const QByteArray after = Written(document.project());
        // Guards the comparisons below: if the change never reached the written bytes, undo and
        // redo would match them without doing anything.
        ASSERT_NE(after, before);
        EXPECT_TRUE(document.IsModified());
        ASSERT_TRUE(document.projectHistory().NextUndo());
        EXPECT_EQ(document.projectHistory().NextUndo()->Kind(), c.step);
        EXPECT_GE(steps.size(), 1);

        ASSERT_TRUE(document.UndoProject());
        EXPECT_EQ(Written(document.project()), before);
        EXPECT_FALSE(document.IsModified());
        EXPECT_EQ(document.projectHistory().NextRedo()->Kind(), c.step);
        ASSERT_TRUE(document.RedoProject());
        EXPECT_EQ(Written(document.project()), after);
        EXPECT_TRUE(document.IsModified());

        ASSERT_TRUE(document.Save(path));
        ASSERT_TRUE(document.UndoProject());
        EXPECT_TRUE(document.IsModified()) << "the file now holds the change";
        ASSERT_TRUE(document.RedoProject());
        EXPECT_FALSE(document.IsModified());
        // The one undone step was just redone, so nothing is left to redo and the call must say
        // so.
        EXPECT_FALSE(document.RedoProject());
    }

    // Setting what is there already changes nothing and makes no step.
    SetUp();
    document.SetUrl("http://example.jp/");
    document.SetRule(document.Settings().Rules());
    document.ClearAboutPicture();
    // With three stages the positions run from 0 to 2, so 3 is refused and leaves no step.
    EXPECT_FALSE(document.MoveStage(0, 3));
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.projectHistory().Steps(), 0u);
    EXPECT_FALSE(document.UndoProject());
}

TEST_F(ProjectDocumentTest, ADeletedStageComesBackWithItsWorkAndItsHistory) {
    // The address is kept to show later that undo puts back the same object and not an equal copy.
    const Stage* first = &First();
    Paint(document, First(), true);
    document.SetStageText(First(), "more");
    const QByteArray edited = Written(document.project());
    QSignalSpy inserted(&document, &ProjectDocument::stageInserted);

    document.RemoveStage(0);
    // The step holds the stage: its picture, raster and mask count against the budget.
    EXPECT_GT(document.projectHistory().Bytes(),
              size_t(first->JpegData().size() + first->ImageBuffer().sizeInBytes() +
                     first->Mask().Size()));
    ASSERT_TRUE(document.UndoProject());
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][0].toInt(), 0);
    ASSERT_EQ(&First(), first) << "the very stage, so its window finds its history";
    EXPECT_EQ(Written(document.project()), edited);
    // The painting and the typing are the two steps. Removing the stage went to the project
    // history and added nothing here.
    ASSERT_EQ(document.History(First()).Steps(), 2u);
    EXPECT_TRUE(document.IsModified()) << "its own steps still differ from the file";

    // Its own history goes on where it was.
    ASSERT_TRUE(document.Undo(First()));
    ASSERT_TRUE(document.Undo(First()));
    EXPECT_FALSE(document.IsModified());
    ASSERT_TRUE(document.Redo(First()));
    EXPECT_TRUE(document.IsModified());

    // Deleted while differing, the stage no longer counts; back, it counts again.
    document.RemoveStage(0);
    // The file is now written without the stage. Bringing the stage back therefore differs from
    // the file, and removing it again matches it.
    ASSERT_TRUE(document.Save(path));
    EXPECT_FALSE(document.IsModified());
    ASSERT_TRUE(document.UndoProject());
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(document.RedoProject());
    EXPECT_FALSE(document.IsModified());
}

TEST(ProjectDocumentStages, SeveralPicturesJoinByTheRulesOfOneAndGoTogether) {
    ProjectDocument document;
    const QByteArray notJpeg("no picture");
    // In an empty project the first picture that joins sets the size the others must have.
    const std::vector<Outcome> outcomes = document.AddStagesFromJpegs(
        {notJpeg, Fixtures::MakeJpeg(40, 30, Qt::red), Fixtures::MakeJpeg(30, 40),
         Fixtures::MakeJpeg(40, 30, Qt::blue)},
        0);
    // One outcome for each picture given, in the order given, refused ones included, so the caller
    // can tell which picture each belongs to.
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[0].failure, Outcome::Failure::NotJpeg);
    EXPECT_TRUE(outcomes[1]);
    EXPECT_EQ(outcomes[2].failure, Outcome::Failure::WrongPictureSize);
    EXPECT_EQ(outcomes[2].reason, QStringLiteral("it is 30 x 40 pixels, but stage 1 is 40 x 30"));
    EXPECT_TRUE(outcomes[3]);
    ASSERT_EQ(document.StageCount(), 2);
    // Two pictures joined in one call, and that is one step, not two.
    EXPECT_EQ(document.projectHistory().Steps(), 1u);

    // Inserted before a stage, in the order given; undone and redone as one, the same stages.
    const Stage* first = &document.StageAt(0);
    const Stage* last = &document.StageAt(1);
    document.AddStagesFromJpegs(
        {Fixtures::MakeJpeg(40, 30, Qt::green), Fixtures::MakeJpeg(40, 30, Qt::cyan)}, 1);
    ASSERT_EQ(document.StageCount(), 4);
    const Stage* added[] = {&document.StageAt(1), &document.StageAt(2)};
    EXPECT_EQ(&document.StageAt(0), first);
    EXPECT_EQ(&document.StageAt(3), last);
    // Green has little blue and cyan has much, so this channel tells the order. The wide limits
    // leave room for the loss in JPEG colours.
    EXPECT_LT(added[0]->ImageBuffer().pixelColor(0, 0).blue(), 50) << "green, then cyan";
    EXPECT_GT(added[1]->ImageBuffer().pixelColor(0, 0).blue(), 200);
    ASSERT_TRUE(document.UndoProject());
    ASSERT_EQ(document.StageCount(), 2);
    EXPECT_EQ(&document.StageAt(1), last);
    ASSERT_TRUE(document.RedoProject());
    ASSERT_EQ(document.StageCount(), 4);
    // Redo puts back the very stages that undo took out, so references to them and their histories
    // still fit.
    EXPECT_EQ(&document.StageAt(1), added[0]);
    EXPECT_EQ(&document.StageAt(2), added[1]);
    ASSERT_TRUE(document.UndoProject());
    ASSERT_TRUE(document.UndoProject());
    EXPECT_EQ(document.StageCount(), 0);
    EXPECT_FALSE(document.IsModified());

    // Nothing that may join makes no step.
    const auto none = document.AddStagesFromJpegs({notJpeg}, 0);
    EXPECT_EQ(none[0].failure, Outcome::Failure::NotJpeg);
    EXPECT_EQ(document.projectHistory().NextUndo(), nullptr);
}

TEST_F(ProjectDocumentTest, TypingInASettingIsOneStepUntilAPauseOrAnotherField) {
    std::chrono::milliseconds now{0};
    // The test's own clock lets it pass pauses without waiting. It reads now by reference, so
    // moving now is all it takes.
    document.SetClock([&] { return now; });
    // Moves the clock first and then makes the change, so afterMs is the time since the previous
    // key.
    const auto type = [&](auto set, const char* text, int afterMs) {
        now += std::chrono::milliseconds(afterMs);
        (document.*set)(QByteArray(text));
    };
    type(&ProjectDocument::SetAboutText, "h", 0);
    type(&ProjectDocument::SetAboutText, "he", 300);
    // The pause counts from the last key, not from the first: this key comes at 1700 ms but only
    // 1400 ms after "he", so it still joins. The next one, 1500 ms later, starts a new step.
    type(&ProjectDocument::SetAboutText, "hel", 1400); // each key within the pause
    EXPECT_EQ(document.projectHistory().Steps(), 1u);
    type(&ProjectDocument::SetAboutText, "hell", 1500); // after a pause
    EXPECT_EQ(document.projectHistory().Steps(), 2u);
    type(&ProjectDocument::SetUrl, "u", 10);
    // The steps are now "hel", "hell", the url and "hello". The last cannot join "hell", though it
    // came soon after, because the url step lies between.
    type(&ProjectDocument::SetAboutText, "hello", 10); // another field came between
    EXPECT_EQ(document.projectHistory().Steps(), 4u);
    type(&ProjectDocument::SetPassword, "p", 10);
    type(&ProjectDocument::SetPassword, "", 10); // typed and deleted again: no step
    EXPECT_EQ(document.projectHistory().Steps(), 4u);

    // Takes the four steps back in turn. The last undo goes from "hel" to the empty text at once,
    // since the three keys were one step.
    ASSERT_TRUE(document.UndoProject());
    EXPECT_EQ(document.Settings().AboutText(), QByteArray("hell"));
    ASSERT_TRUE(document.UndoProject());
    EXPECT_EQ(document.Settings().URL(), QByteArray("http://example.jp/"));
    ASSERT_TRUE(document.UndoProject());
    EXPECT_EQ(document.Settings().AboutText(), QByteArray("hel"));
    ASSERT_TRUE(document.UndoProject());
    EXPECT_EQ(document.Settings().AboutText(), QByteArray());
    EXPECT_FALSE(document.IsModified());

    // Choices are a step each, however quick.
    document.SetRule(1);
    // Two quick choices stay two steps, where typing would have merged. The first of them also
    // dropped the four undone steps, so the count is 2 and not 6.
    document.SetRule(2);
    EXPECT_EQ(document.projectHistory().Steps(), 2u) << "the redo steps went";
}

TEST_F(ProjectDocumentTest, ARefusedSaveOrPictureChangesNothing) {
    // Makes the document differ from its file first, so that a refused save which wrongly cleared
    // that state would be noticed.
    ASSERT_TRUE(document.MoveStage(0, 1));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_EQ(document.Save(folder).failure, Outcome::Failure::IsDirectory);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.FilePath(), path);

    const Outcome wrongSize = document.AddStageFromJpeg(Fixtures::MakeJpeg(64, 96), 0);
    EXPECT_EQ(wrongSize.failure, Outcome::Failure::WrongPictureSize);
    EXPECT_EQ(document.StageCount(), 3);
}

TEST_F(ProjectDocumentTest, AnnouncesEachChangeWithWhatItTouched) {
    QSignalSpy areas(&document, &ProjectDocument::stageAreaChanged);
    QSignalSpy actions(&document, &ProjectDocument::actionTextsChanged);
    QSignalSpy texts(&document, &ProjectDocument::stageTextChanged);
    QSignalSpy steps(&document, &ProjectDocument::stageHistoryChanged);

    Paint(document, First(), true);
    ASSERT_EQ(areas.size(), 2);
    // The announced area reaches one further to the right and down than the painted rectangle: 24
    // becomes 25 on both sides.
    EXPECT_EQ(areas[0][1].value<Rect>(), (Rect{4, 4, 25, 25}));
    EXPECT_EQ(steps.size(), 1);
    document.Undo(First());
    ASSERT_EQ(areas.size(), 3);
    EXPECT_EQ(areas[2][1].value<Rect>(), (Rect{0, 0, 32, 40})); // the step's block

    document.SetActionRect(First(), 1, {40, 10, 90, 50});
    ASSERT_EQ(actions.size(), 1);
    // The signal carries the rectangles of all action texts as they were before the change: the
    // second still ends at 80, though it now ends at 90.
    EXPECT_EQ(actions[0][1].value<std::vector<Rect>>(),
              (std::vector<Rect>{Rect{5, 5, 30, 30}, Rect{40, 10, 80, 50}}));
    EXPECT_FALSE(actions[0][2].toBool());
    document.RemoveAction(First(), 0);
    EXPECT_TRUE(actions[1][2].toBool()) << "positions changed";

    document.SetStageText(First(), "new");
    EXPECT_EQ(texts.size(), 1);
    // The two action text changes above were not recorded, so this undo takes back the typed stage
    // text and announces it like any other change of text.
    document.Undo(First());
    EXPECT_EQ(texts.size(), 2);
    EXPECT_EQ(First().StageText(), QByteArray("text"));
}

TEST_F(ProjectDocumentTest, EveryKindOfChangeSaysSomethingChangedAndNoChangeSaysNothing) {
    struct Case {
        const char* name;
        std::function<void(ProjectDocument&)> change;
        bool changes = true;
    };
    const QByteArray jpeg = Fixtures::MakeJpeg(96, 64, Qt::blue);
    const Case cases[] = {
        {"mosaic painted",
         [](ProjectDocument& d) {
             d.PaintMosaic(d.StageAt(0), {1, 1, 9, 9}, true);
         }},
        {"gesture recorded", [](ProjectDocument& d) { Paint(d, d.StageAt(0), true); }},
        {"action text added",
         [](ProjectDocument& d) {
             d.InsertAction(d.StageAt(0), 0, {1, 1, 20, 20}, "C");
         }},
        {"action text moved",
         [](ProjectDocument& d) {
             d.SetActionRect(d.StageAt(0), 0, {1, 1, 9, 9});
         }},
        {"action text retyped", [](ProjectDocument& d) { d.SetActionText(d.StageAt(0), 0, "Z"); }},
        {"action text restacked", [](ProjectDocument& d) { d.RestackAction(d.StageAt(0), 0, 1); }},
        {"action text deleted", [](ProjectDocument& d) { d.RemoveAction(d.StageAt(0), 0); }},
        {"stage text typed", [](ProjectDocument& d) { d.SetStageText(d.StageAt(1), "typed"); }},
        {"stage step undone",
         [](ProjectDocument& d) {
             d.SetStageText(d.StageAt(1), "typed");
             ASSERT_TRUE(d.Undo(d.StageAt(1)));
         }},
        {"stage added", [&](ProjectDocument& d) { ASSERT_TRUE(d.AddStageFromJpeg(jpeg, 1)); }},
        {"stage deleted", [](ProjectDocument& d) { d.RemoveStage(1); }},
        {"stage moved", [](ProjectDocument& d) { ASSERT_TRUE(d.MoveStage(0, 2)); }},
        {"setting changed", [](ProjectDocument& d) { d.SetRule(2); }},
        {"project step undone",
         [](ProjectDocument& d) {
             d.SetAdult(true);
             ASSERT_TRUE(d.UndoProject());
         }},
        {"cleared", [](ProjectDocument& d) { d.Clear(); }},
        {"replaced", [](ProjectDocument& d) { d.Replace(Project(), QString()); }},
        {"same setting again", [](ProjectDocument& d) { d.SetUrl("http://example.jp/"); }, false},
        {"no stage to move", [](ProjectDocument& d) { EXPECT_FALSE(d.MoveStage(0, 3)); }, false},
        {"same rectangle",
         [](ProjectDocument& d) {
             d.SetActionRect(d.StageAt(0), 0, {5, 5, 30, 30});
         },
         false},
        {"nothing to undo", [](ProjectDocument& d) { EXPECT_FALSE(d.UndoProject()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Starts listening after SetUp, as opening the file is not part of the case. Changes need
        // at least one signal, since some cases make an edit and undo it, while cases without a
        // change must give none.
        QSignalSpy changed(&document, &ProjectDocument::changed);
        c.change(document);
        if (c.changes)
            EXPECT_GE(changed.size(), 1);
        else
            EXPECT_EQ(changed.size(), 0);
    }
}

TEST(EditHistory, RemembersTheSavedStateAcrossMergesDropsAndBudget) {
    // The least a step must offer the history: its size for the budget, a way to take in the next
    // step, and a test for having no effect. Here typed is a running sum, so 1 and then -1 give 0,
    // a step that does nothing.
    struct Step {
        size_t bytes = 10;
        bool typing = false;
        int typed = 1;
        size_t Bytes() const { return bytes; }
        bool MergeWith(const Step& next) {
            if (!typing || !next.typing)
                return false;
            typed += next.typed;
            return true;
        }
        bool IsNoOp() const { return typed == 0; }
    };
    const auto typing = [](int typed) { return std::make_unique<Step>(Step{10, true, typed}); };

    EditHistory<Step> history(100);
    EXPECT_TRUE(history.IsClean());
    history.Push(typing(1));
    history.Push(typing(1));
    EXPECT_EQ(history.Steps(), 1u) << "typing merges";
    // The saved state now lies right after the merged step. Joining more typing to that step would
    // change what undoing to this point gives, so the next push must start a new one.
    history.SetClean();
    history.Push(typing(1));
    EXPECT_EQ(history.Steps(), 2u) << "never into the saved step";
    // Merges with the unsaved step to 1 - 1 = 0, which is dropped. The history is then back right
    // after the saved step, and so it is clean.
    history.Push(typing(-1));
    EXPECT_EQ(history.Steps(), 1u) << "typing deleted again is no step";
    EXPECT_TRUE(history.IsClean());

    // Saved after a step that was undone and then dropped by a new one: never clean again.
    EditHistory<Step> dropped;
    dropped.Push(std::make_unique<Step>());
    dropped.Push(std::make_unique<Step>());
    dropped.StepBack();
    // One of the two steps is undone here, so the saved state lies after the first. The next
    // StepBack goes before it, and the push then drops both steps, the saved state with them.
    dropped.SetClean();
    dropped.StepBack();
    dropped.Push(std::make_unique<Step>());
    EXPECT_FALSE(dropped.IsClean());
    dropped.StepBack();
    EXPECT_FALSE(dropped.IsClean());

    // Over its budget the oldest steps go, and the saved state before them with them; a saved
    // state after a dropped step stays where it was.
    EditHistory<Step> bounded(30);
    // Four steps of 10 bytes make 40 against a budget of 30, so the oldest goes and three stay.
    for (int i = 0; i < 4; ++i)
        bounded.Push(std::make_unique<Step>());
    EXPECT_EQ(bounded.Steps(), 3u);
    bounded.SetClean();
    // This fifth step pushes out the oldest again, which shifts the places of the others. The
    // saved state must shift along, so that one step back finds it.
    bounded.Push(std::make_unique<Step>());
    bounded.StepBack();
    EXPECT_TRUE(bounded.IsClean());
    // Runs until StepBack has nothing left to undo. The place it ends at lies before the saved
    // state, so the history is not clean there.
    while (bounded.StepBack()) {
    }
    EXPECT_FALSE(bounded.IsClean());
}

} // namespace
