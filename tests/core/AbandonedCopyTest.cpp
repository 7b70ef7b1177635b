/*
 * Checks how recovery copies left by an editor that died are found, offered, deleted or set aside.
 * A copy is a project file with, beside it, a lock file and a file naming the project's original
 * path, all sharing one id. Some tests start this same test program again as a child that acts as
 * an editor, and kill it so that its files stay behind as after a crash. Others write the files by
 * hand to reach states a child can't easily produce. FindIn holds the lock of each copy it
 * returns, so a test must release, delete or set aside a copy before a further search tells
 * anything new about it.
 */
#include "recovery/AbandonedCopy.h"

#include "JpegFixtures.h"
#include "OtherUsersFiles.h"
#include "ProjectCompare.h"
#include "ProjectFiles.h"
#include "ScopedCoreApplication.h"
#include "projectfile/ProjectFile.h"
#include "recovery/RecoveryCopy.h"
#include "recovery/RecoveryFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Failure = Outcome::Failure;

// The child process below is started with these.
constexpr char kChildFolder[] = "STAGEWRIGHT_TEST_RECOVERY_FOLDER";
// "1" makes the child write a copy; with any other value it only takes its lock.
constexpr char kChildWrites[] = "STAGEWRIGHT_TEST_RECOVERY_WRITES";
const QString kCrashedPath = QStringLiteral("/projects/crashed.zmk");

// Built once in the child and again in the test that compares, so it must give the same content on
// every call: nothing random or dependent on time may go in.
Project CrashedProject() {
    Project project;
    for (int i = 0; i < 2; ++i) {
        auto stage = std::make_unique<Stage>();
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one. The index gives each stage its own picture, so swapped stages
        // would show up.
        EXPECT_TRUE(stage->LoadPicture(Fixtures::EncodeJpeg(Fixtures::PatternImage(96, 64, i))));
        stage->PaintMosaic(Rect{10, 10, 40, 40}, true);
        // Bytes outside ASCII and a line break, so that the comparison also covers text that a
        // careless conversion would alter.
        stage->AddLoadedAction("\x8E\xE8\r\nhand", Rect{3, 4, 50, 30});
        stage->SetStageText("unsaved work");
        project.Stages.push_back(std::move(stage));
    }
    project.Settings.SetPassword("pw");
    return project;
}

// Hidden and system entries are included, so the counts in the tests also cover dot files and
// broken links that a plain listing leaves out.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QString NewId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Replaces what the file held. A failed ASSERT only leaves this helper, and the calling test goes
// on with the failure recorded. The data is on disk when the function returns, since the QFile
// closes on leaving scope.
void PutFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The bytes of a complete project file, for tests that place a copy by hand or damage one first.
QByteArray FileOf(const Project& project) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteProject(out, project);
    return out.data();
}

// An editor with unsaved work, as a process of its own: it writes its recovery copy (or only
// takes its lock), says so and waits to be killed. It ends by itself only when the test that
// started it is gone.
TEST(AbandonedCopyChild, DISABLED_KeepsACopyUntilKilled) {
    // The variable is set only by StartEditor, so running all disabled tests by hand skips this
    // one and doesn't leave it waiting for input.
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started only by the tests below";
    Fixtures::ScopedCoreApplication app;
    RecoveryCopy copy(folder, {});
    ASSERT_TRUE(copy.Ready());
    if (qEnvironmentVariable(kChildWrites) == QStringLiteral("1")) {
        copy.Write(CrashedProject(), kCrashedPath);
        // The copy must be finished before the child reports itself ready, because the parent
        // counts the files as soon as it reads that line.
        copy.Flush();
    }
    // The leading newline puts the word on a line of its own whatever gtest printed before; the
    // parent searches for exactly these bytes.
    std::printf("\nready\n");
    // Output to a pipe is buffered in blocks, so without the flush the parent would wait in vain.
    std::fflush(stdout);
    // Blocks on the pipe from the parent. If the parent ends, the pipe closes, getchar returns EOF
    // and the child goes on to exit.
    std::getchar();
    // Leaves without running destructors, so RecoveryCopy gets no chance to tidy up on this path
    // either.
    std::_Exit(0);
}

