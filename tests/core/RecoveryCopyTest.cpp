#include "recovery/RecoveryCopy.h"

#include "JpegFixtures.h"
#include "OtherUsersFiles.h"
#include "ProjectCompare.h"
#include "ProjectFiles.h"
#include "ScopedCoreApplication.h"
#include "files/FileStamp.h"
#include "files/NativePath.h"
#include "recovery/RecoveryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Failure = Outcome::Failure;

mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// stages stages of width x height, told apart by their stage text.
Project ProjectOf(int stages, const QByteArray& text = "stage", int width = 64, int height = 48) {
    Project project;
    for (int i = 0; i < stages; ++i) {
        auto stage = std::make_unique<Stage>();
        EXPECT_TRUE(
            stage->LoadPicture(Fixtures::EncodeJpeg(Fixtures::PatternImage(width, height, i))));
        stage->PaintMosaic(Rect{2, 3, 20, 21}, true);
        stage->AddLoadedAction("action", Rect{1, 1, 30, 20});
        stage->SetStageText(text + QByteArray::number(i));
        project.Stages.push_back(std::move(stage));
    }
    project.Settings.SetPassword("secret");
    return project;
}

// Large enough that a write is still going on while the next ones are queued.
Project LargeProject(const QByteArray& text) {
    return ProjectOf(12, text, 640, 480);
}

class RecoveryCopyTest : public testing::Test {
protected:
    QString Folder() const { return dir_.filePath(QStringLiteral("recovery")); }
    QString PathFileOf(const RecoveryCopy& copy) const {
        return RecoveryFolder::PathFile(
            Folder(), RecoveryFolder::IdOfCopy(QFileInfo(copy.CopyPath()).fileName()));
    }
    QStringList Entries() const {
        return QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
    }
    // Every finished write's outcome, told so far.
    std::vector<Outcome>& Reports(RecoveryCopy& copy) {
        QObject::connect(&copy, &RecoveryCopy::writeFinished,
                         [this](const Outcome& o) { reports_.push_back(o); });
        return reports_;
    }
    // Once every queued write is done, its report is waiting in the event queue.
    static void Settle(RecoveryCopy& copy) {
        copy.Flush();
        QCoreApplication::processEvents();
    }
    static QString DifferenceFromCopy(const Project& expected, const RecoveryCopy& copy) {
        Project opened;
        const Outcome read = ProjectFiles::Open(copy.CopyPath(), opened);
        if (!read)
            return read.reason;
        return Fixtures::DifferenceInFile(expected, opened);
    }

    Fixtures::ScopedCoreApplication app_;
    QTemporaryDir dir_;
    std::vector<Outcome> reports_;
};

TEST_F(RecoveryCopyTest, WritesEvenOneStageAndTheOriginalsPathForTheOwnerAlone) {
    struct Case {
        int stages;
        QString originalPath;
    };
    const Case cases[] = {{1, QString()}, {3, QStringLiteral("/projects/ゲーム 1.zmk")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stages);
        RecoveryCopy copy(Folder(), {});
        auto& reports = Reports(copy);
        reports.clear();
        ASSERT_TRUE(copy.Ready()) << copy.Ready().reason.toStdString();
        const Project project = ProjectOf(c.stages);
        copy.Write(project.Snapshot(), c.originalPath);
        Settle(copy);

        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0]) << reports[0].reason.toStdString();
        EXPECT_EQ(DifferenceFromCopy(project, copy), QString());
        EXPECT_EQ(RecoveryFolder::ReadOriginalPath(PathFileOf(copy)), c.originalPath);
        EXPECT_EQ(ModeOf(copy.CopyPath()), 0600u);
        EXPECT_EQ(ModeOf(PathFileOf(copy)), 0600u);
        EXPECT_EQ(ModeOf(Folder()), 0700u);
    }
}

