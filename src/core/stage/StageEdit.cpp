/*
 * Implements the undo steps of a stage behind factory functions, so callers see only StageEdit. A
 * step stores values, either the state before and after or the positions involved, and is handed
 * the stage on each Undo or Redo. Those calls set a state outright or repeat a move without
 * checking what the stage holds, so a step is right only when the stage stands as it did just
 * after (Undo) or just before (Redo) it; steps must therefore run in history order. StageHistory
 * takes the next step from its base class and applies it to the stage.
 */
#include "stage/StageEdit.h"

#include "stage/Stage.h"

#include <utility>

namespace {

class Mosaic : public StageEdit {
public:
    Mosaic(const Rect& block, QByteArray before, QByteArray after)
        : block_(block), before_(std::move(before)), after_(std::move(after)) {}
    StageStep Kind() const override { return StageStep::Mosaic; }
    Part Changes() const override { return Part::Mask; }
    void Undo(Stage& stage) const override { Apply(stage, before_); }
    void Redo(Stage& stage) const override { Apply(stage, after_); }
    // Counts the object and the contents of both arrays, so a block of 300 bytes costs sizeof plus
    // 600.
    size_t Bytes() const override { return sizeof *this + size_t(before_.size() + after_.size()); }
    Rect MaskArea() const override { return block_; }

private:
    // Replacing the block also drops the mask's kept encoded block, so the next save scans anew.
    void Apply(Stage& stage, const QByteArray& bytes) const {
        // block_ goes along with either array, so before_ and after_ must both hold the bytes of
        // this same block.
        stage.ApplyMosaicBlock(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size(),
                               block_);
    }
    Rect block_;
    QByteArray before_;
    QByteArray after_;
};

// Finds its action text by position, not by pointer: InsertOrRemove builds a new ActionText
// whenever it puts one back, so a kept pointer would not survive an undone deletion. The position
// holds only at this step's own place in the history.
class RectChange : public StageEdit {
public:
    RectChange(int position, const Rect& before, const Rect& after, StageStep kind)
        : position_(position), before_(before), after_(after), kind_(kind) {}
    // Moving and resizing store the same data, so the kind cannot be worked out here and comes
    // from whoever made the step.
    StageStep Kind() const override { return kind_; }
    Part Changes() const override { return Part::ActionTexts; }
    void Undo(Stage& stage) const override { Set(stage, before_); }
    void Redo(Stage& stage) const override { Set(stage, after_); }
    size_t Bytes() const override { return sizeof *this; }

private:
    void Set(Stage& stage, const Rect& rect) const { stage.SetActionRect(position_, rect); }
    int position_;
    Rect before_, after_;
    StageStep kind_;
};

class TextChange : public StageEdit {
public:
    TextChange(int position, QByteArray before, QByteArray after)
        : position_(position), before_(std::move(before)), after_(std::move(after)) {}
    StageStep Kind() const override { return StageStep::EditActionText; }
    Part Changes() const override { return Part::ActionTexts; }
    void Undo(Stage& stage) const override { Set(stage, before_); }
    void Redo(Stage& stage) const override { Set(stage, after_); }
    size_t Bytes() const override { return sizeof *this + size_t(before_.size() + after_.size()); }

private:
    void Set(Stage& stage, const QByteArray& text) const { stage.SetActionText(position_, text); }
    int position_;
    QByteArray before_, after_;
};

// Adding and deleting are the same pair of actions in opposite order, told apart by insert_. For a
// deletion insert_ is false: Redo calls Do with false and takes the text out, Undo calls it with
// true and puts it back.
class InsertOrRemove : public StageEdit {
public:
    InsertOrRemove(bool insert, int position, const Rect& rect, QByteArray text)
        : insert_(insert), position_(position), rect_(rect), text_(std::move(text)) {}
    StageStep Kind() const override {
        return insert_ ? StageStep::AddActionText : StageStep::DeleteActionText;
    }
    Part Changes() const override { return Part::ActionOrder; }
    void Undo(Stage& stage) const override { Do(stage, !insert_); }
    void Redo(Stage& stage) const override { Do(stage, insert_); }
    size_t Bytes() const override { return sizeof *this + size_t(text_.size()); }

private:
    void Do(Stage& stage, bool insert) const {
        // Builds a new object from copies of rect_ and text_, which the step keeps, so undo and
        // redo can be repeated any number of times.
        if (insert)
            stage.InsertAction(position_, std::make_unique<ActionText>(rect_, text_));
        else
            stage.TakeAction(position_);
    }
    bool insert_;
    int position_;
    Rect rect_;
    QByteArray text_;
};

class Restack : public StageEdit {
public:
    Restack(int from, int to, StageStep kind) : from_(from), to_(to), kind_(kind) {}
    StageStep Kind() const override { return kind_; }
    Part Changes() const override { return Part::ActionOrder; }
    // Undoing is the same call with the ends swapped, so to_ must be the position the text has
    // after the move. Moving 0 to 2 turns A B C into B C A, and moving 2 to 0 restores A B C.
    void Undo(Stage& stage) const override { stage.RestackAction(to_, from_); }
    void Redo(Stage& stage) const override { stage.RestackAction(from_, to_); }
    size_t Bytes() const override { return sizeof *this; }

private:
    int from_, to_;
    StageStep kind_;
};

class StageTextChange : public StageEdit {
public:
    StageTextChange(QByteArray before, QByteArray after)
        : before_(std::move(before)), after_(std::move(after)) {}
    StageStep Kind() const override { return StageStep::StageText; }
    Part Changes() const override { return Part::StageText; }
    void Undo(Stage& stage) const override { stage.SetStageText(before_); }
    void Redo(Stage& stage) const override { stage.SetStageText(after_); }
    size_t Bytes() const override { return sizeof *this + size_t(before_.size() + after_.size()); }
    // Keeps its own before_ and takes over only the later after_: "a" to "ab" followed by "ab" to
    // "abc" becomes one step from "a" to "abc". That next starts where this step ended is not
    // checked, so only the directly following step may be passed.
    bool MergeWith(const StageEdit& next) override {
        // The cast gives null for any other type of step, which is then left unmerged and this
        // step unchanged.
        const auto* typed = dynamic_cast<const StageTextChange*>(&next);
        if (!typed)
            return false;
        after_ = typed->after_;
        return true;
    }
    // Can become true through merging: "a" to "ab" and then "ab" to "a" leaves both ends equal.
    bool IsNoOp() const override { return before_ == after_; }

private:
    QByteArray before_, after_;
};

} // namespace

