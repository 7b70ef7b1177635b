#include "RecoveryFolderFixture.h"
#include "MainWindowParts.h"
#include "ProjectCompare.h"
#include "ProjectFiles.h"
#include "ZmkBuilder.h"
#include "app/MainWindow.h"
#include "files/FileStamp.h"
#include "recovery/RecoveryCopy.h"
#include "recovery/RecoveryFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

using namespace MainWindowParts;

namespace {

constexpr char kChildState[] = "STAGEWRIGHT_TEST_CHILD_STATE";
constexpr char kChildGame[] = "STAGEWRIGHT_TEST_CHILD_GAME";
constexpr char kChildExpected[] = "STAGEWRIGHT_TEST_CHILD_EXPECTED";

class RecoveryTest : public RecoveryFolderFixture {
protected:
    // A copy left by an editor that is gone: no lock beside it.
    QString LeaveCopy(const QString& id, const QByteArray& bytes, const QString& originalPath) {
        EXPECT_TRUE(RecoveryFolder::Make(folder));
        const QString copy = RecoveryFolder::CopyFile(folder, id);
        QFile file(copy);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        QFile path(RecoveryFolder::PathFile(folder, id));
        EXPECT_TRUE(path.open(QIODevice::WriteOnly));
        path.write(RecoveryFolder::OriginalPathBytes(originalPath));
        return copy;
    }
    QStringList Files() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    static Project Read(const QString& path) {
        Project project;
        EXPECT_TRUE(ProjectFiles::Open(path, project));
        return project;
    }
};

// An editor with unsaved work, as a process of its own: it opens the game, edits it, notes what
// Save would write, lets its copy be written, says so and waits to be killed. It ends by itself
// only when the test that started it is gone.
TEST(RecoveryChild, DISABLED_EditsUntilKilled) {
    const QString game = qEnvironmentVariable(kChildGame);
    if (game.isEmpty())
        GTEST_SKIP() << "started only by the test below";
    qputenv("XDG_STATE_HOME", qgetenv(kChildState));
    MainWindow mainWindow;
    mainWindow.show();
    ProjectDocument& document = mainWindow.document();
    ASSERT_TRUE(document.Open(game));
    ASSERT_TRUE(document.AddStageFromJpeg(Fixtures::MakeJpeg(64, 48, Qt::yellow), 1));
    const Stage& first = document.StageAt(0);
    document.PaintMosaic(first, {4, 4, 30, 30}, true);
    document.Record(first, nullptr);
    document.InsertAction(first, 0, {10, 10, 40, 30}, "\x83\x4f\x81\x5b"); // グー
    document.Record(first, nullptr);
    document.SetStageText(first, "stage\r\ntext");
    document.SetPassword("secret");
    document.SetAboutText("about");
    document.RemoveStage(2);
    ASSERT_TRUE(ProjectFiles::Save(qEnvironmentVariable(kChildExpected), document.project()));
    ASSERT_TRUE(document.IsModified());
    Recovery(mainWindow).WriteNow();
    Recovery(mainWindow).Flush();
    std::printf("\nready\n");
    std::fflush(stdout);
    std::getchar();
    std::_Exit(0);
}

TEST_F(RecoveryTest, WorkOfAKilledEditorIsRestoredAsSaveWouldHaveWrittenIt) {
    const QString game = StageFile(QStringLiteral("game.zmk"), 3);
    const QString expected = dir.filePath(QStringLiteral("expected.zmk"));
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildState), state.path());
    env.insert(QString::fromLatin1(kChildGame), game);
    env.insert(QString::fromLatin1(kChildExpected), expected);
    editor.setProcessEnvironment(env);
    editor.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=RecoveryChild.*"),
                  QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray said;
    while (!said.contains("\nready\n") && editor.waitForReadyRead(60000))
        said += editor.readAllStandardOutput();
    ASSERT_TRUE(said.contains("\nready\n")) << said.toStdString();
    editor.kill(); // SIGKILL: no chance to clean up
    ASSERT_TRUE(editor.waitForFinished(60000));
    ASSERT_EQ(editor.exitStatus(), QProcess::CrashExit);

    MainWindow mainWindow;
    mainWindow.show();
    dialogs->choices = {QStringLiteral("復元")};
    mainWindow.OfferRecovery();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    const auto& question = dialogs->shown[0];
    EXPECT_EQ(question.kind, QStringLiteral("choice"));
    EXPECT_TRUE(question.text.startsWith(
        QStringLiteral("前回保存されなかった作業があります。復元しますか？")));
    EXPECT_TRUE(question.text.contains(QStringLiteral("game.zmk")));
    EXPECT_EQ(question.choices, (QStringList{QStringLiteral("復元"), QStringLiteral("破棄"),
                                             QStringLiteral("キャンセル")}));

    EXPECT_EQ(Fixtures::DifferenceInFile(Read(expected), mainWindow.project()), QString());
    EXPECT_TRUE(mainWindow.document().IsModified());
    // The game is as it was when the copy was made: the work carries its name.
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("game.zmk*"));
    // Only this editor's own copy is left; the killed one's went once this one held the work.
    const QStringList files = Files();
    EXPECT_EQ(files.filter(QStringLiteral(".zmk")).size(), 1) << files.join(u' ').toStdString();
    EXPECT_EQ(files.filter(QStringLiteral(".lock")).size(), 1) << files.join(u' ').toStdString();

    // Save writes the file the work came from, without asking; then nothing is left to
    // recover.
    const size_t shown = dialogs->shown.size();
    SaveMenuItem(mainWindow)->trigger();
    EXPECT_EQ(dialogs->shown.size(), shown);
    EXPECT_EQ(Fixtures::DifferenceInFile(Read(expected), Read(game)), QString());
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("game.zmk"));
    EXPECT_EQ(Files().filter(QStringLiteral(".zmk")).size(), 0);
}

