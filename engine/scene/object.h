// Scene objects, their transforms and the component base.
//
// A GameObject owns its Transform and its components. Objects live in a Scene,
// which owns them; templates are object trees that are never active and are
// cloned with Scene::Instantiate. Lifecycle (driven by the Engine each frame):
//   Awake    when the object is first active in the hierarchy (at creation if
//            created active, else at first activation);
//   OnEnable after Awake, and each time the component becomes active and enabled;
//   Start    once, before the first FixedUpdate or Update, whichever comes first;
//   OnDisable when the component or its object is disabled;
//   OnDestroy when the component is destroyed (scene unload included).
// Components built with the scene or cloned get ReserveForPlay once before any
// of these, whether their object is active or not (at the build's end, or as the
// clone is made); one added to a live scene takes its storage at Awake instead.
// Order among components is creation order. Nothing here touches physics,
// rendering or audio: those modules attach their own components.
//
// Components hold each other, and objects, through Ref<T> (below): it reads empty
// once its target is destroyed, and a clone's Refs point into the clone, so a
// component needs no remap code and no raw pointer outlives the call that used it.
// A Ref belongs to its target's scene: keep it in that scene's components.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

namespace engine {

class GameObject;
class Scene;
class Component;
struct Collision;
class RenderTexture;

class Transform {
public:
    explicit Transform(GameObject* _owner) : owner_(_owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *owner_; }

    Vector3 GetLocalPosition() const { return localPosition_; }
    Quaternion GetLocalRotation() const { return localRotation_; }
    Vector3 GetLocalScale() const { return localScale_; }
    Vector3 GetLocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vector3 _p);
    void SetLocalRotation(Quaternion _q);
    void SetLocalScale(Vector3 _s);
    void SetLocalEulerAngles(Vector3 _e) { SetLocalRotation(Quaternion::Euler(_e)); }

    Vector3 GetPosition() const;
    Quaternion GetRotation() const;
    Vector3 GetEulerAngles() const { return GetRotation().EulerAngles(); }
    Vector3 GetLossyScale() const;
    void SetPosition(Vector3 _p);
    void SetRotation(Quaternion _q);
    void SetEulerAngles(Vector3 _e) { SetRotation(Quaternion::Euler(_e)); }
    void SetPositionAndRotation(Vector3 _p, Quaternion _q);

    Vector3 Forward() const { return GetRotation() * Vector3::forward(); }
    Vector3 Right() const { return GetRotation() * Vector3::right(); }
    Vector3 Up() const { return GetRotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 _p) const { return GetLocalToWorld().MultiplyPoint3x4(_p); }
    Vector3 InverseTransformPoint(Vector3 _p) const;
    // Rotation only: scale does not change directions.
    Vector3 TransformDirection(Vector3 _d) const { return GetRotation() * _d; }
    Vector3 InverseTransformDirection(Vector3 _d) const { return GetRotation().Inverse() * _d; }
    // Rotation and scale, no translation.
    Vector3 TransformVector(Vector3 _v) const { return GetLocalToWorld().MultiplyVector(_v); }

    // Turns by Euler degrees about the object's own axes (or the world's).
    void Rotate(Vector3 _euler, bool _worldSpace = false);
    void Rotate(Vector3 _axis, float _degrees, bool _worldSpace = false);

    const Matrix4x4& GetLocalToWorld() const;
    Matrix4x4 GetWorldToLocal() const { return GetLocalToWorld().Inverse(); }

    Transform* GetParent() const { return parent_; }
    // Re-parents; with `_worldPositionStays` the world pose is kept.
    void SetParent(Transform* _parent, bool _worldPositionStays = true);
    Transform& GetRoot();
    const Transform& GetRoot() const;
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int _index) const { return children_[static_cast<size_t>(_index)]; }
    int GetSiblingIndex() const;
    // A direct child by name, or a path "a/b/c"; nullptr when absent.
    Transform* Find(std::string_view _path) const;
    bool IsChildOf(const Transform& _ancestor) const;

    // Rises whenever the world pose changes (own or an ancestor's), so that physics
    // can tell a teleport from its own writes.
    uint32_t GetWorldVersion() const { return worldVersion_; }

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void RemoveChild(Transform* _child);

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    mutable Matrix4x4 localToWorld_;
    mutable Quaternion worldRotation_;
    mutable bool dirty_ = true;
    uint32_t worldVersion_ = 0;
};

