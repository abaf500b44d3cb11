/*
 * Keeps the transform tree, the component callbacks and the active state of scene objects in step.
 * Transform setters write local values and mark the subtree dirty; the world matrix and rotation
 * are rebuilt through the parent chain when next read. SetActive and SetParent both lead to
 * RefreshActive, which recomputes the cached hierarchy flag, runs wake or disable callbacks and
 * then recurses into the children. While the scene is building, flags change but these callbacks
 * are held back. Callbacks may re-enter this code, so lifecycle flags are set before the call.
 */
#include "engine/scene/object.h"

#include <algorithm>

#include "engine/scene/routine_scheduler.h"
#include "engine/scene/scene.h"

namespace engine {

// ---- Transform -------------------------------------------------------------

void Transform::MarkDirty() {
    // The walk does not stop at a child that is already dirty, because worldVersion_ has to rise
    // on each change even when nobody has read the matrix in between.
    dirty_ = true;
    ++worldVersion_;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 _p) {
    localPosition_ = _p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion _q) {
    localRotation_ = _q;
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 _s) {
    localScale_ = _s;
    MarkDirty();
}

const Matrix4x4& Transform::GetLocalToWorld() const {
    if (dirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        // Asking the parent first brings its cache up to date, recursing no further than the
        // nearest clean ancestor. The rotation is kept beside the matrix because the matrix has
        // scale mixed in.
        if (parent_) {
            localToWorld_ = parent_->GetLocalToWorld() * local;
            worldRotation_ = parent_->GetRotation() * localRotation_;
        } else {
            localToWorld_ = local;
            worldRotation_ = localRotation_;
        }
        dirty_ = false;
    }
    return localToWorld_;
}

Vector3 Transform::GetPosition() const {
    const Matrix4x4& m = GetLocalToWorld();
    return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
}

Quaternion Transform::GetRotation() const {
    GetLocalToWorld();
    return worldRotation_;
}

Vector3 Transform::GetLossyScale() const {
    Vector3 s = localScale_;
    // Multiplies axis by axis and ignores rotation: local (1, 2, 1) under parents scaled (2, 2, 2)
    // and (3, 1, 1) gives (6, 4, 2).
    for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetPosition(Vector3 _p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(_p) : _p);
}

void Transform::SetRotation(Quaternion _q) {
    SetLocalRotation(parent_ ? (parent_->GetRotation().Inverse() * _q).Normalized() : _q);
}

void Transform::SetPositionAndRotation(Vector3 _p, Quaternion _q) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(_p);
        localRotation_ = (parent_->GetRotation().Inverse() * _q).Normalized();
    } else {
        localPosition_ = _p;
        localRotation_ = _q;
    }
    // One call after both writes, so the version rises once, not twice as with two separate
    // setters.
    MarkDirty();
}

Vector3 Transform::InverseTransformPoint(Vector3 _p) const {
    // Undo translation, rotation, then scale, so no matrix inverse is needed.
    Vector3 local = GetRotation().Inverse() * (_p - GetPosition());
    Vector3 s = GetLossyScale();
    // An axis with zero scale yields 0 instead of a division by zero. With position (1, 0, 0), no
    // rotation and scale 2, world point (7, 0, 0) becomes local (3, 0, 0).
    return {s.x != 0 ? local.x / s.x : 0.0f, s.y != 0 ? local.y / s.y : 0.0f, s.z != 0 ? local.z / s.z : 0.0f};
}

void Transform::Rotate(Vector3 _euler, bool _worldSpace) {
    Quaternion q = Quaternion::Euler(_euler);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (_worldSpace) SetRotation((q * GetRotation()).Normalized());
    else SetLocalRotation((localRotation_ * q).Normalized());
}

void Transform::Rotate(Vector3 _axis, float _degrees, bool _worldSpace) {
    Quaternion q = Quaternion::AngleAxis(_degrees, _axis);
    if (_worldSpace) SetRotation((q * GetRotation()).Normalized());
    else SetLocalRotation((localRotation_ * q).Normalized());
}

void Transform::RemoveChild(Transform* _child) {
    children_.erase(std::remove(children_.begin(), children_.end(), _child), children_.end());
}

void Transform::SetParent(Transform* _parent, bool _worldPositionStays) {
    if (_parent == parent_ || _parent == this) return;
    // The world pose must be read before parent_ changes, since these getters work through the
    // current parent.
    Vector3 pos = GetPosition();
    Quaternion rot = GetRotation();
    Vector3 scale = GetLossyScale();
    if (parent_) parent_->RemoveChild(this);
    parent_ = _parent;
    if (parent_) parent_->children_.push_back(this);
    if (_worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(pos) : pos;
        localRotation_ = parent_ ? (parent_->GetRotation().Inverse() * rot).Normalized() : rot;
        Vector3 ps = parent_ ? parent_->GetLossyScale() : Vector3::one();
        // Dividing by the new parent's scale keeps the world scale: 6 under a parent scaled 2
        // becomes 3. Where the parent's axis is 0, the old world value is stored as it is.
        localScale_ = {ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                       ps.z != 0 ? scale.z / ps.z : scale.z};
    }
    MarkDirty();
    // The new parent may be inactive or belong to a template tree, so the active state is worked
    // out again.
    owner_->RefreshActive();
}

