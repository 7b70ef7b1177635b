/*
 * Checks that windows lost from sight come back when the user asks for them again, and that
 * message boxes are wide enough for their captions. The first test calls BringBack directly on
 * plain widgets, one per starting state. The fixture tests then go through the main window's
 * buttons and list signal to reach the same result for the stage and settings windows. The dialog
 * tests send window events by hand and look at a minimised ActionTextDialog, and the last test
 * opens real message boxes and measures them from a timer.
 */
#include "AppFixture.h"
#include "MainWindowParts.h"
#include "app/BringBack.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/StageListView.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/ActionTextDialog.h"
#include "app/stage/StageWindow.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace MainWindowParts;

namespace {

TEST(BringBack, RestoresRaisesAndShowsAWindowWhateverItsState) {
    const struct {
        const char* name;
        bool shown;
        Qt::WindowStates state;
        // The expected state keeps the maximised flag in the fourth case: only the minimised flag
        // may be cleared, so setting the window to WindowNoState outright would fail there.
        Qt::WindowStates after;
    } cases[] = {
        {"covered", true, Qt::WindowNoState, Qt::WindowNoState},
        {"minimised", true, Qt::WindowMinimized, Qt::WindowNoState},
        {"closed while minimised", false, Qt::WindowMinimized, Qt::WindowNoState},
        {"minimised from maximised", true, Qt::WindowMinimized | Qt::WindowMaximized,
         Qt::WindowMaximized},
        {"never shown", false, Qt::WindowNoState, Qt::WindowNoState},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window(nullptr, Qt::Window);
        window.resize(200, 100);
        if (c.shown)
            window.show();
        // Set after show(), so a shown window is minimised as a user would do it, while a window
        // not shown only carries the state until something shows it.
        window.setWindowState(c.state);
        BringBack(window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.isMinimized());
        // Whether the window also becomes active depends on the platform, so that flag is masked
        // out before comparing.
        EXPECT_EQ(window.windowState() & ~Qt::WindowActive, c.after);
    }
}

// Starts each test with a shown main window that holds one stage, made from a 64x48 picture.
class WindowsComeBack : public AppFixture {
protected:
    void SetUp() override {
        // The base must be set up before a stage is added. An ASSERT that fails in SetUp keeps the
        // test body from running, so the tests may rely on the stage being there.
        AppFixture::SetUp();
        ASSERT_TRUE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("a.jpg"), 64, 48), -1));
        mainWindow.show();
    }
    MainWindow mainWindow;
};

// Opens both windows, minimises both, then asks for them one at a time. The pointers taken at the
// start are used to the end, so a second window opened in place of the first would leave the old
// one minimised and fail the test.
TEST_F(WindowsComeBack, StageAndSettingsWindowsReturnFromTheMinimisedState) {
    StageList(mainWindow)->SelectPosition(0);
    EditStageButton(mainWindow)->click();
    StageWindow* stage = StageWindowAt(mainWindow, 0);
    ASSERT_NE(stage, nullptr);
    FileSettingsButton(mainWindow)->click();
    SettingsWindow* settings = Settings(mainWindow);

    // The casts give both pointers one type, which the braced list needs to be deduced.
    for (QWidget* window : {static_cast<QWidget*>(stage), static_cast<QWidget*>(settings)}) {
        ASSERT_TRUE(window->isVisible());
        window->showMinimized();
        ASSERT_TRUE(window->isMinimized());
    }
    // The same request that opened the window must now restore it, and must leave the settings
    // window as it is.
    StageList(mainWindow)->SelectPosition(0);
    EditStageButton(mainWindow)->click();
    EXPECT_FALSE(stage->isMinimized()) << "ステージの設定";
    EXPECT_TRUE(settings->isMinimized()) << "only the window asked for";

    stage->showMinimized();
    StageList(mainWindow)->SelectPosition(0);
    // The signal is emitted directly, so this covers what the main window does on a double click
    // and not how the list recognises one.
    emit StageList(mainWindow)->DoubleClicked();
    EXPECT_FALSE(stage->isMinimized()) << "double click";

    // The settings window has been minimised since the loop above, so this click is what restores
    // it.
    FileSettingsButton(mainWindow)->click();
    EXPECT_FALSE(settings->isMinimized()) << "ファイルの設定";
    EXPECT_TRUE(settings->isVisible());
}

