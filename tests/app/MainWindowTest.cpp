/*
 * Drives the main window of a stage editor and compares what the project, the list and the child
 * windows then hold. A typical test builds a MainWindow, adds small JPEG stages, acts through
 * button clicks, menu triggers or synthetic mouse and drag events, and checks the order of the
 * stages, the item texts, the selection and the captions. Dialogs are scripted: a test queues
 * files, answers or choices before the action that needs them and afterwards reads what was asked
 * from the same object's record. Stages are told apart by address, so an order is taken before the
 * action and compared with the order after it.
 */
#include "app/MainWindow.h"
#include "AppFixture.h"
#include "JpegFixtures.h"
#include "MainWindowParts.h"
#include "ProjectDocument.h"
#include "SettingsWindowParts.h"
#include "StageWindowParts.h"
#include "app/Cp932LineEdit.h"
#include "app/ProgressWindow.h"
#include "app/StageListDelegate.h"
#include "app/StageListModel.h"
#include "app/StageListView.h"
#include "app/StandardError.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/Cp932TextEdit.h"
#include "app/stage/StageImage.h"
#include "app/stage/StageWindow.h"
#include "stage/Stage.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <stdexcept>
#include <vector>

using namespace MainWindowParts;

namespace {

// The helpers take the window as an argument instead of holding one, so a test can build a new
// window for each of its cases or have two alive at once, as the test of foreign drags does.
class MainWindowTest : public AppFixture {
protected:
    // Adds stages of the given colours (all 64 by 48), appending each.
    void AddStages(MainWindow& mainWindow, const std::vector<QColor>& colours) {
        // One size serves all colours because a stage whose picture differs in size from the first
        // one is refused. The file names restart at s0.jpg with each call.
        for (size_t i = 0; i < colours.size(); ++i) {
            const QString path = Jpeg(QStringLiteral("s%1.jpg").arg(i), 64, 48, colours[i]);
            // ASSERT_TRUE leaves only the function it stands in and compiles only in one that
            // returns void, so this helper cannot hand back a result. Position -1 means append.
            ASSERT_TRUE(AddStageFromFile(mainWindow, path, -1));
        }
    }
    // Gives addresses rather than contents, so a comparison shows that the same Stage objects were
    // moved and not replaced by equal ones. The pointers own nothing: once a stage is deleted its
    // entry may still be compared but must not be followed.
    static std::vector<const Stage*> Order(MainWindow& mainWindow) {
        std::vector<const Stage*> order;
        for (const auto& s : mainWindow.project().Stages)
            order.push_back(s.get());
        return order;
    }
    // Asks the model for its display text, not the screen. The delegate leaves this text undrawn,
    // so a wrong number here would not show in a picture of the list.
    static QStringList ItemTexts(MainWindow& mainWindow) {
        QStringList texts;
        const StageListModel* model = ListModel(mainWindow);
        for (int i = 0; i < model->rowCount(); ++i)
            texts << model->index(i, 0).data().toString();
        return texts;
    }
    // The rectangle is in viewport coordinates, which is what mouse and drop events sent to the
    // viewport need and also how a grab of the viewport is indexed.
    static QRect ItemRect(MainWindow& mainWindow, int row) {
        return StageList(mainWindow)->visualRect(ListModel(mainWindow)->index(row, 0));
    }
    // What the list's drag of the stage at row carries.
    static QMimeData* DragOf(MainWindow& mainWindow, int row) {
        const StageListModel* model = ListModel(mainWindow);
        return model->mimeData({model->index(row, 0)});
    }
    // A drag over the list as the window system delivers it: enter, move, drop.
    static void DropAt(MainWindow& mainWindow, QPoint point, QMimeData* data) {
        // No QDrag is running, so these events have no source widget and the list has to recognise
        // its own drag by the mime data. sendEvent returns after delivery, which means data must
        // live only until the last of the three calls. The order matters: a view sees the drop
        // after it has had the chance to accept the enter and the move.
        QDragEnterEvent enter(point, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(StageList(mainWindow)->viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(StageList(mainWindow)->viewport(), &move);
        QDropEvent drop(QPointF(point), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(StageList(mainWindow)->viewport(), &drop);
    }
    static QPoint ItemCentre(MainWindow& mainWindow, int row) {
        return ItemRect(mainWindow, row).center();
    }
};

TEST_F(MainWindowTest, StartsWithCaptionLayoutMenuAndHiddenWindows) {
    // Checked before a MainWindow exists, so the name has to come from the application's setup and
    // not from the window's constructor.
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("グーチョキ工房"));
    MainWindow mainWindow;
    mainWindow.show();
    // show() only asks for the window. Waiting until it is exposed lets the layout settle before
    // sizes are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));

    // The caption and the current file agree only while the project has no file. After a save the
    // caption has the bare file name and the current file is the full path.
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("untitled"));
    EXPECT_EQ(CurrentFile(mainWindow), QStringLiteral("untitled"));
    EXPECT_EQ(mainWindow.centralWidget()->size(), QSize(287, 412));
    // The user can make it taller, never narrower, wider or shorter than it opens.
    EXPECT_EQ(mainWindow.minimumSize(), mainWindow.size());
    // Equal maximum and present width, together with the minimum above, fix the width; the height
    // has a lower bound but room to grow.
    EXPECT_EQ(mainWindow.maximumWidth(), mainWindow.width());
    EXPECT_GT(mainWindow.maximumHeight(), mainWindow.height());
    const Qt::WindowFlags flags = mainWindow.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // family() returns the name that was asked for, not the font the system found, so this holds
    // on a machine without that font. pixelSize() would be -1 for a font set in points, so 12 also
    // shows that the size was given in pixels.
    EXPECT_EQ(mainWindow.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(mainWindow.font().pixelSize(), 12);

    // The File and Edit menus, items and separators top to bottom, with the platform's keys;
    // then the Help menu.
    const QList<QAction*> menus = mainWindow.menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("File(&F)"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("Edit(&E)"));
    EXPECT_EQ(menus[2]->text(), QStringLiteral("ヘルプ(&H)"));
    QStringList items;
    QList<QKeySequence> keys;
    // Both menus go into one list, with a separator written as "-". The ten entries hold two
    // separators and one submenu, which leaves the seven keys counted further down.
    for (QAction* a : menus[0]->menu()->actions() + menus[1]->menu()->actions()) {
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // The recent files' submenu has no key of its own.
        if (!a->isSeparator() && !a->menu())
            keys << a->shortcut();
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("New(&N)"), QStringLiteral("Open(&O)"),
                                  QStringLiteral("最近使ったファイル(&R)"), QStringLiteral("-"),
                                  QStringLiteral("Save(&S)"), QStringLiteral("SaveAs(&A)"),
                                  QStringLiteral("-"), QStringLiteral("Quit(&Q)"),
                                  QStringLiteral("Undo(&U)"), QStringLiteral("Redo(&R)")}));
    // This order must match the menus from top to bottom, since the keys are compared by index. A
    // platform may define no binding for a standard key; value(0) then gives an empty sequence,
    // and the menu item is expected to have none either.
    const QKeySequence::StandardKey standard[] = {
        QKeySequence::New,  QKeySequence::Open, QKeySequence::Save, QKeySequence::SaveAs,
        QKeySequence::Quit, QKeySequence::Undo, QKeySequence::Redo};
    ASSERT_EQ(keys.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(keys[i], QKeySequence::keyBindings(standard[i]).value(0)) << i;
    EXPECT_FALSE(UndoMenuItem(mainWindow)->isEnabled()) << "nothing to undo yet";
    EXPECT_FALSE(RedoMenuItem(mainWindow)->isEnabled());

    EXPECT_EQ(ListModel(mainWindow)->rowCount(), 0);
    // The settings and progress windows exist from the start, hidden, and are children of the main
    // window, so Qt destroys them with it.
    ASSERT_NE(Settings(mainWindow), nullptr);
    EXPECT_FALSE(Settings(mainWindow)->isVisible());
    EXPECT_EQ(Settings(mainWindow)->parentWidget(), &mainWindow);

    ProgressWindow* progress = Progress(mainWindow);
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(progress->parentWidget(), &mainWindow);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("ファイルを読み込んでいます"));
    EXPECT_EQ(progress->size(), QSize(255, 42));
    EXPECT_EQ(progress->progressBar()->geometry(), QRect(8, 8, 241, 25));
    EXPECT_EQ(progress->progressBar()->minimum(), 0);
    EXPECT_EQ(progress->progressBar()->maximum(), 100);
    EXPECT_FALSE(progress->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(progress->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Covers both ways a resize can be limited, then the place where the settings window opens.
TEST_F(MainWindowTest, GrowsTallerWithItsListAndOpensTheSettingsBesideIt) {
    MainWindow mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    const QSize opened = mainWindow.size();
    // Asks for 100 more in width and 150 more in height. The fixed width swallows the first, so
    // the central widget goes from 287 by 412 to 287 by 562. processEvents lets the resize reach
    // the layout before the geometry is read.
    mainWindow.resize(opened.width() + 100, opened.height() + 150);
    QApplication::processEvents();
    EXPECT_EQ(mainWindow.size(), QSize(opened.width(), opened.height() + 150));
    EXPECT_EQ(mainWindow.centralWidget()->size(), QSize(287, 412 + 150));
    // The list takes the whole gain, 409 + 150 = 559, while the button column stays at the top.
    EXPECT_EQ(StageList(mainWindow)->geometry(), QRect(0, 0, 185, 409 + 150));
    EXPECT_EQ(AddStageButton(mainWindow)->geometry(), QRect(192, 0, 89, 25)) << "where it was";
    // Below the minimum in both directions, so the window falls back to the size it opened with
    // and the list to its 409.
    mainWindow.resize(100, 100);
    QApplication::processEvents();
    EXPECT_EQ(mainWindow.size(), opened);
    EXPECT_EQ(StageList(mainWindow)->geometry(), QRect(0, 0, 185, 409));

    // The settings window opens to the side (where, on a screen of every width, the placement's
    // own test shows), level with this window and on the screen: this one is too narrow for
    // both side by side, so it takes the side with more room and covers a little.
    const QRect room = mainWindow.screen()->availableGeometry();
    // Close to the left edge of the screen the greater room is on the right. The settings window
    // may cover part of this one there, which is why its left side is compared with the centre of
    // this window and not with its right edge.
    mainWindow.move(room.left() + 20, room.top() + 20);
    FileSettingsButton(mainWindow)->click();
    SettingsWindow* settings = Settings(mainWindow);
    ASSERT_TRUE(settings->isVisible());
    EXPECT_TRUE(room.contains(settings->frameGeometry()));
    EXPECT_GT(settings->frameGeometry().left(), mainWindow.frameGeometry().center().x());
    EXPECT_EQ(settings->frameGeometry().top(), mainWindow.frameGeometry().top());
    // Where the user puts it, it stays while it is open.
    settings->move(300, 10);
    FileSettingsButton(mainWindow)->click();
    EXPECT_EQ(settings->pos(), QPoint(300, 10));
}

TEST_F(MainWindowTest, ThumbnailsUseEveryPixelOfAScreenWithTwoPixelsAPoint) {
    // Stripes one pixel wide: at 80 pixels a thumbnail takes every other column, one colour;
    // at 160 it shows them.
    QImage stripes(160, 120, QImage::Format_RGB32);
    // Even columns are black and odd ones white, so neighbouring source columns differ as much as
    // they can.
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? 0xFFFFFFu : 0xFF000000u);
    MainWindow mainWindow;
    // Quality 100 keeps the one-pixel stripes distinct through the JPEG compression; a blurred
    // source would spoil the count at two pixels a point.
    ASSERT_TRUE(AddStageFromFile(
        mainWindow,
        WriteFile(QStringLiteral("stripes.jpg"),
                  Fixtures::EncodeJpeg(stripes, Fixtures::JpegKind::Baseline, 100)),
        -1));
    const QModelIndex item = ListModel(mainWindow)->index(0, 0);
    // Paints one item through the list's own delegate onto an image that poses as a screen of the
    // given ratio, then counts the changes between dark and light along one row. No real
    // high-density screen is needed.
    const auto transitions = [&](qreal ratio) {
        // The image is sized in device pixels, 370 by 168 at ratio 2, while the painter goes on
        // working in points because the ratio is set on the image before painting begins.
        QImage screen(QSize(185, 84) * ratio, QImage::Format_RGB32);
        screen.setDevicePixelRatio(ratio);
        screen.fill(Qt::gray);
        QPainter painter(&screen);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 185, 84);
        option.palette = StageList(mainWindow)->palette();
        StageList(mainWindow)->itemDelegate()->paint(&painter, option, item);
        painter.end();
        // Along a row through the thumbnail, in device pixels.
        const int y = int(20 * ratio);
        int count = 0;
        // The thumbnail spans points 2 to 81, so starting at 3 keeps the left neighbour inside it
        // as well. Ratio 1 compares 78 pairs and ratio 2 compares 156, from x = 6 to 161. Dividing
        // the grey value by 128 gives 0 for dark and 1 for light.
        for (int x = int(3 * ratio); x < int(81 * ratio); ++x)
            count += qGray(screen.pixel(x, y)) / 128 != qGray(screen.pixel(x - 1, y)) / 128;
        return count;
    };
    EXPECT_LE(transitions(1.0), 2) << "at 80 pixels the stripes cannot show";
    // At ratio 2 the 80-point thumbnail has 160 device pixels, one for each source column, so
    // nearly all of the 156 pairs must change. Enlarging an 80-pixel thumbnail could give at most
    // about half as many.
    EXPECT_GE(transitions(2.0), 150) << "each stripe on a device pixel of its own";
}

TEST_F(MainWindowTest, ListAndButtonsHaveTheirPlacesCaptionsAndTabOrder) {
    MainWindow mainWindow;
    // The window is not shown in this test, so the layout must already be worked out when the
    // constructor returns.
    EXPECT_EQ(StageList(mainWindow)->geometry(), QRect(0, 0, 185, 409));
    // The rows stand in tab order as well as from top to bottom; the loop below checks both.
    // Buttons follow each other at steps of 32, except for steps of 40 after the third and the
    // fifth, which set the groups apart.
    struct Row {
        QPushButton* button;
        const char* caption;
        QRect geometry;
    };
    const Row rows[] = {
        {AddStageButton(mainWindow), "ステージの追加", QRect(192, 0, 89, 25)},
        {DeleteStageButton(mainWindow), "ステージの削除", QRect(192, 32, 89, 25)},
        {EditStageButton(mainWindow), "ステージの設定", QRect(192, 64, 89, 25)},
        {MoveUpButton(mainWindow), "↑", QRect(192, 104, 89, 25)},
        {MoveDownButton(mainWindow), "↓", QRect(192, 136, 89, 25)},
        {FileSettingsButton(mainWindow), "ファイルの設定", QRect(192, 176, 89, 25)},
    };
    // The focus chain also runs through widgets that take no tab focus, such as containers, so
    // those are skipped. The chain is a ring, so the walk ends at the latest when it comes round
    // to a widget that does take it.
    auto nextTabStop = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    // The list is the first stop. Each button must then be the very next one, so an extra tab stop
    // between two of them fails as surely as a wrong order.
    QWidget* previous = StageList(mainWindow);
    for (const Row& row : rows) {
        EXPECT_EQ(row.button->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(row.button->geometry(), row.geometry) << row.caption;
        EXPECT_EQ(nextTabStop(previous), row.button) << row.caption;
        previous = row.button;
    }
}

// Tests and tools reach the controls by name: every one has its own.
TEST_F(MainWindowTest, EveryControlHasAnObjectNameOfItsOwn) {
    MainWindow mainWindow;
    QStringList names;
    QStringList unnamed;
    // Unnamed controls are gathered by caption instead of failing one at a time, so that a single
    // run lists all the offenders.
    const auto note = [&](const QObject* control, const QString& what) {
        if (control->objectName().isEmpty())
            unnamed << what;
        else
            names << control->objectName();
    };
    for (const QAction* entry : mainWindow.menuBar()->actions()) {
        const QMenu* menu = entry->menu();
        ASSERT_NE(menu, nullptr) << entry->text().toStdString();
        note(menu, menu->title());
        // Only the top level of each menu is walked: a submenu such as the recent files' counts
        // once, by its action, and its changing contents do not affect the total.
        for (const QAction* item : menu->actions())
            if (!item->isSeparator())
                note(item, item->text());
    }
    for (const QPushButton* button : mainWindow.centralWidget()->findChildren<QPushButton*>())
        note(button, button->text());
    note(StageList(mainWindow), QStringLiteral("the stage list"));
    EXPECT_EQ(unnamed, QStringList());
    // The total guards the walk itself, since a control the loops missed would otherwise go
    // unnoticed. A control added to the menus or the central widget changes both numbers.
    EXPECT_EQ(names.size(), 21);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 21) << "a name used twice";
}

TEST_F(MainWindowTest, ListDrawsThumbnailsOnTheSelectionColourAndNoText) {
    MainWindow mainWindow;
    AddStages(mainWindow, {QColor(255, 0, 0), QColor(0, 0, 255)});
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // Selecting the second item puts both backgrounds into one picture: plain on the first,
    // highlighted on the second.
    StageList(mainWindow)->SelectPosition(1);

    ASSERT_EQ(ListModel(mainWindow)->rowCount(), 2);
    const QRect first = ItemRect(mainWindow, 0);
    const QRect second = ItemRect(mainWindow, 1);
    EXPECT_EQ(first.height(), StageListDelegate::kItemHeight);
    EXPECT_EQ(second.top(), first.top() + 84);

    // Points serve directly as pixel positions in the picture, which holds at a device pixel ratio
    // of 1.
    const QImage shot = StageList(mainWindow)->viewport()->grab().toImage();
    const QColor base = StageList(mainWindow)->palette().color(QPalette::Base);
    const QColor highlight = StageList(mainWindow)->palette().color(QPalette::Highlight);
    // With equal colours the checks below could not tell a selected item from an unselected one.
    ASSERT_NE(base, highlight);
    // Thumbnail: 64x48 stretched to 80x60 at (left + 2, top + 2), white below it.
    auto near = [](QColor a, QColor b) {
        // JPEG compression and scaling shift a colour a little, so up to 23 per channel is let
        // through. That is far less than the distance between red, blue and white.
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    };
    // The first and the last pixel of the thumbnail: from 2, a width of 80 ends at 81 and a height
    // of 60 at 61. Together they show both its place and its stretched size.
    EXPECT_TRUE(near(shot.pixelColor(first.topLeft() + QPoint(2, 2)), Qt::red));
    EXPECT_TRUE(near(shot.pixelColor(first.topLeft() + QPoint(81, 61)), Qt::red));
    // The white below the picture and the one-pixel margin outside it do not come from the JPEG,
    // so they are compared exactly.
    EXPECT_EQ(shot.pixelColor(first.topLeft() + QPoint(40, 70)), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(first.topLeft() + QPoint(1, 1)), base);
    EXPECT_TRUE(near(shot.pixelColor(second.topLeft() + QPoint(2, 2)), Qt::blue));
    // Right of the thumbnail only the background and the stage's number: the item text
    // "Stage1" is not drawn.
    const QFontMetrics metrics(StageListDelegate::NumberFont(StageList(mainWindow)->font()));
    // Counts the pixels right of the thumbnail that differ from the background, split by whether
    // they lie within the box the number should fill. The result is the count outside that box, so
    // any drawn item text would raise it above 0.
    const auto inkOutsideNumber = [&](const QRect& item, const QString& number, QColor back) {
        const QRect area = StageListDelegate::NumberArea(item);
        QRect ink = metrics.boundingRect(area, Qt::AlignLeft | Qt::AlignVCenter, number);
        // One pixel more on each side takes in the softened edges of the digits.
        ink.adjust(-1, -1, 1, 1);
        int outside = 0, inside = 0;
        // The scan begins at 86, clear of the thumbnail that ends at 81, and stays about four
        // pixels away from the item's other edges, so that what is drawn along the border does not
        // count as text.
        for (int y = item.top() + 4; y < item.bottom() - 4; ++y)
            for (int x = item.left() + 86; x < item.right() - 4; ++x) {
                if (shot.pixelColor(x, y) == back)
                    continue;
                (ink.contains(x, y) ? inside : outside) += 1;
            }
        // Without this an item with nothing drawn in it would also give 0 outside and pass.
        EXPECT_GT(inside, 10) << "the number is drawn";
        return outside;
    };
    EXPECT_EQ(inkOutsideNumber(first, QStringLiteral("1"), base), 0);
    EXPECT_EQ(inkOutsideNumber(second, QStringLiteral("2"), highlight), 0);
}

// The number beside each thumbnail reads at one and at two device pixels a point, in the room
// the list already has.
TEST_F(MainWindowTest, EachThumbnailCarriesItsNumberLegibleAtOneAndTwoPixelsAPoint) {
    MainWindow mainWindow;
    // Twelve stages are the least that bring enough rows for a two-digit number with a few to
    // spare; row 11 carries "12". The dark pictures would show up as ink if they reached into the
    // number's area.
    std::vector<QColor> colours(12, QColor(20, 20, 20));
    AddStages(mainWindow, colours);
    StageListView* list = StageList(mainWindow);
    EXPECT_EQ(list->width(), 185);
    // The item as wide as the viewport leaves it beside a vertical scroll bar.
    const int width = 185 - 2 * list->frameWidth() -
                      list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const QRect item(0, 0, width, StageListDelegate::kItemHeight);
    const QFontMetrics metrics(StageListDelegate::NumberFont(list->font()));
    // The five digits of 65535 are measured from where the number begins, and must end before the
    // item does even when a scroll bar takes its share of the width.
    EXPECT_LE(StageListDelegate::NumberArea(item).left() +
                  metrics.horizontalAdvance(QStringLiteral("65535")),
              item.right())
        << "the largest number fits";
    EXPECT_GE(metrics.height(), 16) << "larger than the list's 12-pixel text";

    // The starting extents are beyond any real position on opposite sides, so the first pixel
    // found sets both. With no ink at all right stays below left.
    struct Drawn {
        int ink = 0;        // device pixels of the number's colour, nearly
        int left = 1 << 30; // its extent in points
        int right = -1;
    };
    // Paints one row at the given ratio and measures the number in it. Ink is counted in device
    // pixels but the extent is kept in points, so results at different ratios can be compared by
    // position.
    const auto draw = [&](int row, qreal ratio, bool selected) {
        // The image is not filled first, so the delegate has to paint the item's background
        // itself.
        QImage screen(item.size() * ratio, QImage::Format_RGB32);
        screen.setDevicePixelRatio(ratio);
        QPainter painter(&screen);
        QStyleOptionViewItem option;
        option.rect = item;
        option.palette = list->palette();
        option.font = list->font();
        // The selected state alone decides which pair of palette colours the delegate should use;
        // the same pair is looked up after painting.
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        list->itemDelegate()->paint(&painter, option, ListModel(mainWindow)->index(row, 0));
        painter.end();
        const QColor back = list->palette().color(selected ? QPalette::Highlight : QPalette::Base);
        const QColor text =
            list->palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
        Drawn drawn;
        const QRect area = StageListDelegate::NumberArea(item);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1 before scaling:
        // without it the last row of points would be lost at ratio 2.
        for (int y = int(area.top() * ratio); y < int((area.bottom() + 1) * ratio); ++y)
            for (int x = int(area.left() * ratio); x < screen.width(); ++x) {
                const QColor c = screen.pixelColor(x, y);
                // A pixel counts when its grey value is within a quarter of the contrast from the
                // text colour. For black on white that is 255 / 4 = 63, so greys 0 to 62 count and
                // the paler edge pixels do not.
                if (std::abs(qGray(c.rgb()) - qGray(text.rgb())) <
                    std::abs(qGray(back.rgb()) - qGray(text.rgb())) / 4) {
                    ++drawn.ink;
                    drawn.left = std::min(drawn.left, int(x / ratio));
                    drawn.right = std::max(drawn.right, int(x / ratio));
                }
            }
        return drawn;
    };
    // Both states are tried because the text and background colours change together, and a number
    // left in the wrong colour would yield hardly any ink.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        const Drawn one = draw(0, 1.0, selected);
        const Drawn twelve = draw(11, 1.0, selected);
        const Drawn sharp = draw(11, 2.0, selected);
        // Thin strokes smeared over two pixels each would be too pale for the quarter rule above
        // and leave few pixels to count.
        EXPECT_GT(one.ink, 15) << "strokes in full text colour, not blurred into the background";
        EXPECT_GT(twelve.right - twelve.left, one.right - one.left) << "two digits";
        EXPECT_GE(one.left, Stage::kThumbSize + 2) << "beside the thumbnail, not over it";
        // Drawn at the screen's own pixels: about four times the ink, in the same place.
        EXPECT_GT(sharp.ink, 3 * twelve.ink);
        EXPECT_NEAR(sharp.left, twelve.left, 1);
        EXPECT_NEAR(sharp.right, twelve.right, 1);
    }
}

TEST_F(MainWindowTest, AddInsertsBeforeTheSelectionOrAppendsAndRenumbers) {
    MainWindow mainWindow;
    AddStages(mainWindow, {Qt::red, Qt::green, Qt::blue});
    EXPECT_EQ(ItemTexts(mainWindow),
              (QStringList{QStringLiteral("Stage1"), QStringLiteral("Stage2"),
                           QStringLiteral("Stage3")}));
    // Taken before the insertion, so the old stages can be found again at their new places.
    const auto before = Order(mainWindow);
    // The windows of stages 2 and 3 are shown; they must follow their new numbers.
    for (int i : {1, 2}) {
        StageList(mainWindow)->SelectPosition(i);
        EditStageButton(mainWindow)->click();
    }
    // QPointer turns null when its window is destroyed. That shows whether the windows live
    // through the insertion or are closed and built anew.
    QPointer<StageWindow> window2 = StageWindowAt(mainWindow, 1);
    QPointer<StageWindow> window3 = StageWindowAt(mainWindow, 2);
    ASSERT_TRUE(window2 && window3);
    EXPECT_EQ(window2->windowTitle(), QStringLiteral("Stage 2"));

    // Row 1 is stage 2, so the new picture goes in front of it: stages a, b, c become a, new, b,
    // c. The windows of b and c therefore change their titles to 3 and 4.
    StageList(mainWindow)->SelectPosition(1);
    // The file must be queued before the click, because the open dialog takes its answer while the
    // click is still being handled.
    dialogs->files.push_back(Jpeg(QStringLiteral("new.jpg"), 64, 48, Qt::yellow));
    AddStageButton(mainWindow)->click();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs->shown[0].filter,
              QStringLiteral("JPEG Image(*.jpg)|*.JPG;*.jpg;*.JPEG;*.jpeg"));

