#pragma once

#include <QString>

// The texts of the Help menu and the about box.
namespace HelpTexts {

QString HelpMenu();
QString GuideMenuItem();
QString AboutMenuItem();
// Qt's own box: the menu item and the box's caption.
QString AboutQt();

// The about box's caption, and its text: %1 the program's name, %2 its version.
QString AboutCaption();
QString AboutText();

// The user guide is not where the program looks for it; %1 the places looked at.
QString GuideMissing();
// The desktop did not open the guide; %1 its page.
QString GuideNotOpened();

} // namespace HelpTexts