// Gives each test an empty folder of its own, removed afterwards, and the means to run and kill
// child editors in it.
class AbandonedCopyTest : public testing::Test {
protected:
    QString Folder() const { return dir_.path(); }

    // Starts an editor of its own that keeps a copy (or only its lock) in the folder.
    void StartEditor(QProcess& editor, bool writes) {
        // The child keeps the parent's environment, as it may need it to find its libraries, and
        // gets the two variables on top.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildFolder), Folder());
        env.insert(QString::fromLatin1(kChildWrites),
                   writes ? QStringLiteral("1") : QStringLiteral("0"));
        editor.setProcessEnvironment(env);
        // Runs this very program with a filter that selects only the child test; being disabled,
        // it needs the second option to run at all.
        editor.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=AbandonedCopyChild.*"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        QByteArray said;
        // The marker may arrive in pieces and after gtest's own output, so everything read is
        // collected. The loop also ends when the child exits or stays silent for 60 seconds, and
        // the ASSERT then prints what it did say.
        while (!said.contains("\nready\n") && editor.waitForReadyRead(60000))
            said += editor.readAllStandardOutput();
        ASSERT_TRUE(said.contains("\nready\n")) << said.toStdString();
    }

    // A killed process can't clean up, so its lock and copy stay as after a crash. CrashExit
    // proves that the child was still running and had not ended by itself.
    static void Kill(QProcess& editor) {
        editor.kill();
        ASSERT_TRUE(editor.waitForFinished(60000));
        EXPECT_EQ(editor.exitStatus(), QProcess::CrashExit);
    }

    // QCoreApplication::applicationFilePath, used to start the child, needs an application object
    // to exist.
    Fixtures::ScopedCoreApplication app_;
    QTemporaryDir dir_;
};

// The lock of a killed editor is taken over; that of a running one never is.
TEST_F(AbandonedCopyTest, AKilledEditorsCopyIsFoundAndARunningOnesIsNot) {
    // One editor has a copy and one only a lock, so the single search below has to treat them
    // differently.
    QProcess withCopy, withoutCopy;
    StartEditor(withCopy, true);
    StartEditor(withoutCopy, false);
    ASSERT_EQ(Entries(Folder()).filter(QStringLiteral(".zmk")).size(), 1);
    ASSERT_EQ(Entries(Folder()).filter(QStringLiteral(".lock")).size(), 2);
    EXPECT_TRUE(AbandonedCopy::FindIn(Folder()).empty());
    // The four are one copy, its path file and two locks.
    EXPECT_EQ(Entries(Folder()).size(), 4) << "nothing of running editors is removed";

    // Both must be dead before the search, or the lock of the one still running would rightly
    // stay.
    Kill(withCopy);
    Kill(withoutCopy);
    std::vector<AbandonedCopy> found = AbandonedCopy::FindIn(Folder());
    ASSERT_EQ(found.size(), 1u);
    AbandonedCopy& copy = found[0];
    EXPECT_EQ(copy.OriginalPath(), kCrashedPath);
    EXPECT_EQ(copy.WrittenAt(), QFileInfo(copy.CopyPath()).lastModified());
    Project recovered;
    const Outcome opened = ProjectFiles::Open(copy.CopyPath(), recovered);
    ASSERT_TRUE(opened) << opened.reason.toStdString();
    EXPECT_EQ(Fixtures::DifferenceInFile(CrashedProject(), recovered), QString());
    // The editor that never wrote a copy left only its lock, which is gone now.
    EXPECT_EQ(Entries(Folder()).size(), 3) << Entries(Folder()).join(u' ').toStdString();

    // While one start holds it, another does not offer it.
    EXPECT_TRUE(AbandonedCopy::FindIn(Folder()).empty());
    // copy refers into found, so it must not be used after found is assigned again on the next
    // line.
    copy.Release();
    found = AbandonedCopy::FindIn(Folder());
    ASSERT_EQ(found.size(), 1u);
    // Deleting takes the path file and the lock along with the copy: the folder goes from three
    // entries to none.
    EXPECT_TRUE(found[0].Delete());
    EXPECT_EQ(Entries(Folder()), QStringList());
}

