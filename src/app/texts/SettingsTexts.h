#pragma once

#include <QString>

// The settings window's own texts. The captions of the controls that make a project step are
// the step names.
namespace SettingsTexts {

QString WindowCaption();
QString AboutPictureLabel();
// The Open dialog's filter for the about picture, in the "description|patterns" form.
QString PictureFilter();

} // namespace SettingsTexts