    const auto after = Order(mainWindow);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[1]);
    EXPECT_EQ(after[3], before[2]);
    EXPECT_EQ(window2->windowTitle(), QStringLiteral("Stage 3"));
    EXPECT_EQ(window3->windowTitle(), QStringLiteral("Stage 4"));
    EXPECT_TRUE(window2->isVisible());
    EXPECT_EQ(ItemTexts(mainWindow).last(), QStringLiteral("Stage4"));
    // The insertion clears the selection, and the next add relies on this to append.
    EXPECT_EQ(StageList(mainWindow)->SelectedPosition(), -1);

    // Nothing selected: appended.
    dialogs->files.push_back(Jpeg(QStringLiteral("last.jpg"), 64, 48, Qt::cyan));
    AddStageButton(mainWindow)->click();
    ASSERT_EQ(mainWindow.project().Stages.size(), 5u);
    EXPECT_EQ(Order(mainWindow).front(), before[0]);
    EXPECT_EQ(StageList(mainWindow)->SelectedPosition(), -1);

    // A cancelled dialog adds nothing.
    AddStageButton(mainWindow)->click();
    // The queue of files is empty by now, which the scripted open dialog treats as a cancel.
    EXPECT_EQ(mainWindow.project().Stages.size(), 5u);
}

// The first stage sets the size that later ones must have; an empty project accepts a new size.
TEST_F(MainWindowTest, TheFirstStageGovernsThePictureSize) {
    MainWindow mainWindow;
    ASSERT_TRUE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("tall.jpg"), 48, 64), -1));
    // 48 by 64 and 64 by 48 have the same number of pixels, so this shows that width and height
    // are compared separately.
    EXPECT_FALSE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("wide.jpg"), 64, 48), -1));
    // Compared with stage 1 even when inserting elsewhere; after stage 1 goes, the next governs.
    ASSERT_TRUE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("tall2.jpg"), 48, 64), 0));
    // Removing position 0 twice empties the project, as the second stage moves up to 0 after the
    // first removal. The 64 by 48 picture refused before is then accepted and sets the size for
    // the next one.
    RemoveStage(mainWindow, 0);
    RemoveStage(mainWindow, 0);
    ASSERT_TRUE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("any.jpg"), 64, 48), -1));
    EXPECT_TRUE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("same.jpg"), 64, 48), -1));
    EXPECT_EQ(mainWindow.project().Stages.size(), 2u);
}

