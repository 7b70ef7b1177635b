#pragma once

#include "settings/FileSettings.h"
#include "stage/Stage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What a .zmk file holds: the stages in order, the file settings and the key of the last file
// read or written.
struct Project {
    std::vector<std::unique_ptr<Stage>> Stages;
    FileSettings Settings;
    std::array<uint8_t, 2> FileKey{0, 0};
};
