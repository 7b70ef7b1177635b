#pragma once

#include "Rect.h"
#include "app/stage/StageEdit.h"

#include <QByteArray>
#include <QPoint>
#include <memory>
#include <optional>
#include <vector>

// The areas of the view a tool's step changed, to be composed again in this order.
class Dirty {
public:
    Dirty() = default;
    Dirty(const Rect& rect) { Add(rect); }

    void Add(const Rect& rect) { rects_.push_back(rect); }
    void Add(const Dirty& other) {
        rects_.insert(rects_.end(), other.rects_.begin(), other.rects_.end());
    }
    const std::vector<Rect>& Rects() const { return rects_; }
    bool IsEmpty() const { return rects_.empty(); }

private:
    std::vector<Rect> rects_;
};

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
    // Shows the text dialog holding text; gives back its text however it was closed.
    virtual QByteArray AskText(const QByteArray& text) = 0;
    // Changes the pointer shape over the view when it differs from the one shown.
    virtual void SetPointerShape(Qt::CursorShape shape) = 0;
    // Composes and shows these areas at once, before a modal step.
    virtual void Redraw(const Dirty& dirty) = 0;
    // A finished gesture, for the undo history; null when it changed nothing.
    virtual void Record(std::unique_ptr<StageEdit> edit) = 0;
    // How many picture pixels two screen pixels span in a reduced view (0 at 1:1 or larger): the
    // least reach of handles and edges, so that they stay pickable.
    virtual int HandleReach() const { return 0; }
};

// An editing mode's handling of the mouse on the stage view (points in picture pixels). The
// window passes a press only when no other press is held, and the moves and the release of the
// held button only to the tool whose mode is chosen; each step returns what it changed in the
// view. A gesture runs from a press the tool took (Busy() true afterwards) to its release or
// cancel.
class StageTool {
public:
    virtual ~StageTool() = default;

    virtual Dirty Press(MouseButton button, const QPoint& at) = 0;
    virtual Dirty Move(const QPoint& at) = 0;
    virtual Dirty Release(const QPoint& at) = 0;
    // Ends the gesture in progress where it stands, without what a release would add (no dialog):
    // the window was hidden, or the mode changed under a held press.
    virtual Dirty Cancel() = 0;
    // A move without a button held.
    virtual void Hover(const QPoint&) {}
    virtual bool Busy() const = 0;
};
