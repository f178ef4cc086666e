#pragma once
// A bounded history of changes for undo and redo: each step keeps the state
// before and the state after the change. A new step drops whatever could be
// redone; the oldest steps are dropped once there are more than maxSteps or
// the states together take more than maxBytes (the newest step is always
// kept).

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace common {

template <typename State> class UndoHistory {
  public:
    using SizeOf = std::function<size_t(const State&)>;

    UndoHistory(size_t maxSteps, size_t maxBytes, SizeOf sizeOf)
        : maxSteps_(maxSteps), maxBytes_(maxBytes), sizeOf_(std::move(sizeOf)) {}

    void Record(State before, State after) {
        redo_.clear();
        Step step{std::move(before), std::move(after), 0};
        step.bytes = sizeOf_(step.before) + sizeOf_(step.after);
        undo_.push_back(std::move(step));
        Bound();
    }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

    // The state before the newest step, which moves to the redo side; null
    // when there is nothing to undo. Valid until the history changes again.
    const State* Undo() {
        if (undo_.empty())
            return nullptr;
        redo_.push_back(std::move(undo_.back()));
        undo_.pop_back();
        return &redo_.back().before;
    }
    // The state after the step last undone, which moves back; null when
    // there is nothing to redo.
    const State* Redo() {
        if (redo_.empty())
            return nullptr;
        undo_.push_back(std::move(redo_.back()));
        redo_.pop_back();
        return &undo_.back().after;
    }

    void Clear() {
        undo_.clear();
        redo_.clear();
    }

    size_t Steps() const { return undo_.size() + redo_.size(); }
    size_t Bytes() const {
        size_t total = 0;
        for (const auto* side : {&undo_, &redo_})
            for (const Step& step : *side)
                total += step.bytes;
        return total;
    }

  private:
    struct Step {
        State before;
        State after;
        size_t bytes;
    };

    void Bound() {
        // Only the undo side grows here (Record empties the redo side).
        size_t bytes = Bytes();
        while (undo_.size() > 1 && (undo_.size() > maxSteps_ || bytes > maxBytes_)) {
            bytes -= undo_.front().bytes;
            undo_.pop_front();
        }
    }

    size_t maxSteps_;
    size_t maxBytes_;
    SizeOf sizeOf_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
};

} // namespace common
