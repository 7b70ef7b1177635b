#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

// An undo history: its steps in order, the ones done before the ones undone. A new step drops
// the undone ones, or is merged into the last one where Step::MergeWith takes it; beyond the
// budget the oldest steps are dropped (the newest is always kept). It remembers where the state
// was last saved, so that "differs from the file" is a matter of position, not of a flag.
//
// QUndoStack would do most of this, but it bounds a history only by a count of steps, fixed
// while it is empty; a mosaic step can hold megabytes, so ours is bounded by the bytes it holds.
//
// Step needs: size_t Bytes() const; bool MergeWith(const Step&); bool IsNoOp() const.
template <class Step>
class EditHistory {
public:
    static constexpr size_t kBudgetBytes = size_t(64) << 20;

    explicit EditHistory(size_t budgetBytes = kBudgetBytes) : budget_(budgetBytes) {}

    void Push(std::unique_ptr<Step> step) {
        if (!step)
            return;
        while (steps_.size() > done_) {
            bytes_ -= steps_.back()->Bytes();
            steps_.pop_back();
        }
        if (clean_ && *clean_ > done_)
            clean_.reset(); // the saved state was among the steps just dropped
        // Never into the step the file was saved after: the merged step would take the saved
        // state with it.
        if (done_ > 0 && clean_ != done_) {
            Step& last = *steps_.back();
            const size_t lastBytes = last.Bytes();
            if (last.MergeWith(*step)) {
                bytes_ = bytes_ - lastBytes + last.Bytes();
                if (last.IsNoOp()) {
                    bytes_ -= last.Bytes();
                    steps_.pop_back();
                    --done_;
                }
                return;
            }
        }
        bytes_ += step->Bytes();
        steps_.push_back(std::move(step));
        done_ = steps_.size();
        while (bytes_ > budget_ && steps_.size() > 1) {
            bytes_ -= steps_.front()->Bytes();
            steps_.pop_front();
            --done_;
            if (clean_ && *clean_ == 0)
                clean_.reset();
            else if (clean_)
                --*clean_;
        }
    }

    // The step to take back, now counted as undone; null when there is none.
    Step* StepBack() { return done_ > 0 ? steps_[--done_].get() : nullptr; }
    // The step to do again, now counted as done; null when there is none.
    Step* StepForward() { return done_ < steps_.size() ? steps_[done_++].get() : nullptr; }

    const Step* NextUndo() const { return done_ > 0 ? steps_[done_ - 1].get() : nullptr; }
    const Step* NextRedo() const { return done_ < steps_.size() ? steps_[done_].get() : nullptr; }
    size_t Bytes() const { return bytes_; }
    size_t Steps() const { return steps_.size(); }

    // At the state last marked saved (a new history is: it starts from what was opened).
    bool IsClean() const { return clean_ == done_; }
    void SetClean() { clean_ = done_; }

private:
    std::deque<std::unique_ptr<Step>> steps_;
    size_t done_ = 0;
    size_t bytes_ = 0;
    size_t budget_;
    // Where the saved state is; none once the steps leading back to it were dropped.
    std::optional<size_t> clean_ = 0;
};
