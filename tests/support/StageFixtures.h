#pragma once

#include "Project.h"

#include <QColor>
#include <memory>

namespace Fixtures {

// A stage holding a flat-coloured JPEG picture of the given size; null when the load failed.
std::unique_ptr<Stage> StageWithPicture(int width, int height, QColor colour = QColor(10, 200, 30));

// Writes the project into memory and reads it back into back (which must be empty).
bool SaveAndReopen(Project& project, Project& back);

} // namespace Fixtures
