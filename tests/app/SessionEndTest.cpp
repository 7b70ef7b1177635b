/*
 * Checks what becomes of unsaved work when the editor is ended from outside, by a signal or by the
 * desktop session. The signal test runs this same test program again as a child process and passes
 * it the stage file and the state folder in environment variables. The child prints a marker once
 * its change is made; the parent then sends the signal and looks into the recovery folder they
 * share. The session tests call CommitData in this process instead, with scripted dialog answers,
 * and look at the dialogs shown, the file on disk and the copies left.
 */
#include "app/SessionEnd.h"
#include "RecoveryFolderFixture.h"
#include "MainWindowParts.h"
#include "ProjectFiles.h"
#include "app/AppSetup.h"
#include "app/MainWindow.h"
#include "recovery/RecoveryCopy.h"
#include "recovery/RecoveryFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace MainWindowParts;

namespace {

constexpr char kChildState[] = "STAGEWRIGHT_TEST_SESSION_STATE";
constexpr char kChildGame[] = "STAGEWRIGHT_TEST_SESSION_GAME";
constexpr char kChanged[] = "http://changed.example/";

class SessionEndTest : public RecoveryFolderFixture {
protected:
    // Hidden files are listed too, so a copy under a dot name counts. A folder that does not exist
    // gives an empty list, which is what the checks for no copies compare with.
    QStringList Copies() const {
        return QDir(folder).entryList({QStringLiteral("*.zmk")}, QDir::Files | QDir::Hidden);
    }
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one.
    QByteArray UrlInCopy(const QString& name) const {
        Project project;
        const Outcome read = ProjectFiles::Open(QDir(folder).filePath(name), project);
        EXPECT_TRUE(read) << read.reason.toStdString();
        return project.Settings.URL();
    }
};

// The editor as the program starts it, with a file named at start, given a change once the
// file is open; it says so and works on until a signal ends it.
TEST(SessionEndChild, DISABLED_WorksUntilASignal) {
    const QString game = qEnvironmentVariable(kChildGame);
    if (game.isEmpty())
        GTEST_SKIP() << "started only by the test below";
    // Set before the window is made, so that the state folder looked up from here on is the
    // parent's.
    qputenv("XDG_STATE_HOME", qgetenv(kChildState));
    MainWindow mainWindow;
    StartEditor(mainWindow, game);
    ProjectDocument& document = mainWindow.document();
    // The parent wrote the file with 2 stages, so that count tells that it is open. qWaitFor keeps
    // events running meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return document.StageCount() == 2; }, 60000));
    document.SetUrl(kChanged);
    // The leading newline puts the word on a line of its own after whatever gtest printed. The
    // flush is needed because output into a pipe is buffered: without it the parent would wait for
    // a word still held here.
    std::printf("\nready\n");
    std::fflush(stdout);
    QEventLoop working;
    QTimer::singleShot(120000, &working, &QEventLoop::quit);
    working.exec();
    // Reached only when no signal came within 120 s. Status 3 is a normal exit, which the parent's
    // check for CrashExit rejects.
    std::_Exit(3);
}

// SIGTERM, SIGHUP and SIGINT a moment after a change, long before the scheduled copy: the
// editor ends by that signal, leaving the change in a copy that the next start offers.
TEST_F(SessionEndTest, AnEndSignalLeavesTheChangeInACopyForTheNextStart) {
    const QString game = StageFile(QStringLiteral("game.zmk"), 2);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcess editor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildState), state.path());
        env.insert(QString::fromLatin1(kChildGame), game);
        editor.setProcessEnvironment(env);
        // The filter picks the child test alone; the second switch is needed because gtest leaves
        // out tests named DISABLED_.
        editor.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=SessionEndChild.*"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        QByteArray said;
        // Output may come in pieces, so it is gathered until the whole marker is there. The loop
        // also ends when nothing comes for 60 s or the child is gone.
        while (!said.contains("\nready\n") && editor.waitForReadyRead(60000))
            said += editor.readAllStandardOutput();
        ASSERT_TRUE(said.contains("\nready\n")) << said.toStdString();
        QThread::msleep(100);
        // A copy already here could not be told from one made because of the signal.
        ASSERT_EQ(Copies(), QStringList()) << "nothing was copied before the signal";
        QElapsedTimer ending;
        ending.start();
        ASSERT_EQ(::kill(pid_t(editor.processId()), signal), 0);
        ASSERT_TRUE(editor.waitForFinished(60000));
        std::printf("ended %lld ms after signal %d\n", static_cast<long long>(ending.elapsed()),
                    signal);
        // On Unix QProcess reports death by a signal as CrashExit, with the signal's number as the
        // exit code: 15 for SIGTERM.
        EXPECT_EQ(editor.exitStatus(), QProcess::CrashExit) << "ended by the signal itself";
        EXPECT_EQ(editor.exitCode(), signal);

        const QStringList copies = Copies();
        ASSERT_EQ(copies.size(), 1) << copies.join(u' ').toStdString();
        EXPECT_EQ(UrlInCopy(copies[0]), QByteArray(kChanged));

        {
            // Stands for the next start. The scope destroys the window before the copies are
            // counted for the last time.
            MainWindow next;
            dialogs->shown.clear();
            dialogs->choices = {QStringLiteral("復元")};
            next.OfferRecovery();
            ASSERT_EQ(dialogs->shown.size(), 1u);
            EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("game.zmk")));
            EXPECT_EQ(next.project().Settings.URL(), QByteArray(kChanged));
            EXPECT_TRUE(next.document().IsModified());
        }
        EXPECT_EQ(Copies(), QStringList()) << "restored, then gone with a normal end";
    }
}

