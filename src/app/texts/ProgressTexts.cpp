/*
 * Looks up the loading window's caption and its bar's spoken name under the context
 * "ProgressWindow".
 */
#include "app/texts/ProgressTexts.h"

#include <QCoreApplication>

namespace ProgressTexts {

QString WindowCaption() {
    return QCoreApplication::translate("ProgressWindow", "ファイルを読み込んでいます");
}

QString BarName() {
    return QCoreApplication::translate("ProgressWindow", "読み込みの進み具合");
}

} // namespace ProgressTexts
