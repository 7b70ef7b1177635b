#include "AppFixture.h"
#include "StageListBox.h"
#include "StageListDelegate.h"
#include "StagewrightError.h"
#include "StandardError.h"
#include "MainWindow.h"
#include "ProgressWindow.h"
#include "settings/SettingsWindow.h"
#include "stage/StageWindow.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <vector>

namespace {

class MainWindowTest : public AppFixture {
protected:
    // Adds stages of the given colours (all 64 by 48), appending each.
    void AddStages(MainWindow& form, const std::vector<QColor>& colours) {
        for (size_t i = 0; i < colours.size(); ++i) {
            const QString path = Jpeg(QStringLiteral("s%1.jpg").arg(i), 64, 48, colours[i]);
            ASSERT_TRUE(form.AddStageFromFile(path, -1));
        }
    }
    static std::vector<const Stage*> Order(MainWindow& form) {
        std::vector<const Stage*> order;
        for (const auto& s : form.GetProject().Stages)
            order.push_back(s.get());
        return order;
    }
    static QStringList ItemTexts(MainWindow& form) {
        QStringList texts;
        for (int i = 0; i < form.StageList->count(); ++i)
            texts << form.StageList->item(i)->text();
        return texts;
    }
    // A drag over the list as the window system delivers it: enter, move, drop.
    static void DropAt(MainWindow& form, QPoint point, QMimeData* data) {
        QDragEnterEvent enter(point, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.StageList->viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.StageList->viewport(), &move);
        QDropEvent drop(QPointF(point), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.StageList->viewport(), &drop);
    }
    static QPoint ItemCentre(MainWindow& form, int row) {
        return form.StageList->visualItemRect(form.StageList->item(row)).center();
    }
};

TEST_F(MainWindowTest, StartsWithCaptionLayoutMenuAndHiddenWindows) {
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("グーチョキ工房"));
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(form.windowTitle(), QStringLiteral("untitled"));
    EXPECT_EQ(form.CurrentFile(), QStringLiteral("untitled"));
    EXPECT_EQ(form.centralWidget()->size(), QSize(287, 412));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the user cannot resize it";
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(form.font().pixelSize(), 12);

