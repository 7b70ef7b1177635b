/*
 * Exercises the ways stages and projects get into the main window: the Add button, files dragged
 * from outside, the list's own drags, and the folders the file dialogs start in. A test queues
 * answers in the scripted dialogs, acts on real widgets, then checks the project's stages, the
 * undo steps and what was recorded in dialogs->shown. Drags are plain Qt events sent to a widget,
 * with no window system involved. Stages are told apart by colour, so the order of pictures can be
 * read from their pixels.
 */
#include "AppFixture.h"
#include "MainWindowParts.h"
#include "SettingsWindowParts.h"
#include "ZmkBuilder.h"
#include "app/MainWindow.h"
#include "app/StageListModel.h"
#include "app/StageListView.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/StageWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

using namespace MainWindowParts;

namespace {

// Pictures chosen or dropped together, keys in the stage list, files dropped from a file
// manager, and the folders the file dialogs open in.
class AddAndDropTest : public AppFixture {
protected:
    // Stages of 64 by 48 in the given colours, appended.
    void AddStages(MainWindow& mainWindow, const std::vector<QColor>& colours) {
        // The index goes into the file name to keep the pictures of one call apart. A failing
        // ASSERT_TRUE leaves this helper but not the test that called it, which then runs on with
        // fewer stages.
        for (size_t i = 0; i < colours.size(); ++i)
            ASSERT_TRUE(AddStageFromFile(mainWindow,
                Jpeg(QStringLiteral("base%1.jpg").arg(i), 64, 48, colours[i]), -1));
    }
    // One pixel speaks for the whole picture because the stages are single-coloured. The position
    // counts from 0 and is not checked, so the tests assert the number of stages before asking for
    // a colour.
    static QColor Colour(MainWindow& mainWindow, int position) {
        return mainWindow.project().Stages[size_t(position)]->ImageBuffer().pixelColor(8, 8);
    }
    // Whether the stage's picture is near colour (JPEG shifts it a little).
    static bool Is(MainWindow& mainWindow, int position, QColor colour) {
        // Each channel may be off by up to 23. A red stored as 254, 0, 0 still passes for Qt::red,
        // while yellow differs from red by 255 in green alone, so the test colours cannot be
        // confused.
        const QColor c = Colour(mainWindow, position);
        return std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
               std::abs(c.blue() - colour.blue()) < 24;
    }
    // Builds the list of file URLs that a file manager offers in a drag. The drag events merely
    // point to the data, so the caller has to keep the result alive until Drag returns.
    static std::unique_ptr<QMimeData> Files(const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }
    // A drag from outside as the window system delivers it over widget: enter and move, then
    // the drop unless only hovering. Whether the drop was taken.
    static bool Drag(QWidget* widget, QPoint point, const QMimeData* data, bool drop = true) {
        // The enter event must come first, since Qt passes moves and the drop on to the widget
        // that accepted the enter. Drop events start out ignored, so isAccepted() reports a
        // decision taken by a handler.
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        // Hovering ends without a leave event. The list stays in its dragged-over state, which
        // lets a test read DropIndicator() afterwards.
        if (!drop)
            return move.isAccepted();
        QDropEvent dropped(QPointF(point), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(widget, &dropped);
        // What a drop starts runs once the drop has ended.
        QCoreApplication::processEvents();
        return dropped.isAccepted();
    }
    // The rectangle is in viewport coordinates, so points taken from it fit a Drag sent to
    // ListPort and would be off for the list widget itself.
    static QRect ItemRect(MainWindow& mainWindow, int row) {
        return StageList(mainWindow)->visualRect(ListModel(mainWindow)->index(row, 0));
    }
    static QWidget* ListPort(MainWindow& mainWindow) { return StageList(mainWindow)->viewport(); }
};

TEST_F(AddAndDropTest, SeveralPicturesJoinInNameOrderAsOneStepAndTheRefusedAreToldOnce) {
    MainWindow mainWindow;
    AddStages(mainWindow, {Qt::red, Qt::green});
    StageList(mainWindow)->SelectPosition(1);
    // Forgets anything recorded while the stages were set up, so that shown[0] below is the dialog
    // opened by the click.
    dialogs->shown.clear();
    // Six files, out of name order: two can join and four are refused, each for a different
    // reason. The list is the scripted answer to the file dialog that the button opens.
    dialogs->fileLists.push_back({Jpeg(QStringLiteral("s10.jpg"), 64, 48, Qt::blue),
                                  Jpeg(QStringLiteral("wrong.jpg"), 48, 64),
                                  dir.filePath(QStringLiteral("missing.jpg")),
                                  Jpeg(QStringLiteral("s9.jpg"), 64, 48, Qt::yellow),
                                  WriteFile(QStringLiteral("text.jpg"), "not a picture"),
                                  CorruptJpeg(QStringLiteral("bad.jpg"))});
    AddStageButton(mainWindow)->click();

    ASSERT_EQ(dialogs->shown.size(), 2u) << "one message for every refusal";
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs->shown[0].filter,
              QStringLiteral("JPEG Image(*.jpg)|*.JPG;*.jpg;*.JPEG;*.jpeg"));
    const ScriptedDialogs::Shown& told = dialogs->shown[1];
    EXPECT_EQ(told.kind, QStringLiteral("message"));
    EXPECT_EQ(told.owner, &mainWindow);
    EXPECT_EQ(told.caption, QStringLiteral("Stagewright"));
    // Six lines are the heading, an empty line and one line for each of the four refused files.
    const QStringList lines = told.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6) << told.text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("次のファイルは追加できませんでした。"));
    EXPECT_EQ(lines[1], QString());
    // By name, each with what adding it alone would have said.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("bad.jpg: JPEG data error")))
        << lines[2].toStdString();
    // Only the start and the end of this line are checked; the wording between them is left open.
    EXPECT_TRUE(lines[2].endsWith(QLatin1Char('.')));
    EXPECT_EQ(lines[3], QStringLiteral("missing.jpg: そのファイルは開けません。"));
    EXPECT_EQ(lines[4], QStringLiteral("text.jpg: JPEGファイルではありません。"));
    EXPECT_EQ(lines[5], QStringLiteral("wrong.jpg: 画像のサイズが異なります。"));

    // The pictures go in at the selected position 1 and push green from 1 to 3. Names compare by
    // number: plain text order would put s10 before s9, because the character 1 sorts before 9.
    ASSERT_EQ(mainWindow.project().Stages.size(), 4u);
    EXPECT_TRUE(Is(mainWindow, 0, Qt::red));
    EXPECT_TRUE(Is(mainWindow, 1, Qt::yellow)) << "s9 before s10";
    EXPECT_TRUE(Is(mainWindow, 2, Qt::blue));
    EXPECT_TRUE(Is(mainWindow, 3, Qt::green));
    EXPECT_EQ(UndoMenuItem(mainWindow)->text(), QStringLiteral("Undo(&U): ステージの追加"));
    // A single undo has to take both pictures out, from four stages to two, and bring green back
    // to position 1.
    UndoMenuItem(mainWindow)->trigger();
    ASSERT_EQ(mainWindow.project().Stages.size(), 2u) << "undone together";
    EXPECT_TRUE(Is(mainWindow, 1, Qt::green));

    // In an empty project the first by name sets the size; nothing that may join adds nothing.
    MainWindow empty;
    dialogs->shown.clear();
    // The dialog lists b.jpg first, but a.jpg comes first by name. Its 48 by 64 becomes the
    // project's size, and b.jpg with 64 by 48 no longer fits.
    dialogs->fileLists.push_back({Jpeg(QStringLiteral("b.jpg"), 64, 48, Qt::blue),
                                  Jpeg(QStringLiteral("a.jpg"), 48, 64, Qt::red)});
    AddStageButton(empty)->click();
    ASSERT_EQ(empty.project().Stages.size(), 1u);
    EXPECT_TRUE(Is(empty, 0, Qt::red));
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_TRUE(
        dialogs->shown[1].text.endsWith(QStringLiteral("\nb.jpg: 画像のサイズが異なります。")));
    dialogs->fileLists.push_back(
        {WriteFile(QStringLiteral("x.jpg"), "x"), WriteFile(QStringLiteral("y.jpg"), "y")});
    AddStageButton(empty)->click();
    EXPECT_EQ(empty.project().Stages.size(), 1u);
    // The one step is the adding of a.jpg. An attempt in which no file could join must not leave
    // an empty step to undo.
    EXPECT_EQ(empty.document().projectHistory().Steps(), 1u);
}

