/*
 * Builds the command line's help and error strings, looking each up under the translation context
 * StartArguments at the time of the call.
 */
#include "app/texts/StartTexts.h"

#include <QCoreApplication>

namespace StartTexts {

QString Description() {
    return QCoreApplication::translate(
        "StartArguments",
        "グーチョキ工房 (Stagewright): an editor for the .zmk data files of a rock-paper-scissors\n"
        "picture game. FILE, when given, is opened at start as File > Open does.");
}

QString FileDescription() {
    return QCoreApplication::translate("StartArguments", "A .zmk project file.");
}

QString TryHelp() {
    return QCoreApplication::translate("StartArguments", "Try 'stagewright --help'.");
}

// The number goes in after the lookup, so a translation must keep %1.
QString OneFileAtATime(qsizetype given) {
    return QCoreApplication::translate("StartArguments", "one file at a time, %1 given").arg(given);
}

} // namespace StartTexts
