#pragma once

#include "EditHistory.h"
#include "Rect.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>

class Stage;

// The kinds of step of a stage's history; the editor names them.
enum class StageStep {
    Mosaic,
    AddActionText,
    MoveActionText,
    ResizeActionText,
    EditActionText,
    DeleteActionText,
    MoveBefore,
    MoveFront,
    MoveAfter,
    MoveBack,
    StageText,
};

// One finished gesture on a stage as a step that can be taken back and done again.
class StageEdit {
public:
    // What a step changes, so that whoever applies it can say what changed: the mask, the
    // rectangles or texts of action texts, their positions (and so every frame's number), or
    // the stage text.
    enum class Part { Mask, ActionTexts, ActionOrder, StageText };

    virtual ~StageEdit() = default;
    // What kind of step it is, by which the undo and redo buttons name it.
    virtual StageStep Kind() const = 0;
    virtual Part Changes() const = 0;
    virtual void Undo(Stage& stage) const = 0;
    virtual void Redo(Stage& stage) const = 0;
    // Memory the step holds.
    virtual size_t Bytes() const = 0;
    // The part of the picture a mask step changes; empty for the other steps.
    virtual Rect MaskArea() const { return {}; }
    // Takes the next step into this one when the user sees the two as one (typing on in the same
    // text); false otherwise.
    virtual bool MergeWith(const StageEdit&) { return false; }
    // Changes nothing any more (what was typed was deleted again).
    virtual bool IsNoOp() const { return false; }
};

// A stroke of the mosaic pen: the mask bytes of the rows and byte columns it touched, before and
// after.
std::unique_ptr<StageEdit> MosaicEdit(const Rect& block, QByteArray before, QByteArray after);
// An action text's rectangle changed by a drag: moved or resized (kind).
std::unique_ptr<StageEdit> ActionRectEdit(int position, const Rect& before, const Rect& after,
                                          StageStep kind);
std::unique_ptr<StageEdit> ActionTextEdit(int position, QByteArray before, QByteArray after);
// An action text put in at position (added), or taken out from there (deleted).
std::unique_ptr<StageEdit> ActionInsertEdit(int position, const Rect& rect, QByteArray text);
std::unique_ptr<StageEdit> ActionRemoveEdit(int position, const Rect& rect, QByteArray text);
// An action text moved in the stacking order by one of the restacking commands (kind).
std::unique_ptr<StageEdit> ActionRestackEdit(int from, int to, StageStep kind);
// The stage text typed; merges with the typing that follows it.
std::unique_ptr<StageEdit> StageTextEdit(QByteArray before, QByteArray after);

// A stage's undo history (see EditHistory), which also applies its steps to the stage.
class StageHistory : public EditHistory<StageEdit> {
public:
    // The step undone or redone, null when there was none.
    const StageEdit* Undo(Stage& stage);
    const StageEdit* Redo(Stage& stage);
};
