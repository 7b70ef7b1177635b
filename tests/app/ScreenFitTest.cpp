/*
 * Checks the geometry that keeps windows on the screen, first as plain arithmetic and then on real
 * widgets. PlaceBeside and FitInside are fed fixed rectangles with results worked out by hand, so
 * those tests need no window. KeepOnScreen is then compared with FitInside on whatever screen the
 * test runs on, and the last test moves a stage window through its window handle to see it brought
 * back once.
 */
#include "app/ScreenFit.h"
#include "StageWindowFixture.h"

#include <QScreen>
#include <QWindow>

namespace {

// A window manager's frame like openbox's: a title bar above, thin borders.
const QMargins kFrame(1, 20, 1, 5);
const QRect kScreen(0, 0, 1280, 800);

// With room to spare the gap is 8 pixels: on the right 20 + 289 + 8 = 317, on the left 900 - 8 -
// 561 = 331. Without room on either side the window is pushed against the edge on the roomier
// side: x = 1280 - 561 = 719, or 0. Too low a window is raised to 800 - 420 = 380.
TEST(ScreenFit, AWindowGoesBesideAnotherAndOverItOnlyWhenTheScreenHasNoRoom) {
    // The main window's frame and the settings window's frame size on a 1280 x 800 screen.
    const QSize settings(561, 420);
    struct Case {
        const char* name;
        QRect main;
        QPoint placed;
    };
    const Case cases[] = {
        {"room on the right", {20, 20, 289, 437}, {317, 20}},
        {"room on the left only", {900, 100, 289, 437}, {331, 100}},
        {"no room: more on the right, kept on the screen", {480, 100, 289, 437}, {719, 100}},
        {"no room: more on the left, kept on the screen", {520, 100, 289, 437}, {0, 100}},
        {"low on the screen: raised to stay on it", {20, 600, 289, 437}, {317, 380}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = PlaceBeside(c.main, settings, kScreen);
        EXPECT_EQ(at, c.placed);
        EXPECT_TRUE(kScreen.contains(QRect(at, settings)));
    }
    // Beside the main window wherever it fits, if need be with less of a gap.
    for (int x = 0; x + 289 <= 1280; x += 7) {
        const QRect main(x, 50, 289, 437);
        const QRect placed(PlaceBeside(main, settings, kScreen), settings);
        // The gap is left out of this test on purpose: at x = 427 only 1280 - 716 - 561 = 3 pixels
        // remain for it, and the window must still go beside. From 434 to 560 neither side has 561
        // pixels, so the two must overlap.
        const bool fits = x - settings.width() >= 0 || x + 289 + settings.width() <= 1280;
        EXPECT_EQ(placed.intersects(main), !fits) << x;
    }
}

// Client rectangles go in and come out; the frame is added around them for the fit. At y = 355 the
// bottom is 355 + 455 + 5 = 815, 15 past 800, so y becomes 340. A height of 900 shrinks to 800 -
// 20 - 5 = 775. In the 640-wide room the minimum width of 679 wins, and the window starts at the
// frame's left and top margins, (1, 20).
TEST(ScreenFit, TheWindowAndItsFrameEndInsideTheRoom) {
    struct Case {
        const char* name;
        QRect client;
        QMargins frame;
        QRect room;
        QSize minimum;
        QRect fitted;
    };
    const Case cases[] = {
        {"inside stays", {100, 100, 679, 455}, kFrame, kScreen, {679, 240}, {100, 100, 679, 455}},
        {"the frame's bottom below the screen",
         {600, 340, 679, 455},
         kFrame,
         kScreen,
         {679, 240},
         {600, 340, 679, 455}},
        {"15 pixels too low",
         {600, 355, 679, 455},
         kFrame,
         kScreen,
         {679, 240},
         {600, 340, 679, 455}},
        {"the title bar above the screen",
         {10, 5, 679, 455},
         kFrame,
         kScreen,
         {679, 240},
         {10, 20, 679, 455}},
        {"past the right and left edges",
         {700, 100, 679, 455},
         kFrame,
         kScreen,
         {679, 240},
         {600, 100, 679, 455}},
        {"taller than the room: shrunk to the room less the frame",
         {0, 0, 679, 900},
         kFrame,
         kScreen,
         {679, 240},
         {1, 20, 679, 775}},
        {"a room with a panel at the top",
         {50, 30, 679, 455},
         kFrame,
         {0, 24, 1280, 776},
         {679, 240},
         {50, 44, 679, 455}},
        {"no frame known", {600, 355, 679, 455}, {}, kScreen, {679, 240}, {600, 345, 679, 455}},
        {"the room smaller than the minimum: the top-left corner in view",
         {300, 300, 679, 455},
         kFrame,
         {0, 0, 640, 400},
         {679, 240},
         {1, 20, 679, 375}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitInside(c.client, c.frame, c.room, c.minimum), c.fitted);
    }
}

TEST(ScreenFit, KeepOnScreenCentresOnTheOwnersScreenOrFitsInPlace) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QRect room = owner.screen()->availableGeometry();

    QWidget progress(&owner, Qt::Dialog);
    progress.setFixedSize(255, 42);
    KeepOnScreen(progress, OnScreen::Centre, &owner);
    // Half of 255 x 42 in whole pixels is 127 x 21.
    EXPECT_EQ(progress.pos(), room.center() - QPoint(127, 21));

    // Hidden, so without a frame of its own: the owner's stands for it.
    const QMargins frame = FrameMargins(progress);
    struct Case {
        const char* name;
        OnScreen where;
        QRect before;
        QRect after;
    };
    // Twice the room's height, so it has to shrink on any screen.
    const QRect tall(room.left() + 40, room.top() + 30, 200, room.height() * 2);
    // The expected size comes from FitInside, because the real screen and frame are not known
    // beforehand. The minimum must equal the one set on each window below.
    const QRect shrunk = FitInside(tall, frame, room, {100, 100});
    // Fit may change both position and size; FitSize takes over the fitted size but leaves the
    // top-left corner where it was.
    const Case cases[] = {
        {"fitted and moved", OnScreen::Fit, tall, shrunk},
        {"fitted in place", OnScreen::FitSize, tall, QRect(tall.topLeft(), shrunk.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window(&owner, Qt::Window);
        window.setMinimumSize(100, 100);
        window.setGeometry(c.before);
        KeepOnScreen(window, c.where);
        EXPECT_EQ(window.geometry(), c.after);
    }
    // Guards the cases above: had nothing needed shrinking, they would pass without testing it.
    EXPECT_NE(shrunk.size(), tall.size());
}

class ScreenFitWindow : public StageWindowFixture {};

TEST_F(ScreenFitWindow, AStageWindowPlacedPastTheScreenByTheWindowSystemComesBackOnce) {
    StageWindow& w = Open(64, 48);
    const QRect room = w.screen()->availableGeometry();
    // Where a window manager might put it, reaching past the bottom right corner.
    const QPoint away = room.bottomRight() - QPoint(100, 50);
    // Moves the native window rather than the widget, so the widget learns of it through events,
    // as when the window system places it.
    w.windowHandle()->setFramePosition(away);
    QCoreApplication::processEvents();
    EXPECT_TRUE(room.contains(w.frameGeometry()))
        << w.frameGeometry().x() << "," << w.frameGeometry().y();
    // Once placed, it goes where it is moved.
    w.windowHandle()->setFramePosition(away);
    QCoreApplication::processEvents();
    // The very position that was corrected the first time now stays, so a user can still move a
    // window partly off the screen.
    EXPECT_EQ(w.frameGeometry().topLeft(), away);
}

} // namespace
