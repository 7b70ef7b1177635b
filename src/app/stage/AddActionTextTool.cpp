#include "app/stage/AddActionTextTool.h"

#include "ProjectDocument.h"
#include "app/stage/ActionTextDrag.h"
#include "stage/Stage.h"

AddActionTextTool::AddActionTextTool(ProjectDocument& document, const Stage& stage,
                                     ActionTextDrag& drag, ToolHost& host)
    : document_(document), stage_(stage), drag_(drag), host_(host) {}

void AddActionTextTool::Press(MouseButton button, const QPoint& at) {
    if (button != MouseButton::Left) {
        host_.OfferStagePopup(at);
        return;
    }
    document_.InsertAction(stage_, 0, Rect{at.x(), at.y(), at.x(), at.y()}, QByteArray());
    drag_.SetCurrentAction(0);
    drag_.Start(HitZone::BottomRight, at, true);
}

void AddActionTextTool::Move(const QPoint& at) {
    drag_.Step(at);
}

void AddActionTextTool::Release(const QPoint&) {
    if (!drag_.Dragging())
        return;
    // The settled frame shows before the dialog opens; a plain click asks for a text as well.
    drag_.Finish();
    // A text added is one step with the text typed for it; a drag carried over from the edit
    // mode is its own step, and a changed text another.
    if (!drag_.Added())
        document_.Record(stage_, drag_.FinishedEdit());
    const int position = drag_.CurrentAction();
    if (const ActionText* action = stage_.ActionAt(position)) {
        const QByteArray before = action->GetText();
        const QByteArray typed = host_.AskText(before);
        document_.SetActionText(stage_, position, typed);
        if (!drag_.Added() && typed != before)
            document_.Record(stage_, ActionTextEdit(position, before, typed));
    }
    if (drag_.Added())
        document_.Record(stage_, drag_.FinishedEdit());
}

void AddActionTextTool::Cancel() {
    drag_.FinishAndRecord();
}

bool AddActionTextTool::Busy() const {
    return drag_.Dragging();
}
