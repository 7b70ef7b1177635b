#pragma once

#include <QString>

class QApplication;
class QIcon;
class MainWindow;

// The one id of the desktop entry, the icon, the MIME package and the AppStream metainfo.
inline constexpr const char* kApplicationId = "io.github.stagewright.Stagewright";

// The application icon in every size it was rendered in.
QIcon ApplicationIcon();
// Version and desktop entry name; possible before the application object exists.
void SetUpApplicationNames();
// Application title, the shared window font and its substitution, the window icon; used by
// main and the tests.
void SetUpApplication(QApplication& app);
// Shows the main window and, once the event loop runs, offers the work that editors which ended
// without saving left behind; then, when file is not empty, opens it just as File > Open would
// after the dialog. From then on the end signals leave unsaved work in a recovery copy.
void StartEditor(MainWindow& mainWindow, const QString& file);