TEST_F(RecoveryCopyTest, APathChangedBetweenWritesIsNotedWithTheNextOne) {
    RecoveryCopy copy(Folder(), {});
    auto& reports = Reports(copy);
    copy.Write(ProjectOf(1), QString());
    Settle(copy);
    copy.Write(ProjectOf(2), QStringLiteral("/saved/as.zmk"));
    Settle(copy);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(RecoveryFolder::ReadOriginalPath(PathFileOf(copy)), QStringLiteral("/saved/as.zmk"));
    EXPECT_EQ(DifferenceFromCopy(ProjectOf(2), copy), QString());
}

// The note keeps the original's size and modification time as they were when the copy was made,
// so that a restore can tell whether the file is still the one the work belongs to.
TEST_F(RecoveryCopyTest, TheNoteKeepsTheOriginalsStampWhenThereIsOne) {
    const QString original = dir_.filePath(QStringLiteral("ゲーム.zmk"));
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("twelve bytes");
    file.close();
    const std::optional<FileStamp> stamp = FileStamp::Of(original);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->size, 12);

    RecoveryCopy copy(Folder(), {});
    copy.Write(ProjectOf(1), original);
    Settle(copy);
    QFile noteFile(PathFileOf(copy));
    ASSERT_TRUE(noteFile.open(QIODevice::ReadOnly));
    const RecoveryFolder::Note note = RecoveryFolder::ParseNote(noteFile.readAll());
    EXPECT_EQ(note.originalPath, original);
    EXPECT_EQ(note.original, stamp);

    // A file that is not there, an untitled project: the path alone.
    const QString missing = dir_.filePath(QStringLiteral("missing.zmk"));
    copy.Write(ProjectOf(1), missing);
    Settle(copy);
    noteFile.close();
    ASSERT_TRUE(noteFile.open(QIODevice::ReadOnly));
    const RecoveryFolder::Note gone = RecoveryFolder::ParseNote(noteFile.readAll());
    EXPECT_EQ(gone.originalPath, missing);
    EXPECT_FALSE(gone.original);
}

TEST(RecoveryNote, ReadsWhatItWritesAndANoteOfThePathAlone) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString path;
        std::optional<FileStamp> stamp;
    };
    const QString raw = NativePath::FromBytes("/g\x83\x51\x81.zmk"); // not UTF-8
    const Case cases[] = {
        {"written", RecoveryFolder::NoteBytes({raw, FileStamp{1234, 1700000000123456789}}), raw,
         FileStamp{1234, 1700000000123456789}},
        {"path alone", RecoveryFolder::OriginalPathBytes(QStringLiteral("/a b/c.zmk")),
         QStringLiteral("/a b/c.zmk"), std::nullopt},
        {"empty", QByteArray(), QString(), std::nullopt},
        {"a field missing", QByteArray("/c.zmk\0size 5", 13), QStringLiteral("/c.zmk"),
         std::nullopt},
        {"a field unreadable", QByteArray("/c.zmk\0size x\0mtime-ns 7", 24),
         QStringLiteral("/c.zmk"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecoveryFolder::Note note = RecoveryFolder::ParseNote(c.bytes);
        EXPECT_EQ(note.originalPath, c.path);
        EXPECT_EQ(note.original, c.stamp);
    }
}

// The writer cannot write a project without stages, and the reader's refusal of one is no
// help: with the last stage gone there is nothing worth a copy, so the old one goes.
TEST_F(RecoveryCopyTest, WithoutStagesTheCopyIsRemovedAndTheLockKept) {
    RecoveryCopy copy(Folder(), {});
    auto& reports = Reports(copy);
    copy.Write(ProjectOf(1), QStringLiteral("/p.zmk"));
    Settle(copy);
    ASSERT_TRUE(QFileInfo::exists(copy.CopyPath()));
    copy.Write(Project(), QStringLiteral("/p.zmk"));
    Settle(copy);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1]) << reports[1].reason.toStdString();
    EXPECT_EQ(Entries().size(), 1);
    EXPECT_TRUE(Entries().value(0).endsWith(QStringLiteral(".lock")));
}