    // The File menu, items and separators top to bottom, no shortcuts.
    const QList<QAction*> menus = form.menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("File(&F)"));
    QStringList items;
    for (QAction* a : menus[0]->menu()->actions()) {
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_TRUE(a->shortcut().isEmpty());
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("New(&N)"), QStringLiteral("Open(&O)"),
                                  QStringLiteral("-"), QStringLiteral("Save(&S)"),
                                  QStringLiteral("SaveAs(&A)"), QStringLiteral("-"),
                                  QStringLiteral("Quit(&Q)")}));

    EXPECT_EQ(form.StageList->count(), 0);
    ASSERT_NE(form.settingsWindow(), nullptr);
    EXPECT_FALSE(form.settingsWindow()->isVisible());
    EXPECT_EQ(form.settingsWindow()->parentWidget(), &form);

    ProgressWindow* progress = form.progressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(progress->parentWidget(), &form);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("ファイルを読み込んでいます"));
    EXPECT_EQ(progress->size(), QSize(255, 42));
    EXPECT_EQ(progress->ProgressBar->geometry(), QRect(8, 8, 241, 25));
    EXPECT_EQ(progress->ProgressBar->minimum(), 0);
    EXPECT_EQ(progress->ProgressBar->maximum(), 100);
    EXPECT_FALSE(progress->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(progress->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainWindowTest, ListAndButtonsHaveTheirPlacesCaptionsAndTabOrder) {
    MainWindow form;
    EXPECT_EQ(form.StageList->geometry(), QRect(0, 0, 185, 409));
    struct Row {
        QPushButton* button;
        const char* caption;
        QRect geometry;
    };
    const Row rows[] = {
        {form.BtnAdd, "ステージの追加", QRect(192, 0, 89, 25)},
        {form.BtnDel, "ステージの削除", QRect(192, 32, 89, 25)},
        {form.BtnEdit, "ステージの設定", QRect(192, 64, 89, 25)},
        {form.BtnUp, "↑", QRect(192, 104, 89, 25)},
        {form.BtnDown, "↓", QRect(192, 136, 89, 25)},
        {form.BtnProperty, "ファイルの設定", QRect(192, 176, 89, 25)},
    };
    auto nextTabStop = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    QWidget* previous = form.StageList;
    for (const Row& row : rows) {
        EXPECT_EQ(row.button->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(row.button->geometry(), row.geometry) << row.caption;
        EXPECT_EQ(nextTabStop(previous), row.button) << row.caption;
        previous = row.button;
    }
}

TEST_F(MainWindowTest, ListDrawsThumbnailsOnTheSelectionColourAndNoText) {
    MainWindow form;
    AddStages(form, {QColor(255, 0, 0), QColor(0, 0, 255)});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.StageList->SelectPosition(1);

    ASSERT_EQ(form.StageList->count(), 2);
    const QRect first = form.StageList->visualItemRect(form.StageList->item(0));
    const QRect second = form.StageList->visualItemRect(form.StageList->item(1));
    EXPECT_EQ(first.height(), StageListDelegate::kItemHeight);
    EXPECT_EQ(second.top(), first.top() + 84);

    const QImage shot = form.StageList->viewport()->grab().toImage();
    const QColor base = form.StageList->palette().color(QPalette::Base);
    const QColor highlight = form.StageList->palette().color(QPalette::Highlight);
    ASSERT_NE(base, highlight);
    // Thumbnail: 64x48 stretched to 80x60 at (left + 2, top + 2), white below it.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    };
    EXPECT_TRUE(near(shot.pixelColor(first.topLeft() + QPoint(2, 2)), Qt::red));
    EXPECT_TRUE(near(shot.pixelColor(first.topLeft() + QPoint(81, 61)), Qt::red));
    EXPECT_EQ(shot.pixelColor(first.topLeft() + QPoint(40, 70)), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(first.topLeft() + QPoint(1, 1)), base);
    EXPECT_TRUE(near(shot.pixelColor(second.topLeft() + QPoint(2, 2)), Qt::blue));
    // Right of the thumbnail only the background: the item text "Stage1" is not drawn.
    for (int y = first.top() + 4; y < first.bottom() - 4; ++y)
        for (int x = first.left() + 86; x < first.right() - 4; ++x)
            ASSERT_EQ(shot.pixelColor(x, y), base) << x << "," << y;
    for (int y = second.top() + 4; y < second.bottom() - 4; ++y)
        for (int x = second.left() + 86; x < second.right() - 4; ++x)
            ASSERT_EQ(shot.pixelColor(x, y), highlight) << x << "," << y;
}

TEST_F(MainWindowTest, AddInsertsBeforeTheSelectionOrAppendsAndRenumbers) {
    MainWindow form;
    AddStages(form, {Qt::red, Qt::green, Qt::blue});
    EXPECT_EQ(ItemTexts(form), (QStringList{QStringLiteral("Stage1"), QStringLiteral("Stage2"),
                                            QStringLiteral("Stage3")}));
    const auto before = Order(form);
    // The windows of stages 2 and 3 are shown; they must follow their new numbers.
    for (int i : {1, 2}) {
        form.StageList->SelectPosition(i);
        form.BtnEdit->click();
    }
    QPointer<StageWindow> window2 = form.stageWindow(1);
    QPointer<StageWindow> window3 = form.stageWindow(2);
    ASSERT_TRUE(window2 && window3);
    EXPECT_EQ(window2->windowTitle(), QStringLiteral("Stage 2"));

    form.StageList->SelectPosition(1);
    dialogs->files.push_back(Jpeg(QStringLiteral("new.jpg"), 64, 48, Qt::yellow));
    form.BtnAdd->click();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs->shown[0].filter,
              QStringLiteral("JPEG Image(*.jpg)|*.JPG;*.jpg;*.JPEG;*.jpeg"));

    const auto after = Order(form);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[1]);
    EXPECT_EQ(after[3], before[2]);
    EXPECT_EQ(window2->windowTitle(), QStringLiteral("Stage 3"));
    EXPECT_EQ(window3->windowTitle(), QStringLiteral("Stage 4"));
    EXPECT_TRUE(window2->isVisible());
    EXPECT_EQ(ItemTexts(form).last(), QStringLiteral("Stage4"));
    EXPECT_EQ(form.StageList->SelectedPosition(), -1);

    // Nothing selected: appended.
    dialogs->files.push_back(Jpeg(QStringLiteral("last.jpg"), 64, 48, Qt::cyan));
    form.BtnAdd->click();
    ASSERT_EQ(form.GetProject().Stages.size(), 5u);
    EXPECT_EQ(Order(form).front(), before[0]);
    EXPECT_EQ(form.StageList->SelectedPosition(), -1);

    // A cancelled dialog adds nothing.
    form.BtnAdd->click();
    EXPECT_EQ(form.GetProject().Stages.size(), 5u);
}