TEST_F(AbandonedCopyTest, CopiesWithoutALiveLockAreFoundNewestFirst) {
    // An editor in this same process. Its lock must count as live too, so the search below finds
    // two copies and not three.
    RecoveryCopy running(Folder(), {});
    running.Write(CrashedProject(), QStringLiteral("/running.zmk"));
    running.Flush();

    // Copies left without a lock (or with one a power loss emptied), the older one first.
    const QString older = NewId(), newer = NewId();
    PutFile(RecoveryFolder::CopyFile(Folder(), older), FileOf(CrashedProject()));
    PutFile(RecoveryFolder::CopyFile(Folder(), newer), FileOf(CrashedProject()));
    // An empty lock names no owner. With nobody holding it open, it must not hide the copy for
    // good.
    PutFile(RecoveryFolder::LockFile(Folder(), newer), QByteArray());
    // The path is stored as the bytes of an encoded file name, here with characters outside ASCII
    // to show that it is read back the same way.
    PutFile(RecoveryFolder::PathFile(Folder(), newer),
            QFile::encodeName(QStringLiteral("/ゲーム.zmk")));
    const QDateTime now = QDateTime::currentDateTime();
    // Both copies were written within a moment of each other, so their times are set apart by
    // hand: one hour and one minute ago.
    for (const auto& [id, age] : {std::pair{older, 3600}, std::pair{newer, 60}}) {
        QFile file(RecoveryFolder::CopyFile(Folder(), id));
        // ReadWrite keeps the content; WriteOnly alone would empty the copy before its time is
        // set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
    }

    std::vector<AbandonedCopy> found = AbandonedCopy::FindIn(Folder());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].CopyPath(), RecoveryFolder::CopyFile(Folder(), newer));
    EXPECT_EQ(found[0].OriginalPath(), QStringLiteral("/ゲーム.zmk"));
    EXPECT_EQ(found[1].CopyPath(), RecoveryFolder::CopyFile(Folder(), older));
    // The older copy has no path file. It is still offered, only without an original path.
    EXPECT_EQ(found[1].OriginalPath(), QString());
    EXPECT_GT(found[0].WrittenAt(), found[1].WrittenAt());
}

// An empty lock that some process holds open is one being written: it is left alone.
TEST_F(AbandonedCopyTest, AnUnreadableLockHeldOpenIsNotTakenOver) {
    const QString id = NewId();
    PutFile(RecoveryFolder::CopyFile(Folder(), id), FileOf(CrashedProject()));
    const QString lockPath = RecoveryFolder::LockFile(Folder(), id);
    PutFile(lockPath, QByteArray());
    // A flock belongs to the open file and not to the process, so a lock taken through this
    // descriptor also stands against a second open in the same process. No child is needed.
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(AbandonedCopy::FindIn(Folder()).empty());
    ::close(fd);
    // Closing the descriptor drops the flock, and the same files are then offered: it was the lock
    // that held them back, not their content.
    EXPECT_EQ(AbandonedCopy::FindIn(Folder()).size(), 1u);
}