TEST_F(RecoveryCopyTest, TheCopyEndsAsTheNewestSnapshotQueued) {
    RecoveryCopy copy(Folder(), {});
    auto& reports = Reports(copy);
    copy.Write(LargeProject("first"), {});
    copy.Write(LargeProject("second"), {});
    copy.Write(ProjectOf(2, "third"), QStringLiteral("/third.zmk"));
    Settle(copy);
    // Writes replaced before they started are not told.
    ASSERT_GE(reports.size(), 1u);
    EXPECT_LE(reports.size(), 3u);
    for (const Outcome& report : reports)
        EXPECT_TRUE(report) << report.reason.toStdString();
    EXPECT_EQ(DifferenceFromCopy(ProjectOf(2, "third"), copy), QString());
    EXPECT_EQ(RecoveryFolder::ReadOriginalPath(PathFileOf(copy)), QStringLiteral("/third.zmk"));
}

// Discard comes while one write is going on and another is queued; whichever way the worker
// stands, nothing of them is left or told, and a later write makes a new copy.
TEST_F(RecoveryCopyTest, DiscardLeavesNoCopyAndNoQueuedWriteBringsItBack) {
    RecoveryCopy copy(Folder(), {});
    auto& reports = Reports(copy);
    const Project first = LargeProject("first"), second = LargeProject("second");
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        reports.clear();
        copy.Write(first.Snapshot(), QStringLiteral("/a.zmk"));
        copy.Write(second.Snapshot(), QStringLiteral("/a.zmk"));
        copy.Discard();
        EXPECT_FALSE(QFileInfo::exists(copy.CopyPath()));
        Settle(copy);
        EXPECT_FALSE(QFileInfo::exists(copy.CopyPath()));
        EXPECT_FALSE(QFileInfo::exists(PathFileOf(copy)));
        EXPECT_TRUE(reports.empty());
    }
    copy.Write(ProjectOf(1), QStringLiteral("/a.zmk"));
    Settle(copy);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0]);
    EXPECT_EQ(DifferenceFromCopy(ProjectOf(1), copy), QString());
    EXPECT_EQ(RecoveryFolder::ReadOriginalPath(PathFileOf(copy)), QStringLiteral("/a.zmk"));
}

TEST_F(RecoveryCopyTest, ANormalEndRemovesTheCopyItsPathAndTheLock) {
    for (const bool waited : {true, false}) {
        SCOPED_TRACE(waited);
        {
            RecoveryCopy copy(Folder(), {});
            copy.Write(ProjectOf(1), QStringLiteral("/a.zmk"));
            if (waited)
                copy.Flush();
            copy.Write(LargeProject("going"), QStringLiteral("/a.zmk"));
            copy.Write(LargeProject("queued"), QStringLiteral("/a.zmk"));
        }
        EXPECT_EQ(Entries(), QStringList());
    }
}