TEST_F(AddAndDropTest, DeleteAndEnterInTheListActAsTheirButtons) {
    struct Case {
        const char* name;
        Qt::Key key;
        bool selected;
        // Scripted replies to the yes-or-no question, true for OK. Cases in which nothing may be
        // asked leave it empty.
        std::deque<bool> answers;
        size_t questions;
        size_t stagesAfter;
        bool windowShown;
    };
    // Each case starts with two stages, so one stage afterwards means deleted and two means kept.
    const Case cases[] = {
        {"delete, OK", Qt::Key_Delete, true, {true}, 1, 1, false},
        {"delete, cancel", Qt::Key_Delete, true, {false}, 1, 2, false},
        {"delete, nothing selected", Qt::Key_Delete, false, {}, 0, 2, false},
        {"return", Qt::Key_Return, true, {}, 0, 2, true},
        {"enter", Qt::Key_Enter, true, {}, 0, 2, true},
        {"enter, nothing selected", Qt::Key_Enter, false, {}, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow mainWindow;
        AddStages(mainWindow, {Qt::red, Qt::green});
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        StageList(mainWindow)->setFocus();
        // Position -1 stands for no selection, in which case the keys must do nothing at all.
        StageList(mainWindow)->SelectPosition(c.selected ? 1 : -1);
        dialogs->shown.clear();
        dialogs->answers = c.answers;
        QTest::keyClick(StageList(mainWindow), c.key);

        // Fatal on purpose: the block below reads shown[0], which does not exist if the question
        // was not asked.
        ASSERT_EQ(dialogs->shown.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("本当に削除しますか？"));
            EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("SWright"));
            EXPECT_EQ(dialogs->shown[0].buttons, Dialogs::Buttons::OkCancel);
        }
        ASSERT_EQ(mainWindow.project().Stages.size(), c.stagesAfter);
        // The selection is on position 1, so red at position 0 has to survive every case, the
        // deletion included.
        EXPECT_TRUE(Is(mainWindow, 0, Qt::red));
        // The pointer may be null, for instance when the stage at position 1 has just been
        // deleted. The comparison below counts that as not shown.
        StageWindow* window = StageWindowAt(mainWindow, 1);
        EXPECT_EQ(window && window->isVisible(), c.windowShown);
    }
}

