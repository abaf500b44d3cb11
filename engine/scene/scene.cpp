/*
 * Builds, clones, finds and tears down the objects of one scene. Objects live in objects_, and
 * components_ holds plain pointers to their components, so an entry there must go before the
 * object behind it is freed. Destroy only queues; FlushDestroyed counts the delays down, runs
 * DestroyNow on what is due and then sweeps the lists. Cloning goes through CloneTemplate, which
 * keeps the copies out of components_ until their references have been redirected. BeginBuild and
 * EndBuild bracket the first construction, with Awake held back until the end.
 */
#include "engine/scene/scene.h"

#include <algorithm>

#include "engine/scene/routine_scheduler.h"
#include "engine/scene/time.h"

namespace engine {

Scene::Scene(int _index) : index_(_index) {
    pendingDestroy_.reserve(kReservedDestroys);
    dueScratch_.reserve(kReservedDestroys);
}

// Unloading here lets OnDisable and OnDestroy run while the lists and the handle table still
// exist. After an explicit Unload this call does nothing.
Scene::~Scene() { Unload(); }

GameObject* Scene::CreateObject(std::string _name, Transform* _parent, bool _active) {
    objects_.push_back(std::make_unique<GameObject>(this, std::move(_name)));
    GameObject* o = objects_.back().get();
    o->activeSelf_ = _active;
    if (_parent) {
        o->transform_.parent_ = _parent;
        _parent->children_.push_back(&o->transform_);
    }
    // The parent link and the object's own flag have to be set by now, as this works out the
    // active state from them.
    o->RefreshActive();
    return o;
}

GameObject* Scene::CreateTemplate(std::string _name) {
    objects_.push_back(std::make_unique<GameObject>(this, std::move(_name)));
    GameObject* o = objects_.back().get();
    o->isTemplate_ = true;
    return o;
}

// Copies one object and recurses into its children, adding each copied component to `_cloned` with
// a parent's before its children's: a root with A and B and a child with C gives A, B, C.
// isTemplate_ is not copied, so the clone of a template root is an ordinary object.
GameObject* Scene::CloneTree(const GameObject& _src, Transform* _parent, std::vector<Component*>& _cloned) {
    objects_.push_back(std::make_unique<GameObject>(this, _src.name_));
    GameObject* o = objects_.back().get();
    // Records the original's handle beside the copy's, for objects here and for components below,
    // so that references inside the tree can be redirected to the copies.
    handles_.MapClone(_src.handle_, o->handle_);
    o->tag_ = _src.tag_;
    o->layer_ = _src.layer_;
    o->activeSelf_ = _src.activeSelf_;
    Transform& t = o->transform_;
    t.localPosition_ = _src.transform_.localPosition_;
    t.localRotation_ = _src.transform_.localRotation_;
    t.localScale_ = _src.transform_.localScale_;
    if (_parent) {
        t.parent_ = _parent;
        _parent->children_.push_back(&t);
    }
    for (const auto& c : _src.components_) {
        if (c->destroyed_ || !c->cloner_) continue;
        std::unique_ptr<Component> copy = c->cloner_(*c);
        if (!copy) continue;
        copy->owner_ = o;
        copy->handle_ = handles_.Acquire(copy.get());
        handles_.MapClone(c->handle_, copy->handle_);
        _cloned.push_back(copy.get());
        o->components_.push_back(std::move(copy));
    }
    for (const Transform* child : _src.transform_.children_) CloneTree(child->GetGameObject(), &t, _cloned);
    return o;
}

// Copies the tree while the handle table records every reference copied with it, then
// points those that name something inside the original at its copy. The copy joins the
// frame loop only afterwards, so no callback sees a half-made clone.
GameObject* Scene::CloneTemplate(const GameObject& _original, Transform* _parent) {
    std::vector<Component*> cloned;
    handles_.BeginClone();
    GameObject* root = CloneTree(_original, _parent, cloned);
    handles_.EndClone();
    for (Component* c : cloned) {
        ReserveForPlay(*c);
        Register(c);
    }
    return root;
}

GameObject* Scene::Instantiate(const GameObject& _original, Transform* _parent) {
    GameObject* root = CloneTemplate(_original, _parent);
    root->transform_.MarkDirty();
    root->RefreshActive();
    return root;
}

GameObject* Scene::Instantiate(const GameObject& _original, Vector3 _position, Quaternion _rotation,
                               Transform* _parent) {
    GameObject* root = CloneTemplate(_original, _parent);
    // Placed before the object turns active, so callbacks run by RefreshActive see the final
    // position.
    root->transform_.SetPositionAndRotation(_position, _rotation);
    root->RefreshActive();
    return root;
}

void Scene::Destroy(GameObject* _object, float _delay) {
    if (!_object || _object->destroyed_) return;
    // A repeated request is dropped and the first delay stands: Destroy(o, 5) followed by
    // Destroy(o) still waits five seconds.
    for (const PendingDestroy& p : pendingDestroy_)
        if (p.object == _object) return;
    pendingDestroy_.push_back({_object, _delay});
}

void Scene::DestroyNow(GameObject* _object) {
    // The loop ends because each call unlinks its object from the parent's children_ before
    // returning.
    if (_object->destroyed_) return;
    // Children first, so that no component outlives its parent's components.
    while (!_object->transform_.children_.empty()) DestroyNow(_object->transform_.children_.back()->owner_);
    // Deactivating first lets the components be disabled before any of them gets OnDestroy.
    if (_object->activeInHierarchy_) {
        _object->activeSelf_ = false;
        _object->RefreshActive();
    }
    // By index: an OnDestroy may add components to this object.
    for (size_t i = 0; i < _object->components_.size(); ++i) {
        Component* c = _object->components_[i].get();
        if (c->destroyed_) continue;
        RoutineScheduler::Current().StopOwner(c);
        // A component that never woke gets no OnDestroy.
        if (c->awoken_) c->OnDestroy();
        MarkDestroyed(c);
    }
    // Only marks and unlinks; the memory stays until the sweep in FlushDestroyed, so pointers held
    // by the running loops remain valid.
    _object->destroyed_ = true;
    handles_.Release(_object->handle_);
    if (_object->transform_.parent_) _object->transform_.parent_->RemoveChild(&_object->transform_);
    _object->transform_.parent_ = nullptr;
    componentsDirty_ = true;
}

// From here on, references to the component read empty.
void Scene::MarkDestroyed(Component* _c) {
    _c->destroyed_ = true;
    handles_.Release(_c->handle_);
}

void Scene::FlushDestroyed() {
    if (!pendingDestroy_.empty()) {
        float dt = Time::DeltaTime();
        std::vector<GameObject*>& now = dueScratch_;
        now.clear();
        for (auto it = pendingDestroy_.begin(); it != pendingDestroy_.end();) {
            // With steps of 0.02 s, a delay of 0.05 s goes to 0.03, 0.01 and -0.01, so the object
            // goes on the third flush. A delay of 0 is due at the next flush even when the step is
            // 0, while a longer one stands still during a pause.
            it->timeLeft -= dt;
            if (it->timeLeft <= 0.0f) {
                now.push_back(it->object);
                it = pendingDestroy_.erase(it);
            } else {
                ++it;
            }
        }
        // Runs from a separate list because OnDestroy may call Destroy and grow pendingDestroy_;
        // such requests wait for the next flush. If a parent and its child are both due, the
        // second call returns early.
        for (GameObject* o : now) DestroyNow(o);
    }
    if (!componentsDirty_) return;
    componentsDirty_ = false;
    // A later destroy of an object that went with its parent must not outlive it.
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                         [](const PendingDestroy& _p) { return _p.object->destroyed_; }),
                          pendingDestroy_.end());
    // Components leave the list before objects_ is swept, since the test reads each component and
    // erasing an object frees those it owns.
    components_.erase(std::remove_if(components_.begin(), components_.end(),
                                     [](Component* c) { return c->IsDestroyed(); }),
                      components_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; }),
                   objects_.end());
}

