#include "app/stage/AddActionTextTool.h"

#include "app/stage/ActionTextDrag.h"
#include "stage/Stage.h"

#include <memory>

AddActionTextTool::AddActionTextTool(Stage& stage, ActionTextDrag& drag, ToolHost& host)
    : stage_(stage), drag_(drag), host_(host) {}

Dirty AddActionTextTool::Press(MouseButton button, const QPoint& at) {
    if (button != MouseButton::Left)
        return {};
    stage_.InsertAction(
        0, std::make_unique<ActionText>(Rect{at.x(), at.y(), at.x(), at.y()}, QByteArray()));
    drag_.SetCurrentAction(0);
    drag_.Start(DragKind::BottomRight, at, true);
    return drag_.AllAreas();
}

Dirty AddActionTextTool::Move(const QPoint& at) {
    return drag_.Step(at);
}

Dirty AddActionTextTool::Release(const QPoint&) {
    if (!drag_.Dragging())
        return {};
    // The settled frame shows before the dialog opens; a plain click asks for a text as well.
    host_.Redraw(drag_.Finish());
    // A text added is one step with the text typed for it; a drag carried over from the edit
    // mode is its own step, and a changed text another.
    if (!drag_.Added())
        host_.Record(drag_.FinishedEdit());
    const int position = drag_.CurrentAction();
    if (const ActionText* action = stage_.ActionAt(position)) {
        const QByteArray before = action->GetText();
        stage_.SetActionText(position, host_.AskText(before));
        if (!drag_.Added() && action->GetText() != before)
            host_.Record(ActionTextEdit(position, before, action->GetText()));
    }
    if (drag_.Added())
        host_.Record(drag_.FinishedEdit());
    return {};
}

Dirty AddActionTextTool::Cancel() {
    if (!drag_.Dragging())
        return {};
    Dirty dirty = drag_.Finish();
    host_.Record(drag_.FinishedEdit());
    return dirty;
}

bool AddActionTextTool::Busy() const {
    return drag_.Dragging();
}
