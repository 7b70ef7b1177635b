/*
 * Keeps one window per stage, made on demand and keyed by the stage's address, so a window stays
 * with its stage when positions shift. Signals from the document drive the upkeep: windows are
 * dropped while their stage can still be looked up, and the numbers are redone once a change is
 * complete. An event filter notes which window was shown or activated last. Its zoom and mode are
 * handed to the next window shown, from a saved look if it has been destroyed by then.
 */
#include "app/StageWindows.h"

#include "ProjectDocument.h"
#include "app/BringBack.h"

#include <QEvent>
#include <utility>

StageWindows::StageWindows(ProjectDocument& document, QWidget& owner, QList<QAction*> shared)
    : document_(document), owner_(owner), shared_(std::move(shared)) {
    // However the stages change (a command, a drop on the list), the windows follow them.
    connect(&document_, &ProjectDocument::stageAboutToBeRemoved, this, [this](int position) {
        // The look has to be read before the erase below destroys the window, which also clears
        // lastUsed_.
        if (const StageWindow* window = At(position))
            Forget(*window);
        windows_.erase(&document_.StageAt(position));
    });
    connect(&document_, &ProjectDocument::projectAboutToBeReset, this, [this] {
        if (lastUsed_)
            Forget(*lastUsed_);
        windows_.clear();
    });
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
    // A new stage gets an empty slot here, filled just below. At reads an empty slot as no window.
    auto& window = windows_[&stage];
    if (!window) {
        window = std::make_unique<StageWindow>(document_, stage, &owner_);
        window->SetStageNumber(position + 1);
        window->addActions(shared_);
        window->installEventFilter(this);
        StageWindow* made = window.get();
        // Capturing the raw pointer works because the window is also the sender: the connection
        // ends with it.
        connect(made, &StageWindow::nextStageWanted, this, [this, made] { Step(*made, 1); });
        connect(made, &StageWindow::previousStageWanted, this, [this, made] { Step(*made, -1); });
    }
    return *window;
}

void StageWindows::Show(int position) {
    StageWindow& window = Of(position);
    if (!window.isVisible()) {
        // Reopening the window used last keeps its own look. lastLook_ counts only once that
        // window is gone.
        if (lastUsed_ && lastUsed_ != &window)
            window.TakeZoomAndMode(lastUsed_->CurrentLook());
        else if (!lastUsed_ && lastLook_)
            window.TakeZoomAndMode(*lastLook_);
    }
    BringBack(window);
}

void StageWindows::Step(StageWindow& from, int step) {
    const int position = PositionOf(from);
    const int to = position + step;
    // With three stages, stepping 1 from position 2 gives 3 and stops here, as does -1 from
    // position 0.
    if (position < 0 || to < 0 || to >= document_.StageCount())
        return;
    const StageWindow::Look look = from.CurrentLook();
    StageWindow& next = Of(to);
    next.TakePlace(look);
    // The stages' pictures have one size: the view going hands its raster to the one coming.
    next.TakeRasterOf(from);
    BringBack(next);
    next.ScrollTo(look.scroll);
    from.close();
    emit steppedTo(to);
}

void StageWindows::Close(int position) {
    if (StageWindow* window = At(position))
        window->close();
}

void StageWindows::CloseAll() {
    for (int i = 0; i < document_.StageCount(); ++i)
        Close(i);
}

bool StageWindows::eventFilter(QObject* watched, QEvent* event) {
    // The cast holds because Of installs this filter on stage windows only.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        lastUsed_ = static_cast<StageWindow*>(watched);
    return QObject::eventFilter(watched, event);
}

void StageWindows::Renumber() {
    for (int i = 0; i < document_.StageCount(); ++i)
        if (StageWindow* window = At(i))
            window->SetStageNumber(i + 1);
}

// The map is keyed by stage, so finding a window's position takes a walk over the stages.
int StageWindows::PositionOf(const StageWindow& window) const {
    for (int i = 0; i < document_.StageCount(); ++i)
        if (At(i) == &window)
            return i;
    return -1;
}

void StageWindows::Forget(const StageWindow& window) {
    if (lastUsed_ == &window)
        lastLook_ = window.CurrentLook();
}