TEST_F(AddAndDropTest, DroppedPicturesJoinWhereTheLineShowsAsOneStep) {
    struct Case {
        const char* name;
        std::function<QPoint(MainWindow&)> at;
        int position; // where the first dropped stage goes
    };
    // The nearer edge of an item decides. The lower half of the first and the upper half of the
    // second mean the same border and both give position 1, while a point below the last item
    // appends at position 2.
    const Case cases[] = {
        {"upper half of the first",
         [](MainWindow& w) { return ItemRect(w, 0).topLeft() + QPoint(5, 5); }, 0},
        {"lower half of the first",
         [](MainWindow& w) { return ItemRect(w, 0).bottomLeft() + QPoint(5, -5); }, 1},
        {"upper half of the second",
         [](MainWindow& w) { return ItemRect(w, 1).topLeft() + QPoint(5, 5); }, 1},
        {"below the items",
         [](MainWindow& w) { return ItemRect(w, 1).bottomLeft() + QPoint(5, 40); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow mainWindow;
        AddStages(mainWindow, {Qt::red, Qt::green});
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        // P1.JPEG is handed over second but must end up first, so the order comes from the names
        // and not from the drag. Its upper-case extension must count as a picture too.
        const std::unique_ptr<QMimeData> data =
            Files({Jpeg(QStringLiteral("p2.jpg"), 64, 48, Qt::yellow),
                   Jpeg(QStringLiteral("P1.JPEG"), 64, 48, Qt::blue)});
        const QPoint at = c.at(mainWindow);

        // Hovering shows the line on the border the pictures will go to.
        ASSERT_TRUE(Drag(ListPort(mainWindow), at, data.get(), false));
        const QRect line = StageList(mainWindow)->DropIndicator();
        ASSERT_FALSE(line.isNull());
        // Positions 0 and 1 have an item whose top is the border. Position 2 has none, so the
        // border is taken from the last item: QRect::bottom() is the last row inside it, and a top
        // of 0 with a height of 50 gives 49, hence the added 1.
        const int border = c.position < 2 ? ItemRect(mainWindow, c.position).top()
                                          : ItemRect(mainWindow, 1).bottom() + 1;
        // The line may lie on either side of the border, so the pixel row on it and the one above
        // both count.
        EXPECT_TRUE(line.contains(QPoint(10, border)) || line.contains(QPoint(10, border - 1)))
            << line.y() << " " << border;
        // Read after the two base stages were added. The drop of two pictures may then raise the
        // count by one step, not two.
        const size_t before = mainWindow.document().projectHistory().Steps();

        ASSERT_TRUE(Drag(ListPort(mainWindow), at, data.get()));
        EXPECT_TRUE(StageList(mainWindow)->DropIndicator().isNull()) << "gone with the drop";
        ASSERT_EQ(mainWindow.project().Stages.size(), 4u);
        // With position 1 the stages end up as red, blue, yellow, green.
        EXPECT_TRUE(Is(mainWindow, c.position, Qt::blue)) << "P1 before p2";
        EXPECT_TRUE(Is(mainWindow, c.position + 1, Qt::yellow));
        EXPECT_EQ(mainWindow.document().projectHistory().Steps(), before + 1);
        EXPECT_TRUE(dialogs->shown.empty());
    }
}

TEST_F(AddAndDropTest, DroppedPicturesFollowTheRulesOfAdd) {
    MainWindow mainWindow;
    AddStages(mainWindow, {Qt::red});
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // One dropped picture says what Add says; a file that is no picture by name is not taken.
    const std::unique_ptr<QMimeData> wrong = Files({Jpeg(QStringLiteral("w.jpg"), 48, 64)});
    // The drop itself is taken, because the name promises a picture. The size is found not to fit
    // afterwards, and the message is the bare sentence without a file name, unlike the list shown
    // for several files.
    ASSERT_TRUE(Drag(ListPort(mainWindow), ItemRect(mainWindow, 0).center(), wrong.get()));
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("画像のサイズが異なります。"));
    const std::unique_ptr<QMimeData> text = Files({WriteFile(QStringLiteral("a.txt"), "text")});
    // Here the refusal comes while still hovering, so no line may invite a drop.
    EXPECT_FALSE(Drag(ListPort(mainWindow), ItemRect(mainWindow, 0).center(), text.get(), false));
    EXPECT_TRUE(StageList(mainWindow)->DropIndicator().isNull());
    EXPECT_EQ(mainWindow.project().Stages.size(), 1u);
}

TEST_F(AddAndDropTest, FilesDroppedWithPicturesAreNamedWithTheRefusedOnes) {
    struct Case {
        const char* name;
        QStringList dropped; // made in the test's folder; .jpg ones are pictures of the stage size
        QStringList told;    // the lines after the first two, empty when nothing is told
        size_t added;
    };
    // Dropped files that are not pictures by name are told along with the pictures that failed,
    // all sorted by name: z.png, wrong.jpg and a.zmk are listed as a, wrong, z. A project file
    // among pictures is refused like the others and not opened. The list form is used even for a
    // single refusal when several files were dropped.
    const Case cases[] = {
        {"one picture and a text",
         {QStringLiteral("p.jpg"), QStringLiteral("notes.txt")},
         {QStringLiteral("notes.txt: JPEGファイルではありません。")},
         1},
        {"a picture of the wrong size among others, by name",
         {QStringLiteral("z.png"), QStringLiteral("q.jpg"), QStringLiteral("wrong.jpg"),
          QStringLiteral("a.zmk")},
         {QStringLiteral("a.zmk: JPEGファイルではありません。"),
          QStringLiteral("wrong.jpg: 画像のサイズが異なります。"),
          QStringLiteral("z.png: JPEGファイルではありません。")},
         1},
        {"pictures alone", {QStringLiteral("p.jpg"), QStringLiteral("q.jpg")}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow mainWindow;
        AddStages(mainWindow, {Qt::red});
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        dialogs->shown.clear();
        QStringList paths;
        // The name decides what is written. wrong.jpg has to be tested before the general .jpg
        // ending, or it would be made in the stage size and be accepted.
        for (const QString& name : c.dropped)
            paths << (name == QStringLiteral("wrong.jpg")     ? Jpeg(name, 48, 64)
                      : name.endsWith(QStringLiteral(".jpg")) ? Jpeg(name, 64, 48, Qt::blue)
                                                              : WriteFile(name, "not a picture"));
        const std::unique_ptr<QMimeData> data = Files(paths);
        ASSERT_TRUE(Drag(ListPort(mainWindow), ItemRect(mainWindow, 0).center(), data.get()));
        EXPECT_EQ(mainWindow.project().Stages.size(), 1 + c.added);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(dialogs->shown.empty());
            continue;
        }
        ASSERT_EQ(dialogs->shown.size(), 1u) << "one message for every refusal";
        EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("Stagewright"));
        // Compares the complete message, so an additional line or another order fails as well.
        EXPECT_EQ(dialogs->shown[0].text,
                  QStringLiteral("次のファイルは追加できませんでした。\n\n") +
                      c.told.join(QLatin1Char('\n')));
    }
}