class Component {
public:
    Component() = default;
    // Copies designer state only; runtime state (owner, lifecycle, routines) starts fresh.
    Component(const Component& _other) : enabled_(_other.enabled_), cloner_(_other.cloner_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& GetGameObject() const { return *owner_; }
    Transform& GetTransform() const;
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool _enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Starts a routine owned by this component: it runs at once up to its first wait,
    // and it is stopped when this component is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine _routine);
    void StopRoutine(RoutineHandle _handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    // Image effects: read `_source`, write `_destination` (Render module).
    virtual void OnRenderImage(RenderTexture*, RenderTexture*) {}
    virtual void OnGUI() {}
    // Takes the storage the component will need in play, once it has its designer
    // values: so that waking a pooled object later allocates nothing.
    virtual void ReserveForPlay() {}

    // Engine bookkeeping.
    bool IsStarted() const { return started_; }
    bool IsReservedForPlay() const { return reserved_; }
    bool IsDestroyed() const { return destroyed_; }
    Handle GetHandle() const { return handle_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    GameObject* owner_ = nullptr;
    Handle handle_;  // this component's slot in its scene's HandleTable
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
    bool reserved_ = false;  // ReserveForPlay ran
    Cloner cloner_ = nullptr;
};

class GameObject {
public:
    GameObject(Scene* _scene, std::string _name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& GetName() const { return name_; }
    void SetName(std::string _name) { name_ = std::move(_name); }
    const std::string& GetTag() const { return tag_; }
    void SetTag(std::string _tag) { tag_ = std::move(_tag); }
    bool CompareTag(const std::string& _tag) const { return tag_ == _tag; }
    int GetLayer() const { return layer_; }
    void SetLayer(int _layer) { layer_ = _layer; }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene& GetScene() const { return *scene_; }
    Handle GetHandle() const { return handle_; }
    HandleTable& GetHandleTable() const;

    bool IsActiveSelf() const { return activeSelf_; }
    bool IsActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool _active);
    bool IsTemplate() const { return isTemplate_; }
    // True for a template root and everything under one.
    bool IsTemplateTree() const;

    // Adds a component. On an active object it wakes at once (Awake, OnEnable);
    // on an inactive one it wakes when the object is first activated.
    template <class T, class... Args>
    T* AddComponent(Args&&... _args);

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool _includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& _out, bool _includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& GetComponents() const { return components_; }

private:
    friend class Transform;
    friend class Scene;
    friend class Component;
    Component* Attach(std::unique_ptr<Component> _component);
    void RefreshActive();
    void WakeComponents();

    template <class T>
    static std::unique_ptr<Component> CloneAs(const Component& _c) {
        if constexpr (std::is_copy_constructible_v<T>) return std::make_unique<T>(static_cast<const T&>(_c));
        else return nullptr;
    }

    Scene* scene_;
    Handle handle_;  // this object's slot in its scene's HandleTable
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool destroyed_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// A checked reference to a GameObject, its Transform (named through its object) or a
// Component. It reads empty once its target is destroyed or its scene unloaded, a
// pooled object that is only deactivated stays alive, and cloning a template points
// every reference copied with it into the copy. Keep these in components; keep the raw
// pointer that Get() returns only for the length of a call. Get() is one table look-up:
// cheap enough for every frame, but take it once into a local in a busy function.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* _target) : RefBase(_target ? &OwnerOf(_target)->GetHandleTable() : nullptr, HandleOf(_target)) {}

    // The target, or nullptr once it is gone.
    T* Get() const {
        void* target = Resolve();
        if constexpr (std::is_same_v<T, GameObject>) return static_cast<GameObject*>(target);
        else if constexpr (std::is_same_v<T, Transform>)
            return target ? &static_cast<GameObject*>(target)->GetTransform() : nullptr;
        else return static_cast<T*>(static_cast<Component*>(target));
    }
    T* operator->() const {
        T* target = Get();
        assert(target && "use of an empty Ref: test it first");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Equal when both name the same live target (or both read empty).
    bool operator==(const Ref& _other) const { return Get() == _other.Get(); }
    bool operator==(const T* _other) const { return Get() == _other; }

private:
    static const GameObject* OwnerOf(const T* _target) {
        if constexpr (std::is_same_v<T, GameObject>) return _target;
        else if constexpr (std::is_same_v<T, Transform>) return &_target->GetGameObject();
        else return &static_cast<const Component*>(_target)->GetGameObject();
    }
    static Handle HandleOf(const T* _target) {
        if (!_target) return {};
        if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Transform>) return OwnerOf(_target)->GetHandle();
        else return static_cast<const Component*>(_target)->GetHandle();
    }
};

// The live targets of a list of references, skipping those that read empty:
//     for (EnemyPlane* enemy : Live(enemies)) ...
template <class T>
class LiveRange {
public:
    class Iterator {
    public:
        Iterator(const Ref<T>* _at, const Ref<T>* _end) : at_(_at), end_(_end) { SkipEmpty(); }
        T* operator*() const { return at_->Get(); }
        Iterator& operator++() {
            ++at_;
            SkipEmpty();
            return *this;
        }
        bool operator!=(const Iterator& _other) const { return at_ != _other.at_; }

    private:
        void SkipEmpty() {
            while (at_ != end_ && !*at_) ++at_;
        }
        const Ref<T>* at_;
        const Ref<T>* end_;
    };

    explicit LiveRange(const std::vector<Ref<T>>& _refs) : begin_(_refs.data()), end_(_refs.data() + _refs.size()) {}
    Iterator begin() const { return {begin_, end_}; }
    Iterator end() const { return {end_, end_}; }

private:
    const Ref<T>* begin_;
    const Ref<T>* end_;
};

template <class T>
LiveRange<T> Live(const std::vector<Ref<T>>& _refs) {
    return LiveRange<T>(_refs);
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... _args) {
    auto c = std::make_unique<T>(std::forward<Args>(_args)...);
    c->cloner_ = &CloneAs<T>;
    return static_cast<T*>(Attach(std::move(c)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool _includeInactive) const {
    if (!_includeInactive && !activeInHierarchy_ && !IsTemplateTree()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (int i = 0; i < transform_.GetChildCount(); ++i) {
        const GameObject& child = transform_.GetChild(i)->GetGameObject();
        if (!_includeInactive && !child.activeSelf_) continue;
        if (T* t = child.GetComponentInChildren<T>(_includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& _out, bool _includeInactive) const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) _out.push_back(t);
    for (int i = 0; i < transform_.GetChildCount(); ++i) {
        const GameObject& child = transform_.GetChild(i)->GetGameObject();
        if (!_includeInactive && !child.activeSelf_) continue;
        child.GetComponentsInChildren<T>(_out, _includeInactive);
    }
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->GetParent())
        if (T* c = t->GetGameObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

inline Transform& Component::GetTransform() const { return owner_->GetTransform(); }

}  // namespace engine