// The note beside a copy keeps the original's size and modification time: only a file still as
// it was then gives the restored work its name. Anything else (a file changed or gone since, a
// note from before stamps were kept) leaves it untitled, and Save proposes the name.
TEST_F(RecoveryTest, ARestoredProjectKeepsItsNameOnlyWhileTheOriginalIsUnchanged) {
    enum class Since { Nothing, Rewritten, Touched, Removed, OldNote };
    struct Case {
        const char* what;
        Since since;
        bool named;
    };
    const Case cases[] = {
        {"unchanged", Since::Nothing, true},
        {"rewritten with other bytes", Since::Rewritten, false},
        {"the same bytes written again later", Since::Touched, false},
        {"gone", Since::Removed, false},
        {"a note of the path alone", Since::OldNote, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString game = StageFile(QStringLiteral("game.zmk"), 2);
        QFile gameFile(game);
        ASSERT_TRUE(gameFile.open(QIODevice::ReadOnly));
        const QByteArray before = gameFile.readAll();
        gameFile.close();
        QFile workFile(StageFile(QStringLiteral("work.zmk"), 3));
        ASSERT_TRUE(workFile.open(QIODevice::ReadOnly));
        const QByteArray copyBytes = workFile.readAll();
        LeaveCopy(QStringLiteral("left"), copyBytes, game);
        if (c.since != Since::OldNote) {
            QFile note(RecoveryFolder::PathFile(folder, QStringLiteral("left")));
            ASSERT_TRUE(note.open(QIODevice::WriteOnly | QIODevice::Truncate));
            note.write(RecoveryFolder::NoteBytes({game, FileStamp::Of(game)}));
        }
        switch (c.since) {
        case Since::Rewritten:
            WriteFile(QStringLiteral("game.zmk"), before + "more");
            break;
        case Since::Touched: {
            const std::optional<FileStamp> stamp = FileStamp::Of(game);
            QFile again(game);
            ASSERT_TRUE(again.open(QIODevice::ReadWrite));
            again.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60),
                              QFileDevice::FileModificationTime);
            again.close();
            ASSERT_NE(FileStamp::Of(game), stamp);
            break;
        }
        case Since::Removed:
            ASSERT_TRUE(QFile::remove(game));
            break;
        case Since::Nothing:
        case Since::OldNote:
            break;
        }

        MainWindow mainWindow;
        mainWindow.show();
        dialogs->shown.clear();
        dialogs->choices = {QStringLiteral("復元")};
        mainWindow.OfferRecovery();
        ASSERT_EQ(mainWindow.project().Stages.size(), 3u);
        EXPECT_TRUE(mainWindow.document().IsModified());
        EXPECT_EQ(ShownCaption(mainWindow),
                  c.named ? QStringLiteral("game.zmk*") : QStringLiteral("untitled*"));

        dialogs->shown.clear();
        dialogs->files = {dir.filePath(QStringLiteral("chosen.zmk"))};
        SaveMenuItem(mainWindow)->trigger();
        if (c.named) {
            EXPECT_TRUE(dialogs->shown.empty()) << "saved without asking";
            EXPECT_EQ(Read(game).Stages.size(), 3u);
        } else {
            ASSERT_EQ(dialogs->shown.size(), 1u);
            EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("save"));
            EXPECT_EQ(dialogs->shown[0].proposedName, game);
            EXPECT_EQ(Read(dir.filePath(QStringLiteral("chosen.zmk"))).Stages.size(), 3u);
            if (c.since != Since::Removed) {
                QFile left(game);
                ASSERT_TRUE(left.open(QIODevice::ReadOnly));
                EXPECT_EQ(left.readAll(), c.since == Since::Rewritten ? before + "more" : before)
                    << "the original is untouched";
            }
        }
        EXPECT_FALSE(mainWindow.document().IsModified());
        dialogs->files.clear();
    }
}