// A copy the reader refuses is refused cleanly by the normal Open, then set aside for good.
TEST_F(AbandonedCopyTest, ACopyThatCannotBeReadIsSetAsideAndNeverOfferedAgain) {
    const QByteArray whole = FileOf(CrashedProject());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut short", whole.left(whole.size() / 2)},
        {"garbage", QByteArray(4096, '\x5A')},
        {"empty", QByteArray()},
    };
    // The folder is not emptied between rounds. Finding exactly one copy each time also shows that
    // those set aside in earlier rounds stay out of the search.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = NewId();
        PutFile(RecoveryFolder::CopyFile(Folder(), id), c.bytes);
        PutFile(RecoveryFolder::PathFile(Folder(), id), "/damaged.zmk");
        std::vector<AbandonedCopy> found = AbandonedCopy::FindIn(Folder());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].OriginalPath(), QStringLiteral("/damaged.zmk"));
        Project project;
        const Outcome opened = ProjectFiles::Open(found[0].CopyPath(), project);
        // Refused is the failure for content the reader rejects, so a file that merely could not
        // be opened would not pass here.
        EXPECT_EQ(opened.failure, Failure::Refused) << opened.reason.toStdString();
        EXPECT_TRUE(found[0].SetAside());
        EXPECT_TRUE(AbandonedCopy::FindIn(Folder()).empty());
        const QString copy = RecoveryFolder::CopyFile(Folder(), id);
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(QFileInfo::exists(RecoveryFolder::LockFile(Folder(), id)));
        QFile aside(RecoveryFolder::SetAsideName(copy));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // Setting aside only renames: the damaged bytes are kept unchanged.
        EXPECT_EQ(aside.readAll(), c.bytes);
    }
}

} // namespace

namespace {

// A copy is offered to be restored, and then saved over the file its path file names: one that
// another user could have put there or changed is set aside unoffered instead, and a folder that
// is not the user's own offers nothing at all.
TEST_F(AbandonedCopyTest, OnlyCopiesNoOneElseCouldHaveTouchedAreOffered) {
    const QByteArray project = FileOf(CrashedProject());
    // Kept beside the recovery folder and not in it, so the planted files can only be reached
    // through links.
    const QString outside = dir_.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString planted = QDir(outside).filePath(QStringLiteral("planted.zmk"));
    PutFile(planted, project);
    PutFile(QDir(outside).filePath(QStringLiteral("planted.path")), "/home/victim/game.zmk");
    const QString folder = dir_.filePath(QStringLiteral("recovery"));
    ASSERT_TRUE(RecoveryFolder::Make(folder));

    struct Case {
        const char* name;
        // Puts the copy of id (and its path file) into folder.
        std::function<void(const QString& id, Fixtures::OtherUsersFiles& others)> plant;
    };
    // The modes are set with chmod after writing, because the mode of a newly created file is cut
    // down by the umask. 0600 for both is the combination that must pass.
    const auto put = [&](const QString& id, mode_t copyMode, mode_t pathMode) {
        const QString copy = RecoveryFolder::CopyFile(folder, id);
        const QString path = RecoveryFolder::PathFile(folder, id);
        PutFile(copy, project);
        PutFile(path, "/home/victim/game.zmk");
        ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), copyMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), pathMode), 0);
    };
    const auto link = [&](const QString& target, const QString& at) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()),
                  0);
    };
    // In the modes, 0666 lets group and others write, 0620 the group only and 0646 others only, so
    // each write permission is tested by itself at least once.
    const Case cases[] = {
        {"a copy writable by others", [&](const QString& id, auto&) { put(id, 0666, 0600); }},
        {"a copy writable by its group", [&](const QString& id, auto&) { put(id, 0620, 0600); }},
        {"a path file writable by others", [&](const QString& id, auto&) { put(id, 0600, 0646); }},
        {"a copy of another user's",
         [&](const QString& id, auto& others) {
             put(id, 0600, 0600);
             others.Give(RecoveryFolder::CopyFile(folder, id));
         }},
        {"a path file of another user's",
         [&](const QString& id, auto& others) {
             put(id, 0600, 0600);
             others.Give(RecoveryFolder::PathFile(folder, id));
         }},
        {"a copy that is a link",
         [&](const QString& id, auto&) { link(planted, RecoveryFolder::CopyFile(folder, id)); }},
        {"a path file that is a link",
         [&](const QString& id, auto&) {
             put(id, 0600, 0600);
             // put has made a regular path file, and symlink fails when the name is already taken.
             ASSERT_TRUE(QFile::remove(RecoveryFolder::PathFile(folder, id)));
             link(QDir(outside).filePath(QStringLiteral("planted.path")),
                  RecoveryFolder::PathFile(folder, id));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixtures::OtherUsersFiles others;
        // A good copy lies beside the bad one, so a search that offered nothing at all would fail
        // too.
        const QString own = NewId(), bad = NewId();
        put(own, 0600, 0600);
        c.plant(bad, others);

        QStringList setAside;
        std::vector<AbandonedCopy> found = AbandonedCopy::FindIn(folder, setAside);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].CopyPath(), RecoveryFolder::CopyFile(folder, own));
        // The list gives the name the copy had before, not the one it was moved to.
        EXPECT_EQ(setAside, QStringList{RecoveryFolder::CopyFile(folder, bad)});
        const QString copy = RecoveryFolder::CopyFile(folder, bad);
        // exists() follows links and says no for a broken one, so a link left in place is looked
        // for separately.
        EXPECT_FALSE(QFileInfo::exists(copy) || QFileInfo(copy).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(RecoveryFolder::SetAsideName(copy)) ||
                    QFileInfo(RecoveryFolder::SetAsideName(copy)).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(RecoveryFolder::LockFile(folder, bad)));
        // Removes the good copy, so that the second search has nothing left that it may offer.
        EXPECT_TRUE(found[0].Delete());

        setAside.clear();
        EXPECT_TRUE(AbandonedCopy::FindIn(folder, setAside).empty()) << "never offered again";
        EXPECT_TRUE(setAside.isEmpty());
        // What a link pointed to is untouched.
        QFile theirs(planted);
        ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
        EXPECT_EQ(theirs.readAll(), project);
        // Empties the folder for the next case. Removing a link takes away the link and not its
        // target.
        for (const QString& name : Entries(folder))
            ASSERT_TRUE(QFile::remove(QDir(folder).filePath(name)));
    }
}