// Runs each kind of unusable file through the Add button and checks the box shown, its owner and
// that the project stays as it was.
TEST_F(MainWindowTest, AddFailuresShowTheirMessageAndChangeNothing) {
    struct Case {
        const char* name;
        // A function rather than a path, so that the file is made when its case runs. An empty
        // result stands for a kind of file the system cannot provide, and the case is skipped.
        std::function<QString()> file;
        const char* kind;
        const char* text;
        const char* caption;
    };
    // Two captions are in use, so each case names its own. Opening a pipe that nobody writes to
    // would wait for ever, so the fifo case also shows that such a file is turned away without
    // blocking. The last case has no fixed text, because its message comes from the decoder.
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
        MainWindow mainWindow;
        AddStages(mainWindow, {Qt::red, Qt::green});
        // With a selection a successful add would go into the middle, so a stage wrongly left
        // behind would disturb the order and not only the length.
        StageList(mainWindow)->SelectPosition(1);
        const auto before = Order(mainWindow);
        // The scripted dialogs outlive the window of each case, so the records of the case before
        // must go or the indices below would be off.
        dialogs->shown.clear();
        const QString path = c.file();
        if (path.isEmpty())
            continue; // no such file on this system
        dialogs->files.push_back(path);
        AddStageButton(mainWindow)->click();

        // The file dialog comes first and the message second, so index 1 is the box under test.
        ASSERT_EQ(dialogs->shown.size(), 2u);
        const ScriptedDialogs::Shown& shown = dialogs->shown[1];
        EXPECT_EQ(shown.kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(shown.owner, &mainWindow);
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
        EXPECT_EQ(Order(mainWindow), before);
        EXPECT_EQ(ItemTexts(mainWindow),
                  (QStringList{QStringLiteral("Stage1"), QStringLiteral("Stage2")}));
    }
}

