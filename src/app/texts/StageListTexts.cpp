/*
 * Builds a stage list row's text: untranslated, 3 gives "Stage3".
 */
#include "app/texts/StageListTexts.h"

#include <QCoreApplication>

namespace StageListTexts {

QString Row(int number) {
    return QCoreApplication::translate("StageList", "Stage%1").arg(number);
}

} // namespace StageListTexts
