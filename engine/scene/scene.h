// A scene: the objects of one screen of the game (start screen, menu, battle).
// It owns every object created in it, keeps all live components in creation
// order for the frame loop, and discards everything when it is unloaded.
// Destruction asked for during a frame happens after the frame's passes. It also
// owns the slot table behind every Ref to its objects and components: a destroyed
// target reads empty at once, and after Unload every Ref does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/object.h"

namespace engine {

class Scene {
public:
    explicit Scene(int _index);
    Scene(const Scene&) = delete;
    ~Scene();

    int GetIndex() const { return index_; }

    // A new object, active unless told otherwise, under `_parent` or at top level.
    GameObject* CreateObject(std::string _name, Transform* _parent = nullptr, bool _active = true);
    // A template root: never active, never updated; cloned with Instantiate.
    GameObject* CreateTemplate(std::string _name);
    // Clones a template (or any object) with its children and components.
    GameObject* Instantiate(const GameObject& _original, Transform* _parent = nullptr);
    GameObject* Instantiate(const GameObject& _original, Vector3 _position, Quaternion _rotation,
                            Transform* _parent = nullptr);
    // Removes an object and its children after the current frame (or after `_delay`
    // scaled seconds).
    void Destroy(GameObject* _object, float _delay = 0.0f);

    // First object with this name, searched in creation order; nullptr when absent.
    GameObject* Find(const std::string& _name) const;
    GameObject* FindWithTag(const std::string& _tag) const;
    template <class T>
    T* FindComponent() const;

    // Live components in creation order (templates excluded).
    const std::vector<Component*>& GetComponents() const { return components_; }
    size_t GetObjectCount() const { return objects_.size(); }
    HandleTable& GetHandles() { return handles_; }

    // Engine side.
    void BeginBuild() { building_ = true; }
    void EndBuild();
    bool IsBuilding() const { return building_; }
    void FlushDestroyed();
    void Unload();

private:
    friend class GameObject;
    void Register(Component* _c) { components_.push_back(_c); }
    static void ReserveForPlay(Component& _c);
    GameObject* CloneTree(const GameObject& _src, Transform* _parent, std::vector<Component*>& _cloned);
    GameObject* CloneTemplate(const GameObject& _original, Transform* _parent);
    void DestroyNow(GameObject* _object);
    void MarkDestroyed(Component* _c);

    struct PendingDestroy {
        GameObject* object;
        float timeLeft;
    };
    // Objects waiting to be destroyed at once without growing the lists.
    static constexpr size_t kReservedDestroys = 64;

    int index_;
    bool building_ = false;
    bool unloading_ = false;
    HandleTable handles_;  // before the objects, which release their slots as they go
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<GameObject*> dueScratch_;  // kept between frames: destroying reuses it
    bool componentsDirty_ = false;
};

template <class T>
T* Scene::FindComponent() const {
    for (Component* c : components_)
        if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed()) return t;
    return nullptr;
}

}  // namespace engine
