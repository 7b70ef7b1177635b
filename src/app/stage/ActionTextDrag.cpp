/*
 * Carries one action text's rectangle from press to release. Each step writes straight to the
 * document, while the rectangle saved by Start lets FinishedEdit sum up the whole drag as a single
 * edit. The current action must be set before Start.
 */
#include "app/stage/ActionTextDrag.h"

#include "ProjectDocument.h"
#include "stage/Stage.h"
#include "view/StageComposer.h"

ActionTextDrag::ActionTextDrag(ProjectDocument& document, const Stage& stage,
                               const StageComposer& composer)
    : document_(document), stage_(stage), composer_(composer) {}

void ActionTextDrag::Start(HitZone held, const QPoint& at, bool added) {
    state_ = State::Dragging;
    held_ = held;
    // Kept apart from held_, which Step may replace, because the part first grabbed decides
    // between a move and a resize.
    startHeld_ = held;
    last_ = at;
    changed_ = false;
    added_ = added;
    if (const ActionText* action = stage_.ActionAt(current_))
        start_ = action->GetRect();
}

std::unique_ptr<StageEdit> ActionTextDrag::FinishedEdit() const {
    const ActionText* action = stage_.ActionAt(current_);
    if (!action)
        return nullptr;
    // An added text yields an edit even if its rectangle never grew, as after a plain click.
    if (added_)
        return ActionInsertEdit(current_, action->GetRect(), action->GetText());
    if (action->GetRect() == start_)
        return nullptr;
    return ActionRectEdit(current_, start_, action->GetRect(),
                          startHeld_ == HitZone::Inside ? StageStep::MoveActionText
                                                        : StageStep::ResizeActionText);
}

void ActionTextDrag::Step(const QPoint& at) {
    const ActionText* action = stage_.ActionAt(current_);
    if (!Dragging() || !action)
        return;
    const Rect before = action->GetRect();
    const Rect view = composer_.WholePicture();
    const DragStep step =
        TrackDrag(before, held_, last_.x(), last_.y(), at.x(), at.y(), view.right, view.bottom);
    document_.SetActionRect(stage_, current_, step.rect);
    held_ = step.held;
    // Stays true even if the drag returns to its starting rectangle; FinishedEdit compares for
    // itself and then gives null.
    changed_ = changed_ || !(step.rect == before);
    last_ = at;
}

void ActionTextDrag::Finish() {
    if (!Dragging())
        return;
    // Set before the early return, so the drag ends even when there is nothing to settle.
    state_ = State::Idle;
    // A step that flipped a corner past the picture edge leaves the far edge outside until the
    // next step; the file cannot hold such coordinates, so the end of the drag brings them in.
    const ActionText* action = stage_.ActionAt(current_);
    if (!changed_ || !action)
        return;
    const Rect view = composer_.WholePicture();
    document_.SetActionRect(stage_, current_,
                            SettleInside(action->GetRect(), view.right, view.bottom));
}

void ActionTextDrag::FinishAndRecord() {
    if (!Dragging())
        return;
    // Must come first: FinishedEdit reads the rectangle from the stage and would otherwise record
    // the unsettled one.
    Finish();
    document_.Record(stage_, FinishedEdit());
}
