#include "stage/AddActionTextTool.h"

#include "stage/ActionTextDrag.h"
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
    drag_.Start(DragKind::BottomRight, at);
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
    if (ActionText* action = stage_.ActionAt(drag_.CurrentAction()))
        action->SetText(host_.AskText(action->GetText()));
    return {};
}

Dirty AddActionTextTool::Cancel() {
    return drag_.Finish();
}

bool AddActionTextTool::Busy() const {
    return drag_.Dragging();
}
