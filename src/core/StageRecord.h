#pragma once

#include "stage/StageEdit.h"

// What the document keeps of a stage beside the stage itself; a step that holds a deleted stage
// keeps it too, so that the stage comes back with its history.
struct StageRecord {
    StageHistory history;
    bool gestureChanges = false; // changed by a gesture not recorded yet
    bool differs = false;        // counted among the document's differing stages
};
