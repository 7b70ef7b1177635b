/*
 * Drives the main window through its menu items, buttons and keys to check that unsaved work is
 * not dropped without a question, and that undo, redo and save keep the modified mark in step with
 * the file. The fixture's dialogs are scripted: a test queues answers in choices and files before
 * it triggers a command, then reads shown, where the dialogs are recorded in order. Results are
 * checked both in the open project and by reading the project file back from disk. The last test
 * runs the real Qt dialogs instead and answers them from a timer.
 */
#include "AppFixture.h"
#include "MainWindowParts.h"
#include "SettingsWindowParts.h"
#include "ZmkBuilder.h"
#include "app/MainWindow.h"
#include "app/StageListModel.h"
#include "app/StageListView.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/Cp932TextEdit.h"
#include "app/stage/StageWindow.h"
#include "projectfile/ProjectFile.h"
#include "StageWindowParts.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace MainWindowParts;

namespace {

class UnsavedChanges : public AppFixture {
protected:
    // The stages in the file at path; -1 when it cannot be read.
    static int StagesIn(const QString& path) {
        // Reads the file afresh rather than asking the main window, so the count is what a save
        // really wrote. The -1 cannot be mistaken for an empty project, which gives 0.
        QFile file(path);
        Project project;
        if (!file.open(QIODevice::ReadOnly) || !ReadProject(file, project))
            return -1;
        return int(project.Stages.size());
    }
    // Appends one stage as the standard unsaved change. A failing ASSERT_TRUE leaves only this
    // helper: the failure is recorded, but the calling test goes on.
    void AddStage(MainWindow& mainWindow) {
        ASSERT_TRUE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("s.jpg"), 64, 48), -1));
    }
    // Looks at the first dialog only, so shown must be cleared just before the command under test.
    // A file dialog that comes first, as when Open has nothing to ask about, does not count as the
    // question.
    bool Asked() const {
        return !dialogs->shown.empty() && dialogs->shown[0].kind == QStringLiteral("choice");
    }
};

enum class Command { New, Open, Quit, Close };
// ChangedThenSaved tells "differs from the file" apart from "was ever changed": a project edited
// and then saved must be left without a question, just like an untouched one.
enum class Before { Unchanged, ChangedThenSaved, Changed };