// Deleting is tried three ways: refused, confirmed, and without a selection.
TEST_F(MainWindowTest, DeleteAsksAndRemovesOnlyOnOk) {
    MainWindow mainWindow;
    AddStages(mainWindow, {Qt::red, Qt::green, Qt::blue});
    const auto before = Order(mainWindow);
    StageList(mainWindow)->SelectPosition(1);
    EditStageButton(mainWindow)->click();
    // The window is opened first so that its end can be watched through the QPointer: it must
    // survive a refusal and be gone after the deletion.
    QPointer<StageWindow> window = StageWindowAt(mainWindow, 1);
    ASSERT_TRUE(window && window->isVisible());

    // false stands for Cancel and true for Ok. The answer is used up by one question, so the
    // second click needs one of its own.
    dialogs->answers.push_back(false);
    DeleteStageButton(mainWindow)->click();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("本当に削除しますか？"));
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("SWright"));
    EXPECT_EQ(dialogs->shown[0].buttons, Dialogs::Buttons::OkCancel);
    EXPECT_EQ(dialogs->shown[0].owner, &mainWindow);
    EXPECT_EQ(Order(mainWindow), before);

    dialogs->answers.push_back(true);
    DeleteStageButton(mainWindow)->click();
    // Only addresses are compared here; before[1] now points to a deleted stage and must not be
    // followed.
    EXPECT_EQ(Order(mainWindow), (std::vector<const Stage*>{before[0], before[2]}));
    EXPECT_TRUE(window.isNull()) << "the deleted stage's window goes with it";
    EXPECT_EQ(ItemTexts(mainWindow),
              (QStringList{QStringLiteral("Stage1"), QStringLiteral("Stage2")}));
    EXPECT_EQ(StageList(mainWindow)->SelectedPosition(), -1);

    // Without a selection nothing is asked.
    dialogs->shown.clear();
    // The selection was cleared by the deletion just made, so this click finds nothing to remove.
    DeleteStageButton(mainWindow)->click();
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(mainWindow.project().Stages.size(), 2u);
}