TEST_F(AddAndDropTest, TheListShowsWhereItsOwnDragLands) {
    MainWindow mainWindow;
    AddStages(mainWindow, {Qt::red, Qt::green, Qt::blue});
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    const StageListModel* model = ListModel(mainWindow);
    struct Case {
        int from, over;
        int border; // the line's border: above this row's item, -1 for none
    };
    // Going down the stage ends below the target, going up above it; onto itself nothing moves.
    const Case cases[] = {{0, 1, 2}, {0, 2, 3}, {2, 0, 0}, {2, 1, 1}, {1, 1, -1}};
    // The cases share one window because they only hover; without a drop the stages keep their
    // order from case to case.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " over " << c.over);
        // mimeData() gives the new object to its caller, so the unique_ptr has to free it. Data
        // made by the model is what marks the drag as the list's own.
        const std::unique_ptr<QMimeData> data(model->mimeData({model->index(c.from, 0)}));
        ASSERT_TRUE(
            Drag(ListPort(mainWindow), ItemRect(mainWindow, c.over).center(), data.get(), false));
        const QRect line = StageList(mainWindow)->DropIndicator();
        // For a stage over itself the drag is still accepted, as asserted above, but no line is
        // drawn.
        if (c.border < 0) {
            EXPECT_TRUE(line.isNull());
            continue;
        }
        // Borders 0 to 2 are the tops of the three items. Border 3, reached by dragging stage 0
        // over stage 2, lies just below the last one.
        const int y = c.border < 3 ? ItemRect(mainWindow, c.border).top()
                                   : ItemRect(mainWindow, 2).bottom() + 1;
        EXPECT_TRUE(line.contains(QPoint(10, y)) || line.contains(QPoint(10, y - 1))) << line.y();
    }
    // Below the items nothing moves, and nothing is shown.
    const std::unique_ptr<QMimeData> data(model->mimeData({model->index(0, 0)}));
    ASSERT_TRUE(Drag(ListPort(mainWindow), ItemRect(mainWindow, 2).bottomLeft() + QPoint(5, 30),
                     data.get(), false));
    EXPECT_TRUE(StageList(mainWindow)->DropIndicator().isNull());
    QDragLeaveEvent leave;
    QApplication::sendEvent(ListPort(mainWindow), &leave);
    EXPECT_TRUE(StageList(mainWindow)->DropIndicator().isNull());
}

