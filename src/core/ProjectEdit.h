#pragma once

#include "EditHistory.h"

#include <cstddef>

class ProjectStepAccess;

// The kinds of step of a project's history. Core names a step by its kind alone; the editor
// gives each kind its words (StepName), the same for the Edit menu and the control that makes
// the step, so a step reads as the user knows it.
enum class ProjectStep {
    AddStage,
    DeleteStage,
    MoveStage,
    Rule,
    Adult,
    AboutText,
    Url,
    Password,
    AppearTiming,
    AppearPlace,
    LoadAboutPicture,
    ClearAboutPicture,
};

// A change of the project as a whole (its stages, its settings) as a step that can be taken
// back and done again. A step may hold what it took out of the project (a deleted stage), so
// applying it is not const. It changes the document only through the access the document
// hands it.
class ProjectEdit {
public:
    virtual ~ProjectEdit() = default;
    virtual ProjectStep Kind() const = 0;
    virtual void Undo(ProjectStepAccess& document) = 0;
    virtual void Redo(ProjectStepAccess& document) = 0;
    // Memory the step holds; fixed for the step's life, whichever way it was last applied.
    virtual size_t Bytes() const = 0;
    virtual bool MergeWith(const ProjectEdit&) { return false; }
    virtual bool IsNoOp() const { return false; }
};

class ProjectHistory : public EditHistory<ProjectEdit> {
public:
    // A deleted stage is held in its step with its picture, so the project keeps more than a
    // stage does.
    static constexpr size_t kBudgetBytes = size_t(256) << 20;
    explicit ProjectHistory(size_t budgetBytes = kBudgetBytes) : EditHistory(budgetBytes) {}
};
