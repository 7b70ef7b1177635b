/*
 * Tests ProjectFiles on real files in a temporary folder: Open, MaySave and Save, with the Outcome
 * each returns. Good projects are saved, opened again and compared. Failures are listed in tables
 * whose rows hold a function that builds the input, and one loop per table checks the failure
 * kind, the reason and, for Open and MaySave, the offset. A failed Save must also leave the folder
 * and the caller's key as they were.
 */
#include "ProjectFiles.h"

#include "JpegFixtures.h"
#include "ProjectCompare.h"
#include "StageFixtures.h"
#include "ZmkBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using Failure = Outcome::Failure;
using Fixtures::ZmkBuilder;

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives a marker text, so it cannot pass for an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // The file is closed when f goes out of scope, so the bytes are in place for whoever opens the
    // path next.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A project of count stages of 32 x 24, each with its picture.
Project Stages(int count) {
    Project project;
    for (int i = 0; i < count; ++i)
        project.Stages.push_back(Fixtures::StageWithPicture(32, 24));
    return project;
}

TEST(ProjectFiles, OpenReadsARegularFileAndReportsItsProgress) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.zmk"));
    Project written = Stages(2);
    written.Stages[1]->SetStageText("s");
    ASSERT_TRUE(ProjectFiles::Save(path, written));

    Project project;
    Fixtures::RecordingObserver progress;
    const Outcome opened = ProjectFiles::Open(path, project, &progress);
    ASSERT_TRUE(opened) << opened.reason.toStdString();
    EXPECT_EQ(Fixtures::DifferenceInFile(written, project).toStdString(), "");
    ASSERT_FALSE(progress.calls.isEmpty());
    // The total passed to begin is the size of the whole file in bytes.
    EXPECT_EQ(progress.calls.first(), QStringLiteral("begin %1").arg(QFileInfo(path).size()));
    EXPECT_EQ(progress.calls.last(), QStringLiteral("end"));
}

// Every way an open fails, each with what failed, the reason and the offset where there is one.
TEST(ProjectFiles, OpenSaysWhatFailedWhereAndWhy) {
    QTemporaryDir dir;
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // An ASSERT would not compile here, because it returns without a value and this lambda
        // returns a path.
        EXPECT_TRUE(WriteAll(path, bytes));
        return path;
    };
    const QByteArray whole = Fixtures::EncodeJpeg(Fixtures::PatternImage(256, 256));
    // Three quarters of the data keep the JPEG's header readable but lose the end of its pixels,
    // so the expected failure is CorruptPicture and not Refused.
    const QByteArray corrupt = whole.left(whole.size() * 3 / 4);
    struct Case {
        const char* name;
        // Called when the row is tested, so the files and the pipe are made one at a time.
        std::function<QString()> path;
        Failure failure;
        std::function<bool(const QString&)> reasonFits;
        // -1 where no place in a file is to blame; -2 is replaced by secondPicture in the loop.
        qint64 offset;
    };
    const auto cannotOpen = [](const QString& reason) {
        // Only the start is compared here; the loop checks the rest against the cause.
        return reason.startsWith(QStringLiteral("cannot open it: "));
    };
    const Case cases[] = {
        {"missing", [&] { return dir.filePath(QStringLiteral("none.zmk")); }, Failure::CannotOpen,
         cannotOpen, -1},
        {"folder", [&] { return dir.path(); }, Failure::CannotOpen,
         [](const QString& r) { return r == QStringLiteral("cannot open it: it is a folder"); },
         -1},
        {"fifo, refused at once",
         [&] {
             // Opening a pipe for reading normally waits until someone opens it for writing, and
             // nobody does here. Open has to refuse it without waiting, or the test would hang.
             const QString path = dir.filePath(QStringLiteral("pipe.zmk"));
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         },
         Failure::CannotOpen,
         [](const QString& r) {
             return r == QStringLiteral("cannot open it: it is not a regular file");
         },
         -1},
        {"wrong mark",
         [&] {
             // The mark opens the second header, which follows the 32 bytes of the first, hence
             // offset 32.
             return file(
                 "mark.zmk",
                 ZmkBuilder().FileHeader({}).IdentHeader("ZMKX").PictureSize().End().Pad().Bytes());
         },
         Failure::Refused, [](const QString& r) { return r.contains(QStringLiteral("ZMKD")); }, 32},
        {"corrupt stage picture",
         [&] {
             return file("corrupt.zmk", ZmkBuilder()
                                            .Headers(2)
                                            .StagePicture(1, Fixtures::MakeJpeg(32, 24))
                                            .StagePicture(2, corrupt)
                                            .End()
                                            .Bytes());
         },
         Failure::CorruptPicture,
         [](const QString& r) {
             return r.startsWith(QStringLiteral("ChunkStagePicture: stage 2: JPEG data error: "));
         },
         -2 /* the second picture chunk, below */},
    };
    // Repeats the builder calls of the corrupt row up to its second picture, so the size reached
    // is the offset where that chunk starts. A change to the chunks in that row has to be made
    // here too.
    const qint64 secondPicture =
        ZmkBuilder().Headers(2).StagePicture(1, Fixtures::MakeJpeg(32, 24)).Size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        const Outcome opened = ProjectFiles::Open(c.path(), project);
        EXPECT_EQ(opened.failure, c.failure);
        EXPECT_TRUE(c.reasonFits(opened.reason)) << opened.reason.toStdString();
        EXPECT_EQ(opened.offset, c.offset == -2 ? secondPicture : c.offset);
        // The cause is the bare JPEG error; the reason puts the chunk and the stage in front of
        // it.
        if (c.failure == Failure::CorruptPicture) {
            EXPECT_TRUE(opened.cause.startsWith(QStringLiteral("JPEG data error: ")));
            EXPECT_TRUE(opened.reason.endsWith(opened.cause));
        }
        if (c.failure == Failure::CannotOpen) {
            EXPECT_FALSE(opened.cause.isEmpty());
            EXPECT_EQ(opened.reason, QStringLiteral("cannot open it: ") + opened.cause);
        }
    }
}

