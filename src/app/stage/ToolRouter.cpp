/*
 * Sends a stage window's mouse input to the tool of the current mode and remembers in held_ which
 * button began a gesture. Press sets held_ when the tool reports itself busy; until the matching
 * Release or a Cancel clears it, further presses are refused and moves go to Move instead of
 * Hover. The two action-text tools are built on the same drag_, which therefore has to be
 * constructed before them.
 */
#include "app/stage/ToolRouter.h"

#include "stage/Stage.h"

ToolRouter::ToolRouter(ProjectDocument& document, const Stage& stage,
                       const StageComposer& composer, ToolHost& host, QObject* parent)
    : QObject(parent), stage_(stage), drag_(document, stage, composer),
      addTool_(document, stage, drag_, host), editTool_(document, stage, drag_, host),
      mosaicPen_(document, stage, host) {}

StageTool& ToolRouter::Current() {
    switch (mode_) {
    case EditMode::AddActionText:
        return addTool_;
    case EditMode::EditActionText:
        return editTool_;
    case EditMode::EditMosaic:
        break;
    }
    return mosaicPen_;
}

void ToolRouter::SetMode(EditMode mode) {
    if (mode == mode_)
        return;
    // Cancel has to reach the old mode's tool, so it comes before mode_ changes. held_ stays set,
    // so new presses are still refused until the button comes up.
    if (held_ && (mode == EditMode::EditMosaic || mode_ == EditMode::EditMosaic))
        Current().Cancel();
    mode_ = mode;
}

bool ToolRouter::Press(Qt::MouseButton button, const QPoint& at) {
    if (held_ || (button != Qt::LeftButton && button != Qt::RightButton))
        return false;
    const MouseButton pressed = button == Qt::LeftButton ? MouseButton::Left : MouseButton::Right;
    StageTool& tool = Current();
    tool.Press(pressed, at);
    if (tool.Busy())
        held_ = pressed;
    return true;
}

void ToolRouter::Move(const QPoint& at) {
    if (held_)
        Current().Move(at);
    else
        Current().Hover(at);
}

bool ToolRouter::Release(Qt::MouseButton button, const QPoint& at) {
    const bool heldOne = (button == Qt::LeftButton && held_ == MouseButton::Left) ||
                         (button == Qt::RightButton && held_ == MouseButton::Right);
    if (!heldOne)
        return false;
    // Cleared before the tool is called, so Held() is already false while the tool finishes the
    // gesture, which may involve the text dialog.
    held_.reset();
    Current().Release(at);
    return true;
}

void ToolRouter::Cancel() {
    if (!held_)
        return;
    held_.reset();
    Current().Cancel();
}

void ToolRouter::ForgetGoneAction() {
    if (!stage_.ActionAt(drag_.CurrentAction()))
        drag_.SetCurrentAction(-1);
}
