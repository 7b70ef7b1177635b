/*
 * Drives the main window's New, Open, Save and Save As commands and checks the dialogs, the
 * caption, the current file name, the loaded project and the bytes on disk. A test queues answers
 * in the scripted dialogs, triggers a menu item, then reads the recorded dialogs in the order they
 * were shown. Project files come either from a byte-level builder, which can also make broken
 * ones, or from the program's own save. File size limits force writes to fail part way. The last
 * tests cover how byte offsets map onto the progress bar, how seldom it moves, and whether the
 * settings survive a save and an open.
 */
#include "AppFixture.h"
#include "MainWindowParts.h"
#include "MemoryLimit.h"
#include "SettingsWindowParts.h"
#include "ZmkBuilder.h"
#include "app/Cp932LineEdit.h"
#include "app/MainWindow.h"
#include "app/ProgressWindow.h"
#include "app/StageListModel.h"
#include "app/StageListView.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/Cp932TextEdit.h"
#include "app/stage/StageWindow.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <cerrno>
#include <climits>
#include <cstring>

using namespace MainWindowParts;

namespace {

// Both the open and the save dialog are expected to carry exactly this text.
const QString kFilter = QStringLiteral("Zanmoku File(*.zmk)|*.ZMK;*.zmk");

// Shared steps for the tests below. Paths put into dialogs->files answer file dialogs, and
// dialogs->shown records what appeared; a save dialog that finds no path queued counts as
// cancelled.
class OpenSaveTest : public AppFixture {
protected:
    // The file names start again at s0.jpg with each call. The red part is 40 * i, so seven stages
    // (40 * 6 = 240) are the most that keep the colour within 255. A failed ASSERT here leaves
    // only this helper; the calling test goes on.
    void AddStages(MainWindow& mainWindow, int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(AddStageFromFile(mainWindow,
                Jpeg(QStringLiteral("s%1.jpg").arg(i), 64, 48, QColor(40 * i, 100, 200)), -1));
    }
    // Saves through the Save As command into path.
    void SaveAs(MainWindow& mainWindow, const QString& path) {
        // The answer has to be queued first, because trigger() runs the command, dialog included,
        // before it returns.
        dialogs->files.push_back(path);
        SaveAsMenuItem(mainWindow)->trigger();
    }
    void Open(MainWindow& mainWindow, const QString& path) {
        dialogs->files.push_back(path);
        OpenMenuItem(mainWindow)->trigger();
    }
    // A valid file of two stages with a picture each.
    QString TwoStageFile(const QString& name) {
        // The builder counts stages from 1, whereas the list model and StageList count from 0:
        // stage 2 here is row 1 there.
        return WriteFile(name, Fixtures::ZmkBuilder()
                                   .Headers(2)
                                   .StagePicture(1, Fixtures::MakeJpeg(64, 48, Qt::red))
                                   .StagePicture(2, Fixtures::MakeJpeg(64, 48, Qt::blue))
                                   .End()
                                   .Bytes());
    }
    // The record must not be empty, so callers first assert how many dialogs were shown. The
    // reference is for immediate use, as another dialog or a clear() changes the container behind
    // it.
    const ScriptedDialogs::Shown& Last() { return dialogs->shown.back(); }
};

// With fewer than two stages both commands stop at a message and never get as far as asking for a
// name, even though the project is still untitled.
TEST_F(OpenSaveTest, SavingNeedsTwoStages) {
    struct Case {
        const char* name;
        int stages;
        bool saveAs;
    };
    // Zero and one lie just below the limit; the next test saves with exactly two.
    for (const Case& c : {Case{"save, none", 0, false}, Case{"save, one", 1, false},
                          Case{"save as, one", 1, true}}) {
        SCOPED_TRACE(c.name);
        MainWindow mainWindow;
        AddStages(mainWindow, c.stages);
        // Forgets anything recorded while the stages were added, so that the count of one below
        // belongs to the command alone.
        dialogs->shown.clear();
        (c.saveAs ? SaveAsMenuItem(mainWindow) : SaveMenuItem(mainWindow))->trigger();
        ASSERT_EQ(dialogs->shown.size(), 1u) << "no dialog opens";
        EXPECT_EQ(Last().kind, QStringLiteral("message"));
        EXPECT_EQ(Last().text, QStringLiteral("最低２つ以上のステージが必要です。"));
        EXPECT_EQ(Last().caption, QStringLiteral("SWright"));
        EXPECT_EQ(Last().buttons, Dialogs::Buttons::Ok);
        EXPECT_EQ(Last().owner, &mainWindow);
        EXPECT_EQ(CurrentFile(mainWindow), QStringLiteral("untitled"));
    }
}

// Follows one window through a cancelled save, a first Save As, a plain Save and a Save As over
// another file. The dialog count grows from 1 to 3 and is never cleared, so each step shows
// whether it opened a dialog.
TEST_F(OpenSaveTest, SaveAsProposesTheCurrentFileAndFollowsTheChosenName) {
    MainWindow mainWindow;
    AddStages(mainWindow, 2);
    SaveMenuItem(mainWindow)->trigger(); // untitled: Save goes through Save As; cancelled
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(Last().kind, QStringLiteral("save"));
    EXPECT_EQ(Last().filter, kFilter);
    EXPECT_EQ(Last().proposedName, QStringLiteral("untitled"));
    EXPECT_EQ(Last().defaultSuffix, QStringLiteral("zmk"));
    // The star marks unsaved changes. Cancelling must leave both it and the name as they were.
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("untitled*"));
    EXPECT_EQ(CurrentFile(mainWindow), QStringLiteral("untitled"));

