#include "app/ScreenFit.h"
#include "StageWindowFixture.h"

#include <QScreen>
#include <QWindow>

namespace {

// A window manager's frame like openbox's: a title bar above, thin borders.
const QMargins kFrame(1, 20, 1, 5);
const QRect kScreen(0, 0, 1280, 800);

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

class ScreenFitWindow : public StageWindowFixture {};

TEST_F(ScreenFitWindow, AStageWindowPlacedPastTheScreenByTheWindowSystemComesBackOnce) {
    StageWindow& w = Open(64, 48);
    const QRect room = w.screen()->availableGeometry();
    // Where a window manager might put it, reaching past the bottom right corner.
    const QPoint away = room.bottomRight() - QPoint(100, 50);
    w.windowHandle()->setFramePosition(away);
    QCoreApplication::processEvents();
    EXPECT_TRUE(room.contains(w.frameGeometry()))
        << w.frameGeometry().x() << "," << w.frameGeometry().y();
    // Once placed, it goes where it is moved.
    w.windowHandle()->setFramePosition(away);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.frameGeometry().topLeft(), away);
}

} // namespace
