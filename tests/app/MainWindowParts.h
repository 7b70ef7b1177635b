/*
 * Lets tests reach the main window's menus, buttons and helper objects without access to its
 * private members. The lookups go through Named, except the status bar's, and search the window's
 * children at any depth on each call. The object names are plain strings that must match those the
 * program sets; a mismatch shows only when a test runs. The window keeps its parts, so a pointer
 * from here must not outlive it.
 */
#pragma once

#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "app/ProgressWindow.h"
#include "app/RecoveryOffer.h"
#include "app/SessionEnd.h"
#include "app/StageCommands.h"
#include "app/StageListModel.h"
#include "app/StageListView.h"
#include "app/StageWindows.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/StageWindow.h"
#include "recovery/RecoveryCopy.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

// The main window's controls and the parts kept beside it, found by their object names.
namespace MainWindowParts {

// Both type and name must match. A missing part is reported by name and null is returned, since a
// failed EXPECT lets the test go on; ASSERT could not be used in a function that returns a value.
// The helpers below that return a reference need the part to be there.
template <class T> T* Named(const MainWindow& window, const char* name) {
    T* part = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(part, nullptr) << name;
    return part;
}

// Looking the menu up does not open it; entries made when it opens need aboutToShow emitted first,
// as EditorSettingsParts does.
inline QMenu* FileMenu(const MainWindow& w) {
    return Named<QMenu>(w, "fileMenu");
}
inline QAction* NewMenuItem(const MainWindow& w) {
    return Named<QAction>(w, "newMenuItem");
}
inline QAction* OpenMenuItem(const MainWindow& w) {
    return Named<QAction>(w, "openMenuItem");
}
inline QAction* SaveMenuItem(const MainWindow& w) {
    return Named<QAction>(w, "saveMenuItem");
}
inline QAction* SaveAsMenuItem(const MainWindow& w) {
    return Named<QAction>(w, "saveAsMenuItem");
}
inline QAction* QuitMenuItem(const MainWindow& w) {
    return Named<QAction>(w, "quitMenuItem");
}
inline QMenu* EditMenu(const MainWindow& w) {
    return Named<QMenu>(w, "editMenu");
}
inline QAction* UndoMenuItem(const MainWindow& w) {
    return Named<QAction>(w, "undoMenuItem");
}
inline QAction* RedoMenuItem(const MainWindow& w) {
    return Named<QAction>(w, "redoMenuItem");
}

inline StageListView* StageList(const MainWindow& w) {
    return Named<StageListView>(w, "stageList");
}
// The cast is unchecked: it relies on the list showing a StageListModel directly, with no proxy
// model between.
inline StageListModel* ListModel(const MainWindow& w) {
    return static_cast<StageListModel*>(StageList(w)->model());
}
inline QPushButton* AddStageButton(const MainWindow& w) {
    return Named<QPushButton>(w, "addStageButton");
}
inline QPushButton* DeleteStageButton(const MainWindow& w) {
    return Named<QPushButton>(w, "deleteStageButton");
}
inline QPushButton* EditStageButton(const MainWindow& w) {
    return Named<QPushButton>(w, "editStageButton");
}
inline QPushButton* MoveUpButton(const MainWindow& w) {
    return Named<QPushButton>(w, "moveUpButton");
}
inline QPushButton* MoveDownButton(const MainWindow& w) {
    return Named<QPushButton>(w, "moveDownButton");
}
inline QPushButton* FileSettingsButton(const MainWindow& w) {
    return Named<QPushButton>(w, "fileSettingsButton");
}

// The current settings window: a fresh one after every clearing of the project.
inline SettingsWindow* Settings(const MainWindow& w) {
    // Look it up again after such a clearing instead of keeping the pointer.
    return Named<SettingsWindow>(w, "settingsWindow");
}
inline ProgressWindow* Progress(const MainWindow& w) {
    return Named<ProgressWindow>(w, "progressWindow");
}
// The copy is reached through the offer, which hands out a reference to it.
inline RecoveryCopy& Recovery(const MainWindow& w) {
    return Named<RecoveryOffer>(w, "recoveryOffer")->copy();
}
inline SessionEnd& SessionEndOf(const MainWindow& w) {
    return *Named<SessionEnd>(w, "sessionEnd");
}
// The status bar's line; empty while there is none.
inline QString StatusLine(const MainWindow& w) {
    // Does not use Named, because a window without a status bar is a normal case here and must not
    // fail the test.
    const auto* bar = w.findChild<QStatusBar*>(QStringLiteral("statusBar"));
    return bar ? bar->currentMessage() : QString();
}
// The window of the stage at position, or null when it was never shown.
inline StageWindow* StageWindowAt(const MainWindow& w, int position) {
    // Positions count from 0, the captions from 1: position 0 is the window called "Stage 1" in
    // English.
    return Named<StageWindows>(w, "stageWindows")->At(position);
}

inline FileCommands& Files(const MainWindow& w) {
    return *Named<FileCommands>(w, "fileCommands");
}
// The file's path, or "untitled".
inline QString CurrentFile(const MainWindow& w) {
    return Files(w).CurrentFile();
}

inline StageCommands& Stages(const MainWindow& w) {
    return *Named<StageCommands>(w, "stageCommands");
}
// Goes straight to the command, so no file dialog opens and no reply has to be queued. Check the
// result, as nothing here reports a failure.
inline bool AddStageFromFile(const MainWindow& w, const QString& path, int position) {
    return Stages(w).AddFromFile(path, position);
}
// Removes a stage without asking, closing its window.
inline void RemoveStage(const MainWindow& w, int position) {
    Stages(w).Remove(position);
}

} // namespace MainWindowParts
