/*
 * Turns mouse input and popup commands into changes to a stage's action texts. A press makes the
 * text it hits the current one in the shared drag object; a left press then starts a drag that
 * Move steps and Release or Cancel ends, while a right press runs the command chosen from the
 * popup. The command methods read the current position back from that object, so it has to be set
 * before they run. They change the stage through the document and then record a step for undo.
 */
#include "app/stage/EditActionTextTool.h"

#include "ProjectDocument.h"
#include "app/stage/ActionTextDrag.h"
#include "stage/Stage.h"

namespace {
// The step a restacking command makes.
StageStep RestackStep(ActionCommand command) {
    // The default stands for MoveBack. EditText and Delete would land there too, but only Restack
    // calls this, and Run gives it just the four move commands.
    switch (command) {
    case ActionCommand::MoveBefore:
        return StageStep::MoveBefore;
    case ActionCommand::MoveFront:
        return StageStep::MoveFront;
    case ActionCommand::MoveAfter:
        return StageStep::MoveAfter;
    default:
        return StageStep::MoveBack;
    }
}
} // namespace

EditActionTextTool::EditActionTextTool(ProjectDocument& document, const Stage& stage,
                                       ActionTextDrag& drag, ToolHost& host)
    : document_(document), stage_(stage), drag_(drag), host_(host) {}

void EditActionTextTool::Press(MouseButton button, const QPoint& at) {
    // The first action text from the front that the point touches at all, its inside included.
    int picked = -1;
    // Position 0 is the front. The loop ends at the first hit, so zone still belongs to the picked
    // text when the drag starts.
    HitZone zone = HitZone::Outside;
    for (int i = 0; i < stage_.ActionCount() && picked < 0; ++i) {
        zone = stage_.ActionAt(i)->HitTest(at.x(), at.y(), host_.HandleReach());
        if (zone != HitZone::Outside)
            picked = i;
    }
    // A left press that hits no text does nothing and leaves the current one as it was.
    if (picked < 0) {
        if (button == MouseButton::Right)
            host_.OfferStagePopup(at);
        return;
    }
    drag_.SetCurrentAction(picked);
    if (button == MouseButton::Right) {
        if (const std::optional<ActionCommand> command = host_.ChooseCommand(at))
            Run(*command);
        return;
    }
    drag_.Start(zone, at, false);
}

void EditActionTextTool::Move(const QPoint& at) {
    drag_.Step(at);
}

void EditActionTextTool::Release(const QPoint&) {
    Cancel();
}

// A cancel ends the drag by the same call as a release.
void EditActionTextTool::Cancel() {
    drag_.FinishAndRecord();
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

void EditActionTextTool::Run(ActionCommand command) {
    const int current = drag_.CurrentAction();
    switch (command) {
    case ActionCommand::EditText:
        EditText();
        return;
    case ActionCommand::MoveBefore:
        Restack(current - 1, command);
        return;
    case ActionCommand::MoveFront:
        Restack(0, command);
        return;
    case ActionCommand::MoveAfter:
        Restack(current + 1, command);
        return;
    case ActionCommand::MoveBack:
        Restack(stage_.ActionCount() - 1, command);
        return;
    case ActionCommand::Delete:
        Delete();
        return;
    }
}

void EditActionTextTool::EditText() {
    const int position = drag_.CurrentAction();
    if (const ActionText* action = stage_.ActionAt(position)) {
        const QByteArray before = action->GetText();
        const QByteArray typed = host_.AskText(before);
        // Text that comes back unchanged leaves no step in the history.
        if (typed == before)
            return;
        document_.SetActionText(stage_, position, typed);
        document_.Record(stage_, ActionTextEdit(position, before, typed));
    }
}

void EditActionTextTool::Delete() {
    const int current = drag_.CurrentAction();
    const ActionText* action = stage_.ActionAt(current);
    if (!action)
        return;
    // Built before the removal, while action still gives the rectangle and text that an undo has
    // to put back.
    std::unique_ptr<StageEdit> step =
        ActionRemoveEdit(current, action->GetRect(), action->GetText());
    // Once the text is gone, its old position would mean the one behind it, or none if it was the
    // last.
    drag_.SetCurrentAction(-1);
    document_.RemoveAction(stage_, current);
    document_.Record(stage_, std::move(step));
}

void EditActionTextTool::Restack(int to, ActionCommand command) {
    // Moving past either end does nothing.
    const int from = drag_.CurrentAction();
    // A refused move leaves no step, and neither does one onto the text's own place, such as
    // MoveFront at position 0.
    if (!document_.RestackAction(stage_, from, to) || from == to)
        return;
    document_.Record(stage_, ActionRestackEdit(from, to, RestackStep(command)));
}