TEST_F(MainWindowTest, TheFirstStageGovernsThePictureSize) {
    MainWindow form;
    ASSERT_TRUE(form.AddStageFromFile(Jpeg(QStringLiteral("tall.jpg"), 48, 64), -1));
    EXPECT_FALSE(form.AddStageFromFile(Jpeg(QStringLiteral("wide.jpg"), 64, 48), -1));
    // Compared with stage 1 even when inserting elsewhere; after stage 1 goes, the next governs.
    ASSERT_TRUE(form.AddStageFromFile(Jpeg(QStringLiteral("tall2.jpg"), 48, 64), 0));
    form.DeleteStage(0);
    form.DeleteStage(0);
    ASSERT_TRUE(form.AddStageFromFile(Jpeg(QStringLiteral("any.jpg"), 64, 48), -1));
    EXPECT_TRUE(form.AddStageFromFile(Jpeg(QStringLiteral("same.jpg"), 64, 48), -1));
    EXPECT_EQ(form.GetProject().Stages.size(), 2u);
}

TEST_F(MainWindowTest, AddFailuresShowTheirMessageAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<QString()> file;
        const char* kind;
        const char* text;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"missing", [this] { return dir.filePath(QStringLiteral("none.jpg")); }, "message",
         "そのファイルは開けません。", "Stagewright"},
        {"directory", [this] { return dir.path(); }, "message", "そのファイルは開けません。",
         "Stagewright"},
        {"fifo", [this] { return Fifo(QStringLiteral("pipe.jpg")); }, "message",
         "そのファイルは開けません。", "Stagewright"},
        {"text",
         [this] { return WriteFile(QStringLiteral("text.jpg"), "this is not a picture\r\n"); },
         "message", "JPEGファイルではありません。", "SWright"},
        {"empty", [this] { return WriteFile(QStringLiteral("empty.jpg"), {}); }, "message",
         "JPEGファイルではありません。", "SWright"},
        {"size", [this] { return Jpeg(QStringLiteral("big.jpg"), 48, 64); }, "message",
         "画像のサイズが異なります。", "Stagewright"},
        {"short read", [] { return ShortReadFile(); }, "message",
         "画像読み込み時に矛盾が発生しました。", "SWright"},
        {"corrupt", [this] { return CorruptJpeg(QStringLiteral("bad.jpg")); }, "error", nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow form;
        AddStages(form, {Qt::red, Qt::green});
        form.StageList->SelectPosition(1);
        const auto before = Order(form);
        dialogs->shown.clear();
        const QString path = c.file();
        if (path.isEmpty())
            continue; // no such file on this system
        dialogs->files.push_back(path);
        form.BtnAdd->click();

        ASSERT_EQ(dialogs->shown.size(), 2u);
        const ScriptedDialogs::Shown& shown = dialogs->shown[1];
        EXPECT_EQ(shown.kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(shown.owner, &form);
        EXPECT_EQ(shown.buttons, Dialogs::Buttons::Ok);
        if (c.text) {
            EXPECT_EQ(shown.text, QString::fromUtf8(c.text));
            EXPECT_EQ(shown.caption, QString::fromUtf8(c.caption));
        } else {
            // The decoder's own message, with the standard box's full stop.
            EXPECT_TRUE(shown.text.startsWith(QStringLiteral("JPEG data error")))
                << shown.text.toStdString();
            EXPECT_TRUE(shown.text.endsWith(QLatin1Char('.')));
        }
        EXPECT_EQ(Order(form), before);
        EXPECT_EQ(ItemTexts(form),
                  (QStringList{QStringLiteral("Stage1"), QStringLiteral("Stage2")}));
    }
}