TEST_F(AddAndDropTest, ADroppedProjectFileOpensAfterTheQuestionOfUnsavedChanges) {
    // The upper-case extension must be recognised as a project. Two stages are put in so that an
    // opened file can be told from the single stage a case may start with.
    const QString file = WriteFile(QStringLiteral("game.ZMK"),
                                   Fixtures::ZmkBuilder()
                                       .Headers(2)
                                       .StagePicture(1, Fixtures::MakeJpeg(32, 24, Qt::red))
                                       .StagePicture(2, Fixtures::MakeJpeg(32, 24, Qt::blue))
                                       .End()
                                       .Bytes());
    struct Case {
        const char* name;
        const char* answer; // to the question of unsaved changes; null: not asked
        QWidget* (*target)(MainWindow&);
        bool opened;
    };
    const Case cases[] = {
        {"on the list, unchanged", nullptr, [](MainWindow& w) -> QWidget* { return ListPort(w); },
         true},
        {"on the window, discarding", "保存しない",
         [](MainWindow& w) -> QWidget* { return w.centralWidget(); }, true},
        {"on the list, cancelled", "キャンセル",
         [](MainWindow& w) -> QWidget* { return ListPort(w); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow mainWindow;
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        // The added stage is the unsaved change that makes the window ask. The case without an
        // answer leaves the project untouched, so opening must go ahead unasked.
        if (c.answer) {
            AddStages(mainWindow, {Qt::green});
            dialogs->choices.push_back(QString::fromUtf8(c.answer));
        }
        dialogs->shown.clear();
        const std::unique_ptr<QMimeData> data = Files({file});
        // The drop counts as taken even in the case that is cancelled; the answer to the question
        // affects the opening alone.
        ASSERT_TRUE(Drag(c.target(mainWindow), QPoint(20, 20), data.get()));
        ASSERT_EQ(dialogs->shown.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("変更を保存しますか？"));
        }
        EXPECT_EQ(mainWindow.document().FilePath() == file, c.opened);
        // After opening, the count is the file's two stages: the green one has been replaced, as
        // joining would give three. After cancelling, the green one is still there.
        EXPECT_EQ(mainWindow.project().Stages.size(), c.opened ? 2u : 1u);
    }

    // Two files, or a file that is no project by name, are not taken.
    MainWindow mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    const std::unique_ptr<QMimeData> two = Files({file, file});
    EXPECT_FALSE(Drag(mainWindow.centralWidget(), QPoint(20, 20), two.get(), false));
    const std::unique_ptr<QMimeData> other = Files({WriteFile(QStringLiteral("game.txt"), "x")});
    EXPECT_FALSE(Drag(mainWindow.centralWidget(), QPoint(20, 20), other.get(), false));
}

TEST_F(AddAndDropTest, PicturesAndProjectsEachOpenWhereTheLastOneWasChosen) {
    QDir(dir.path()).mkpath(QStringLiteral("pictures"));
    QDir(dir.path()).mkpath(QStringLiteral("projects"));
    const QString pictures = dir.filePath(QStringLiteral("pictures"));
    const QString projects = dir.filePath(QStringLiteral("projects"));
    MainWindow mainWindow;
    // Gives the folder that the latest dialog was opened with. At least one dialog must have been
    // recorded, since back() on an empty list is undefined.
    const auto lastFolder = [this] { return dialogs->shown.back().folder; };

    AddStageButton(mainWindow)->click();
    EXPECT_EQ(lastFolder(), QString()) << "nothing chosen yet";
    dialogs->files.push_back(Jpeg(QStringLiteral("pictures/a.jpg"), 64, 48));
    // This click chooses the file. Its folder becomes visible with the next dialog, because a
    // dialog records where it started and not where the choice was made.
    AddStageButton(mainWindow)->click();
    AddStageButton(mainWindow)->click(); // cancelled: the folder stays
    EXPECT_EQ(lastFolder(), pictures);
    OpenMenuItem(mainWindow)->trigger();
    EXPECT_EQ(lastFolder(), QString()) << "projects have a folder of their own";
    SettingsWindowParts(*Settings(mainWindow)).readPictureButton->click();
    EXPECT_EQ(lastFolder(), pictures) << "the about picture is a picture";

    // Added by path and not through a dialog. The file lies outside the pictures folder, yet the
    // Add dialog further down must still start in pictures, so such an add must not move the
    // remembered folder.
    ASSERT_TRUE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("b.jpg"), 64, 48), -1));
    dialogs->choices.push_back(QStringLiteral("保存しない"));
    dialogs->files.push_back(dir.filePath(QStringLiteral("projects/none.zmk")));
    OpenMenuItem(mainWindow)->trigger(); // the file is missing; the folder was chosen
    dialogs->shown.clear();
    OpenMenuItem(mainWindow)->trigger();
    EXPECT_EQ(lastFolder(), projects);
    AddStageButton(mainWindow)->click();
    EXPECT_EQ(lastFolder(), pictures);
    ASSERT_TRUE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("c.jpg"), 64, 48), -1));
    ASSERT_TRUE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("d.jpg"), 64, 48), -1));
    // Save As has had no choice of its own so far, so starting in projects shows that it shares
    // the folder with Open. The kind is checked too, to be sure that the latest dialog is the save
    // dialog.
    SaveAsMenuItem(mainWindow)->trigger();
    EXPECT_EQ(dialogs->shown.back().kind, QStringLiteral("save"));
    EXPECT_EQ(lastFolder(), projects);
}

} // namespace
