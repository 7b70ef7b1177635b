#pragma once

#include <QString>

// The progress window's texts.
namespace ProgressTexts {

QString WindowCaption();
// What a screen reader calls the bar.
QString BarName();

} // namespace ProgressTexts