// Runs all 4 x 3 x 3 = 36 combinations of command, earlier state and answer. The answer is queued
// even where no question is expected, so those rounds also show that it then has no effect.
TEST_F(UnsavedChanges, EveryCommandThatDiscardsAsksFirstAndDoesWhatTheAnswerSays) {
    const std::pair<Command, const char*> commands[] = {
        {Command::New, "New"}, {Command::Open, "Open"}, {Command::Quit, "Quit"},
        {Command::Close, "close box"}};
    const std::pair<Before, const char*> befores[] = {{Before::Unchanged, "unchanged"},
                                                      {Before::ChangedThenSaved, "saved"},
                                                      {Before::Changed, "changed"}};
    const QString answers[] = {QStringLiteral("保存"), QStringLiteral("保存しない"),
                               QStringLiteral("キャンセル")};
    for (const auto& [command, commandName] : commands)
        for (const auto& [before, beforeName] : befores)
            for (const QString& answer : answers) {
                SCOPED_TRACE(std::string(commandName) + ", " + beforeName + ", " +
                             answer.toStdString());
                // Both files are written again in each round, because a round that saves leaves
                // three stages in game.zmk and the next one counts from two.
                const QString game = StageFile(QStringLiteral("game.zmk"), 2);
                const QString other = StageFile(QStringLiteral("other.zmk"), 1);
                MainWindow mainWindow;
                mainWindow.show();
                ASSERT_EQ(mainWindow.document().Open(game).failure, Outcome::Failure::None);
                if (before != Before::Unchanged)
                    AddStage(mainWindow);
                if (before == Before::ChangedThenSaved)
                    SaveMenuItem(mainWindow)->trigger();
                // Opening, adding and saving may have shown dialogs of their own; without this,
                // Asked() would judge one of those instead of the command's.
                dialogs->shown.clear();
                dialogs->choices = {answer};
                // The file that Open picks once the question, if there is one, is out of the way.
                // It has one stage, so it cannot be confused with game.zmk, which has two or
                // three.
                dialogs->files = {other};

                switch (command) {
                case Command::New: NewMenuItem(mainWindow)->trigger(); break;
                case Command::Open: OpenMenuItem(mainWindow)->trigger(); break;
                case Command::Quit: QuitMenuItem(mainWindow)->trigger(); break;
                case Command::Close: mainWindow.close(); break;
                }

                const bool asks = before == Before::Changed;
                // An assertion, not an expectation, since the block below reads shown[0], which
                // need not exist when nothing was asked.
                ASSERT_EQ(Asked(), asks);
                if (asks) {
                    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("変更を保存しますか？"));
                    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("SWright"));
                    EXPECT_EQ(dialogs->shown[0].owner, &mainWindow);
                    EXPECT_EQ(dialogs->shown[0].choices,
                              (QStringList{QStringLiteral("保存"), QStringLiteral("保存しない"),
                                           QStringLiteral("キャンセル")}));
                }
                // Two stages plus the added one make 3 on disk, either through the earlier save or
                // through the answer to the question. Discarding or cancelling leaves the 2 that
                // StageFile wrote.
                const bool saved = before == Before::ChangedThenSaved ||
                                   (asks && answer == QStringLiteral("保存"));
                EXPECT_EQ(StagesIn(game), saved ? 3 : 2) << "on disk";

                // Cancelling must leave everything as it was: the window open, the third stage
                // still there and the project still marked as changed. The continue skips the
                // checks below, which hold only for a command that was carried out.
                if (asks && answer == QStringLiteral("キャンセル")) {
                    EXPECT_TRUE(mainWindow.isVisible());
                    EXPECT_EQ(mainWindow.project().Stages.size(), 3u);
                    EXPECT_TRUE(mainWindow.document().IsModified());
                    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("game.zmk*"));
                    continue;
                }
                switch (command) {
                case Command::New:
                    EXPECT_FALSE(mainWindow.document().IsModified());
                    EXPECT_TRUE(mainWindow.project().Stages.empty());
                    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("untitled"));
                    break;
                case Command::Open:
                    EXPECT_FALSE(mainWindow.document().IsModified());
                    EXPECT_EQ(mainWindow.project().Stages.size(), 1u);
                    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("other.zmk"));
                    break;
                case Command::Quit:
                case Command::Close:
                    EXPECT_FALSE(mainWindow.isVisible());
                    break;
                }
            }
}

// Answering "save" is not enough to discard the project; the save must also succeed. Three ways of
// not saving are tried: a refusal, a cancelled file dialog and a path that cannot be written.
TEST_F(UnsavedChanges, ASaveThatDoesNotHappenKeepsTheProject) {
    struct Case {
        const char* name;
        int stages;
        const char* shownAfterQuestion; // what the save showed
    };
    // One stage is refused with a message before any file dialog appears. With two stages the save
    // gets as far as asking for a name, as the project is untitled, and no name is queued in
    // files.
    const Case cases[] = {
        {"refused: one stage", 1, "message"},
        {"its dialog cancelled", 2, "save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow mainWindow;
        mainWindow.show();
        for (int i = 0; i < c.stages; ++i)
            AddStage(mainWindow);
        dialogs->shown.clear();
        dialogs->choices = {QStringLiteral("保存")};
        NewMenuItem(mainWindow)->trigger();
        // Exactly two dialogs: the question, then the one from the save. A third would mean that
        // New went on after the save fell through. It also guards the access to shown[1].
        ASSERT_EQ(dialogs->shown.size(), 2u);
        EXPECT_EQ(dialogs->shown[1].kind, QString::fromUtf8(c.shownAfterQuestion));
        EXPECT_EQ(mainWindow.project().Stages.size(), size_t(c.stages)) << "nothing discarded";
        EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("untitled*"));
    }

    // A save that fails keeps the window open.
    MainWindow mainWindow;
    mainWindow.show();
    AddStage(mainWindow);
    AddStage(mainWindow);
    dialogs->choices = {QStringLiteral("保存")};
    // The folder does not exist, so the save gets a name but fails when it opens the file.
    dialogs->files = {dir.filePath(QStringLiteral("no/such/folder/x.zmk"))};
    mainWindow.close();
    EXPECT_TRUE(mainWindow.isVisible());
    // Takes the last dialog because shown still holds those of the loop above.
    EXPECT_TRUE(dialogs->shown.back().text.startsWith(
        QStringLiteral("保存用ファイルのオープンに失敗しました。\n")));
    EXPECT_TRUE(mainWindow.document().IsModified());
}

