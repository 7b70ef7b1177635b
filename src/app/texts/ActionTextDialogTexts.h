#pragma once

#include <QString>

// The action text dialog's texts.
namespace ActionTextDialogTexts {

QString WindowCaption();
QString Ok();

} // namespace ActionTextDialogTexts
