#pragma once

class QApplication;

// The X11 class of every window, as the desktop entry's StartupWMClass names it. Qt would take
// it from the application's name, which is Japanese because Qt also shows that name in window
// captions and boxes; the desktop wants ASCII here to match windows with their entry.
inline constexpr const char* kWindowClassInstance = "stagewright";
inline constexpr const char* kWindowClass = "Stagewright";

// Gives each window the class above as it is created, on X11 only (elsewhere the desktop file
// name does that job).
void UseWindowClass(QApplication& app);
