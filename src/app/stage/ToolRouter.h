#pragma once

#include "app/stage/ActionTextDrag.h"
#include "app/stage/AddActionTextTool.h"
#include "app/stage/EditActionTextTool.h"
#include "app/stage/MosaicPenTool.h"
#include "app/stage/StageTool.h"
#include "view/EditMode.h"

#include <QObject>
#include <QPoint>
#include <optional>

class ProjectDocument;
class Stage;
class StageComposer;

// A stage window's tools, one per editing mode, and the mouse routed to the chosen one: a press
// goes to it only when no other press is held, and the held button's moves and release follow.
class ToolRouter : public QObject {
    Q_OBJECT
public:
    ToolRouter(ProjectDocument& document, const Stage& stage, const StageComposer& composer,
               ToolHost& host, QObject* parent);

    EditMode Mode() const { return mode_; }
    // Between the two action-text modes a drag goes on (their tools share it); a stroke of the
    // pen, or a drag when the pen is chosen, ends where it stands. The button stays held.
    void SetMode(EditMode mode);

    // Press and Release tell whether they passed the event on.
    bool Press(Qt::MouseButton button, const QPoint& at);
    void Move(const QPoint& at);
    bool Release(Qt::MouseButton button, const QPoint& at);
    // Ends a gesture in progress where it stands, as a release would but without the text
    // dialog: the window was hidden and will never see the release.
    void Cancel();

    // A press taken by a tool is held until its button is released.
    bool Held() const { return held_.has_value(); }
    const ActionTextDrag& Drag() const { return drag_; }
    // The action text last picked or added, while it is there.
    void ForgetGoneAction();
    EditActionTextTool& EditTool() { return editTool_; }

private:
    StageTool& Current();

    const Stage& stage_;
    ActionTextDrag drag_;
    AddActionTextTool addTool_;
    EditActionTextTool editTool_;
    MosaicPenTool mosaicPen_;
    EditMode mode_ = EditMode::AddActionText;
    std::optional<MouseButton> held_;
};
