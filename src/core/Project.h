#pragma once

#include "settings/FileSettings.h"
#include "stage/Stage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What a .zmk file holds: the stages in order, the file settings and the key of the last file
// read or written, with the rules that keep a project one the game can play.
struct Project {
    // A game needs at least two stages, each written with its picture (see ProjectFiles::MaySave).
    static constexpr size_t kMinStagesToSave = 2;

    std::vector<std::unique_ptr<Stage>> Stages;
    FileSettings Settings;
    std::array<uint8_t, 2> FileKey{0, 0};

    // Whether a stage of this picture may join: any picture starts an empty project, after that
    // it must have stage 1's width and height.
    bool FitsPictureSize(const Stage& stage) const;
    // Puts the stage before position; a position that names no stage appends it. Returns where
    // it went.
    size_t InsertStage(int position, std::unique_ptr<Stage> stage);
    // Takes the stage at position out; null when position names no stage.
    std::unique_ptr<Stage> TakeStage(int position);
    // Moves the stage at from so that it ends at to, the stages between shifting by one place.
    // False, and nothing moves, unless both name stages.
    bool MoveStage(int from, int to);

    // The stages cloned (see Stage::Clone), the settings and the key copied: cheap to take, and
    // another thread may write it while this project goes on being edited.
    Project Snapshot() const;

    // The position of the first stage without a picture, or -1.
    int FirstStageWithoutPicture() const;
};