TEST_F(MainWindowTest, UpDownAndDropMoveAndSelect) {
    enum class Op { Up, Down, DropOnItem, DropBelow };
    // The order lists the original indices as they should stand afterwards. For "drag 4 onto 2",
    // row 3 is dropped on row 1 and {0, 3, 1, 2} results: the dragged stage takes the target's
    // place and stays selected there.
    struct Case {
        const char* name;
        int selected;
        Op op;
        // Used only by DropOnItem; the other operations pass 0.
        int target; // item to drop on
        std::vector<int> order;
        int selectedAfter;
    };
    // Moves past either end and a drop onto itself keep both the order and the selection. A drop
    // below the last item keeps the order too but clears the selection. Dragged downwards a stage
    // lands behind its target, dragged upwards in front of it.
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
        MainWindow mainWindow;
        mainWindow.show();
        AddStages(mainWindow, {Qt::red, Qt::green, Qt::blue, Qt::yellow});
        const auto before = Order(mainWindow);
        // In the drag cases the selected row is also the one being dragged.
        StageList(mainWindow)->SelectPosition(c.selected);
        switch (c.op) {
        case Op::Up:
            MoveUpButton(mainWindow)->click();
            break;
        case Op::Down:
            MoveDownButton(mainWindow)->click();
            break;
        case Op::DropOnItem:
            DropAt(mainWindow, ItemCentre(mainWindow, c.target), DragOf(mainWindow, c.selected));
            break;
        case Op::DropBelow:
            // Four items of 84 end at 336, so y = 366 lies below them and still within the list's
            // 409. All four fit without scrolling, which keeps the positions of the other drops
            // valid.
            DropAt(mainWindow, QPoint(20, 4 * 84 + 30), DragOf(mainWindow, c.selected));
            break;
        }
        std::vector<const Stage*> expected;
        // Turns the original indices into the addresses noted before the move.
        for (int i : c.order)
            expected.push_back(before[size_t(i)]);
        EXPECT_EQ(Order(mainWindow), expected);
        EXPECT_EQ(StageList(mainWindow)->SelectedPosition(), c.selectedAfter);
        // The texts are the same in every case because the numbers belong to the positions and do
        // not travel with the stages.
        EXPECT_EQ(ItemTexts(mainWindow),
                  (QStringList{QStringLiteral("Stage1"), QStringLiteral("Stage2"),
                               QStringLiteral("Stage3"), QStringLiteral("Stage4")}));
    }
}