TEST_F(UnsavedChanges, TheCaptionMarksChangesUntilSavedOrUndone) {
    MainWindow mainWindow;
    mainWindow.show();
    const QString game = StageFile(QStringLiteral("game.zmk"), 2);
    ASSERT_EQ(mainWindow.document().Open(game).failure, Outcome::Failure::None);
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("game.zmk"));
    AddStage(mainWindow);
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("game.zmk*"));
    // Undoing the only change returns the project to what is on disk, so the mark must go even
    // though nothing was saved; redoing it brings the mark back.
    UndoMenuItem(mainWindow)->trigger();
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("game.zmk"));
    RedoMenuItem(mainWindow)->trigger();
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("game.zmk*"));
    SaveMenuItem(mainWindow)->trigger();
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("game.zmk"));
    EXPECT_EQ(StagesIn(game), 3);
}

TEST_F(UnsavedChanges, SaveWorksFromTheStageAndSettingsWindowsByItsKey) {
    MainWindow mainWindow;
    mainWindow.show();
    const QString game = StageFile(QStringLiteral("game.zmk"), 2);
    ASSERT_EQ(mainWindow.document().Open(game).failure, Outcome::Failure::None);
    // Opens a stage window and the settings window, so that both exist before the loop sends them
    // the key.
    StageList(mainWindow)->SelectPosition(0);
    EditStageButton(mainWindow)->click();
    StageWindow* stageWindow = StageWindowAt(mainWindow, 0);
    FileSettingsButton(mainWindow)->click();
    // Takes the platform's first binding for Save. value(0) gives an empty sequence where there is
    // none, and the assertion then stops the test before it sends a key that means nothing.
    const QKeySequence save = QKeySequence::keyBindings(QKeySequence::Save).value(0);
    ASSERT_FALSE(save.isEmpty());

    int expectedStages = 2;
    for (QWidget* window : {static_cast<QWidget*>(stageWindow),
                            static_cast<QWidget*>(Settings(mainWindow))}) {
        // Each round needs a change of its own: the count on disk goes 2, 3, 4, so a key that does
        // nothing in one window shows up as a count that is one short.
        AddStage(mainWindow);
        ++expectedStages;
        window->activateWindow();
        // Shortcuts are matched against the active window, and activation is asynchronous on many
        // platforms, so the key must wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keySequence(window, save);
        EXPECT_EQ(StagesIn(game), expectedStages) << window->windowTitle().toStdString();
        EXPECT_FALSE(mainWindow.document().IsModified());
    }
    // The project already has a file name, so saving by key asks for nothing.
    EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(UnsavedChanges, TheEditMenuTakesBackDeletedAndMovedStagesAndSettings) {
    MainWindow mainWindow;
    mainWindow.show();
    const QString game = StageFile(QStringLiteral("game.zmk"), 3);
    ASSERT_EQ(mainWindow.document().Open(game).failure, Outcome::Failure::None);
    ProjectDocument& document = mainWindow.document();
    // Kept as an address to follow the stage itself, not its position. The checks below rely on
    // undo bringing back the same object, not an equal copy.
    const Stage* second = &document.StageAt(1);

    // Work in the second stage's window, then the stage is deleted.
    StageList(mainWindow)->SelectPosition(1);
    EditStageButton(mainWindow)->click();
    document.SetStageText(*second, "work");
    StageList(mainWindow)->SelectPosition(1);
    DeleteStageButton(mainWindow)->click(); // the question is answered OK
    ASSERT_EQ(document.StageCount(), 2);
    EXPECT_EQ(UndoMenuItem(mainWindow)->text(), QStringLiteral("Undo(&U): ステージの削除"));

    UndoMenuItem(mainWindow)->trigger();
    ASSERT_EQ(document.StageCount(), 3);
    ASSERT_EQ(&document.StageAt(1), second);
    EXPECT_EQ(RedoMenuItem(mainWindow)->text(), QStringLiteral("Redo(&R): ステージの削除"));
    StageList(mainWindow)->SelectPosition(1);
    EditStageButton(mainWindow)->click();
    StageWindow* window = StageWindowAt(mainWindow, 1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Stage 2"));
    EXPECT_EQ(Parts(window).stageTextEdit()->toPlainText(), QStringLiteral("work"));
    EXPECT_TRUE(Parts(window).undoButton()->isEnabled()) << "its history came back with it";
    // Undoing the deletion left the text edit still in place. Taking that back in the stage's own
    // history is what makes the project equal to the file again.
    Parts(window).undoButton()->click();
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(ListModel(mainWindow)->rowCount(), 3);

    // Moved with the button, then a rule chosen in the settings window.
    StageList(mainWindow)->SelectPosition(0);
    // The first stage moves to position 1, which puts second at position 0. Undoing the move must
    // return it to 1.
    MoveDownButton(mainWindow)->click();
    FileSettingsButton(mainWindow)->click();
    SettingsWindowParts(*Settings(mainWindow)).ruleButtons[2]->click();
    EXPECT_EQ(UndoMenuItem(mainWindow)->text(), QStringLiteral("Undo(&U): ゲームルール"));
    // Undone by its key from the settings window.
    Settings(mainWindow)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Settings(mainWindow)));
    QTest::keySequence(Settings(mainWindow),
                       QKeySequence::keyBindings(QKeySequence::Undo).value(0));
    // The first undo takes back only the rule, the latest change; the menu then offers the move
    // that came before it.
    EXPECT_TRUE(SettingsWindowParts(*Settings(mainWindow)).ruleButtons[0]->isChecked());
    EXPECT_EQ(UndoMenuItem(mainWindow)->text(), QStringLiteral("Undo(&U): ステージの移動"));
    UndoMenuItem(mainWindow)->trigger();
    EXPECT_EQ(&document.StageAt(1), second);
    EXPECT_FALSE(document.IsModified());
    ASSERT_TRUE(document.Save(game));
    QFile file(game);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Project back;
    ASSERT_TRUE(ReadProject(file, back));
    // Compares the image bytes at position 1 to show that the restored stage also reaches the file
    // in its old place.
    EXPECT_EQ(back.Stages[1]->JpegData(), second->JpegData());
}