TEST(ActionTextDialogComesBack, ActivatingOrRestoringABlockedWindowRestoresTheDialog) {
    // Run for both events and for both the dialog's owner and an unrelated window, four rounds in
    // all.
    const QEvent::Type events[] = {QEvent::WindowActivate, QEvent::WindowStateChange};
    for (const bool owner : {true, false})
        for (const QEvent::Type type : events) {
            SCOPED_TRACE(std::string(owner ? "owner " : "another window ") +
                         std::to_string(int(type)));
            QWidget stage(nullptr, Qt::Window);
            QWidget main(nullptr, Qt::Window);
            stage.show();
            main.show();
            QWidget& turnedTo = owner ? stage : main;
            ActionTextDialog dialog(&stage);
            // An application modal dialog blocks the unrelated window too, so a user turning to
            // either window would be stuck while the dialog stays minimised. Qt applies modality
            // when a window is shown, so it is set before show().
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            dialog.setWindowState(Qt::WindowMinimized);
            ASSERT_TRUE(dialog.isMinimized());

            // Nothing happens while the window itself stays minimised.
            turnedTo.setWindowState(Qt::WindowMinimized);
            // A state change is reported for minimising as well as for restoring, so the event
            // type alone must not bring the dialog back.
            QEvent minimised(QEvent::WindowStateChange);
            QCoreApplication::sendEvent(&turnedTo, &minimised);
            EXPECT_TRUE(dialog.isMinimized());

            turnedTo.setWindowState(Qt::WindowNoState);
            QEvent event(type);
            // sendEvent returns after the event has been handled, so the checks can follow without
            // running an event loop.
            QCoreApplication::sendEvent(&turnedTo, &event);
            EXPECT_FALSE(dialog.isMinimized());
            EXPECT_TRUE(dialog.isVisible());
        }
}

// The dialog is never shown here. BringBack shows even a window that was never shown, so turning
// to the owner must not lead to that for a dialog that is not open.
TEST(ActionTextDialogComesBack, AHiddenDialogStaysHidden) {
    QWidget owner(nullptr, Qt::Window);
    owner.show();
    ActionTextDialog dialog(&owner);
    dialog.setWindowState(Qt::WindowMinimized);
    QEvent event(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&owner, &event);
    EXPECT_FALSE(dialog.isVisible());
}

// The real Qt message boxes, closed as soon as they show.
TEST(MessageBoxWidth, LeavesRoomForTheWholeCaption) {
    QWidget owner(nullptr, Qt::Window);
    owner.show();
    const QString captions[] = {QStringLiteral("SWright"), QStringLiteral("Stagewright"),
                                QApplication::applicationDisplayName()};
    QtDialogs dialogs;
    for (const QString& caption : captions) {
        SCOPED_TRACE(caption.toStdString());
        int width = 0;
        QString shownCaption;
        // The calls below block until their box is closed, so the timer is started first and fires
        // inside the box's own event loop. The captured locals are still alive then, for the same
        // reason.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->width();
            shownCaption = box->windowTitle();
            box->accept();
        });
        // ErrorBox takes no caption and must show the application's display name, so that caption
        // is tested through it and the others through Message.
        if (caption == QApplication::applicationDisplayName())
            dialogs.ErrorBox(&owner, QStringLiteral("x."));
        else
            dialogs.Message(&owner, QStringLiteral("本当に削除しますか？"), caption,
                            Dialogs::Buttons::OkCancel);
        EXPECT_EQ(shownCaption, caption);
        EXPECT_GE(width, CaptionRoom(caption));
        // Without this, a CaptionRoom no larger than the bare text would let the width check above
        // pass with no space left beside the caption.
        EXPECT_GT(CaptionRoom(caption), QFontMetrics(QApplication::font()).horizontalAdvance(caption));
    }
}

} // namespace