// Three foreign drags are dropped one after another: plain text that reads like a stage, a stage
// from a second window of this process, and this list's own data marked with another process
// number. The checks come after the third, so none of them may have changed anything.
TEST_F(MainWindowTest, OnlyADragOfTheListItselfIsDropped) {
    MainWindow mainWindow;
    mainWindow.show();
    AddStages(mainWindow, {Qt::red, Qt::green});
    const auto before = Order(mainWindow);
    StageList(mainWindow)->SelectPosition(0);
    auto* foreign = new QMimeData;
    foreign->setText(QStringLiteral("Stage1"));
    DropAt(mainWindow, ItemCentre(mainWindow, 1), foreign);
    // The second window stays alive together with the first, so their lists are sure to have
    // different addresses.
    MainWindow other;
    AddStages(other, {Qt::blue, Qt::yellow});
    DropAt(mainWindow, ItemCentre(mainWindow, 1), DragOf(other, 0));
    // The list of another running copy of the editor, at the same address in its own process.
    std::unique_ptr<QMimeData> own(DragOf(mainWindow, 0));
    auto otherProcess = std::make_unique<QMimeData>();
    // Each format is carried over, so the copy differs from a real drag of this list in the
    // process number alone and nothing else can be the reason for its refusal.
    for (const QString& format : own->formats()) {
        // "process:address:row": the same address and row, another process.
        const QByteArray tag = own->data(format);
        // The digits before the first colon are raised by one and the rest is appended with its
        // colon: "1234:address:0" becomes "1235:address:0". A tag without a process number in
        // front fails here instead of passing as foreign by accident.
        const qsizetype colon = tag.indexOf(':');
        ASSERT_GT(colon, 0);
        otherProcess->setData(format, QByteArray::number(tag.left(colon).toLongLong() + 1) +
                                          tag.mid(colon));
    }
    DropAt(mainWindow, ItemCentre(mainWindow, 1), otherProcess.get());
    EXPECT_EQ(Order(mainWindow), before);
    // A refused drop leaves the selection alone, whereas the list's own drag dropped below the
    // items clears it.
    EXPECT_EQ(StageList(mainWindow)->SelectedPosition(), 0);
    delete foreign;
}

// Counts the drags the list would start instead of running them.
class DragCountingList : public StageListView {
public:
    using StageListView::StageListView;
    // Counted up by startDrag and set back to 0 by the test before each button.
    int drags = 0;

protected:
    // Qt's own startDrag would enter a drag loop that ends with a real drop or a cancel, which
    // synthetic mouse events cannot be relied on to bring about.
    void startDrag(Qt::DropActions) override { ++drags; }
};

