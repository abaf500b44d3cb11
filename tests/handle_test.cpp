// Checked references: empty once the target is gone, pointed into the copy by a clone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/engine.h"

using namespace engine;

namespace {

// Part has no state or behaviour of its own. It gives the tests a component type that differs from
// Transform, so a Ref to a component can be checked apart from one to an object or a transform.
class Part : public Component {};

// A component with a reference of every shape the game uses.
class Wiring : public Component {
public:
    // Puts references inside a struct that itself sits in a vector, so cloning has to go through
    // an element and then its members to reach them.
    struct Barrel {
        Ref<Transform> muzzle;
        Ref<Part> flash;
    };
    // root and self lead back to the owner, once as an object and once as a component. In a clone
    // they must name the clone and its own Wiring.
    Ref<GameObject> root;
    Ref<Wiring> self;
    Ref<Transform> child;
    Ref<Part> grandchildPart;
    std::vector<Ref<Transform>> parts;
    std::vector<Barrel> barrels;
    // These two targets lie outside the template's hierarchy, so a clone has to carry them over
    // unchanged.
    Ref<GameObject> outside;
    Ref<Part> outsidePart;
};

// Runs one scene, number 0, on an engine of its own. Set build before Load(), since the registered
// function reads it only when it runs. That function captures this, so a Harness must stay where
// it was constructed.
struct Harness {
    std::function<void(Scene&)> build;
    Engine engine;

    Harness() {
        Log::SetEcho(false);
        engine.RegisterScene(0, [this](Scene& _s) {
            // Calling an empty std::function throws, so a test that fills its scene by hand can
            // leave build unset.
            if (build) build(_s);
        });
    }
    void Load() { engine.LoadScene(0); }
    void Frame() { engine.RunFrame(1.0 / 60.0); }
    // Dereferences the engine's scene without a check, so each test calls Load() first.
    Scene& GetScene() { return *engine.GetScene(); }
};

}  // namespace

TEST(Handles, ReadEmptyOnceTheTargetIsDestroyedAndAReusedSlotDoesNotRevive) {
    Harness h;
    h.Load();
    Scene& s = h.GetScene();
    GameObject* ship = s.CreateObject("ship");
    GameObject* mast = s.CreateObject("mast", &ship->GetTransform());
    Ref<GameObject> shipRef = ship;
    Ref<Transform> mastRef = &mast->GetTransform();
    Ref<Part> partRef = mast->AddComponent<Part>();
    EXPECT_EQ(shipRef.Get(), ship);
    EXPECT_EQ(mastRef.Get(), &mast->GetTransform());

    // The slot numbers are copied while the objects are alive, because after the frame there is
    // nothing left to ask.
    const std::vector<uint32_t> freedSlots = {ship->GetHandle().slot, mast->GetHandle().slot, partRef->GetHandle().slot};
    s.Destroy(ship);
    EXPECT_TRUE(shipRef) << "destruction waits for the end of the frame";
    h.Frame();
    EXPECT_FALSE(shipRef);
    EXPECT_FALSE(mastRef) << "children go with their parent";
    EXPECT_FALSE(partRef) << "components go with their object";
    EXPECT_EQ(partRef, nullptr);

    // The freed slots are taken again; the old references must stay empty.
    std::vector<Ref<GameObject>> fresh;
    std::vector<uint32_t> takenSlots;
    // Eight rounds record sixteen slots, one object and one Part each, and the three freed ones
    // must be among them.
    for (int i = 0; i < 8; ++i) {
        GameObject* o = s.CreateObject("fresh");
        takenSlots.push_back(o->GetHandle().slot);
        takenSlots.push_back(o->AddComponent<Part>()->GetHandle().slot);
        fresh.push_back(o);
    }
    // Without this guard the checks below could pass merely because no slot was reused.
    for (uint32_t slot : freedSlots)
        ASSERT_NE(std::find(takenSlots.begin(), takenSlots.end(), slot), takenSlots.end()) << "slot " << slot << " not reused";
    EXPECT_FALSE(shipRef);
    EXPECT_FALSE(mastRef);
    EXPECT_FALSE(partRef);
    // New references are live on slots where the old ones read empty, so a slot number alone
    // cannot decide whether a reference is valid.
    for (const Ref<GameObject>& f : fresh) EXPECT_TRUE(f);
}