TEST_F(RecoveryTest, ACopyIsKeptDiscardedOrSetAsideAsTheUserAnswers) {
    const QString game = StageFile(QStringLiteral("game.zmk"), 2);
    QFile gameFile(game);
    ASSERT_TRUE(gameFile.open(QIODevice::ReadOnly));
    const QByteArray project = gameFile.readAll();
    const QString kept = LeaveCopy(QStringLiteral("kept"), project, game);

    {
        MainWindow mainWindow;
        mainWindow.OfferRecovery(); // unanswered: cancelled
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_TRUE(mainWindow.project().Stages.empty());
    }
    EXPECT_TRUE(QFileInfo::exists(kept)) << "kept for the next start";

    {
        MainWindow mainWindow;
        dialogs->choices = {QStringLiteral("破棄")};
        mainWindow.OfferRecovery();
        ASSERT_EQ(dialogs->shown.size(), 2u) << "offered again";
        EXPECT_TRUE(mainWindow.project().Stages.empty());
    }
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_TRUE(Files().isEmpty()) << Files().join(u' ').toStdString();

    // A damaged copy is reported, set aside and never offered again.
    const QString damaged = LeaveCopy(QStringLiteral("damaged"), project.left(100), QString());
    {
        MainWindow mainWindow;
        dialogs->shown.clear();
        dialogs->choices = {QStringLiteral("復元")};
        mainWindow.OfferRecovery();
        ASSERT_EQ(dialogs->shown.size(), 2u);
        EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("untitled")));
        EXPECT_EQ(dialogs->shown[1].text, QStringLiteral("このファイルは読めません。"));
        EXPECT_TRUE(mainWindow.project().Stages.empty());
        EXPECT_FALSE(mainWindow.document().IsModified());
    }
    EXPECT_FALSE(QFileInfo::exists(damaged));
    EXPECT_TRUE(QFileInfo::exists(RecoveryFolder::SetAsideName(damaged)));
    {
        MainWindow mainWindow;
        dialogs->shown.clear();
        mainWindow.OfferRecovery();
        EXPECT_TRUE(dialogs->shown.empty());
    }
}