    const QString path = dir.filePath(QStringLiteral("first.zmk"));
    SaveAs(mainWindow, path);
    // The caption holds only the file name and loses its star after the save, while CurrentFile
    // keeps the full path.
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("first.zmk"));
    EXPECT_EQ(CurrentFile(mainWindow), path);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(dialogs->shown.size(), 2u) << "no message";

    // Save now writes there without a dialog; the file replaced has the third stage.
    AddStages(mainWindow, 1);
    SaveMenuItem(mainWindow)->trigger();
    // Still two: the Save that just ran asked nothing and reported nothing.
    EXPECT_EQ(dialogs->shown.size(), 2u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Project back;
    // Reads the file back without the window, so the three stages are proven to be on disk and not
    // just in memory.
    ASSERT_TRUE(ReadProject(file, back));
    EXPECT_EQ(back.Stages.size(), 3u);

    // Save As proposes the current path next time. (Before it replaces an existing file the file
    // dialog asks; the scripted one stands for a user who said yes.)
    const QString other = WriteFile(QStringLiteral("other.zmk"), "old contents");
    SaveAs(mainWindow, other);
    // Index 2 is the third dialog: 0 was the cancelled save, 1 the save to first.zmk.
    EXPECT_EQ(dialogs->shown[2].proposedName, path);
    EXPECT_EQ(CurrentFile(mainWindow), other);
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("other.zmk"));
    EXPECT_NE(ReadAll(other), QByteArray("old contents"));
    EXPECT_EQ(dialogs->shown.size(), 3u);
}

// Covers a successful open from the dialog to the stage windows, and then checks that New cuts the
// tie to the opened file.
TEST_F(OpenSaveTest, OpenListsTheStagesAndNamesTheWindowAfterTheFile) {
    MainWindow mainWindow;
    mainWindow.show();
    const QString path = TwoStageFile(QStringLiteral("two.zmk"));

    // What the progress window does during the read.
    std::vector<int> values;
    // Both connections have to be made before Open, since the whole read happens inside that call.
    QObject::connect(Progress(mainWindow)->progressBar(), &QProgressBar::valueChanged,
                     [&](int v) { values.push_back(v); });
    // Latched with |= in the handler, because the progress window is hidden again by the time Open
    // returns and could not be checked then.
    bool shownDuringRead = false;
    QObject::connect(Progress(mainWindow)->progressBar(), &QProgressBar::valueChanged,
                     [&] { shownDuringRead |= Progress(mainWindow)->isVisible(); });

    Open(mainWindow, path);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs->shown[0].filter, kFilter);
    EXPECT_EQ(mainWindow.project().Stages.size(), 2u);
    EXPECT_EQ(ListModel(mainWindow)->rowCount(), 2);
    EXPECT_EQ(ListModel(mainWindow)->index(1, 0).data().toString(), QStringLiteral("Stage2"));
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("two.zmk"));
    EXPECT_EQ(CurrentFile(mainWindow), path);
    EXPECT_FALSE(Progress(mainWindow)->isVisible());
    EXPECT_TRUE(shownDuringRead);
    ASSERT_FALSE(values.empty());
    // Equal neighbours would pass; what must not happen is the bar moving backwards.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The file is small enough for the bar to count plain bytes. ProgressBarScale covers sizes
    // beyond the range of int.
    EXPECT_EQ(Progress(mainWindow)->progressBar()->maximum(), QFileInfo(path).size());

    // The stage windows carry their numbers when shown.
    StageList(mainWindow)->SelectPosition(1);
    EditStageButton(mainWindow)->click();
    EXPECT_EQ(StageWindowAt(mainWindow, 1)->windowTitle(), QStringLiteral("Stage 2"));

    // New gives an untitled project: Save asks for a name and never writes over the file.
    NewMenuItem(mainWindow)->trigger();
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("untitled"));
    EXPECT_EQ(CurrentFile(mainWindow), QStringLiteral("untitled"));
    AddStages(mainWindow, 2);
    // Taken before Save is triggered, so the comparison at the end would reveal a write to the
    // file that was opened earlier.
    const QByteArray opened = ReadAll(path);
    dialogs->shown.clear();
    SaveMenuItem(mainWindow)->trigger();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(Last().kind, QStringLiteral("save"));
    EXPECT_EQ(Last().proposedName, QStringLiteral("untitled"));
    EXPECT_EQ(ReadAll(path), opened);
}