TEST_F(MainWindowTest, DeleteAsksAndRemovesOnlyOnOk) {
    MainWindow form;
    AddStages(form, {Qt::red, Qt::green, Qt::blue});
    const auto before = Order(form);
    form.StageList->SelectPosition(1);
    form.BtnEdit->click();
    QPointer<StageWindow> window = form.stageWindow(1);
    ASSERT_TRUE(window && window->isVisible());

    dialogs->answers.push_back(false);
    form.BtnDel->click();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("本当に削除しますか？"));
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("SWright"));
    EXPECT_EQ(dialogs->shown[0].buttons, Dialogs::Buttons::OkCancel);
    EXPECT_EQ(dialogs->shown[0].owner, &form);
    EXPECT_EQ(Order(form), before);

    dialogs->answers.push_back(true);
    form.BtnDel->click();
    EXPECT_EQ(Order(form), (std::vector<const Stage*>{before[0], before[2]}));
    EXPECT_TRUE(window.isNull()) << "the deleted stage's window goes with it";
    EXPECT_EQ(ItemTexts(form), (QStringList{QStringLiteral("Stage1"), QStringLiteral("Stage2")}));
    EXPECT_EQ(form.StageList->SelectedPosition(), -1);

    // Without a selection nothing is asked.
    dialogs->shown.clear();
    form.BtnDel->click();
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(form.GetProject().Stages.size(), 2u);
}

