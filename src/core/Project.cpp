/*
 * Keeps the ordered list of stages, checking positions before the list is touched. InsertStage
 * does not check the picture's size, so callers settle that beforehand.
 */
#include "Project.h"

bool Project::FitsPictureSize(const Stage& stage) const {
    if (Stages.empty())
        return true;
    const Rect& first = Stages.front()->GetPictureRect();
    const Rect& picture = stage.GetPictureRect();
    return picture.Width() == first.Width() && picture.Height() == first.Height();
}

size_t Project::InsertStage(int position, std::unique_ptr<Stage> stage) {
    // With three stages, -1, 3 and 9 all become 3, the end, while 1 stays 1.
    const size_t at =
        position < 0 || size_t(position) >= Stages.size() ? Stages.size() : size_t(position);
    Stages.insert(Stages.begin() + ptrdiff_t(at), std::move(stage));
    return at;
}

std::unique_ptr<Stage> Project::TakeStage(int position) {
    if (position < 0 || size_t(position) >= Stages.size())
        return nullptr;
    // Moving the pointer out leaves a null in its place, which the erase then removes.
    auto stage = std::move(Stages[size_t(position)]);
    Stages.erase(Stages.begin() + position);
    return stage;
}

Project Project::Snapshot() const {
    Project copy;
    copy.Stages.reserve(Stages.size());
    for (const auto& stage : Stages)
        copy.Stages.push_back(stage->Clone());
    copy.Settings = Settings;
    copy.FileKey = FileKey;
    return copy;
}

bool Project::MoveStage(int from, int to) {
    const int count = int(Stages.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    auto moved = std::move(Stages[size_t(from)]);
    // The erase comes first, so to counts places in the shortened list: moving 0 to 2 in A B C
    // leaves B C, then gives B C A.
    Stages.erase(Stages.begin() + from);
    Stages.insert(Stages.begin() + to, std::move(moved));
    return true;
}

int Project::FirstStageWithoutPicture() const {
    for (size_t i = 0; i < Stages.size(); ++i)
        if (Stages[i]->JpegData().isEmpty())
            return int(i);
    return -1;
}