TEST(ProjectFiles, MaySaveNeedsTwoStagesEachWithItsPicture) {
    struct Case {
        const char* name;
        std::function<Project()> make;
        Failure failure;
        const char* reason;
    };
    const Case cases[] = {
        {"none", [] { return Stages(0); }, Failure::TooFewStages,
         "a project needs at least two stages to be saved (it has 0)"},
        {"one", [] { return Stages(1); }, Failure::TooFewStages,
         "a project needs at least two stages to be saved (it has 1)"},
        {"one, without its picture",
         [] {
             // Both rules are broken here, and the number of stages is the one reported, so it is
             // checked before the pictures.
             Project p;
             p.Stages.push_back(std::make_unique<Stage>());
             return p;
         },
         Failure::TooFewStages, "a project needs at least two stages to be saved (it has 1)"},
        {"third without a picture",
         [] {
             // Stages 3 and 4 both lack a picture. The reason names the first of them, counted
             // from 1.
             Project p = Stages(2);
             p.Stages.push_back(std::make_unique<Stage>());
             p.Stages.push_back(std::make_unique<Stage>());
             return p;
         },
         Failure::StageWithoutPicture, "stage 3 has no picture, so the project cannot be saved"},
        {"two", [] { return Stages(2); }, Failure::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome may = ProjectFiles::MaySave(c.make());
        EXPECT_EQ(may.failure, c.failure);
        EXPECT_EQ(may.reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(may.offset, -1);
    }
}

TEST(ProjectFiles, SaveWritesAFileThatOpensAndGivesItsKeyLeavingTheProjectAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.zmk"));
    Project project = Stages(2);
    // A key made from milliseconds is at most 999, or 03 E7, so AA BB cannot be mistaken for one.
    project.FileKey = {0xAA, 0xBB};
    std::array<uint8_t, 2> key{0xAA, 0xBB};
    const Outcome saved = ProjectFiles::Save(path, project, &key);
    ASSERT_TRUE(saved) << saved.reason.toStdString();
    EXPECT_EQ(project.FileKey, (std::array<uint8_t, 2>{0xAA, 0xBB}));

    Project back;
    ASSERT_TRUE(ProjectFiles::Open(path, back));
    // Save hands the file's key back through the pointer and leaves FileKey alone, so a caller
    // that wants the project to carry the new key has to store it.
    EXPECT_EQ(back.FileKey, key);
    EXPECT_EQ(Fixtures::DifferenceInFile(project, back).toStdString(), "");
}

// A failed save says why and leaves the file that was there, and the key it was given, alone.
TEST(ProjectFiles, AFailedSaveKeepsThePreviousFile) {
    QTemporaryDir dir;
    const QString previous = dir.filePath(QStringLiteral("previous.zmk"));
    ASSERT_TRUE(WriteAll(previous, "previous contents"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.zmk")));
    const QString folder = dir.filePath(QStringLiteral("folder.zmk"));
    // The folder "none" does not exist, and Save is expected not to create it.
    const QString nowhere = dir.filePath(QStringLiteral("none/x.zmk"));
    struct Case {
        const char* name;
        QString path;
        std::function<Project()> make;
        Failure failure;
        QString reason; // empty: checked through the cause
    };
    const Case cases[] = {
        {"a folder", folder, [] { return Stages(2); }, Failure::IsDirectory,
         QStringLiteral("%1 is a directory").arg(folder)},
        {"a file that cannot be created",
         nowhere,
         [] { return Stages(2); },
         Failure::CannotCreate,
         {}},
        {"a stage without its picture", previous,
         [] {
             // Here the path is good and already holds a file. The project is at fault, so the old
             // contents must survive.
             Project p = Stages(2);
             p.Stages.push_back(std::make_unique<Stage>());
             return p;
         },
         Failure::StageWithoutPicture,
         QStringLiteral("stage 3 has no picture, so the project cannot be saved")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 2> key{1, 2};
        const Outcome saved = ProjectFiles::Save(c.path, c.make(), &key);
        EXPECT_EQ(saved.failure, c.failure);
        // The cause is not known beforehand in this row, so the reason is rebuilt from the path
        // and whatever cause came back.
        if (c.reason.isEmpty()) {
            EXPECT_FALSE(saved.cause.isEmpty());
            EXPECT_EQ(saved.reason,
                      QStringLiteral("cannot create %1: %2").arg(c.path, saved.cause));
        } else {
            EXPECT_EQ(saved.reason, c.reason);
        }
        EXPECT_EQ(key, (std::array<uint8_t, 2>{1, 2}));
        // Checked after every row, whichever path the save was aimed at.
        EXPECT_EQ(ReadAll(previous), QByteArray("previous contents"));
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        // The listing includes hidden entries, so a temporary file left behind by a failed save
        // would show up. Entries come sorted by name, which puts the folder first.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{QStringLiteral("folder.zmk"), QStringLiteral("previous.zmk")}));
    }
}

} // namespace