TEST_F(OpenSaveTest, TheCaptionShowsTheFileNameAsItIs) {
    // "[*]" is also Qt's mark for a modified window; a file name may hold it.
    MainWindow mainWindow;
    // windowHandle() is null until the widget has a native window, so the window has to be shown
    // before its title is read.
    mainWindow.show();
    AddStages(mainWindow, 2);
    const QString saved = dir.filePath(QStringLiteral("a[*]b.zmk"));
    SaveAs(mainWindow, saved);
    ASSERT_TRUE(QFileInfo::exists(saved));
    // Asks the native window rather than windowTitle(), which returns the text before Qt has dealt
    // with the marks. Unescaped, "a[*]b.zmk" would lose its "[*]" here.
    EXPECT_EQ(mainWindow.windowHandle()->title(), QStringLiteral("a[*]b.zmk"));

    // Qt takes a doubled "[*][*]" as an escaped literal, so a name with a pair and a single mark
    // tests that every one of them is escaped.
    Open(mainWindow, TwoStageFile(QStringLiteral("[*][*]x[*].zmk")));
    ASSERT_EQ(mainWindow.project().Stages.size(), 2u);
    EXPECT_EQ(mainWindow.windowHandle()->title(), QStringLiteral("[*][*]x[*].zmk"));
}

