#include "app/stage/EditActionTextTool.h"

#include "app/stage/ActionTextDrag.h"
#include "stage/Stage.h"

EditActionTextTool::EditActionTextTool(Stage& stage, ActionTextDrag& drag, ToolHost& host)
    : stage_(stage), drag_(drag), host_(host) {}

Dirty EditActionTextTool::Press(MouseButton button, const QPoint& at) {
    // The first action text from the front that the point touches at all, its inside included.
    int picked = -1;
    HitZone zone = HitZone::Outside;
    for (int i = 0; i < stage_.ActionCount() && picked < 0; ++i) {
        zone = stage_.ActionAt(i)->HitTest(at.x(), at.y(), host_.HandleReach());
        if (zone != HitZone::Outside)
            picked = i;
    }
    if (picked < 0)
        return {};
    drag_.SetCurrentAction(picked);
    if (button == MouseButton::Right) {
        const std::optional<ActionCommand> command = host_.ChooseCommand(at);
        return command ? Run(*command) : Dirty();
    }
    drag_.Start(*DragKindFor(zone), at, false);
    return {};
}

Dirty EditActionTextTool::Move(const QPoint& at) {
    return drag_.Step(at);
}

Dirty EditActionTextTool::Release(const QPoint&) {
    return Cancel();
}

Dirty EditActionTextTool::Cancel() {
    if (!drag_.Dragging())
        return {};
    Dirty dirty = drag_.Finish();
    host_.Record(drag_.FinishedEdit());
    return dirty;
}

bool EditActionTextTool::Busy() const {
    return drag_.Dragging();
}

void EditActionTextTool::Hover(const QPoint& at) {
    // The first handle or edge from the front decides; insides pass on to the ones behind.
    Qt::CursorShape shape = Qt::ArrowCursor;
    for (const auto& action : stage_.ActionTexts()) {
        const HitZone zone = action->HitTest(at.x(), at.y(), host_.HandleReach());
        if (zone == HitZone::TopLeft || zone == HitZone::BottomRight)
            shape = Qt::SizeFDiagCursor;
        else if (zone == HitZone::TopRight || zone == HitZone::BottomLeft)
            shape = Qt::SizeBDiagCursor;
        else if (zone == HitZone::TopEdge || zone == HitZone::BottomEdge)
            shape = Qt::SizeVerCursor;
        else if (zone == HitZone::LeftEdge || zone == HitZone::RightEdge)
            shape = Qt::SizeHorCursor;
        else
            continue;
        break;
    }
    host_.SetPointerShape(shape);
}

Dirty EditActionTextTool::Run(ActionCommand command) {
    const int current = drag_.CurrentAction();
    switch (command) {
    case ActionCommand::EditText:
        return EditText();
    case ActionCommand::MoveBefore:
        return Restack(current - 1, QStringLiteral("一つ前に移動"));
    case ActionCommand::MoveFront:
        return Restack(0, QStringLiteral("最前面に移動"));
    case ActionCommand::MoveAfter:
        return Restack(current + 1, QStringLiteral("一つ後ろに移動"));
    case ActionCommand::MoveBack:
        return Restack(stage_.ActionCount() - 1, QStringLiteral("最背面に移動"));
    case ActionCommand::Delete:
        return Delete();
    }
    return {};
}

Dirty EditActionTextTool::EditText() {
    // The view does not show texts: nothing to compose.
    const int position = drag_.CurrentAction();
    if (const ActionText* action = stage_.ActionAt(position)) {
        const QByteArray before = action->GetText();
        stage_.SetActionText(position, host_.AskText(before));
        if (action->GetText() != before)
            host_.Record(ActionTextEdit(position, before, action->GetText()));
    }
    return {};
}

Dirty EditActionTextTool::Delete() {
    const int current = drag_.CurrentAction();
    if (!stage_.ActionAt(current))
        return {};
    Dirty dirty = drag_.CurrentArea();
    const std::unique_ptr<ActionText> taken = stage_.TakeAction(current);
    host_.Record(
        ActionRemoveEdit(current, taken->GetRect(), taken->GetText(), QStringLiteral("削除")));
    drag_.SetCurrentAction(-1);
    dirty.Add(drag_.AllAreas());
    return dirty;
}

Dirty EditActionTextTool::Restack(int to, const QString& name) {
    // Moving past either end does nothing, not even a redraw; onto its own place renumbers all.
    const int from = drag_.CurrentAction();
    if (!stage_.RestackAction(from, to))
        return {};
    if (from != to)
        host_.Record(ActionRestackEdit(from, to, name));
    return drag_.AllAreas();
}
