#pragma once

#include "StageRecord.h"

#include <memory>

class FileSettings;
class ProjectDocument;
class Stage;

// What a step of the project's history may do to the document, and nothing else: the changes
// are announced like any other but record no step. Only the document makes one, to hand to the
// step it undoes or redoes.
class ProjectStepAccess {
public:
    void PutStage(int position, std::unique_ptr<Stage> stage, StageRecord record);
    std::unique_ptr<Stage> TakeStageOut(int position, StageRecord& record);
    void MoveStageTo(int from, int to);
    void ApplySettings(const FileSettings& settings);

private:
    friend class ProjectDocument;
    explicit ProjectStepAccess(ProjectDocument& document) : document_(document) {}

    ProjectDocument& document_;
};