void Scene::ReserveForPlay(Component& _c) {
    // The flag is set before the call, so each component reserves at most once, whether it came
    // from a build or a clone.
    if (_c.reserved_ || _c.destroyed_) return;
    _c.reserved_ = true;
    _c.ReserveForPlay();
}

void Scene::EndBuild() {
    building_ = false;
    // Built objects have their designer values now, pooled and inactive ones too.
    for (size_t i = 0; i < components_.size(); ++i) ReserveForPlay(*components_[i]);
    // Awake and OnEnable of everything built active, in creation order.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->destroyed_ || c->awoken_ || !c->owner_->IsActiveInHierarchy()) continue;
        c->awoken_ = true;
        c->Awake();
        // Checked again because Awake may have disabled the component or deactivated its object;
        // enableCalled_ prevents a second OnEnable.
        if (c->enabled_ && !c->enableCalled_ && c->owner_->IsActiveInHierarchy()) {
            c->enableCalled_ = true;
            c->OnEnable();
        }
    }
}

void Scene::Unload() {
    if (unloading_) return;
    unloading_ = true;
    // Disable everything, then destroy, so that OnDisable runs before any OnDestroy.
    // By index: the callbacks may create objects, which go with the rest.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        // Starts only from top-level objects, as RefreshActive carries the change down to their
        // children.
        if (!o->transform_.parent_ && o->activeInHierarchy_ && !o->destroyed_) {
            o->activeSelf_ = false;
            o->RefreshActive();
        }
    }
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->destroyed_) continue;
        RoutineScheduler::Current().StopOwner(c);
        if (c->awoken_) c->OnDestroy();
        MarkDestroyed(c);
    }
    components_.clear();
    pendingDestroy_.clear();
    objects_.clear();
}

// Finds inactive objects too, but nothing inside a template. FindWithTag instead requires the
// object to be active in the hierarchy.
GameObject* Scene::Find(const std::string& _name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->IsTemplateTree() && o->name_ == _name) return o.get();
    return nullptr;
}

GameObject* Scene::FindWithTag(const std::string& _tag) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == _tag) return o.get();
    return nullptr;
}

}  // namespace engine
