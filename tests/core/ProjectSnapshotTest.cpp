/*
 * Checks that a project's snapshot writes the same file as the project and stays independent of it
 * afterwards. The tests compare whole files as bytes: RichProject builds a project with all kinds
 * of content, FileOf saves it at a fixed time, and a difference in the bytes means a difference in
 * the content. Changes are tried on either side of the pair, and the last test writes the snapshot
 * on a second thread while the original is being painted and saved.
 */
#include "JpegFixtures.h"
#include "Project.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <QDateTime>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The key in a file comes from the milliseconds of the save time, so two saves are comparable only
// if they use the same time.
const QDateTime kSavedAt(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);

QByteArray FileOf(const Project& project) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!WriteProject(out, project, kSavedAt))
        return "<not written>";
    return out.data();
}

// Everything a file carries: three stages with mosaic, action texts and stage texts, and every
// setting.
Project RichProject(int width = 64, int height = 48) {
    Project project;
    // The cases below rely on three stages with two action texts each: they address stage 2, move
    // stage 0 to position 2 and restack action texts 0 and 1.
    for (int i = 0; i < 3; ++i) {
        auto stage = std::make_unique<Stage>();
        EXPECT_TRUE(stage->LoadPicture(Fixtures::MakeJpeg(width, height, QColor(40 * i, 90, 10))));
        // The rectangle shifts by one pixel per stage, so the masks differ and a mix-up of stages
        // would show in the file.
        stage->PaintMosaic(Rect{5 + i, 6, 30 + i, 31}, true);
        stage->SetMosaicBit(width - 1, height - 1, true);
        stage->SetStageText("\x83\x58\x83\x65\x81\x5B\x83\x57\r\nstage");
        stage->AddLoadedAction("\x8D\xB6\r\nfront", Rect{1, 2, 20, 12});
        stage->AddLoadedAction("back", Rect{10, 10, 40, 30});
        project.Stages.push_back(std::move(stage));
    }
    FileSettings& s = project.Settings;
    s.SetRule(2);
    s.SetAdult(true);
    s.SetAboutText("about\r\ntext");
    s.SetUrl("http://example.org/");
    s.SetPassword("secret");
    EXPECT_TRUE(s.LoadAboutPicture(Fixtures::MakeJpeg(32, 16), FileSettings::kShowOnLoadFlag));
    project.FileKey = {0x12, 0x34};
    return project;
}

Stage& StageAt(Project& project, int i) {
    return *project.Stages[size_t(i)];
}

TEST(ProjectSnapshot, WritesTheSameBytesAsTheProject) {
    // With and without the mosaic blocks a save keeps in each mask: the snapshot shares them.
    for (const bool savedBefore : {false, true}) {
        SCOPED_TRACE(savedBefore);
        Project project = RichProject();
        if (savedBefore) {
            // Called for its side effect: the save leaves its mosaic blocks in the masks. The
            // bytes are not needed here.
            FileOf(project);
            // Paints pixels that were clear until now, after the save, so the blocks kept for this
            // stage no longer all match its mask when the snapshot is taken.
            StageAt(project, 1).PaintMosaic(Rect{40, 30, 50, 40}, true);
        }
        const Project snapshot = project.Snapshot();
        // Compared separately because the file's key is made from the save time, so a wrong
        // FileKey would not show in the bytes.
        EXPECT_EQ(snapshot.FileKey, project.FileKey);
        EXPECT_EQ(FileOf(snapshot), FileOf(project));
    }
}

