#pragma once

#include "ProjectEdit.h"
#include "StageRecord.h"
#include "settings/FileSettings.h"

#include <chrono>
#include <memory>
#include <vector>

class Stage;

// The steps of a project's history, as the document makes them once it changed the project:
// stages added or deleted, a stage moved, a setting changed.
namespace ProjectSteps {

// stages, about to be put side by side from position on: made before they go, as the step
// counts what they hold.
std::unique_ptr<ProjectEdit> StagesAdded(int position,
                                         const std::vector<std::unique_ptr<Stage>>& stages);
// A stage just taken out of position, held with its record.
std::unique_ptr<ProjectEdit> StageDeleted(int position, std::unique_ptr<Stage> stage,
                                          StageRecord record);
std::unique_ptr<ProjectEdit> StageMoved(int from, int to);
// One setting changed at the moment at; typing on in the same text before a pause merges.
std::unique_ptr<ProjectEdit> SettingChanged(ProjectStep setting, FileSettings before,
                                            FileSettings after, std::chrono::milliseconds at);

// Whether a and b agree in the setting of that kind.
bool SameSetting(ProjectStep setting, const FileSettings& a, const FileSettings& b);

} // namespace ProjectSteps
