#pragma once

#include "Rect.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <deque>
#include <memory>

class Stage;

// One finished gesture on a stage as a step that can be taken back and done again.
class StageEdit {
public:
    virtual ~StageEdit() = default;
    // How the undo and redo buttons name the step.
    virtual QString Name() const = 0;
    virtual void Undo(Stage& stage) const = 0;
    virtual void Redo(Stage& stage) const = 0;
    // Memory the step holds.
    virtual size_t Bytes() const = 0;
    // The part of the picture a mask step changes; empty for the action-text steps, which may
    // renumber every frame.
    virtual Rect MaskArea() const { return {}; }
};

// A stroke of the mosaic pen: the mask bytes of the rows and byte columns it touched, before and
// after.
std::unique_ptr<StageEdit> MosaicEdit(const Rect& block, QByteArray before, QByteArray after);
// An action text's rectangle changed by a drag.
std::unique_ptr<StageEdit> ActionRectEdit(int position, const Rect& before, const Rect& after,
                                          const QString& name);
std::unique_ptr<StageEdit> ActionTextEdit(int position, QByteArray before, QByteArray after);
// An action text put in at position (added), or taken out from there (deleted).
std::unique_ptr<StageEdit> ActionInsertEdit(int position, const Rect& rect, QByteArray text,
                                            const QString& name);
std::unique_ptr<StageEdit> ActionRemoveEdit(int position, const Rect& rect, QByteArray text,
                                            const QString& name);
std::unique_ptr<StageEdit> ActionRestackEdit(int from, int to, const QString& name);

// A stage's undo history: its steps in order, the ones done before the ones undone. A new step
// drops the undone ones; beyond kBudgetBytes the oldest steps are dropped (the newest is always
// kept). It lives as long as the stage's window, which lives as long as the stage.
class StageHistory {
public:
    static constexpr size_t kBudgetBytes = size_t(64) << 20;

    void Push(std::unique_ptr<StageEdit> edit);
    // The step undone or redone, null when there was none.
    const StageEdit* Undo(Stage& stage);
    const StageEdit* Redo(Stage& stage);
    const StageEdit* NextUndo() const { return done_ > 0 ? steps_[done_ - 1].get() : nullptr; }
    const StageEdit* NextRedo() const {
        return done_ < steps_.size() ? steps_[done_].get() : nullptr;
    }
    size_t Bytes() const { return bytes_; }
    size_t Steps() const { return steps_.size(); }

private:
    std::deque<std::unique_ptr<StageEdit>> steps_;
    size_t done_ = 0;
    size_t bytes_ = 0;
};