// The real file dialog, driven as a user would: a name that exists is typed, and the dialog asks
// before it gives that name back.
TEST_F(UnsavedChanges, SaveAsAsksBeforeReplacingAFile) {
    const QString existing = WriteFile(QStringLiteral("old.zmk"), "old contents");
    QWidget owner(nullptr, Qt::Window);
    owner.show();
    QtDialogs qtDialogs;
    for (const bool replace : {false, true}) {
        // Each round runs one whole dialog: first the replacement is declined and the dialog given
        // up, then it is confirmed.
        SCOPED_TRACE(replace);
        QString question;
        bool named = false;
        QTimer poll;
        // SaveFile blocks in the dialog's own event loop, so the user's part has to be played from
        // a timer that fires inside that loop. Each tick handles whichever modal widget is on top:
        // the question while it is open, otherwise the file dialog.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                question = box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // Reached after No: the question has closed and the file dialog is on top again
                // with the name already given. Without this flag the name would be accepted and
                // the question asked over and over.
                if (named) {
                    dialog->reject(); // the user gave up after saying no
                    return;
                }
                // The dialog may still be filling its name box as it lists the folder: type the
                // name until it stays, then accept.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                if (name->text() != existing) {
                    name->setText(existing);
                    return;
                }
                named = true;
                // Queued: the question it asks runs an event loop, in which this timer, still
                // in its slot, would never fire again.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        poll.start(10);
        const QString chosen = qtDialogs.SaveFile(
            &owner, QStringLiteral("Zanmoku File(*.zmk)|*.ZMK;*.zmk"), QStringLiteral("untitled"),
            QStringLiteral("zmk"));
        poll.stop();
        EXPECT_TRUE(question.contains(QStringLiteral("old.zmk"))) << question.toStdString();
        // Declining and then giving up must yield an empty name, so the caller has no path to
        // write to.
        EXPECT_EQ(chosen, replace ? existing : QString());
    }
}

} // namespace