TEST_F(MainWindowTest, UpDownAndDropMoveAndSelect) {
    enum class Op { Up, Down, DropOnItem, DropBelow };
    struct Case {
        const char* name;
        int selected;
        Op op;
        int target; // item to drop on
        std::vector<int> order;
        int selectedAfter;
    };
    const std::vector<Case> cases = {
        {"up on stage 3", 2, Op::Up, 0, {0, 2, 1, 3}, 1},
        {"up on stage 1", 0, Op::Up, 0, {0, 1, 2, 3}, 0},
        {"up without selection", -1, Op::Up, 0, {0, 1, 2, 3}, -1},
        {"down on stage 2", 1, Op::Down, 0, {0, 2, 1, 3}, 2},
        {"down on the last", 3, Op::Down, 0, {0, 1, 2, 3}, 3},
        {"down without selection", -1, Op::Down, 0, {0, 1, 2, 3}, -1},
        {"drag 1 onto 4", 0, Op::DropOnItem, 3, {1, 2, 3, 0}, 3},
        {"drag 4 onto 2", 3, Op::DropOnItem, 1, {0, 3, 1, 2}, 1},
        {"drag onto itself", 2, Op::DropOnItem, 2, {0, 1, 2, 3}, 2},
        {"drop below the last", 1, Op::DropBelow, 0, {0, 1, 2, 3}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow form;
        form.show();
        AddStages(form, {Qt::red, Qt::green, Qt::blue, Qt::yellow});
        const auto before = Order(form);
        form.StageList->SelectPosition(c.selected);
        switch (c.op) {
        case Op::Up:
            form.BtnUp->click();
            break;
        case Op::Down:
            form.BtnDown->click();
            break;
        case Op::DropOnItem:
            DropAt(form, ItemCentre(form, c.target), form.StageList->CreateDragData());
            break;
        case Op::DropBelow:
            DropAt(form, QPoint(20, 4 * 84 + 30), form.StageList->CreateDragData());
            break;
        }
        std::vector<const Stage*> expected;
        for (int i : c.order)
            expected.push_back(before[size_t(i)]);
        EXPECT_EQ(Order(form), expected);
        EXPECT_EQ(form.StageList->SelectedPosition(), c.selectedAfter);
        EXPECT_EQ(ItemTexts(form),
                  (QStringList{QStringLiteral("Stage1"), QStringLiteral("Stage2"),
                               QStringLiteral("Stage3"), QStringLiteral("Stage4")}));
    }
}

TEST_F(MainWindowTest, OnlyADragOfTheListItselfIsDropped) {
    MainWindow form;
    form.show();
    AddStages(form, {Qt::red, Qt::green});
    const auto before = Order(form);
    form.StageList->SelectPosition(0);
    auto* foreign = new QMimeData;
    foreign->setText(QStringLiteral("Stage1"));
    DropAt(form, ItemCentre(form, 1), foreign);
    MainWindow other;
    DropAt(form, ItemCentre(form, 1), other.StageList->CreateDragData());
    // The list of another running copy of the editor, at the same address in its own process.
    std::unique_ptr<QMimeData> own(form.StageList->CreateDragData());
    auto otherProcess = std::make_unique<QMimeData>();
    for (const QString& format : own->formats()) {
        // "process:address": the same address, another process.
        const QByteArray tag = own->data(format);
        const qsizetype colon = tag.indexOf(':');
        ASSERT_GT(colon, 0);
        otherProcess->setData(format, QByteArray::number(tag.left(colon).toLongLong() + 1) +
                                          tag.mid(colon));
    }
    DropAt(form, ItemCentre(form, 1), otherProcess.get());
    EXPECT_EQ(Order(form), before);
    EXPECT_EQ(form.StageList->SelectedPosition(), 0);
    delete foreign;
}

// Counts the drags the list would start instead of running them.
class DragCountingList : public StageListBox {
public:
    using StageListBox::StageListBox;
    int drags = 0;

protected:
    void startDrag(Qt::DropActions) override { ++drags; }
};

TEST_F(MainWindowTest, OnlyTheLeftButtonDragsAStage) {
    QWidget window;
    auto* list = new DragCountingList(&window);
    list->setGeometry(0, 0, 185, 409);
    list->setItemDelegate(new StageListDelegate([](int) { return nullptr; }, list));
    list->addItem(QStringLiteral("Stage1"));
    list->addItem(QStringLiteral("Stage2"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* viewport = list->viewport();
    const QPoint from = list->visualItemRect(list->item(0)).center();
    const QPoint to = list->visualItemRect(list->item(1)).center();

    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
        SCOPED_TRACE(int(button));
        list->drags = 0;
        QTest::mousePress(viewport, button, {}, from);
        QTest::mouseMove(viewport, from + QPoint(0, 20));
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, button, {}, to);
        EXPECT_EQ(list->drags, button == Qt::LeftButton ? 1 : 0);
    }
}

TEST_F(MainWindowTest, MovedWindowsKeepShowingWithTheirNewNumber) {
    MainWindow form;
    AddStages(form, {Qt::red, Qt::green, Qt::blue});
    form.StageList->SelectPosition(2);
    form.BtnEdit->click();
    QPointer<StageWindow> window = form.stageWindow(2);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Stage 3"));
    form.StageList->SelectPosition(2);
    form.BtnUp->click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Stage 2"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(form.stageWindow(1), window.data());
}

TEST_F(MainWindowTest, DoubleClickEditsTheItemOrTheSelectionBelowTheItems) {
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    AddStages(form, {Qt::red, Qt::green, Qt::blue});
    QWidget* viewport = form.StageList->viewport();

    // Below the items with nothing selected: nothing opens.
    const QPoint below(20, 3 * 84 + 40);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form.stageWindow(i), nullptr);

    QTest::mouseClick(viewport, Qt::LeftButton, {}, ItemCentre(form, 1));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, ItemCentre(form, 1));
    ASSERT_NE(form.stageWindow(1), nullptr);
    EXPECT_TRUE(form.stageWindow(1)->isVisible());
    EXPECT_EQ(form.stageWindow(1)->windowTitle(), QStringLiteral("Stage 2"));
    form.stageWindow(1)->close();
    EXPECT_FALSE(form.stageWindow(1)->isVisible());

    // Below the items: the stage selected before opens.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
    EXPECT_TRUE(form.stageWindow(1)->isVisible());
    EXPECT_EQ(form.stageWindow(0), nullptr);
    EXPECT_EQ(form.stageWindow(2), nullptr);
}

