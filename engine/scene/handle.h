// Checked references: the slot table behind Ref<T> (engine/scene/object.h).
//
// Every GameObject and Component of a scene holds one slot of its scene's HandleTable,
// named by {slot, generation}. Destroying the target bumps the slot's generation, so
// every reference to it reads empty from then on, and a slot taken again by a later
// object never brings an old reference back to life.
//
// Cloning: while a template is copied, every reference copied with it records itself
// here; once the whole tree is copied, each recorded reference that names something
// inside the template is pointed at its copy. Components need no remap code of their
// own, and a reference to something outside the template keeps pointing there.
// The table knows nothing of what it points at: Ref<T> does the typing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class RefBase;

struct Handle {
    uint32_t slot = 0;
    uint32_t generation = 0;
};

class HandleTable {
public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    Handle Acquire(void* _target);
    // The target is gone: references to it read empty. Releasing twice is harmless.
    void Release(Handle _handle);
    // nullptr once the target is released.
    void* Resolve(Handle _handle) const {
        const Slot& s = slots_[_handle.slot];
        return s.generation == _handle.generation ? s.target : nullptr;
    }
    size_t GetLiveCount() const { return slots_.size() - free_.size(); }

    // Scene side of cloning: between Begin and End, references copied record themselves,
    // and each original's handle is paired with its copy's; End points the recorded
    // references at the copies.
    void BeginClone();
    void MapClone(Handle _original, Handle _copy);
    void EndClone();
    bool IsCloning() const { return cloning_; }

private:
    friend class RefBase;
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 1;
    };
    void RecordCopy(RefBase* _ref) { copied_.push_back(_ref); }
    void ForgetCopy(const RefBase* _ref);

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    bool cloning_ = false;
    std::vector<RefBase*> copied_;
    std::unordered_map<uint32_t, std::pair<Handle, Handle>> copyOf_;  // by the original's slot
};

// The untyped part of Ref<T>: which table, which slot, and the bookkeeping that lets a
// clone find the references copied with it.
class RefBase {
public:
    RefBase(const RefBase& _other) : table_(_other.table_), handle_(_other.handle_) { NoteCopy(); }
    RefBase& operator=(const RefBase& _other) {
        if (this == &_other) return *this;
        Forget();
        table_ = _other.table_;
        handle_ = _other.handle_;
        NoteCopy();
        return *this;
    }
    ~RefBase() { Forget(); }

protected:
    RefBase() = default;
    RefBase(HandleTable* _table, Handle _handle) : table_(_table), handle_(_handle) {}
    void* Resolve() const { return table_ ? table_->Resolve(handle_) : nullptr; }

private:
    friend class HandleTable;
    void NoteCopy() {
        if (table_ && table_->IsCloning()) table_->RecordCopy(this);
    }
    // A recorded reference that goes away (a temporary of a copy) must leave the list.
    void Forget() {
        if (table_ && table_->IsCloning()) table_->ForgetCopy(this);
    }

    HandleTable* table_ = nullptr;
    Handle handle_;
};

}  // namespace engine