// Every kind of change, made to one side after the snapshot was taken, leaves the other side's
// file as it was.
TEST(ProjectSnapshot, ChangesToEitherSideStayOnThatSide) {
    struct Case {
        const char* name;
        std::function<void(Project&)> change;
    };
    // The "apply a block" case captures this array by reference, so it has to outlive the list of
    // cases.
    const uint8_t block[8] = {0xFF, 0, 0, 0, 0xAA, 0, 0, 0};
    const std::vector<Case> cases = {
        {"paint mosaic",
         [](Project& p) {
             // Lies to the right of what RichProject painted in stage 0, which ends at x = 30, so
             // new pixels really are set.
             StageAt(p, 0).PaintMosaic(Rect{40, 0, 60, 20}, true);
         }},
        {"erase mosaic",
         [](Project& p) {
             StageAt(p, 0).PaintMosaic(Rect{0, 0, 64, 48}, false);
         }},
        {"set a bit", [](Project& p) { StageAt(p, 2).SetMosaicBit(0, 0, true); }},
        {"apply a block",
         [&](Project& p) {
             // This area is already fully painted in stage 1, so the file changes through the
             // pixels that the block clears.
             StageAt(p, 1).ApplyMosaicBlock(block, 8, Rect{8, 8, 16, 10});
         }},
        {"replace the mask", [](Project& p) { StageAt(p, 1).ReplaceMask(MosaicMask(64, 48)); }},
        {"move an action text",
         [](Project& p) {
             StageAt(p, 0).SetActionRect(1, {0, 0, 5, 5});
         }},
        {"retype an action text", [](Project& p) { StageAt(p, 0).SetActionText(0, "new"); }},
        {"add an action text",
         [](Project& p) {
             StageAt(p, 2).InsertAction(0, std::make_unique<ActionText>(Rect{1, 1, 9, 9}, "x"));
         }},
        {"remove an action text", [](Project& p) { StageAt(p, 2).TakeAction(1); }},
        {"restack action texts", [](Project& p) { StageAt(p, 1).RestackAction(0, 1); }},
        {"stage text", [](Project& p) { StageAt(p, 1).SetStageText("other"); }},
        {"new picture",
         [](Project& p) { StageAt(p, 2).LoadPicture(Fixtures::MakeJpeg(64, 48, Qt::blue)); }},
        {"password", [](Project& p) { p.Settings.SetPassword("pw"); }},
        {"about text", [](Project& p) { p.Settings.SetAboutText("changed"); }},
        {"about picture dropped", [](Project& p) { p.Settings.ClearAboutPicture(); }},
        {"rule", [](Project& p) { p.Settings.SetRule(0); }},
        {"stage removed", [](Project& p) { p.TakeStage(1); }},
        {"stages moved", [](Project& p) { p.MoveStage(0, 2); }},
        {"stage added", [](Project& p) { p.InsertStage(0, StageAt(p, 2).Clone()); }},
    };
    for (const Case& c : cases) {
        for (const bool changeOriginal : {true, false}) {
            SCOPED_TRACE(std::string(c.name) +
                         (changeOriginal ? " in the original" : " in the snapshot"));
            // Built anew for each run, so that no change carries over into the next case.
            Project original = RichProject();
            Project snapshot = original.Snapshot();
            // Saving the original after the snapshot was taken also fills its mosaic blocks before
            // the change is made, so a change that left old blocks in use would be noticed.
            const QByteArray before = FileOf(original);
            Project& changed = changeOriginal ? original : snapshot;
            Project& kept = changeOriginal ? snapshot : original;
            c.change(changed);
            // Guards the check below: a change without effect would leave both files equal and
            // prove nothing about sharing.
            EXPECT_NE(FileOf(changed), before) << "the change should show in the file";
            EXPECT_EQ(FileOf(kept), before);
        }
    }
}

// The recovery copy is written on another thread while the editor paints the same stages.
TEST(ProjectSnapshot, IsWrittenOnAnotherThreadWhileTheOriginalIsPainted) {
    Project original = RichProject(640, 480);
    const Project snapshot = original.Snapshot();
    // Taken before the thread starts, so the reference bytes cannot be affected by the painting.
    const QByteArray expected = FileOf(snapshot);

    std::atomic<bool> writing{true};
    // Filled by the writer thread alone and read here after join, so it needs no lock.
    std::vector<QByteArray> written;
    std::thread writer([&] {
        for (int i = 0; i < 20; ++i)
            written.push_back(FileOf(snapshot));
        writing = false;
    });
    // Paints for as long as the writer is busy, so the number of steps varies from run to run.
    for (int step = 0; writing; ++step) {
        Stage& stage = StageAt(original, step % 3);
        // x stays below 600 and y below 440, so the 40 pixel square always fits into the 640 by
        // 480 mask. Even steps paint and odd steps erase.
        const int x = (step * 37) % 600, y = (step * 53) % 440;
        stage.PaintMosaic(Rect{x, y, x + 40, y + 40}, step % 2 == 0);
        stage.SetActionText(0, QByteArray::number(step));
        FileOf(original); // fills the original's cached blocks as a save of it would
    }
    // Must come before written is read, and before the thread object is destroyed, which would end
    // the program if it were still joinable.
    writer.join();
    for (const QByteArray& file : written)
        EXPECT_EQ(file, expected);
}

} // namespace
