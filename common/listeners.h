#pragma once
// Those who listen to a document's changes: added and removed by number, told
// in the order they were added. A listener may add or remove listeners while
// it is told; one removed meanwhile is not told, one added meanwhile hears
// the next change.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace common {

template <class Change> class Listeners {
  public:
    using Listener = std::function<void(const Change&)>;

    int Add(Listener listener) {
        const int id = nextId_++;
        listeners_.emplace_back(id, std::move(listener));
        return id;
    }
    void Remove(int id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }
    void Tell(const Change& change) const {
        const auto listeners = listeners_;
        for (const auto& [id, listener] : listeners)
            if (std::any_of(listeners_.begin(), listeners_.end(),
                            [id = id](const auto& e) { return e.first == id; }))
                listener(change);
    }

  private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

} // namespace common