// An editor killed between naming its copy's temporary file and the rename leaves that file; no
// later save has the same name, so the next editor takes it away once that process is gone.
TEST_F(RecoveryCopyTest, AStartTakesAwayWhatAKilledEditorsSaveLeftBehind) {
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const QString leftover = QStringLiteral(".0b1c.zmk.stagewright-%1-aB3xYz").arg(ended);
    const QString running = QStringLiteral(".0b1c.zmk.stagewright-%1-aB3xYz").arg(::getpid());
    for (const QString& name : {leftover, running}) {
        QFile f(QDir(Folder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const RecoveryCopy copy(Folder(), {});
    ASSERT_TRUE(copy.Ready());
    EXPECT_FALSE(QFileInfo::exists(QDir(Folder()).filePath(leftover)));
    EXPECT_TRUE(QFileInfo::exists(QDir(Folder()).filePath(running)));
}

TEST_F(RecoveryCopyTest, WhatCannotBeWrittenIsToldAndLeavesNoCopy) {
    RecoveryCopy copy(Folder(), {});
    auto& reports = Reports(copy);
    Project project = ProjectOf(2);
    project.InsertStage(1, std::make_unique<Stage>());
    copy.Write(std::move(project), {});
    Settle(copy);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, Failure::StageWithoutPicture);
    EXPECT_TRUE(reports[0].reason.contains(QStringLiteral("stage 2")))
        << reports[0].reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy.CopyPath()));

    // A folder that cannot be made: every write says so.
    QFile blocker(dir_.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    RecoveryCopy blocked(blocker.fileName(), {});
    EXPECT_EQ(blocked.Ready().failure, Failure::CannotCreate);
    auto& blockedReports = Reports(blocked);
    blockedReports.clear();
    blocked.Write(ProjectOf(1), {});
    Settle(blocked);
    ASSERT_EQ(blockedReports.size(), 1u);
    EXPECT_EQ(blockedReports[0].failure, Failure::CannotCreate);
}

// The schedule's timer asks the source for the contents when a copy is due, not at the change.
TEST_F(RecoveryCopyTest, AScheduledCopyTakesTheSourcesContentsWhenDue) {
    int asked = 0;
    const auto source = [&] {
        ++asked;
        return RecoveryCopy::Contents{ProjectOf(1, QByteArray::number(asked)),
                                      QStringLiteral("/source.zmk")};
    };
    RecoveryCopy copy(Folder(), source,
                      RecoverySchedule(std::chrono::milliseconds(1), std::chrono::milliseconds(5)));
    QSignalSpy written(&copy, &RecoveryCopy::writeFinished);
    copy.Changed();
    copy.Changed();
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(written.wait(30000));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(DifferenceFromCopy(ProjectOf(1, "1"), copy), QString());
    EXPECT_EQ(RecoveryFolder::ReadOriginalPath(PathFileOf(copy)), QStringLiteral("/source.zmk"));

    copy.WriteNow();
    EXPECT_EQ(asked, 2);
    Settle(copy);
    EXPECT_EQ(DifferenceFromCopy(ProjectOf(1, "2"), copy), QString());
}

} // namespace

namespace {

// Copies hold whole projects, passwords included: they are written only where the folder is the
// user's own, never through a link, and otherwise the user is told once however often a copy is
// asked for.
TEST_F(RecoveryCopyTest, ACopyIsWrittenOnlyWhereTheFolderIsTheUsersOwn) {
    struct Case {
        const char* name;
        // Makes what stands at folder, with what lies elsewhere under dir, before the editor.
        std::function<void(const QString& folder, const QString& dir,
                           Fixtures::OtherUsersFiles& others)>
            make;
        bool kept;
    };
    const auto makeFolder = [](const QString& path, mode_t mode) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const auto link = [](const QString& target, const QString& at) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(at).path()));
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()),
                  0);
    };
    const Case cases[] = {
        {"made with its parents", [](const QString&, const QString&, auto&) {}, true},
        {"parents through a link to an own folder",
         [&](const QString& folder, const QString& dir, auto&) {
             makeFolder(dir + QStringLiteral("/elsewhere"), 0755);
             link(dir + QStringLiteral("/elsewhere"), QFileInfo(folder).path());
         },
         true},
        {"own folder open to all",
         [&](const QString& folder, const QString&, auto&) { makeFolder(folder, 0777); }, true},
        {"link to an own folder",
         [&](const QString& folder, const QString& dir, auto&) {
             makeFolder(dir + QStringLiteral("/target"), 0700);
             link(dir + QStringLiteral("/target"), folder);
         },
         false},
        {"link to another user's folder open to all",
         [&](const QString& folder, const QString& dir, auto& others) {
             makeFolder(dir + QStringLiteral("/target"), 0777);
             others.Give(dir + QStringLiteral("/target"));
             link(dir + QStringLiteral("/target"), folder);
         },
         false},
        {"a regular file",
         [&](const QString& folder, const QString&, auto&) {
             ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
             QFile file(folder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         false},
        {"another user's folder",
         [&](const QString& folder, const QString&, auto& others) {
             makeFolder(folder, 0700);
             others.Give(folder);
         },
         false},
        {"another user's folder open to all",
         [&](const QString& folder, const QString&, auto& others) {
             makeFolder(folder, 0777);
             others.Give(folder);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("state/stagewright/recovery"));
        Fixtures::OtherUsersFiles others;
        c.make(folder, dir.path(), others);
        const QString target = dir.filePath(QStringLiteral("target"));
        const mode_t targetMode = ModeOf(target);
        {
            RecoveryCopy copy(folder, {});
            QSignalSpy told(&copy, &RecoveryCopy::noCopyCanBeKept);
            auto& reports = Reports(copy);
            reports.clear();
            for (int i = 0; i < 3; ++i) {
                copy.Write(ProjectOf(1), QStringLiteral("/p.zmk"));
                Settle(copy);
            }
            ASSERT_EQ(reports.size(), 3u);
            if (c.kept) {
                EXPECT_TRUE(copy.Ready()) << copy.Ready().reason.toStdString();
                EXPECT_TRUE(reports.back()) << reports.back().reason.toStdString();
                EXPECT_EQ(DifferenceFromCopy(ProjectOf(1), copy), QString());
                EXPECT_EQ(ModeOf(folder), 0700u);
                EXPECT_EQ(told.size(), 0);
            } else {
                EXPECT_EQ(copy.Ready().failure, Failure::CannotCreate);
                EXPECT_TRUE(copy.Ready().reason.contains(folder))
                    << copy.Ready().reason.toStdString();
                EXPECT_FALSE(copy.Ready().cause.isEmpty());
                for (const Outcome& report : reports)
                    EXPECT_EQ(report.failure, Failure::CannotCreate);
                ASSERT_EQ(told.size(), 1) << "told once, not at every write";
                EXPECT_EQ(told[0][0].value<Outcome>().reason, copy.Ready().reason);
            }
        }
        // Nothing reached the folder a link pointed to, and its mode is as it was.
        if (QFileInfo(target).isDir()) {
            EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot),
                      QStringList());
            EXPECT_EQ(ModeOf(target), targetMode);
        }
    }
}

