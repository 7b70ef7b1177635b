#pragma once

#include "app/stage/StageTool.h"

class ActionTextDrag;
class Stage;

// "アクションテキストの編集": a left press on an action text picks it (the front one wins) and
// moves it or, on a handle or edge, resizes it; a right press picks it and opens the popup of
// commands. Without a button held the pointer shows the handle or edge under it.
class EditActionTextTool : public StageTool {
public:
    EditActionTextTool(Stage& stage, ActionTextDrag& drag, ToolHost& host);

    Dirty Press(MouseButton button, const QPoint& at) override;
    Dirty Move(const QPoint& at) override;
    Dirty Release(const QPoint& at) override;
    Dirty Cancel() override;
    void Hover(const QPoint& at) override;
    bool Busy() const override;

    // A popup command on the current action text; nothing without one.
    Dirty Run(ActionCommand command);

private:
    Dirty EditText();
    Dirty Delete();
    Dirty Restack(int to, const QString& name);

    Stage& stage_;
    ActionTextDrag& drag_;
    ToolHost& host_;
};