// The copy follows the project by itself: written a moment after an edit, gone once the project
// is saved, and gone at a normal end.
TEST_F(RecoveryTest, AnEditIsCopiedSoonAndTheCopyGoesWhenNothingIsLeftToRecover) {
    const QString game = StageFile(QStringLiteral("game.zmk"), 2);
    auto mainWindow = std::make_unique<MainWindow>();
    ASSERT_TRUE(mainWindow->document().Open(game));
    const QString copy = Recovery(*mainWindow).CopyPath();
    mainWindow->document().SetUrl("http://example.jp/");
    // The quiet moment after a change is a few seconds; a minute is far beyond it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(copy); }, 60000));
    Recovery(*mainWindow).Flush();
    EXPECT_EQ(Read(copy).Settings.URL(), QByteArray("http://example.jp/"));
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());

    SaveMenuItem(*mainWindow)->trigger();
    EXPECT_FALSE(QFileInfo::exists(copy));

    mainWindow->document().SetUrl("http://example.com/");
    Recovery(*mainWindow).WriteNow();
    Recovery(*mainWindow).Flush();
    EXPECT_TRUE(QFileInfo::exists(copy));
    mainWindow.reset();
    EXPECT_TRUE(Files().isEmpty()) << Files().join(u' ').toStdString();
}

} // namespace

namespace {

// A recovery folder that is not the user's own keeps no copy; the user is told so once, however
// much is changed, and the editor works on.
TEST_F(RecoveryTest, WhereNoCopyCanBeKeptTheUserIsToldOnce) {
    const QString target = dir.filePath(QStringLiteral("someone's"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    ASSERT_TRUE(QFile::link(target, folder));
    const QString game = StageFile(QStringLiteral("game.zmk"), 2);

    MainWindow mainWindow;
    ASSERT_TRUE(mainWindow.document().Open(game));
    for (const char* url : {"http://example.jp/", "http://example.com/", "http://example.org/"}) {
        mainWindow.document().SetUrl(url);
        Recovery(mainWindow).WriteNow();
        Recovery(mainWindow).Flush();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("message"));
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("SWright"));
    EXPECT_EQ(dialogs->shown[0].text,
              QStringLiteral("復元用のコピーを保存できません。\n%1\n(it is a symbolic link)")
                  .arg(folder));
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(mainWindow.project().Settings.URL(), QByteArray("http://example.org/"));
}

// A copy another could have written is never offered: it is set aside, and the user told.
TEST_F(RecoveryTest, ACopyOthersCouldWriteIsSetAsideNotOffered) {
    const QString game = StageFile(QStringLiteral("game.zmk"), 2);
    QFile gameFile(game);
    ASSERT_TRUE(gameFile.open(QIODevice::ReadOnly));
    const QString planted = LeaveCopy(QStringLiteral("planted"), gameFile.readAll(), game);
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0666), 0);

    MainWindow mainWindow;
    dialogs->choices = {QStringLiteral("復元")};
    mainWindow.OfferRecovery();
    ASSERT_EQ(dialogs->shown.size(), 1u) << "told, never offered";
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("message"));
    EXPECT_EQ(dialogs->shown[0].text,
              QStringLiteral("安全でない復元用のコピーがあったため、使わずに別名にしました。\n%1")
                  .arg(planted));
    EXPECT_TRUE(mainWindow.project().Stages.empty());
    EXPECT_FALSE(QFileInfo::exists(planted));
    EXPECT_TRUE(QFileInfo::exists(RecoveryFolder::SetAsideName(planted)));
}

} // namespace

