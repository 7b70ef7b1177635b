#pragma once

#include "app/stage/StageTool.h"

class ActionTextDrag;
class Stage;

// "アクションテキストの追加": a left press puts a new action text at the front, at the pointer,
// and drags out its rectangle by the bottom-right corner; the release asks for its text.
class AddActionTextTool : public StageTool {
public:
    AddActionTextTool(Stage& stage, ActionTextDrag& drag, ToolHost& host);

    Dirty Press(MouseButton button, const QPoint& at) override;
    Dirty Move(const QPoint& at) override;
    Dirty Release(const QPoint& at) override;
    Dirty Cancel() override;
    bool Busy() const override;

private:
    Stage& stage_;
    ActionTextDrag& drag_;
    ToolHost& host_;
};