TEST_F(MainWindowTest, OnlyTheLeftButtonDragsAStage) {
    ProjectDocument project;
    // The model exists before the stages are added, so it must follow the two insertions. Project
    // and model are declared ahead of the window and are therefore destroyed after it and the list
    // that uses them.
    StageListModel model(project);
    project.InsertStage(-1, std::make_unique<Stage>());
    project.InsertStage(-1, std::make_unique<Stage>());
    QWidget window;
    // The window owns the list as its child, and the list owns the delegate, so neither is deleted
    // by hand.
    auto* list = new DragCountingList(&window);
    list->setGeometry(0, 0, 185, 409);
    list->setItemDelegate(new StageListDelegate(list));
    list->setModel(&model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* viewport = list->viewport();
    const QPoint from = list->visualRect(model.index(0, 0)).center();
    const QPoint to = list->visualRect(model.index(1, 0)).center();

    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
        SCOPED_TRACE(int(button));
        list->drags = 0;
        QTest::mousePress(viewport, button, {}, from);
        // Two moves are needed: Qt's item view enters its dragging state on one and starts the
        // drag on a later one, once the pointer is far enough from the press. The second also ends
        // on the other item, where a drop would mean something.
        QTest::mouseMove(viewport, from + QPoint(0, 20));
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, button, {}, to);
        // The left button must give exactly one drag for the whole gesture, the others none.
        EXPECT_EQ(list->drags, button == Qt::LeftButton ? 1 : 0);
    }
}

// A stage window belongs to its stage and not to a row, so moving the stage takes the same window
// along under a new number.
TEST_F(MainWindowTest, MovedWindowsKeepShowingWithTheirNewNumber) {
    MainWindow mainWindow;
    AddStages(mainWindow, {Qt::red, Qt::green, Qt::blue});
    StageList(mainWindow)->SelectPosition(2);
    EditStageButton(mainWindow)->click();
    QPointer<StageWindow> window = StageWindowAt(mainWindow, 2);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Stage 3"));
    StageList(mainWindow)->SelectPosition(2);
    MoveUpButton(mainWindow)->click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Stage 2"));
    EXPECT_TRUE(window->isVisible());
    // The same object must now be found at row 1; a new window with the right title would not do.
    EXPECT_EQ(StageWindowAt(mainWindow, 1), window.data());
}

TEST_F(MainWindowTest, DoubleClickEditsTheItemOrTheSelectionBelowTheItems) {
    MainWindow mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    AddStages(mainWindow, {Qt::red, Qt::green, Qt::blue});
    QWidget* viewport = StageList(mainWindow)->viewport();

    // Below the items with nothing selected: nothing opens.
    const QPoint below(20, 3 * 84 + 40);
    // The items end at 3 * 84 = 252 and this point is at 292, on empty space.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(StageWindowAt(mainWindow, i), nullptr);

    // The plain click selects stage 2, and the double click then opens its window.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, ItemCentre(mainWindow, 1));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, ItemCentre(mainWindow, 1));
    ASSERT_NE(StageWindowAt(mainWindow, 1), nullptr);
    EXPECT_TRUE(StageWindowAt(mainWindow, 1)->isVisible());
    EXPECT_EQ(StageWindowAt(mainWindow, 1)->windowTitle(), QStringLiteral("Stage 2"));
    StageWindowAt(mainWindow, 1)->close();
    // Closing hides the window but keeps it with its stage, so it can still be asked for here and
    // be shown again below.
    EXPECT_FALSE(StageWindowAt(mainWindow, 1)->isVisible());

    // Below the items: the stage selected before opens.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    // The first click falls on empty space and must leave stage 2 selected, or the double click
    // after it would have nothing to open.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
    EXPECT_TRUE(StageWindowAt(mainWindow, 1)->isVisible());
    EXPECT_EQ(StageWindowAt(mainWindow, 0), nullptr);
    EXPECT_EQ(StageWindowAt(mainWindow, 2), nullptr);
}

TEST_F(MainWindowTest, ARightButtonDoubleClickOpensNothing) {
    MainWindow mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    AddStages(mainWindow, {Qt::red, Qt::green});
    QWidget* viewport = StageList(mainWindow)->viewport();
    // Stage 2 is selected with the left button first, so a left double click at either of the next
    // two places would open it. Only the button is left to explain that nothing opens.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, ItemCentre(mainWindow, 1));
    QTest::mouseDClick(viewport, Qt::RightButton, {}, ItemCentre(mainWindow, 1));
    // Two items end at 168, so y = 208 is below them, where a double click goes by the selection.
    QTest::mouseDClick(viewport, Qt::RightButton, {}, QPoint(20, 2 * 84 + 40));
    EXPECT_EQ(StageWindowAt(mainWindow, 0), nullptr);
    EXPECT_EQ(StageWindowAt(mainWindow, 1), nullptr);
}

TEST_F(MainWindowTest, NewAsksThenDiscardsStagesAndGivesAFreshSettingsWindow) {
    MainWindow mainWindow;
    mainWindow.show();
    AddStages(mainWindow, {Qt::red, Qt::green});
    StageList(mainWindow)->SelectPosition(0);
    EditStageButton(mainWindow)->click();
    QPointer<StageWindow> stageWindow = StageWindowAt(mainWindow, 0);
    FileSettingsButton(mainWindow)->click();
    // Both windows are watched through QPointer, because the project's end must destroy them and
    // not merely hide them.
    QPointer<SettingsWindow> settings = Settings(mainWindow);
    ASSERT_TRUE(settings->isVisible());
    // Values other than the defaults, so the reset checked below is visible.
    mainWindow.document().SetRule(2);
    mainWindow.document().SetUrl("http://example.com/");

    // Picks the answer that discards the changes. The added stages and new settings have not been
    // saved, so New has to ask first.
    dialogs->choices = {QStringLiteral("保存しない")};
    NewMenuItem(mainWindow)->trigger();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("choice"));
    EXPECT_TRUE(mainWindow.project().Stages.empty());
    EXPECT_EQ(ListModel(mainWindow)->rowCount(), 0);
    EXPECT_TRUE(stageWindow.isNull());
    EXPECT_TRUE(settings.isNull());
    // The old settings window is gone and another has already taken its place, hidden, so the
    // settings button has a window to show.
    ASSERT_NE(Settings(mainWindow), nullptr);
    EXPECT_FALSE(Settings(mainWindow)->isVisible());
    EXPECT_EQ(mainWindow.project().Settings.Rules(), 0);
    EXPECT_TRUE(mainWindow.project().Settings.URL().isEmpty());
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("untitled"));

    // On an empty project the settings window is still replaced, without a question.
    QPointer<SettingsWindow> fresh = Settings(mainWindow);
    NewMenuItem(mainWindow)->trigger();
    EXPECT_TRUE(fresh.isNull());
    // Still the one question from before: the first New left nothing unsaved.
    EXPECT_EQ(dialogs->shown.size(), 1u);
}

