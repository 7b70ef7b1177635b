/*
 * Checks where the main and settings windows are placed: the geometry functions with fixed
 * rectangles first, then real windows on whatever screen the tests run on. A main window takes its
 * position when it is constructed, from the place kept in the settings if that is usable and
 * otherwise from PlacePair. Closing it keeps its place for the next one. Tests that write settings
 * must therefore do so before they construct the window.
 */
#include "app/WindowPlaces.h"
#include "EditorSettingsParts.h"
#include "app/ScreenFit.h"

#include <QScreen>

using namespace MainWindowParts;

namespace {

// A window manager's frame like openbox's.
const QMargins kFrame(1, 20, 1, 5);
// The main window's and the settings window's frames.
const QSize kMain(289, 437);
const QSize kSettings(549, 435);

TEST(WindowPair, OnAWideEnoughScreenTheSettingsWindowNeverCoversTheMainWindow) {
    struct Case {
        const char* name;
        QRect room;
        QPoint main;
    };
    // The expected points centre a pair 846 wide: 289 + 549 and 8 for the gap. On 1280 x 800 that
    // gives x = (1280 - 846) / 2 = 217 and y = (800 - 437) / 2 = 181, rounded down. The room's own
    // origin is added, so the panel case has y = 24 + 169 = 193.
    const Case cases[] = {
        {"1280 x 800", {0, 0, 1280, 800}, {217, 181}},
        {"a panel at the top", {0, 24, 1280, 776}, {217, 193}},
        {"just wide enough", {0, 0, 846, 600}, {0, 81}},
        {"a second screen on the right", {1280, 0, 1920, 1080}, {1280 + 537, 321}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = PlacePair(kMain, kSettings, c.room);
        EXPECT_EQ(at, c.main);
        const QRect main(at, kMain);
        const QRect settings(PlaceBeside(main, kSettings, c.room), kSettings);
        EXPECT_FALSE(settings.intersects(main));
        EXPECT_TRUE(c.room.contains(main));
        EXPECT_TRUE(c.room.contains(settings));
        // Side by side, the settings window on the right.
        EXPECT_EQ(settings.left(), main.right() + 1 + kBesideGap);
        EXPECT_EQ(settings.top(), main.top());
    }
    // Too narrow for both: the main window at the left edge, the other over as little of it as
    // the screen allows.
    const QRect narrow(0, 0, 800, 600);
    const QPoint at = PlacePair(kMain, kSettings, narrow);
    EXPECT_EQ(at.x(), 0);
    const QRect settings(PlaceBeside(QRect(at, kMain), kSettings, narrow), kSettings);
    EXPECT_EQ(settings.right(), narrow.right());
}

class WindowPlacesTest : public EditorSettingsFixture {
protected:
    // The available geometry leaves out panels and docks, where the system reports them, and
    // belongs to the screen the window is on.
    QRect Room(const QWidget& window) { return window.screen()->availableGeometry(); }
};

TEST_F(WindowPlacesTest, TheFirstStartPlacesTheMainWindowBesideTheSettingsWindowsRoom) {
    MainWindow mainWindow;
    const QRect room = Room(mainWindow);
    // Checked before show(), while the sizes have no window manager's frame added and nothing
    // outside the program has moved the window.
    EXPECT_EQ(mainWindow.pos(), PlacePair(mainWindow.size(), Settings(mainWindow)->size(), room));
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    FileSettingsButton(mainWindow)->click();
    SettingsWindow* settings = Settings(mainWindow);
    ASSERT_TRUE(settings->isVisible());
    // The frames are real by now and the screen can have any size, so the test works out whether
    // both fit and expects an overlap exactly when they do not.
    const bool roomForBoth =
        mainWindow.frameGeometry().width() + kBesideGap + settings->frameGeometry().width() <=
        room.width();
    EXPECT_EQ(settings->frameGeometry().intersects(mainWindow.frameGeometry()), !roomForBoth)
        << room.width();
}

TEST_F(WindowPlacesTest, TheMainWindowComesBackWhereItWasClosed) {
    QRect closedAt;
    {
        MainWindow mainWindow;
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        const QRect room = Room(mainWindow);
        // Moved and made 50 taller, so that a match later cannot come from the default size.
        mainWindow.setGeometry(room.left() + 30, room.top() + 40, mainWindow.width(),
                               mainWindow.height() + 50);
        // Read back rather than computed, because the window manager may adjust what was asked
        // for.
        closedAt = mainWindow.geometry();
        mainWindow.close();
        ASSERT_TRUE(WindowPlaces::Kept());
        EXPECT_EQ(WindowPlaces::Kept()->client, closedAt);
    }
    MainWindow mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    EXPECT_EQ(mainWindow.geometry(), closedAt);
}

TEST_F(WindowPlacesTest, APlaceKeptOnALargerScreenComesBackInsideThisOne) {
    // Never shown; it only supplies the room and a realistic width for the cases.
    MainWindow probe;
    const QRect room = Room(probe);
    const int width = probe.width();
    struct Case {
        const char* name;
        QRect kept;
    };
    const Case cases[] = {
        {"past the bottom right, taller than the screen",
         {room.right() + 500, room.bottom() + 300, width, room.height() + 400}},
        {"above and left of the screen", {room.left() - 900, room.top() - 700, width, 500}},
        {"half off the right edge", {room.right() - 100, room.top() + 10, width, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The geometry is the client area as x, y, width and height; the frame line holds the same
        // four margins as kFrame, in the order left, top, right, bottom.
        WriteSettings(QStringLiteral("[mainWindow]\ngeometry=%1 %2 %3 %4\nframe=1 20 1 5\n")
                          .arg(c.kept.x())
                          .arg(c.kept.y())
                          .arg(c.kept.width())
                          .arg(c.kept.height())
                          .toLatin1());
        MainWindow mainWindow;
        // The window is not shown, so it has no real frame yet and pos() is where the frame's
        // corner will be. Adding the kept margins gives the client area, which is what FitInside
        // returns.
        const QRect placed(mainWindow.pos() + QPoint(kFrame.left(), kFrame.top()),
                           mainWindow.size());
        EXPECT_EQ(placed, FitInside(c.kept, kFrame, room, mainWindow.minimumSize()));
        // The frame must fit too, or the title bar could end up off the screen.
        EXPECT_TRUE(room.contains(placed.marginsAdded(kFrame)));
        EXPECT_GE(mainWindow.height(), mainWindow.minimumHeight());
    }
}

TEST_F(WindowPlacesTest, APlaceThatMakesNoSenseIsIgnored) {
    MainWindow first;
    // The position a window gets with nothing kept, which each bad entry below must lead back to.
    const QPoint paired = first.pos();
    // Each entry is spoiled in one way: zero width, a negative margin, a huge margin, a huge
    // height, a missing number and no frame line.
    for (const char* kept :
         {"geometry=10 10 0 400\nframe=1 20 1 5", "geometry=10 10 287 400\nframe=1 20 1 -5",
          "geometry=10 10 287 400\nframe=1 20 1 5000",
          "geometry=10 10 287 99999999\nframe=1 20 1 5", "geometry=10 10 287\nframe=1 20 1 5",
          "geometry=10 10 287 400"}) {
        SCOPED_TRACE(kept);
        WriteSettings(QByteArray("[mainWindow]\n") + kept + "\n");
        EXPECT_FALSE(WindowPlaces::Kept());
        MainWindow mainWindow;
        EXPECT_EQ(mainWindow.pos(), paired);
    }
}

} // namespace
