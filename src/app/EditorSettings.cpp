/*
 * Gives each caller its own QSettings object over one INI file below the user's generic
 * configuration folder.
 */
#include "app/EditorSettings.h"

#include <QStandardPaths>

namespace EditorSettings {

QString FilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/stagewright/stagewright.conf");
}

std::unique_ptr<QSettings> Open() {
    return std::make_unique<QSettings>(FilePath(), QSettings::IniFormat);
}

} // namespace EditorSettings