TEST_F(MainWindowTest, ClosingWithNothingUnsavedHidesTheStageAndSettingsWindowsWithoutAQuestion) {
    MainWindow mainWindow;
    mainWindow.show();
    AddStages(mainWindow, {Qt::red, Qt::green});
    // Saving leaves no changes open, which is what lets the window close without a question.
    // Opening the two windows afterwards must not count as a change.
    ASSERT_TRUE(mainWindow.document().Save(dir.filePath(QStringLiteral("saved.zmk"))));
    StageList(mainWindow)->SelectPosition(1);
    EditStageButton(mainWindow)->click();
    FileSettingsButton(mainWindow)->click();
    ASSERT_TRUE(StageWindowAt(mainWindow, 1)->isVisible());
    ASSERT_TRUE(Settings(mainWindow)->isVisible());

    // The main window is a local variable that is still read below, so closing must not delete it.
    QuitMenuItem(mainWindow)->trigger();
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_FALSE(StageWindowAt(mainWindow, 1)->isVisible());
    EXPECT_FALSE(Settings(mainWindow)->isVisible());
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(mainWindow.project().Stages.size(), 2u) << "closing only hides";
}

// The windows keep no idea of the project of their own: a change made through the document
// alone shows in the caption, the list, the stage window and the settings window.
TEST_F(MainWindowTest, EveryWindowFollowsChangesMadeThroughTheDocumentAlone) {
    MainWindow mainWindow;
    mainWindow.show();
    AddStages(mainWindow, {Qt::red, Qt::green});
    StageList(mainWindow)->SelectPosition(0);
    EditStageButton(mainWindow)->click();
    StageWindow* stageWindow = StageWindowAt(mainWindow, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stageWindow));
    FileSettingsButton(mainWindow)->click();
    SettingsWindow* settings = Settings(mainWindow);
    ProjectDocument& document = mainWindow.document();
    // This reference stays good while stages are inserted and moved, since the project holds each
    // stage through a pointer of its own. It ends with the removal at the bottom of the test.
    const Stage& stage = document.StageAt(0);

    // Red, green becomes blue, red, green, so the open window of the red stage turns into number
    // 2. Moving position 1 to 2 then gives blue, green, red and makes it number 3.
    ASSERT_TRUE(document.AddStageFromJpeg(Fixtures::MakeJpeg(64, 48, Qt::blue), 0));
    EXPECT_EQ(ItemTexts(mainWindow),
              (QStringList{QStringLiteral("Stage1"), QStringLiteral("Stage2"),
                           QStringLiteral("Stage3")}));
    EXPECT_EQ(stageWindow->windowTitle(), QStringLiteral("Stage 2"));
    ASSERT_TRUE(document.MoveStage(1, 2));
    EXPECT_EQ(stageWindow->windowTitle(), QStringLiteral("Stage 3"));
    EXPECT_EQ(StageList(mainWindow)->model()->index(2, 0).data(Qt::DecorationRole).value<QImage>(),
              stage.ThumbNail());

    Parts(stageWindow).ChangeMode(EditMode::EditMosaic);
    // Read before the painting, as the check below is relative: JPEG colours are not exact, so a
    // fixed value would not do.
    const QRgb before = Parts(stageWindow).stageImage()->Raster().pixel(20, 20);
    document.PaintMosaic(stage, {10, 10, 30, 30}, true);
    document.Record(stage, nullptr);
    // The point (20, 20) lies within the painted rectangle, and a painted spot is shown inverted.
    // The mask flips the red, green and blue bits and leaves the alpha byte alone.
    EXPECT_EQ(Parts(stageWindow).stageImage()->Raster().pixel(20, 20), before ^ 0x00FFFFFFu);
    Parts(stageWindow).ChangeMode(EditMode::AddActionText);
    document.InsertAction(stage, 0, {2, 2, 40, 40}, "A");
    document.Record(stage, nullptr);
    // copy() detaches the picture, so the full redraw that follows cannot change it. If the two
    // are equal, the window had already drawn the inserted action without being told to.
    const QImage shown = Parts(stageWindow).stageImage()->Raster().copy();
    Parts(stageWindow).RedrawRect({0, 0, 64, 48});
    EXPECT_EQ(Parts(stageWindow).stageImage()->Raster(), shown) << "the new frame is shown";
    document.SetStageText(stage, "typed");
    EXPECT_EQ(Parts(stageWindow).stageTextEdit()->toPlainText(), QStringLiteral("typed"));
    EXPECT_TRUE(Parts(stageWindow).undoButton()->isEnabled());
    // Takes back the typed text, and the edit field must empty itself although nobody typed in it.
    document.Undo(stage);
    EXPECT_TRUE(Parts(stageWindow).stageTextEdit()->toPlainText().isEmpty());

    document.SetRule(2);
    document.SetUrl("http://example.jp/");
    // The rule is the index of its radio button, so 2 stands for the third.
    EXPECT_TRUE(SettingsWindowParts(*settings).ruleButtons[2]->isChecked());
    EXPECT_EQ(SettingsWindowParts(*settings).urlEdit->text(), QStringLiteral("http://example.jp/"));

    const QString path = dir.filePath(QStringLiteral("followed.zmk"));
    ASSERT_TRUE(document.Save(path));
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("followed.zmk"));
    EXPECT_EQ(CurrentFile(mainWindow), path);
    // One change after the save is enough to add the asterisk to the caption, and the Undo item
    // then names that change after its own text.
    document.SetAdult(true);
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("followed.zmk*"));
    EXPECT_EQ(UndoMenuItem(mainWindow)->text(), QStringLiteral("Undo(&U): X指定"));

    // Position 2 holds the stage whose window is open, so its row and its window both have to go.
    document.RemoveStage(2);
    EXPECT_EQ(ListModel(mainWindow)->rowCount(), 2);
    EXPECT_EQ(StageWindowAt(mainWindow, 2), nullptr);
    EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(MainWindowTest, AnUnhandledErrorOfACommandEndsInTheStandardErrorBox) {
    MainWindow mainWindow;
    // RunCommand must catch what the command throws, since an exception may not travel through
    // Qt's event loop. The box ends its text with one full stop: "Broken" gains it and "Broken."
    // stays as it is.
    RunCommand(&mainWindow, [] { throw std::runtime_error("Broken"); });
    RunCommand(&mainWindow, [] { throw std::runtime_error("Broken."); });
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("error"));
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("Broken."));
    EXPECT_EQ(dialogs->shown[0].owner, &mainWindow);
    EXPECT_EQ(dialogs->shown[1].text, QStringLiteral("Broken."));
}

} // namespace
