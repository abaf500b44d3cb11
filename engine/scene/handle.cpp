#include "engine/scene/handle.h"

#include <algorithm>
#include <cassert>

namespace engine {

Handle HandleTable::Acquire(void* _target) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        // Every slot may come free at once: room for that is taken as the table
        // grows, so releasing in play never allocates.
        if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    slots_[slot].target = _target;
    return {slot, slots_[slot].generation};
}

void HandleTable::Release(Handle _handle) {
    if (_handle.slot >= slots_.size()) return;
    Slot& s = slots_[_handle.slot];
    if (s.generation != _handle.generation) return;
    s.target = nullptr;
    ++s.generation;
    free_.push_back(_handle.slot);
}

void HandleTable::BeginClone() {
    assert(!cloning_ && "a clone started inside another clone");
    cloning_ = true;
}

void HandleTable::MapClone(Handle _original, Handle _copy) { copyOf_[_original.slot] = {_original, _copy}; }

void HandleTable::ForgetCopy(const RefBase* _ref) {
    // Temporaries die soon after their copy was made: search from the back.
    auto it = std::find(copied_.rbegin(), copied_.rend(), _ref);
    if (it != copied_.rend()) copied_.erase(std::next(it).base());
}

void HandleTable::EndClone() {
    // Leave cloning first: the fix-up below assigns handles, not references.
    cloning_ = false;
    for (RefBase* ref : copied_) {
        auto it = copyOf_.find(ref->handle_.slot);
        if (it != copyOf_.end() && it->second.first.generation == ref->handle_.generation)
            ref->handle_ = it->second.second;
    }
    copied_.clear();
    copyOf_.clear();
}

}  // namespace engine