// Each case first loads a good project, changes it and then opens a bad file. Whatever the reason
// for the failure, the window must end up with neither the old project nor part of the new one.
TEST_F(OpenSaveTest, FailedOpensLeaveAnEmptyUntitledProject) {
    // The file is made by a function so that it comes into being only when its case runs. A null
    // text means that the message is a JPEG error, checked by its start and end only; a null
    // caption means that the caption is not checked.
    struct Case {
        const char* name;
        std::function<QString()> file;
        const char* kind;
        std::function<QString(const QString&)> text;
        const char* caption;
    };
    const auto unreadable = [](const QString&) {
        return QStringLiteral("このファイルは読めません。");
    };
    // The first two cases fail on opening and name the path in an "error" dialog. The next three
    // open but are refused for their content, with a "message" that does not name the file.
    const std::vector<Case> cases = {
        {"missing", [this] { return dir.filePath(QStringLiteral("none.zmk")); }, "error",
         [](const QString& path) { return QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(path); },
         nullptr},
        {"fifo", [this] { return Fifo(QStringLiteral("pipe.zmk")); }, "error",
         [](const QString& path) { return QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(path); },
         nullptr},
        {"too short", [this] { return WriteFile(QStringLiteral("short.zmk"), "ZMKD"); }, "message",
         unreadable, "SWright"},
        {"wrong magic",
         [this] {
             return WriteFile(QStringLiteral("magic.zmk"), Fixtures::ZmkBuilder()
                                                               .FileHeader({})
                                                               .IdentHeader("ZMKX")
                                                               .PictureSize()
                                                               .End()
                                                               .Bytes());
         },
         "message", unreadable, "SWright"},
        {"refused half way",
         [this] {
             // Stage 1 has been given a good picture before the text for stage 7 turns up in a
             // file of two stages. The read thus fails with data already taken in, which must not
             // remain.
             return WriteFile(QStringLiteral("half.zmk"),
                              Fixtures::ZmkBuilder()
                                  .Headers(2)
                                  .StagePicture(1, Fixtures::MakeJpeg(64, 48))
                                  .StageText(7, "no such stage")
                                  .End()
                                  .Bytes());
         },
         "message", unreadable, "SWright"},
        {"corrupt stage picture",
         [this] {
             // Keeps the first three quarters of the JPEG, so 8,000 bytes would become 6,000: the
             // start is intact and the picture data breaks off.
             const QByteArray whole = Fixtures::EncodeJpeg(Fixtures::PatternImage(256, 256));
             return WriteFile(QStringLiteral("corrupt.zmk"),
                              Fixtures::ZmkBuilder()
                                  .Headers(2)
                                  .StagePicture(1, Fixtures::MakeJpeg(64, 48))
                                  .StagePicture(2, whole.left(whole.size() * 3 / 4))
                                  .End()
                                  .Bytes());
         },
         "error", nullptr, nullptr},
        {"corrupt about picture",
         [this] {
             // The about text comes before the damaged picture, so the check that AboutText() is
             // empty shows that settings read before the failure are dropped too.
             const QByteArray whole = Fixtures::EncodeJpeg(Fixtures::PatternImage(256, 256));
             return WriteFile(QStringLiteral("about.zmk"),
                              Fixtures::ZmkBuilder()
                                  .Headers(1)
                                  .AboutText("kept?")
                                  .AboutPicture(0x10001, whole.left(whole.size() * 3 / 4))
                                  .End()
                                  .Bytes());
         },
         "error", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow mainWindow;
        const QString previous = TwoStageFile(QStringLiteral("previous.zmk"));
        Open(mainWindow, previous);
        ASSERT_EQ(mainWindow.project().Stages.size(), 2u);
        // Serves twice: the change makes Open ask about unsaved work, and rule 2 differs from the
        // 0 expected after the failure, so a setting left over would be noticed.
        mainWindow.document().SetRule(2);
        dialogs->shown.clear();

        const QString path = c.file();
        // Answers that question with "don't save"; previous.zmk is left alone and Open goes on to
        // its file dialog.
        dialogs->choices = {QStringLiteral("保存しない")};
        Open(mainWindow, path);
        ASSERT_EQ(dialogs->shown.size(), 3u) << "the question, the dialog, the message";
        EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("choice"));
        EXPECT_EQ(Last().kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(Last().owner, &mainWindow);
        EXPECT_EQ(Last().buttons, Dialogs::Buttons::Ok);
        // A std::function made from nullptr tests as false, which selects the JPEG check in the
        // other branch.
        if (c.text) {
            EXPECT_EQ(Last().text, c.text(path));
        } else {
            EXPECT_TRUE(Last().text.startsWith(QStringLiteral("JPEG data error")) &&
                        Last().text.endsWith(QLatin1Char('.')))
                << Last().text.toStdString();
        }
        if (c.caption) {
            EXPECT_EQ(Last().caption, QString::fromUtf8(c.caption));
        }

        // From here on the state must match a new project: no stages, rule 0, no about text and no
        // progress window.
        EXPECT_TRUE(mainWindow.project().Stages.empty());
        EXPECT_EQ(ListModel(mainWindow)->rowCount(), 0);
        EXPECT_EQ(mainWindow.project().Settings.Rules(), 0);
        EXPECT_TRUE(mainWindow.project().Settings.AboutText().isEmpty());
        EXPECT_FALSE(Progress(mainWindow)->isVisible());
        // What is left is no file's content: Save must not write it over the previous file.
        EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("untitled"));
        EXPECT_EQ(CurrentFile(mainWindow), QStringLiteral("untitled"));
    }
}