TEST_F(MainWindowTest, ARightButtonDoubleClickOpensNothing) {
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    AddStages(form, {Qt::red, Qt::green});
    QWidget* viewport = form.StageList->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, ItemCentre(form, 1));
    QTest::mouseDClick(viewport, Qt::RightButton, {}, ItemCentre(form, 1));
    QTest::mouseDClick(viewport, Qt::RightButton, {}, QPoint(20, 2 * 84 + 40));
    EXPECT_EQ(form.stageWindow(0), nullptr);
    EXPECT_EQ(form.stageWindow(1), nullptr);
}

TEST_F(MainWindowTest, NewDiscardsStagesAndGivesAFreshSettingsWindow) {
    MainWindow form;
    form.show();
    AddStages(form, {Qt::red, Qt::green});
    form.StageList->SelectPosition(0);
    form.BtnEdit->click();
    QPointer<StageWindow> stageWindow = form.stageWindow(0);
    form.BtnProperty->click();
    QPointer<SettingsWindow> settings = form.settingsWindow();
    ASSERT_TRUE(settings->isVisible());
    form.GetProject().Settings.SetRule(2);
    form.GetProject().Settings.SetUrl("http://example.com/");

    form.NewN1->trigger();
    EXPECT_TRUE(dialogs->shown.empty()) << "nothing asks before discarding";
    EXPECT_TRUE(form.GetProject().Stages.empty());
    EXPECT_EQ(form.StageList->count(), 0);
    EXPECT_TRUE(stageWindow.isNull());
    EXPECT_TRUE(settings.isNull());
    ASSERT_NE(form.settingsWindow(), nullptr);
    EXPECT_FALSE(form.settingsWindow()->isVisible());
    EXPECT_EQ(form.GetProject().Settings.Rules(), 0);
    EXPECT_TRUE(form.GetProject().Settings.URL().isEmpty());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("untitled"));

    // On an empty project the settings window is still replaced.
    QPointer<SettingsWindow> fresh = form.settingsWindow();
    form.NewN1->trigger();
    EXPECT_TRUE(fresh.isNull());
}

TEST_F(MainWindowTest, ClosingHidesTheStageAndSettingsWindowsWithoutAQuestion) {
    MainWindow form;
    form.show();
    AddStages(form, {Qt::red, Qt::green});
    form.StageList->SelectPosition(1);
    form.BtnEdit->click();
    form.BtnProperty->click();
    ASSERT_TRUE(form.stageWindow(1)->isVisible());
    ASSERT_TRUE(form.settingsWindow()->isVisible());

    form.QuitQ1->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.stageWindow(1)->isVisible());
    EXPECT_FALSE(form.settingsWindow()->isVisible());
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(form.GetProject().Stages.size(), 2u) << "closing only hides";
}

TEST_F(MainWindowTest, AnUnhandledErrorOfACommandEndsInTheStandardErrorBox) {
    MainWindow form;
    RunCommand(&form, [] { throw StagewrightError(QStringLiteral("Broken")); });
    RunCommand(&form, [] { throw StagewrightError(QStringLiteral("Broken.")); });
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("error"));
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("Broken."));
    EXPECT_EQ(dialogs->shown[0].owner, &form);
    EXPECT_EQ(dialogs->shown[1].text, QStringLiteral("Broken."));
}

} // namespace