// At the desktop session's end the user is asked where the session allows it, and the end is
// cancelled when the user cancels; where it does not, the work is left in a copy that outlives
// the editor's end.
TEST_F(SessionEndTest, TheSessionsEndAsksWhereItMayAndOtherwiseKeepsACopy) {
    // goesOn is what CommitData returns, saved whether the file on disk then holds the change, and
    // copyStays whether a copy is there after the call and still after the window is gone.
    struct Case {
        const char* name;
        bool modified;
        bool allowsInteraction;
        const char* answer; // to "変更を保存しますか？"
        bool goesOn;
        bool asked;
        bool saved;
        bool copyStays;
    };
    const Case cases[] = {
        {"nothing unsaved", false, true, nullptr, true, false, false, false},
        {"cancelled", true, true, "キャンセル", false, true, false, false},
        {"saved", true, true, "保存", true, true, true, false},
        {"not saved", true, true, "保存しない", true, true, false, false},
        {"no one to ask", true, false, nullptr, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString game = StageFile(QStringLiteral("game.zmk"), 2);
        dialogs->shown.clear();
        {
            MainWindow mainWindow;
            mainWindow.show();
            ASSERT_TRUE(mainWindow.document().Open(game));
            if (c.modified)
                mainWindow.document().SetUrl(kChanged);
            if (c.answer)
                dialogs->choices = {QString::fromUtf8(c.answer)};
            int askedForInteraction = 0;
            // Stands in for the session's permission to interact: the count shows how often it was
            // requested, the result whether a question may be shown.
            const bool goesOn = SessionEndOf(mainWindow).CommitData([&] {
                ++askedForInteraction;
                return c.allowsInteraction;
            });
            EXPECT_EQ(goesOn, c.goesOn);
            EXPECT_EQ(askedForInteraction, c.modified ? 1 : 0) << "asked only when needed";
            ASSERT_EQ(dialogs->shown.size(), c.asked ? 1u : 0u);
            if (c.asked) {
                EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("変更を保存しますか？"));
                EXPECT_EQ(dialogs->shown[0].choices,
                          (QStringList{QStringLiteral("保存"), QStringLiteral("保存しない"),
                                       QStringLiteral("キャンセル")}));
            }
            Project onDisk;
            ASSERT_TRUE(ProjectFiles::Open(game, onDisk));
            EXPECT_EQ(onDisk.Settings.URL() == QByteArray(kChanged), c.saved);
            if (c.copyStays) {
                ASSERT_EQ(Copies().size(), 1);
                EXPECT_EQ(UrlInCopy(Copies()[0]), QByteArray(kChanged));
            }
            // The session then closes the window: answered once is enough.
            if (c.goesOn) {
                dialogs->shown.clear();
                EXPECT_TRUE(mainWindow.close());
                EXPECT_TRUE(dialogs->shown.empty());
            }
        }
        // Counted after the window's destruction, which the copy must outlive when nobody could be
        // asked.
        EXPECT_EQ(Copies().size(), c.copyStays ? 1 : 0);
        QDir(folder).removeRecursively();
    }
}

// A session's end that was cancelled elsewhere, and work goes on: the next close asks again.
TEST_F(SessionEndTest, WorkAfterTheSessionsEndIsAskedForAgain) {
    const QString game = StageFile(QStringLiteral("game.zmk"), 2);
    MainWindow mainWindow;
    mainWindow.show();
    ASSERT_TRUE(mainWindow.document().Open(game));
    mainWindow.document().SetUrl(kChanged);
    ASSERT_TRUE(SessionEndOf(mainWindow).CommitData([] { return false; }));
    mainWindow.document().SetUrl("http://later.example/");
    // No answer was scripted, so the question counts as cancelled and the window stays open.
    EXPECT_FALSE(mainWindow.close()) << "cancelled at the question";
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("変更を保存しますか？"));
}

} // namespace