Transform& Transform::GetRoot() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

const Transform& Transform::GetRoot() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

// Views into the path, never copies: animators bind their tracks in play.
Transform* Transform::Find(std::string_view _path) const {
    size_t slash = _path.find('/');
    std::string_view head = _path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->owner_->GetName() != head) continue;
        if (slash == std::string::npos) return c;
        // A child that matches the head but lacks the rest does not end the search: with two
        // children named "a", the path "a/b" is also tried under the second.
        if (Transform* deeper = c->Find(_path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& _ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &_ancestor) return true;
    return false;
}

// ---- Component -------------------------------------------------------------

Component::~Component() = default;

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->IsActiveInHierarchy();
}

void Component::SetEnabled(bool _enabled) {
    if (enabled_ == _enabled) return;
    enabled_ = _enabled;
    // The new value is stored, but no callback runs before Awake or on an inactive object;
    // WakeComponents reads enabled_ later.
    if (!owner_ || owner_->GetScene().IsBuilding() || !owner_->IsActiveInHierarchy() || !awoken_) return;
    if (_enabled && !enableCalled_) {
        // Set before the call, so that an OnEnable which disables its own component still gets the
        // matching OnDisable.
        enableCalled_ = true;
        OnEnable();
    } else if (!_enabled && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine _routine) {
    if (!_routine.IsValid() || destroyed_) return {};
    return RoutineScheduler::Current().Start(this, _routine.Release());
}

void Component::StopRoutine(RoutineHandle _handle) { RoutineScheduler::Current().Stop(_handle); }

void Component::StopAllRoutines() { RoutineScheduler::Current().StopOwner(this); }

// ---- GameObject ------------------------------------------------------------

GameObject::GameObject(Scene* _scene, std::string _name)
    : scene_(_scene), handle_(_scene->GetHandles().Acquire(this)), name_(std::move(_name)), transform_(this) {}

HandleTable& GameObject::GetHandleTable() const { return scene_->GetHandles(); }

// No slot may outlive its target, whichever way the object goes.
GameObject::~GameObject() {
    // This body runs before components_ is destroyed, so the components' handles can still be
    // read. The scene's table has to outlive the object.
    HandleTable& handles = scene_->GetHandles();
    for (const auto& c : components_) handles.Release(c->handle_);
    handles.Release(handle_);
}

Component* GameObject::Attach(std::unique_ptr<Component> _component) {
    Component* c = _component.get();
    c->owner_ = this;
    c->handle_ = scene_->GetHandles().Acquire(c);
    components_.push_back(std::move(_component));
    // Template subtrees never join the frame loop; their clones do.
    if (!IsTemplateTree()) scene_->Register(c);
    if (activeInHierarchy_ && !scene_->IsBuilding()) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have disabled or destroyed the component, deactivated the object, or already
        // led to OnEnable, so each is checked.
        if (c->enabled_ && !c->destroyed_ && activeInHierarchy_ && !c->enableCalled_) {
            c->enableCalled_ = true;
            c->OnEnable();
        }
    }
    return c;
}

bool GameObject::IsTemplateTree() const { return transform_.GetRoot().GetGameObject().isTemplate_; }

void GameObject::SetActive(bool _active) {
    if (activeSelf_ == _active) return;
    activeSelf_ = _active;
    RefreshActive();
}

void GameObject::RefreshActive() {
    const Transform* parent = transform_.GetParent();
    bool parentActive = parent ? parent->GetGameObject().activeInHierarchy_ : true;
    bool now = activeSelf_ && parentActive && !IsTemplateTree() && !destroyed_;
    // Children depend on this object only through this flag, so when it is unchanged they need no
    // visit.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!scene_->IsBuilding()) {
        if (now) {
            WakeComponents();
        } else {
            // By index: an OnDisable may add components to this object.
            for (size_t i = 0; i < components_.size(); ++i) {
                Component* c = components_[i].get();
                if (c->destroyed_) continue;
                // Routines are stopped even for a disabled component, since SetEnabled leaves them
                // running.
                RoutineScheduler::Current().StopOwner(c);
                if (c->enableCalled_) {
                    c->enableCalled_ = false;
                    c->OnDisable();
                }
            }
        }
    }
    // Children follow; iterate by index since callbacks may add children.
    for (size_t i = 0; i < transform_.children_.size(); ++i) transform_.children_[i]->owner_->RefreshActive();
}

void GameObject::WakeComponents() {
    // Each component gets both Awake and OnEnable before the next one gets Awake, so an Awake
    // cannot count on later components having woken. The flags keep a component that Attach woke
    // during the loop from waking twice.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!activeInHierarchy_) return;  // a callback deactivated us again
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && !c->enableCalled_ && activeInHierarchy_) {
            c->enableCalled_ = true;
            c->OnEnable();
        }
    }
}

}  // namespace engine
