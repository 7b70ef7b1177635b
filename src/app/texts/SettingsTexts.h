#pragma once

#include <QString>

// The settings window's own texts. The captions of the controls that make a project step are
// the step names.
namespace SettingsTexts {

QString WindowCaption();
QString AboutPictureLabel();
// The Open dialog's filter for the about picture, in the "description|patterns" form.
QString PictureFilter();
// The captions of each setting's choices, by index; an index outside the choices reads as the
// one the setter would keep (0).
QString RuleChoice(int index);
QString AppearTimingChoice(int index);
QString AppearPlaceChoice(int index);

} // namespace SettingsTexts