// The folder is used as it was opened: a link swapped in for it, or for the copy's own name,
// redirects nothing, and the normal end clears the folder the editor opened.
TEST_F(RecoveryCopyTest, NothingSwappedInLaterRedirectsTheCopy) {
    const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere"));
    const QString moved = dir_.filePath(QStringLiteral("moved"));
    const QString outside = dir_.filePath(QStringLiteral("outside.zmk"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs");
    }
    {
        RecoveryCopy copy(Folder(), {});
        ASSERT_TRUE(copy.Ready());
        const QString name = QFileInfo(copy.CopyPath()).fileName();
        ASSERT_TRUE(QDir().rename(Folder(), moved));
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                            QFile::encodeName(Folder()).constData()),
                  0);
        ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                            QFile::encodeName(QDir(moved).filePath(name)).constData()),
                  0);
        auto& reports = Reports(copy);
        copy.Write(ProjectOf(2), QStringLiteral("/p.zmk"));
        Settle(copy);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0]) << reports[0].reason.toStdString();

        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        QFile theirs(outside);
        ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
        EXPECT_EQ(theirs.readAll(), QByteArray("theirs"));
        const QString written = QDir(moved).filePath(name);
        EXPECT_FALSE(QFileInfo(written).isSymLink());
        Project opened;
        ASSERT_TRUE(ProjectFiles::Open(written, opened));
        EXPECT_EQ(Fixtures::DifferenceInFile(ProjectOf(2), opened), QString());
        EXPECT_EQ(QDir(moved)
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .size(),
                  3);
    }
    EXPECT_EQ(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

} // namespace

