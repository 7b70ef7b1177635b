#pragma once

#include <QByteArray>
#include <QPoint>
#include <optional>

// The two buttons a tool is pressed with; the middle one never reaches a tool.
enum class MouseButton { Left, Right };

// The commands of the action-text popup.
enum class ActionCommand { EditText, MoveBefore, MoveFront, MoveAfter, MoveBack, Delete };

// What the tools need from the window around them.
class ToolHost {
public:
    virtual ~ToolHost() = default;
    // The mosaic pen's radius in picture pixels.
    virtual int PenRadius() const = 0;
    // Opens the action-text popup at a point of the picture; the command chosen, if any.
    virtual std::optional<ActionCommand> ChooseCommand(const QPoint& at) = 0;
    // A right press that no tool uses, at a point of the picture: the window's own popup.
    virtual void OfferStagePopup(const QPoint&) {}
    // Shows the text dialog holding text; gives back its text however it was closed.
    virtual QByteArray AskText(const QByteArray& text) = 0;
    // Changes the pointer shape over the view when it differs from the one shown.
    virtual void SetPointerShape(Qt::CursorShape shape) = 0;
    // How many picture pixels two screen pixels span in a reduced view (0 at 1:1 or larger): the
    // least reach of handles and edges, so that they stay pickable.
    virtual int HandleReach() const { return 0; }
};

// An editing mode's handling of the mouse on the stage view (points in picture pixels). The
// window passes a press only when no other press is held, and the moves and the release of the
// held button only to the tool whose mode is chosen. A tool changes the stage through the
// document, which announces what changed; a gesture runs from a press the tool took (Busy() true
// afterwards) to its release or cancel, and ends as one step of the stage's history.
class StageTool {
public:
    virtual ~StageTool() = default;

    virtual void Press(MouseButton button, const QPoint& at) = 0;
    virtual void Move(const QPoint& at) = 0;
    virtual void Release(const QPoint& at) = 0;
    // Ends the gesture in progress where it stands, without what a release would add (no dialog):
    // the window was hidden, or the mode changed under a held press.
    virtual void Cancel() = 0;
    // A move without a button held.
    virtual void Hover(const QPoint&) {}
    virtual bool Busy() const = 0;
};