// The project takes the new name even though nothing was written, and the star stays to show that
// the work is unsaved.
TEST_F(OpenSaveTest, ASaveFileThatCannotBeCreatedIsReportedAfterTheNameChanged) {
    MainWindow mainWindow;
    AddStages(mainWindow, 2);
    // The parent directory does not exist, so creating the file fails with ENOENT, whose system
    // text is expected as the second line of the message.
    const QString path = dir.filePath(QStringLiteral("no/such/dir/x.zmk"));
    SaveAs(mainWindow, path);
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(Last().text, QStringLiteral("保存用ファイルのオープンに失敗しました。\n") +
                               QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(Last().caption, QStringLiteral("SWright"));
    EXPECT_EQ(Last().owner, &mainWindow);
    EXPECT_EQ(CurrentFile(mainWindow), path);
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("x.zmk*"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The project takes the new name before it is written; when the write fails it differs from the
// file of that name (which may hold another project), and says so.
TEST_F(OpenSaveTest, ASaveAsThatFailsLeavesTheRenamedProjectMarkedUnsaved) {
    MainWindow mainWindow;
    Open(mainWindow, TwoStageFile(QStringLiteral("saved.zmk")));
    ASSERT_EQ(ShownCaption(mainWindow), QStringLiteral("saved.zmk"));
    // Written before the size limit applies, and still expected to hold this text after the failed
    // save.
    const QString other = WriteFile(QStringLiteral("other.zmk"), "another project");
    const QString nowhere = dir.filePath(QStringLiteral("no/such/dir/x.zmk"));
    struct Case {
        QString path;
        QString caption;
    };
    // The two paths fail at different points: the first cannot be created at all, while the second
    // fails during the write. Name, star and IsModified() must come out alike.
    for (const Case& c : {Case{nowhere, QStringLiteral("x.zmk*")},
                          Case{other, QStringLiteral("other.zmk*")}}) {
        SCOPED_TRACE(c.caption.toStdString());
        // Files may not grow past 64 bytes: writing the other file fails part way.
        const Fixtures::FileSizeLimit limit(64);
        // The limit lasts for one pass of the loop, so the final Save below runs without it. If it
        // could not be set, the second case would simply succeed, hence the assertion.
        ASSERT_TRUE(limit.Valid());
        SaveAs(mainWindow, c.path);
        EXPECT_EQ(CurrentFile(mainWindow), c.path);
        EXPECT_EQ(ShownCaption(mainWindow), c.caption);
        EXPECT_TRUE(mainWindow.document().IsModified());
    }
    EXPECT_EQ(ReadAll(other), QByteArray("another project"));
    // Saved after all, it is that file's project.
    SaveMenuItem(mainWindow)->trigger();
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("other.zmk"));
}

// Here the writer itself refuses the project, with no error from the system, after a good save to
// the same path.
TEST_F(OpenSaveTest, AFailedWriteLeavesThePreviousFileAsItWas) {
    MainWindow mainWindow;
    AddStages(mainWindow, 2);
    const QString path = dir.filePath(QStringLiteral("kept.zmk"));
    SaveAs(mainWindow, path);
    const QByteArray before = ReadAll(path);
    // Two empty byte arrays would compare equal, so the later comparison means something only if
    // the first save wrote data.
    ASSERT_FALSE(before.isEmpty());

    // A stage without picture bytes makes the writer fail after the headers.
    mainWindow.document().InsertStage(-1, std::make_unique<Stage>());
    SaveMenuItem(mainWindow)->trigger();
    ASSERT_EQ(dialogs->shown.size(), 2u);
    // The whole text is compared: without a system error no second line follows, unlike in the
    // full disk test below.
    EXPECT_EQ(Last().text, QStringLiteral("保存に失敗しました。"));
    EXPECT_EQ(Last().caption, QStringLiteral("SWright"));
    EXPECT_EQ(Last().owner, &mainWindow);
    EXPECT_EQ(ReadAll(path), before);
    // The trailing * in the pattern also catches a leftover whose name has something added after
    // ".zmk".
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.zmk*")}, QDir::Files),
              QStringList{QStringLiteral("kept.zmk")})
        << "no temporary file stays behind";
}

// Same promise as the test above, but the write is stopped by the system, so the message carries
// the system's reason too.
TEST_F(OpenSaveTest, ADiskThatFillsUpPartWayLeavesThePreviousFileAsItWas) {
    MainWindow mainWindow;
    // Patterned 320 by 240 pictures are used instead of AddStages' small plain ones, because the
    // project has to exceed 4,096 bytes for the save to fail. They are written before the limit is
    // set, or they might be cut off themselves.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(AddStageFromFile(mainWindow,
            WriteFile(QStringLiteral("p%1.jpg").arg(i),
                      Fixtures::EncodeJpeg(Fixtures::PatternImage(320, 240, i))),
            -1));
    const QByteArray old = "the previous project file";
    const QString path = WriteFile(QStringLiteral("full.zmk"), old);
    dialogs->files.push_back(path);

    // Files may grow to 4 KiB only: the write fails part way, as on a full disk.
    {
        // Lives only in this block, so the limit covers the save and nothing that follows.
        const Fixtures::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Valid());
        SaveAsMenuItem(mainWindow)->trigger();
    }

    ASSERT_EQ(dialogs->shown.size(), 2u);
    // EFBIG is what the system reports for a write past the file size limit; a disk that is really
    // full would give a different reason.
    EXPECT_EQ(Last().text, QStringLiteral("保存に失敗しました。\n") +
                               QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(CurrentFile(mainWindow), path);
}

