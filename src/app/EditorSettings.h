#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The editor's own choices kept between runs (the recent files, the main window's place), in
// $XDG_CONFIG_HOME/stagewright/stagewright.conf (~/.config/... without it). Every reader checks
// what it takes: a damaged file gives no value, never a failure.
namespace EditorSettings {

QString FilePath();
std::unique_ptr<QSettings> Open();

} // namespace EditorSettings