namespace {

// Nothing that fails is final: a folder that could not be made, or a copy that could not be
// written, is tried again at the next write. The user hears once when copies stop, and once when
// they work again.
TEST_F(RecoveryCopyTest, WhatFailedIsTriedAgainAtTheNextWrite) {
    // A file where the folder should be: nothing can be made there until it goes.
    ASSERT_TRUE(QDir().mkpath(dir_.path()));
    QFile blocker(Folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecoveryCopy copy(Folder(), {});
    ASSERT_FALSE(copy.Ready());
    QSignalSpy stopped(&copy, &RecoveryCopy::noCopyCanBeKept);
    QSignalSpy again(&copy, &RecoveryCopy::copiesKeptAgain);
    auto& reports = Reports(copy);

    copy.Write(ProjectOf(1, "first"), {});
    Settle(copy);
    copy.Write(ProjectOf(1, "second"), {});
    Settle(copy);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[1]);
    EXPECT_EQ(stopped.size(), 1) << "told once, not at every write";
    EXPECT_EQ(again.size(), 0);

    ASSERT_TRUE(QFile::remove(Folder()));
    copy.Write(ProjectOf(1, "third"), QStringLiteral("/p.zmk"));
    Settle(copy);
    ASSERT_TRUE(copy.Ready()) << copy.Ready().reason.toStdString();
    EXPECT_TRUE(reports.back()) << reports.back().reason.toStdString();
    EXPECT_EQ(DifferenceFromCopy(ProjectOf(1, "third"), copy), QString());
    EXPECT_EQ(again.size(), 1);
    EXPECT_EQ(ModeOf(Folder()), 0700u);

    // The copy's own write fails (a folder took its name), and works once the name is free.
    ASSERT_TRUE(QFile::remove(copy.CopyPath()));
    ASSERT_TRUE(QDir().mkdir(copy.CopyPath()));
    copy.Write(ProjectOf(1, "fourth"), QStringLiteral("/p.zmk"));
    Settle(copy);
    EXPECT_FALSE(reports.back());
    EXPECT_EQ(stopped.size(), 2);
    ASSERT_TRUE(QDir().rmdir(copy.CopyPath()));
    copy.Write(ProjectOf(1, "fifth"), QStringLiteral("/p.zmk"));
    Settle(copy);
    EXPECT_TRUE(reports.back()) << reports.back().reason.toStdString();
    EXPECT_EQ(DifferenceFromCopy(ProjectOf(1, "fifth"), copy), QString());
    EXPECT_EQ(again.size(), 2);
    EXPECT_EQ(stopped.size(), 2);
}

// The final copy at an end without a normal exit: written at once on the calling thread, after
// (not before) the write that was in progress, and left for the next start.
TEST_F(RecoveryCopyTest, TheFinalCopySupersedesTheWriteInProgressAndStays) {
    QString copyPath;
    QString pathFile;
    const Project final = LargeProject("final");
    const Project old = LargeProject("old");
    {
        RecoveryCopy copy(Folder(), [&] {
            return RecoveryCopy::Contents{final.Snapshot(), QStringLiteral("/final.zmk")};
        });
        copyPath = copy.CopyPath();
        pathFile = PathFileOf(copy);
        auto& reports = Reports(copy);
        copy.Write(old.Snapshot(), QStringLiteral("/older.zmk"));
        copy.Write(old.Snapshot(), QStringLiteral("/old.zmk"));
        copy.Changed();
        const Outcome kept = copy.KeepFinal();
        ASSERT_TRUE(kept) << kept.reason.toStdString();
        EXPECT_EQ(DifferenceFromCopy(final, copy), QString());
        Settle(copy);
        EXPECT_EQ(DifferenceFromCopy(final, copy), QString()) << "nothing older came after it";
        EXPECT_EQ(RecoveryFolder::ReadOriginalPath(pathFile), QStringLiteral("/final.zmk"));
        EXPECT_TRUE(reports.empty()) << "what it overtook is not told";
    }
    EXPECT_TRUE(QFileInfo::exists(copyPath));
    EXPECT_TRUE(QFileInfo::exists(pathFile));
    EXPECT_EQ(Entries().filter(QStringLiteral(".lock")), QStringList());

    // Work on after a final copy (a session's end that was cancelled) and end normally: the
    // copy goes as ever.
    auto copy = std::make_unique<RecoveryCopy>(Folder(), [] {
        return RecoveryCopy::Contents{ProjectOf(1), {}};
    });
    ASSERT_TRUE(copy->KeepFinal());
    copy->Write(ProjectOf(2), {});
    Settle(*copy);
    const QString later = copy->CopyPath();
    ASSERT_TRUE(QFileInfo::exists(later));
    copy.reset();
    EXPECT_FALSE(QFileInfo::exists(later));
    EXPECT_TRUE(QFileInfo::exists(copyPath)) << "another editor's kept copy is not touched";
}

} // namespace
