// Listener lists for UI actions: a button's click, a slider's or a toggle's new value.
//
// Listeners run in the order they were added. A listener may add or remove listeners
// of the very event that is running it (a shop button that rewires itself when
// clicked): the list being invoked is left intact until the outermost invocation
// ends, so a running listener is never destroyed or moved under its own feet. Every
// listener present when an invocation starts runs; those added meanwhile run next time.
#pragma once

#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener _listener) {
        if (invokeDepth_ > 0) pending_.push_back(std::move(_listener));
        else listeners_.push_back(std::move(_listener));
    }

    void RemoveAllListeners() {
        pending_.clear();
        if (invokeDepth_ > 0) clearPending_ = listeners_.size();
        else listeners_.clear();
    }

    // Listeners that will run at the next invocation.
    int GetListenerCount() const {
        size_t kept = listeners_.size() - (invokeDepth_ > 0 ? clearPending_ : 0);
        return static_cast<int>(kept + pending_.size());
    }

    void Invoke(Args... _args) {
        ++invokeDepth_;
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count; ++i)
            if (listeners_[i]) listeners_[i](_args...);
        if (--invokeDepth_ == 0) ApplyPendingChanges();
    }

private:
    void ApplyPendingChanges() {
        if (clearPending_ > 0) {
            listeners_.erase(listeners_.begin(), listeners_.begin() + static_cast<std::ptrdiff_t>(clearPending_));
            clearPending_ = 0;
        }
        for (Listener& l : pending_) listeners_.push_back(std::move(l));
        pending_.clear();
    }

    std::vector<Listener> listeners_;
    std::vector<Listener> pending_;
    size_t clearPending_ = 0;  // leading listeners to drop once the invocation ends
    int invokeDepth_ = 0;
};

}  // namespace engine
