#pragma once

#include "EditHistory.h"

#include <QString>
#include <cstddef>

class ProjectDocument;

// A change of the project as a whole (its stages, its settings) as a step that can be taken
// back and done again.
class ProjectEdit {
public:
    virtual ~ProjectEdit() = default;
    // How the menus name the step.
    virtual QString Name() const = 0;
    virtual void Undo(ProjectDocument& document) const = 0;
    virtual void Redo(ProjectDocument& document) const = 0;
    virtual size_t Bytes() const = 0;
    virtual bool MergeWith(const ProjectEdit&) { return false; }
    virtual bool IsNoOp() const { return false; }
};

using ProjectHistory = EditHistory<ProjectEdit>;
