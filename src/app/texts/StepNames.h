#pragma once

#include "ProjectEdit.h"

#include <QString>

// How the editor names a step of the project's history: the caption of the control that makes
// it, so a step reads in the Edit menu as the user knows it.
QString StepName(ProjectStep step);