// QProgressBar counts in int, while offsets in a file are 64 bits wide. Sizes that fit are used
// unchanged (500 of 1,000 stays 500) and larger ones are scaled down, with the end of the file
// still landing exactly on the maximum.
TEST(ProgressBarScale, MapsByteOffsetsOntoTheBarRange) {
    EXPECT_EQ(ProgressWindow::BarMaximum(1000), 1000);
    EXPECT_EQ(ProgressWindow::BarValue(500, 1000), 500);
    EXPECT_EQ(ProgressWindow::BarMaximum(0), 0);
    // 6,442,450,944 bytes, about three times INT_MAX. The maximum must fit an int yet stay above
    // INT_MAX / 4, so that scaling does not make the bar coarse.
    const qint64 huge = qint64(6) * 1024 * 1024 * 1024; // 6 GiB
    const int max = ProgressWindow::BarMaximum(huge);
    EXPECT_GT(max, INT_MAX / 4);
    EXPECT_EQ(ProgressWindow::BarValue(huge, huge), max);
    EXPECT_EQ(ProgressWindow::BarValue(huge / 2, huge), max / 2);
    // Ten bytes past INT_MAX is just over the edge where scaling becomes necessary, and where a
    // rounding slip would leave the bar short of its end.
    EXPECT_EQ(ProgressWindow::BarValue(qint64(INT_MAX) + 10, qint64(INT_MAX) + 10),
              ProgressWindow::BarMaximum(qint64(INT_MAX) + 10));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Returning false passes the event on, so the watched widget still paints as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Checks two sides of the same throttling: the bar moves rarely, but Position must still let
// waiting events through while the bar stands still.
TEST_F(OpenSaveTest, ProgressRepaintsOnlyWhenTheBarVisiblyMovesYetAnswersRepaintRequests) {
    MainWindow mainWindow;
    ProgressWindow* progress = Progress(mainWindow);
    std::vector<int> values;
    QObject::connect(progress->progressBar(), &QProgressBar::valueChanged,
                     [&](int v) { values.push_back(v); });
    const qint64 size = 1'000'000;
    // Begin sets the size against which the positions are measured, so it comes before the first
    // Position; End closes the run.
    progress->Begin(size);
    for (qint64 at = 0; at < size; at += 37)
        progress->Position(at);
    // A chunk every 37 bytes moves the bar 27,000 times; only moves of 1/200 of it are shown.
    EXPECT_LE(values.size(), size_t(ProgressWindow::kSteps) + 1);
    // Offsets are multiples of 37, so a move of at least 5,000 is really 5,032 or more. That
    // leaves room for about 198 values, between the bounds of 180 and 201.
    EXPECT_GE(values.size(), size_t(ProgressWindow::kSteps) * 9 / 10);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i] - values[i - 1], size / ProgressWindow::kSteps) << i;

    // A long stretch without visible progress still lets another window's repaint through.
    QWidget other;
    other.resize(50, 50);
    other.show();
    // Lets the other window finish its first paint before the counter is attached, so that only
    // the update() below can be counted.
    QCoreApplication::processEvents();
    PaintCounter counter;
    other.installEventFilter(&counter);
    // update() only queues a paint. The loop below never processes events itself, so the paint can
    // arrive only through Position.
    other.update();
    QElapsedTimer clock;
    clock.start();
    // 999,999 is 37 * 27,027, the last offset already given above, so the bar has no reason to
    // move. The two second bound ends the loop if no paint ever comes.
    while (counter.paints == 0 && clock.elapsed() < 2000)
        progress->Position(size - 1);
    EXPECT_GT(counter.paints, 0);
    progress->End();
    EXPECT_FALSE(progress->isVisible());
}

