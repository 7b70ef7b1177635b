#include "app/StageWindows.h"

#include "ProjectDocument.h"
#include "app/stage/StageWindow.h"

#include <utility>

StageWindows::StageWindows(ProjectDocument& document, QWidget& owner, QList<QAction*> shared)
    : document_(document), owner_(owner), shared_(std::move(shared)) {
    // However the stages change (a command, a drop on the list), the windows follow them.
    connect(&document_, &ProjectDocument::stageAboutToBeRemoved, this,
            [this](int position) { windows_.erase(&document_.StageAt(position)); });
    connect(&document_, &ProjectDocument::projectAboutToBeReset, this,
            [this] { windows_.clear(); });
    connect(&document_, &ProjectDocument::stageInserted, this, &StageWindows::Renumber);
    connect(&document_, &ProjectDocument::stageRemoved, this, &StageWindows::Renumber);
    connect(&document_, &ProjectDocument::stageMoved, this, &StageWindows::Renumber);
    connect(&document_, &ProjectDocument::projectReset, this, &StageWindows::Renumber);
}

StageWindows::~StageWindows() = default;

StageWindow* StageWindows::At(int position) const {
    if (position < 0 || position >= document_.StageCount())
        return nullptr;
    const auto it = windows_.find(&document_.StageAt(position));
    return it == windows_.end() ? nullptr : it->second.get();
}

StageWindow& StageWindows::Of(int position) {
    const Stage& stage = document_.StageAt(position);
    auto& window = windows_[&stage];
    if (!window) {
        window = std::make_unique<StageWindow>(document_, stage, &owner_);
        window->SetStageNumber(position + 1);
        window->addActions(shared_);
    }
    return *window;
}

void StageWindows::Close(int position) {
    if (StageWindow* window = At(position))
        window->close();
}

void StageWindows::CloseAll() {
    for (int i = 0; i < document_.StageCount(); ++i)
        Close(i);
}

void StageWindows::Renumber() {
    for (int i = 0; i < document_.StageCount(); ++i)
        if (StageWindow* window = At(i))
            window->SetStageNumber(i + 1);
}