TEST(Handles, APooledObjectDeactivatedStaysAliveAndUnloadEmptiesAll) {
    Harness h;
    // Declared outside build because the lambda fills them by reference when Load() runs it.
    Ref<GameObject> pooled, tmpl;
    Ref<Part> pooledPart, templatePart;
    h.build = [&](Scene& _s) {
        GameObject* o = _s.CreateObject("enemy");
        pooled = o;
        pooledPart = o->AddComponent<Part>();
        GameObject* t = _s.CreateTemplate("bullet");
        tmpl = t;
        templatePart = t->AddComponent<Part>();
    };
    h.Load();
    // A whole frame follows the deactivation, so anything removed at the end of a frame would be
    // gone before the checks.
    pooled->SetActive(false);
    h.Frame();
    ASSERT_TRUE(pooled);
    EXPECT_TRUE(pooledPart);
    EXPECT_FALSE(pooled->IsActiveSelf());
    EXPECT_TRUE(tmpl) << "a template is alive though never active";

    h.GetScene().Unload();
    EXPECT_FALSE(pooled);
    EXPECT_FALSE(pooledPart);
    EXPECT_FALSE(tmpl);
    EXPECT_FALSE(templatePart);
    // A count of zero also covers handles that none of the four references names.
    EXPECT_EQ(h.GetScene().GetHandles().GetLiveCount(), 0u);
}

// Every reference inside the template lands in the clone, whatever its shape and depth;
// references to the world outside stay where they were.
TEST(Handles, ACloneIsWiredToItselfAndKeepsOutsideReferences) {
    Harness h;
    GameObject* tmpl = nullptr;
    GameObject* world = nullptr;
    Part* worldPart = nullptr;
    h.build = [&](Scene& _s) {
        world = _s.CreateObject("world");
        worldPart = world->AddComponent<Part>();
        tmpl = _s.CreateTemplate("Aircraft");
        GameObject* wing = _s.CreateObject("wing", &tmpl->GetTransform());
        GameObject* tip = _s.CreateObject("tip", &wing->GetTransform());
        Part* tipPart = tip->AddComponent<Part>();
        Wiring* w = tmpl->AddComponent<Wiring>();
        w->root = tmpl;
        w->self = w;
        w->child = &wing->GetTransform();
        w->grandchildPart = tipPart;
        w->parts = {&wing->GetTransform(), &tip->GetTransform(), &tmpl->GetTransform()};
        // The second barrel has no flash: an empty reference must stay empty in the clone.
        w->barrels = {{&tip->GetTransform(), tipPart}, {&wing->GetTransform(), nullptr}};
        w->outside = world;
        w->outsidePart = worldPart;
    };
    h.Load();
    const Wiring& original = *tmpl->GetComponent<Wiring>();
    GameObject* clone = h.GetScene().Instantiate(*tmpl);
    const Wiring& w = *clone->GetComponent<Wiring>();
    // The expected targets are looked up by path from the clone's own transform, not through w, so
    // the references under test do not vouch for themselves.
    Transform* wing = clone->GetTransform().Find("wing");
    Transform* tip = clone->GetTransform().Find("wing/tip");
    ASSERT_TRUE(wing && tip);
    Part* tipPart = tip->GetGameObject().GetComponent<Part>();

    EXPECT_EQ(w.root.Get(), clone);
    EXPECT_EQ(w.self.Get(), &w);
    EXPECT_EQ(w.child.Get(), wing);
    EXPECT_EQ(w.grandchildPart.Get(), tipPart);
    ASSERT_EQ(w.parts.size(), 3u);
    EXPECT_EQ(w.parts[0].Get(), wing);
    EXPECT_EQ(w.parts[1].Get(), tip);
    EXPECT_EQ(w.parts[2].Get(), &clone->GetTransform());
    ASSERT_EQ(w.barrels.size(), 2u);
    EXPECT_EQ(w.barrels[0].muzzle.Get(), tip);
    EXPECT_EQ(w.barrels[0].flash.Get(), tipPart);
    EXPECT_EQ(w.barrels[1].muzzle.Get(), wing);
    EXPECT_FALSE(w.barrels[1].flash);
    EXPECT_EQ(w.outside.Get(), world);
    EXPECT_EQ(w.outsidePart.Get(), worldPart);

    EXPECT_EQ(original.root.Get(), tmpl) << "the template keeps its own wiring";
    EXPECT_EQ(original.self.Get(), &original);

    // A clone of a clone is wired to itself too, and the first clone does not move.
    GameObject* second = h.GetScene().Instantiate(*clone);
    EXPECT_EQ(second->GetComponent<Wiring>()->root.Get(), second);
    EXPECT_EQ(w.root.Get(), clone);
}
