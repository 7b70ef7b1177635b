#pragma once

#include "app/stage/StageTool.h"

class ActionTextDrag;
class ProjectDocument;
class Stage;

// "アクションテキストの編集": a left press on an action text picks it (the front one wins) and
// moves it or, on a handle or edge, resizes it; a right press picks it and opens the popup of
// commands. Without a button held the pointer shows the handle or edge under it.
class EditActionTextTool : public StageTool {
public:
    EditActionTextTool(ProjectDocument& document, const Stage& stage, ActionTextDrag& drag,
                       ToolHost& host);

    void Press(MouseButton button, const QPoint& at) override;
    void Move(const QPoint& at) override;
    void Release(const QPoint& at) override;
    void Cancel() override;
    void Hover(const QPoint& at) override;
    bool Busy() const override;

    // A popup command on the current action text; nothing without one.
    void Run(ActionCommand command);

private:
    void EditText();
    void Delete();
    // The step is named after the command.
    void Restack(int to, ActionCommand command);

    ProjectDocument& document_;
    const Stage& stage_;
    ActionTextDrag& drag_;
    ToolHost& host_;
};