namespace {

constexpr char kChildFailsFirst[] = "STAGEWRIGHT_TEST_CHILD_FAILS_FIRST";

// An editor whose first call of one kind into the recovery folder fails (the shim preloaded by
// the test below): it edits three times, writing its copy after each, and checks what it was
// told. Its test result is the child's exit status.
class RecoveryFailureChild : public AppFixture {};

TEST_F(RecoveryFailureChild, DISABLED_KeepsTryingAndTellsOnce) {
    const QString state = qEnvironmentVariable(kChildState);
    if (state.isEmpty())
        GTEST_SKIP() << "started only by the test below";
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    const bool failsFirst = qEnvironmentVariableIsSet(kChildFailsFirst);
    MainWindow mainWindow;
    mainWindow.show();
    ProjectDocument& document = mainWindow.document();
    ASSERT_TRUE(document.Open(StageFile(QStringLiteral("game.zmk"), 2)));
    const QString copy = Recovery(mainWindow).CopyPath();
    const auto change = [&](const char* url) {
        document.SetUrl(url);
        Recovery(mainWindow).WriteNow();
        Recovery(mainWindow).Flush();
        QCoreApplication::processEvents();
    };
    const auto urlInCopy = [&] {
        Project project;
        return ProjectFiles::Open(copy, project) ? project.Settings.URL() : QByteArray();
    };

    change("http://first.example/");
    if (failsFirst) {
        EXPECT_EQ(urlInCopy(), QByteArray());
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("SWright"));
        EXPECT_TRUE(dialogs->shown[0].text.startsWith(
            QStringLiteral("復元用のコピーを保存できません。\n%1\n(")
                .arg(RecoveryFolder::Default())))
            << dialogs->shown[0].text.toStdString();
        EXPECT_EQ(StatusLine(mainWindow),
                  QStringLiteral("復元用のコピーを保存できません。変更のたびに再び試みます。"));
    } else {
        EXPECT_EQ(urlInCopy(), QByteArray("http://first.example/"));
        EXPECT_TRUE(dialogs->shown.empty());
    }
    change("http://second.example/");
    change("http://third.example/");
    EXPECT_EQ(urlInCopy(), QByteArray("http://third.example/"));
    EXPECT_EQ(dialogs->shown.size(), failsFirst ? 1u : 0u) << "no storm of messages";
    if (failsFirst) {
        EXPECT_EQ(StatusLine(mainWindow),
                  QStringLiteral("復元用のコピーをまた保存できるようになりました。"));
    }
}

// A call into the recovery folder that fails once (a full disk, a failing sync) costs at most
// the copy of that moment: the next change is copied, and the user is told once in between.
TEST_F(RecoveryTest, WhatFailedOnceIsTriedAgainAtTheNextChange) {
    struct Case {
        const char* name;
        const char* calls; // which calls the shim watches; all when null
        int at;            // which of them fails
        int error;
        bool failsFirstCopy;
    };
    const Case cases[] = {
        // As reported: the first write into the folder is the lock's, at start.
        {"the lock, at start", nullptr, 1, ENOSPC, false},
        {"the copy's data sync", "fdatasync", 1, EIO, true},
        // The first write is the lock's note of its process, which the lock holds without.
        {"the copy's write", "write", 2, ENOSPC, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir childState;
        ASSERT_TRUE(childState.isValid());
        // As the system names it, for the shim that watches it.
        const QString stateHome = QFileInfo(childState.path()).canonicalFilePath();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildState), stateHome);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAIL_CALLS_LIBRARY));
        env.insert(QStringLiteral("STAGEWRIGHT_FAIL_FOLDER"),
                   RecoveryFolder::For(stateHome, QString()));
        env.insert(QStringLiteral("STAGEWRIGHT_FAIL_AT"), QString::number(c.at));
        env.insert(QStringLiteral("STAGEWRIGHT_FAIL_ERRNO"), QString::number(c.error));
        if (c.calls)
            env.insert(QStringLiteral("STAGEWRIGHT_FAIL_CALLS"), QString::fromLatin1(c.calls));
        if (c.failsFirstCopy)
            env.insert(QString::fromLatin1(kChildFailsFirst), QStringLiteral("1"));
        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.setProcessChannelMode(QProcess::MergedChannels);
        editor.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=RecoveryFailureChild.*"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(editor.waitForFinished(120000));
        const QByteArray said = editor.readAll();
        EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(editor.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
    }
}

} // namespace
