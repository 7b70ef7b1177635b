/*
 * Looks up the action text dialog's caption and button text under the translation context
 * "ActionTextDialog" at every call.
 */
#include "app/texts/ActionTextDialogTexts.h"

#include <QCoreApplication>

namespace ActionTextDialogTexts {

QString WindowCaption() {
    return QCoreApplication::translate("ActionTextDialog", "アクションテキスト");
}

QString Ok() {
    return QCoreApplication::translate("ActionTextDialog", "OK");
}

} // namespace ActionTextDialogTexts
