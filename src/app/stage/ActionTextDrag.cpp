#include "app/stage/ActionTextDrag.h"

#include "stage/Stage.h"
#include "view/StageComposer.h"

ActionTextDrag::ActionTextDrag(Stage& stage, const StageComposer& composer)
    : stage_(stage), composer_(composer) {}

void ActionTextDrag::Start(DragKind kind, const QPoint& at, bool added) {
    state_ = State::Dragging;
    kind_ = kind;
    startKind_ = kind;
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
    if (added_)
        return ActionInsertEdit(current_, action->GetRect(), action->GetText(),
                                QStringLiteral("アクションテキストの追加"));
    if (action->GetRect() == start_)
        return nullptr;
    return ActionRectEdit(current_, start_, action->GetRect(),
                          startKind_ == DragKind::Move
                              ? QStringLiteral("アクションテキストの移動")
                              : QStringLiteral("アクションテキストの大きさ"));
}

Dirty ActionTextDrag::Step(const QPoint& at) {
    const ActionText* action = stage_.ActionAt(current_);
    if (!Dragging() || !action)
        return {};
    const Rect before = action->GetRect();
    const Rect oldArea = composer_.ActionArea(current_);
    const Rect view = composer_.WholePicture();
    const DragStep step =
        TrackDrag(before, kind_, last_.x(), last_.y(), at.x(), at.y(), view.right, view.bottom);
    stage_.SetActionRect(current_, step.rect);
    kind_ = step.kind;
    changed_ = changed_ || !(step.rect == before);
    last_ = at;
    return oldArea.United(composer_.ActionArea(current_));
}

Dirty ActionTextDrag::Finish() {
    if (!Dragging())
        return {};
    state_ = State::Idle;
    // A step that flipped a corner past the picture edge leaves the far edge outside until the
    // next step; the file cannot hold such coordinates, so the end of the drag brings them in.
    const ActionText* action = stage_.ActionAt(current_);
    if (!changed_ || !action)
        return {};
    const Rect view = composer_.WholePicture();
    const Rect settled = SettleInside(action->GetRect(), view.right, view.bottom);
    if (settled == action->GetRect())
        return {};
    const Rect oldArea = composer_.ActionArea(current_);
    stage_.SetActionRect(current_, settled);
    return oldArea.United(composer_.ActionArea(current_));
}

Dirty ActionTextDrag::CurrentArea() const {
    return composer_.ActionArea(current_);
}

Dirty ActionTextDrag::AllAreas() const {
    // Positions, and so the numbers in the frames, changed: each frame is composed again.
    Dirty dirty;
    for (int i = 0; i < stage_.ActionCount(); ++i)
        dirty.Add(composer_.ActionArea(i));
    return dirty;
}