// Tries a link, a folder of another user and a path that is no folder, all with the same good copy
// behind them.
TEST_F(AbandonedCopyTest, AFolderNotTheUsersOwnOffersNothing) {
    // A folder holding a copy that would pass, reached as each case makes the recovery folder.
    const QString holding = dir_.filePath(QStringLiteral("holding"));
    ASSERT_TRUE(QDir().mkpath(holding));
    const QString id = NewId();
    PutFile(RecoveryFolder::CopyFile(holding, id), FileOf(CrashedProject()));
    PutFile(RecoveryFolder::PathFile(holding, id), "/home/victim/game.zmk");
    const QString link = dir_.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(holding).constData(), QFile::encodeName(link).constData()),
              0);

    EXPECT_TRUE(AbandonedCopy::FindIn(link).empty()) << "a link, even to an own folder";
    {
        // The folder counts as another user's only while this object lives; the block ends that
        // before the later checks.
        Fixtures::OtherUsersFiles others;
        others.Give(holding);
        QStringList setAside;
        EXPECT_TRUE(AbandonedCopy::FindIn(holding, setAside).empty()) << "another user's";
        EXPECT_TRUE(setAside.isEmpty());
    }
    EXPECT_TRUE(AbandonedCopy::FindIn(RecoveryFolder::CopyFile(holding, id)).empty())
        << "no folder";
    // The two are the copy and its path file. A lock left by one of the refused searches would
    // make three.
    EXPECT_EQ(Entries(holding).size(), 2) << "nothing taken, removed or set aside";
    // Proves that the copy itself was acceptable all along, so the empty results above came from
    // the folder alone.
    EXPECT_EQ(AbandonedCopy::FindIn(holding).size(), 1u) << "found once it is the user's own";
}

} // namespace