std::unique_ptr<StageEdit> StageTextEdit(QByteArray before, QByteArray after) {
    return std::make_unique<StageTextChange>(std::move(before), std::move(after));
}

std::unique_ptr<StageEdit> MosaicEdit(const Rect& block, QByteArray before, QByteArray after) {
    return std::make_unique<Mosaic>(block, std::move(before), std::move(after));
}

std::unique_ptr<StageEdit> ActionRectEdit(int position, const Rect& before, const Rect& after,
                                          StageStep kind) {
    return std::make_unique<RectChange>(position, before, after, kind);
}

std::unique_ptr<StageEdit> ActionTextEdit(int position, QByteArray before, QByteArray after) {
    return std::make_unique<TextChange>(position, std::move(before), std::move(after));
}

std::unique_ptr<StageEdit> ActionInsertEdit(int position, const Rect& rect, QByteArray text) {
    return std::make_unique<InsertOrRemove>(true, position, rect, std::move(text));
}

// rect and text must be what the action text had when it was taken out, as Undo has nothing else
// to rebuild it from.
std::unique_ptr<StageEdit> ActionRemoveEdit(int position, const Rect& rect, QByteArray text) {
    return std::make_unique<InsertOrRemove>(false, position, rect, std::move(text));
}

std::unique_ptr<StageEdit> ActionRestackEdit(int from, int to, StageStep kind) {
    return std::make_unique<Restack>(from, to, kind);
}

// The place in the history moves first, then the stage is changed; with nothing to undo the stage
// is left alone. The step is returned so that the caller can ask it for Changes() and MaskArea().
const StageEdit* StageHistory::Undo(Stage& stage) {
    const StageEdit* edit = StepBack();
    if (edit)
        edit->Undo(stage);
    return edit;
}

const StageEdit* StageHistory::Redo(Stage& stage) {
    const StageEdit* edit = StepForward();
    if (edit)
        edit->Redo(stage);
    return edit;
}