// Every setting survives Save As and Open, both appearance choices included.
TEST_F(OpenSaveTest, SettingsRoundTripThroughSaveAndOpen) {
    struct Case {
        int timing;
        int place;
    };
    // The pairs are crossed so that both values of each choice are used, and a mix-up of timing
    // and place would show.
    for (const Case& c : {Case{0, 1}, Case{1, 0}}) {
        SCOPED_TRACE(c.timing);
        MainWindow mainWindow;
        AddStages(mainWindow, 2);
        SettingsWindow* w = Settings(mainWindow);
        const SettingsWindowParts parts(*w);
        parts.ruleButtons[2]->click();
        parts.adultCheck->click();
        Type(parts.aboutTextEdit, QStringLiteral("について"));
        // Return is pressed as a key of its own to start a second line, which must reach the
        // project as "\r\n".
        QTest::keyClick(parts.aboutTextEdit, Qt::Key_Return);
        Type(parts.aboutTextEdit, QStringLiteral("line 2"));
        Type(parts.urlEdit, QStringLiteral("http://example.jp/"));
        Type(parts.passwordEdit, QStringLiteral("pass1234"));
        // The index of the button is also the value expected in the project afterwards.
        parts.timingButtons[size_t(c.timing)]->click();
        parts.placeButtons[size_t(c.place)]->click();
        const QByteArray about = Fixtures::MakeJpeg(120, 90, Qt::magenta);
        dialogs->files.push_back(WriteFile(QStringLiteral("about.jpg"), about));
        parts.readPictureButton->click();

        const QString path = dir.filePath(QStringLiteral("settings.zmk"));
        SaveAs(mainWindow, path);
        // Empties the project before the open, so that the settings checked below must come from
        // the file.
        NewMenuItem(mainWindow)->trigger();
        Open(mainWindow, path);
        ASSERT_EQ(mainWindow.project().Stages.size(), 2u);

        const FileSettings& s = mainWindow.project().Settings;
        EXPECT_EQ(s.Rules(), 2);
        EXPECT_TRUE(s.Adult());
        // The text is stored in code page 932: each of the four kana takes two bytes, and the line
        // break is CR LF.
        EXPECT_EQ(s.AboutText(), QByteArray("\x82\xc9\x82\xc2\x82\xa2\x82\xc4\r\nline 2"));
        EXPECT_EQ(s.URL(), QByteArray("http://example.jp/"));
        EXPECT_EQ(s.Password(), QByteArray("pass1234"));
        // The picture has to come back byte for byte, not decoded and encoded again.
        EXPECT_EQ(s.AboutJpeg(), about);
        EXPECT_EQ(s.AppearTiming(), c.timing);
        EXPECT_EQ(s.AppearPlace(), c.place);

        // The fresh window shows what was read.
        w = Settings(mainWindow);
        // The widgets are looked up afresh, because parts was gathered from the settings window as
        // it was before New and Open.
        const SettingsWindowParts shown(*w);
        EXPECT_TRUE(shown.ruleButtons[2]->isChecked());
        EXPECT_TRUE(shown.adultCheck->isChecked());
        // The stored CR LF appears as a single "\n" in the editor's text.
        EXPECT_EQ(shown.aboutTextEdit->toPlainText(), QStringLiteral("について\nline 2"));
        EXPECT_EQ(shown.urlEdit->text(), QStringLiteral("http://example.jp/"));
        EXPECT_EQ(shown.passwordEdit->text(), QStringLiteral("pass1234"));
        EXPECT_TRUE(shown.timingButtons[size_t(c.timing)]->isChecked());
        EXPECT_TRUE(shown.placeButtons[size_t(c.place)]->isChecked());
        // The view takes the size of the picture, 120 by 90, which shows that the JPEG was decoded
        // for display as well as stored.
        EXPECT_EQ(shown.aboutPictureView->size(), QSize(120, 90));
    }
}

} // namespace
