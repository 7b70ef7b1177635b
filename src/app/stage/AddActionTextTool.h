#pragma once

#include "app/stage/StageTool.h"

class ActionTextDrag;
class ProjectDocument;
class Stage;

// "アクションテキストの追加": a left press puts a new action text at the front, at the pointer,
// and drags out its rectangle by the bottom-right corner; the release asks for its text.
class AddActionTextTool : public StageTool {
public:
    AddActionTextTool(ProjectDocument& document, const Stage& stage, ActionTextDrag& drag,
                      ToolHost& host);

    void Press(MouseButton button, const QPoint& at) override;
    void Move(const QPoint& at) override;
    void Release(const QPoint& at) override;
    void Cancel() override;
    bool Busy() const override;

private:
    ProjectDocument& document_;
    const Stage& stage_;
    ActionTextDrag& drag_;
    ToolHost& host_;
};
