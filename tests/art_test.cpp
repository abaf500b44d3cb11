// The battle's art: every builder hands back the parts the game drives, the
// paint schemes are real and distinct, shapes wind outwards, and a full battle's
// worth of models stays inside the frame budget (150 draw calls, 100 000
// triangles). Headless: meshes and textures are checked on the CPU, and the
// renderer counts draws on the null GPU device.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/engine.h"
#include "game/scenes/art/art.h"
#include "game/scenes/art/shape.h"

using namespace engine;

namespace {

// The budget tests hold the art to a share of these limits: 75 draw calls and 75 000 triangles for
// a drawn frame, and 50 000 triangles for the models alone.
constexpr int FRAME_DRAW_CALLS = 150;
constexpr int FRAME_TRIANGLES = 100000;
constexpr int WARSHIPS = 16;
constexpr int ENEMIES = 10;

// One scene, built by the test's own function, with a headless renderer.
struct ArtHarness {
    // Set this before Load, which runs it while the scene loads. The tests' functions capture
    // locals by reference, so parts and roots hold nothing useful until Load has returned.
    std::function<void(Scene&)> build;
    Engine engine;
    Renderer renderer;

    ArtHarness() {
        Log::SetEcho(false);
        engine.AddSystem(&renderer);
        // The callback keeps a pointer to this harness, so a harness must stay where it was built
        // and not be copied or moved.
        engine.RegisterScene(0, [this](Scene& _s) {
            if (build) build(_s);
        });
    }
    // Members are destroyed in reverse order, the renderer before the engine. Unloading here takes
    // the scene down while both still exist.
    ~ArtHarness() { engine.UnloadScene(); }
    void Load() { engine.LoadScene(0); }
    void Frames(int _count) {
        for (int i = 0; i < _count; ++i) engine.RunFrame(1.0 / 60.0);
    }
    Scene& GetScene() { return *engine.GetScene(); }
};

// Adds up the triangles as drawn, not as stored: a mesh shared by several filters counts once for
// each of them. Each filter found must have a mesh, since the pointer is used unchecked.
int CountTriangles(const GameObject& _root) {
    std::vector<MeshFilter*> filters;
    _root.GetComponentsInChildren<MeshFilter>(filters, true);
    int triangles = 0;
    for (const MeshFilter* f : filters) triangles += f->GetSharedMesh()->GetTriangleCount();
    return triangles;
}

Transform& NewRoot(Scene& _s, const char* _name, Vector3 _at = Vector3::zero()) {
    Transform& t = _s.CreateObject(_name)->GetTransform();
    t.SetPosition(_at);
    return t;
}

// What a test expects of one model. Each propeller stands for two entries in the parts' rotor
// list, and each gun for one muzzle with its flash.
struct ModelCase {
    art::AircraftModel model;
    const char* name;
    size_t propellers;
    size_t guns;
};

// The L2D is the unarmed case: its muzzle and flash lists must be empty and its shell ejection
// null, and it is the one model here with two propellers.
const ModelCase MODELS[] = {{art::AircraftModel::Zero, "Zero", 1, 4},
                            {art::AircraftModel::Hellcat, "Hellcat", 1, 6},
                            {art::AircraftModel::L2D, "L2D", 2, 0}};

}  // namespace

TEST(AircraftArt, EveryModelHandsBackTheDrivenParts) {
    for (const ModelCase& c : MODELS) {
        SCOPED_TRACE(c.name);
        // Each model gets a fresh engine and scene, torn down at the end of its turn of the loop,
        // so nothing built for one model is found while checking the next.
        ArtHarness h;
        art::AircraftParts parts;
        Transform* root = nullptr;
        h.build = [&](Scene& _s) {
            root = &NewRoot(_s, c.name);
            parts = art::BuildAircraft(_s, *root, c.model);
        };
        h.Load();
        ASSERT_NE(parts.body, nullptr);
        EXPECT_TRUE(parts.body->IsChildOf(*root));
        EXPECT_NE(parts.body->GetParent(), root) << "the body needs a parent of its own for the model's animation";
        EXPECT_NE(parts.body->GetGameObject().GetComponent<MeshRenderer>(), nullptr);

        ASSERT_EQ(parts.ailerons.size(), 2u);
        EXPECT_LT(parts.ailerons[0]->GetPosition().x, 0.0f) << "element 0 is the left aileron";
        EXPECT_GT(parts.ailerons[1]->GetPosition().x, 0.0f) << "element 1 is the right aileron";
        for (Transform* a : parts.ailerons) {
            EXPECT_TRUE(a->IsChildOf(*parts.body));
            EXPECT_TRUE(a->GetLocalRotation() == Quaternion::identity()) << "the visuals own the aileron's rotation";
        }

        // Two rotor transforms belong to each propeller, so the L2D must hand back four and the
        // single-engined models two.
        ASSERT_EQ(parts.rotors.size(), c.propellers * 2);
        for (Transform* r : parts.rotors) EXPECT_NE(r->GetGameObject().GetComponent<MeshFilter>(), nullptr);

        ASSERT_EQ(parts.wingTrails.size(), 2u);
        for (TrailRenderer* t : parts.wingTrails) EXPECT_FALSE(t->IsEnabled()) << "trails start switched off";

        ASSERT_EQ(parts.muzzles.size(), c.guns);
        ASSERT_EQ(parts.muzzleFlashes.size(), c.guns);
        for (size_t i = 0; i < c.guns; ++i) {
            EXPECT_EQ(&parts.muzzleFlashes[i]->GetTransform(), parts.muzzles[i]) << "flash " << i << " sits on muzzle " << i;
            EXPECT_FALSE(parts.muzzleFlashes[i]->IsPlaying()) << "flash " << i << " must wait for a shot";
            // The root is not rotated, so the nose points along world z. A forward z above 0.99
            // allows about 8 degrees of tilt.
            EXPECT_GT(parts.muzzles[i]->Forward().z, 0.99f) << "muzzle " << i << " must point along the nose";
        }
        // Both sides are conditions: a model with guns must have a shell ejection, and one without
        // guns must not have it.
        EXPECT_EQ(parts.shellEject != nullptr, c.guns > 0);
        if (parts.shellEject) {
            EXPECT_FALSE(parts.shellEject->IsPlaying());
        }

        ASSERT_NE(parts.smoke, nullptr);
        EXPECT_FALSE(parts.smoke->IsPlaying()) << "the smoke starts only when the aircraft dies";
        EXPECT_EQ(parts.smoke->simulationSpace, SimulationSpace::World);
    }
}

TEST(AircraftArt, ColliderCoversTheAirframeAndNoMore) {
    for (const ModelCase& c : MODELS) {
        SCOPED_TRACE(c.name);
        ArtHarness h;
        art::AircraftParts parts;
        h.build = [&](Scene& _s) { parts = art::BuildAircraft(_s, NewRoot(_s, c.name), c.model); };
        h.Load();
        const auto b = parts.body->GetGameObject().GetComponent<MeshRenderer>()->GetMesh()->GetBounds();
        // Extents are half sizes, so they are doubled before being compared with the collider's
        // full size. A mesh 10 units long on an axis accepts a collider from 9.7 to 13 there,
        // which leaves some room for the player's aim but not a box far bigger than the aircraft.
        const Vector3 size = b.extents * 2.0f;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(parts.colliderSize[axis], size[axis] * 0.97f) << "axis " << axis;
            EXPECT_LE(parts.colliderSize[axis], size[axis] * 1.3f) << "axis " << axis;
        }
        EXPECT_LT(std::fabs(b.center.x), 0.01f) << "the airframe is symmetric about x = 0";
    }
}

TEST(AircraftArt, OppositeAileronAnglesTiltTheTrailingEdgesOppositeWays) {
    ArtHarness h;
    art::AircraftParts parts;
    h.build = [&](Scene& _s) { parts = art::BuildAircraft(_s, NewRoot(_s, "Zero"), art::AircraftModel::Zero); };
    h.Load();
    // A point 0.3 behind the aileron's own origin. At unit scale a turn of 15 degrees about x
    // moves it by 0.3 * sin(15), about 0.078, which clears the 0.05 asked for below.
    const Vector3 trailingEdge(0, 0, -0.3f);
    // The resting heights are taken before the turn and subtracted afterwards, so the wing's own
    // height and slope do not count as movement.
    const float rest0 = parts.ailerons[0]->TransformPoint(trailingEdge).y;
    const float rest1 = parts.ailerons[1]->TransformPoint(trailingEdge).y;
    // The visuals give element 0 (-bank / 2) and element 1 (+bank / 2) about x.
    parts.ailerons[0]->SetLocalEulerAngles({-15, 0, 0});
    parts.ailerons[1]->SetLocalEulerAngles({15, 0, 0});
    const float dy0 = parts.ailerons[0]->TransformPoint(trailingEdge).y - rest0;
    const float dy1 = parts.ailerons[1]->TransformPoint(trailingEdge).y - rest1;
    EXPECT_GT(std::fabs(dy0), 0.05f);
    // The product is negative only if the two changes have opposite signs; both edges going up or
    // both going down would give a positive one.
    EXPECT_LT(dy0 * dy1, 0.0f) << "one aileron goes up and the other down; got " << dy0 << " and " << dy1;
}

TEST(AircraftArt, CopiesOfAModelShareMeshAndMaterialSoTheyBatch) {
    ArtHarness h;
    art::AircraftParts a, b;
    h.build = [&](Scene& _s) {
        a = art::BuildAircraft(_s, NewRoot(_s, "one"), art::AircraftModel::Hellcat);
        b = art::BuildAircraft(_s, NewRoot(_s, "two"), art::AircraftModel::Hellcat);
    };
    h.Load();
    const auto* ra = a.body->GetGameObject().GetComponent<MeshRenderer>();
    const auto* rb = b.body->GetGameObject().GetComponent<MeshRenderer>();
    // These compare pointers, so two equal but separate meshes or materials would fail. Instancing
    // needs the copies to use the very same objects.
    EXPECT_EQ(ra->GetMesh(), rb->GetMesh());
    EXPECT_EQ(ra->GetSharedMaterial(), rb->GetSharedMaterial());
    const auto* la = a.ailerons[0]->GetGameObject().GetComponent<MeshRenderer>();
    const auto* lb = a.ailerons[1]->GetGameObject().GetComponent<MeshRenderer>();
    EXPECT_EQ(la->GetMesh(), lb->GetMesh()) << "left and right ailerons draw as one instanced batch";
}

TEST(AircraftArt, AGivenPaintMaterialGoesOnBodyAndAilerons) {
    ArtHarness h;
    art::AircraftParts parts;
    // Declared outside the build function so that the test can still compare its address with the
    // renderers' materials after loading.
    std::shared_ptr<Material> paint;
    const auto paints = art::BuildZeroPaints();
    h.build = [&](Scene& _s) {
        paint = art::BuildZeroPaintMaterial(paints);
        parts = art::BuildAircraft(_s, NewRoot(_s, "player"), art::AircraftModel::Zero, paint);
    };
    h.Load();
    EXPECT_EQ(parts.body->GetGameObject().GetComponent<MeshRenderer>()->GetSharedMaterial(), paint.get());
    for (Transform* a : parts.ailerons)
        EXPECT_EQ(a->GetGameObject().GetComponent<MeshRenderer>()->GetSharedMaterial(), paint.get());
}

TEST(AircraftArt, ATemplateCloneKeepsItsEffectsQuiet) {
    ArtHarness h;
    GameObject* clone = nullptr;
    h.build = [&](Scene& _s) {
        GameObject* tmpl = _s.CreateTemplate("Mitsubishi_A6M_Zero");
        art::BuildAircraft(_s, tmpl->GetTransform(), art::AircraftModel::Zero);
        // The clone is made in the same build, before any frame has run, so it can only be quiet
        // if the template's effects were set up that way from the start.
        clone = _s.Instantiate(*tmpl);
    };
    h.Load();
    // Two frames give any effect that starts by itself the chance to emit; checked straight after
    // loading, the particle counts could be zero for that reason alone.
    h.Frames(2);
    std::vector<ParticleSystem*> systems;
    clone->GetComponentsInChildren<ParticleSystem>(systems, true);
    ASSERT_EQ(systems.size(), 8u) << "four flashes, the shell ejection, the smoke, and a kill's fire and debris";
    for (const ParticleSystem* p : systems) EXPECT_EQ(p->GetParticleCount(), 0) << p->GetGameObject().GetName();
    std::vector<TrailRenderer*> trails;
    clone->GetComponentsInChildren<TrailRenderer>(trails, true);
    ASSERT_EQ(trails.size(), 2u);
    for (const TrailRenderer* t : trails) EXPECT_FALSE(t->IsEnabled());
}

TEST(ZeroPaints, AtLeastFiveNamedSchemesWithTheirOwnPixels) {
    const auto paints = art::BuildZeroPaints();
    ASSERT_GE(paints.size(), 5u);
    std::set<std::string> names;
    for (const auto& p : paints) {
        EXPECT_NE(p->GetName().find("paint"), std::string::npos) << p->GetName();
        names.insert(p->GetName());
        EXPECT_EQ(p->GetWidth(), 256);
        // Four bytes make a pixel, in the order red, green, blue, alpha.
        EXPECT_EQ(p->Pixels().size(), static_cast<size_t>(p->GetWidth() * p->GetHeight() * 4));
    }
    EXPECT_EQ(names.size(), paints.size()) << "ids must be unique";
    EXPECT_EQ(paints.front()->GetName(), "paint_standard") << "the default scheme comes first";
    // Compares each pair of schemes once; five schemes make ten pairs.
    for (size_t i = 0; i < paints.size(); ++i)
        for (size_t j = i + 1; j < paints.size(); ++j) {
            const auto& a = paints[i]->Pixels();
            const auto& b = paints[j]->Pixels();
            size_t differing = 0;
            // Steps one pixel at a time and leaves alpha out, so a scheme that differed in
            // transparency alone would count as the same. Both buffers are read by the first one's
            // size, so all schemes must share one size.
            for (size_t k = 0; k < a.size(); k += 4)
                if (a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2]) ++differing;
            // The size divided by 4 is the number of pixels, and a fifth of them must differ. For
            // a texture of 256 by 256 that means more than 13 107 of 65 536.
            EXPECT_GT(differing, a.size() / 4 / 5) << paints[i]->GetName() << " and " << paints[j]->GetName()
                                                  << " differ in only " << differing << " pixels";
        }
}

TEST(ZeroPaints, TheDefaultSchemeShowsRedRoundelsOnGreyGreen) {
    const auto paints = art::BuildZeroPaints();
    const Texture& t = *paints.front();
    int red = 0, paint = 0;
    for (int y = 0; y < t.GetHeight(); ++y)
        for (int x = 0; x < t.GetWidth(); ++x) {
            const Color c = t.GetPixel(x, y);
            if (c.r > 0.6f && c.g < 0.2f && c.b < 0.2f) ++red;
            // Red and green nearly equal with blue clearly lower counts as the paint: (0.50, 0.52,
            // 0.42) passes, while a pure grey fails because its blue is not lower.
            if (std::fabs(c.r - c.g) < 0.05f && c.b < c.g - 0.05f) ++paint;
        }
    EXPECT_GT(red, 500) << "hinomaru on wings and sides";
    EXPECT_GT(paint, t.GetWidth() * t.GetHeight() / 2) << "mostly grey-green";
}

TEST(ZeroPaints, MaterialWearsTheDefaultAndTheModelMapsOntoTheTexture) {
    const auto paints = art::BuildZeroPaints();
    const auto material = art::BuildZeroPaintMaterial(paints);
    // The material must point at the first scheme's own texture, not at a copy of it.
    EXPECT_EQ(material->GetMainTexture(), paints.front().get());
    ASSERT_NE(material->GetShader(), nullptr);

    ArtHarness h;
    art::AircraftParts parts;
    h.build = [&](Scene& _s) { parts = art::BuildAircraft(_s, NewRoot(_s, "Zero"), art::AircraftModel::Zero, material); };
    h.Load();
    const Mesh& body = *parts.body->GetGameObject().GetComponent<MeshRenderer>()->GetMesh();
    // Painted surfaces spread over the wing-top, wing-bottom and side regions of the atlas.
    bool top = false, bottom = false, side = false;
    // Each flag stays set once a single vertex falls in its region. The upper half of v belongs to
    // the wing tops, the quarter below it to the undersides and the lowest quarter to the sides,
    // where u must also be past 0.125. Vertices exactly on a border count for neither neighbour.
    for (const Vertex& v : body.Vertices()) {
        EXPECT_TRUE(v.uv.x >= 0.0f && v.uv.x <= 1.0f && v.uv.y >= 0.0f && v.uv.y <= 1.0f);
        top |= v.uv.y > 0.5f;
        bottom |= v.uv.y > 0.25f && v.uv.y < 0.5f;
        side |= v.uv.y < 0.25f && v.uv.x > 0.125f;
    }
    EXPECT_TRUE(top && bottom && side) << "top " << top << " bottom " << bottom << " side " << side;
}

TEST(ShipArt, HullsAreToScaleWithSmokeAndACoveringBox) {
    struct ShipCase {
        art::ShipModel model;
        const char* name;
        // The range allowed for the collision box's length along z, in world units.
        float minLength, maxLength;
    };
    const ShipCase cases[] = {{art::ShipModel::Carrier, "carrier", 235, 265}, {art::ShipModel::Destroyer, "destroyer", 110, 130}};
    for (const ShipCase& c : cases) {
        SCOPED_TRACE(c.name);
        ArtHarness h;
        art::ShipParts parts;
        Transform* root = nullptr;
        h.build = [&](Scene& _s) {
            root = &NewRoot(_s, c.name);
            parts = art::BuildShip(_s, *root, c.model);
        };
        h.Load();
        EXPECT_GE(parts.hullSize.z, c.minLength);
        EXPECT_LE(parts.hullSize.z, c.maxLength);
        std::vector<MeshFilter*> filters;
        root->GetGameObject().GetComponentsInChildren<MeshFilter>(filters, true);
        ASSERT_EQ(filters.size(), 2u) << "a ship is one merged mesh and its wake";
        // The order matters from here on: the first filter must be the ship's merged mesh and the
        // second its wake.
        const auto b = filters[0]->GetSharedMesh()->GetBounds();
        // The wake's bounds are in world space and the hull's in the mesh's own. They can be
        // compared because the root stands unrotated at the origin.
        const auto wake = filters[1]->GetComponent<MeshRenderer>()->GetWorldBounds();
        EXPECT_NEAR(wake.center.y, 0.0f, 0.01f) << "the wake lies on the sea";
        // The bow points along +z, so the hull's smallest z is the stern. The wake's front end may
        // overlap it by less than one unit.
        EXPECT_LT(wake.Max().z, b.center.z - b.extents.z + 1.0f) << "and runs aft from the stern";
        EXPECT_GT(wake.extents.z, b.extents.z) << "longer than the hull";
        EXPECT_NEAR(parts.hullCenter.z, b.center.z, 5.0f);
        // The box may be up to 6 units shorter than the mesh, and its width may fall to nine
        // tenths of the mesh's.
        EXPECT_GE(parts.hullSize.z, b.extents.z * 2.0f - 6.0f) << "the box spans the hull's length";
        EXPECT_GE(parts.hullSize.x, 2.0f * b.extents.x * 0.9f);
        // Centre minus half the height is the underside of the box, which must lie at or below the
        // sea at y = 0.
        EXPECT_LE(parts.hullCenter.y - parts.hullSize.y * 0.5f, 0.0f) << "the box reaches the waterline";
        ASSERT_NE(parts.smoke, nullptr);
        EXPECT_TRUE(parts.smoke->GetTransform().IsChildOf(*root));
        EXPECT_EQ(parts.smoke->simulationSpace, SimulationSpace::World);
        EXPECT_TRUE(parts.smoke->looping);
        // One second of play, so that the looping smoke has had time to emit.
        h.Frames(60);
        EXPECT_GT(parts.smoke->GetParticleCount(), 0) << "an active smoke object smokes";
        // Particle positions are world positions here, as the simulation space checked above is
        // World, so they compare directly with the emitter's.
        const Vector3 first = parts.smoke->GetParticle(0).position;
        EXPECT_GT(first.y, parts.smoke->GetTransform().GetPosition().y) << "the column rises";
    }
}

TEST(SmallArt, TracerIsAGlowingStreakAlongZInTheShootersColour) {
    ArtHarness h;
    Transform *player = nullptr, *enemy = nullptr;
    h.build = [&](Scene& _s) {
        player = &NewRoot(_s, "player bullet");
        enemy = &NewRoot(_s, "enemy bullet");
        art::BuildTracer(_s, *player, true);
        art::BuildTracer(_s, *enemy, false);
    };
    h.Load();
    const auto* rp = player->GetGameObject().GetComponentInChildren<MeshRenderer>();
    const auto* re = enemy->GetGameObject().GetComponentInChildren<MeshRenderer>();
    ASSERT_TRUE(rp && re);
    const auto b = rp->GetMesh()->GetBounds();
    EXPECT_GT(b.extents.z, 2.0f * b.extents.x) << "the streak's long axis is z";
    EXPECT_GT(b.extents.z, 2.0f * b.extents.y) << "the streak's long axis is z";
    // Doubling the half length gives the full one; anything from 0.6 to 1.4 units passes.
    EXPECT_NEAR(b.extents.z * 2.0f, 1.0f, 0.4f) << "about one unit long";
    EXPECT_TRUE(rp->GetSharedMaterial()->IsTransparent());
    EXPECT_EQ(rp->GetSharedMaterial()->GetShader()->GetName(), "Additive");
    const Color pc = rp->GetSharedMaterial()->GetColor(), ec = re->GetSharedMaterial()->GetColor();
    // Green tells the two colours apart: yellow needs plenty of it beside the red, while a reddish
    // tint keeps it low.
    EXPECT_GT(pc.g, 0.7f) << "player tracers are warm yellow";
    EXPECT_LT(ec.g, 0.5f) << "enemy tracers are reddish";
    EXPECT_GT(ec.r, 0.8f);
}

TEST(SmallArt, SplashPlaysWhenItAppearsAndThenGoes) {
    ArtHarness h;
    GameObject* tmpl = nullptr;
    h.build = [&](Scene& _s) {
        tmpl = _s.CreateTemplate("waterSplash");
        art::BuildSplash(_s, tmpl->GetTransform());
    };
    h.Load();
    // The turn of -90 degrees about x brings the splash's z axis upright, so a spray built along z
    // rises from the sea.
    GameObject* splash = h.GetScene().Instantiate(*tmpl, {0, 0.5f, 0}, Quaternion::Euler(-90, 0, 0));
    // A name of its own lets Find look for the clone without meeting the template.
    splash->SetName("splash clone");
    // Counted with the clone already in the scene, so the check at the end subtracts what the
    // clone takes away.
    const size_t objects = h.GetScene().GetObjectCount();
    // Only 0.2 s, while the column is still in the air.
    h.Frames(12);
    std::vector<ParticleSystem*> systems;
    splash->GetComponentsInChildren<ParticleSystem>(systems);
    ASSERT_FALSE(systems.empty());
    float highest = 0.0f;
    // One droplet above 3 units in any of the systems is enough.
    for (const ParticleSystem* p : systems)
        for (int i = 0; i < p->GetParticleCount(); ++i) highest = std::max(highest, p->GetParticle(i).position.y);
    EXPECT_GT(highest, 3.0f) << "the column goes up from the sea";
    EXPECT_EQ(h.GetScene().Find("splash clone"), splash);
    h.Frames(60 * 6);
    EXPECT_EQ(h.GetScene().Find("splash clone"), nullptr) << "the splash removes itself after a few seconds";
    // The clone is its root plus one child object for each particle system, so a splash of three
    // systems must lower the count by four. A larger drop would mean that something else went too.
    EXPECT_EQ(h.GetScene().GetObjectCount(), objects - 1 - systems.size()) << "only the clone goes, not the template";
}

TEST(SmallArt, RaftFloatsOnABrightDyePatch) {
    ArtHarness h;
    Transform* root = nullptr;
    h.build = [&](Scene& _s) {
        // Placed away from the origin at sea level: the renderers' world bounds then have y = 0 as
        // the water's surface.
        root = &NewRoot(_s, "raft", {100, 0, 200});
        art::BuildLifeRaft(_s, *root);
    };
    h.Load();
    std::vector<MeshRenderer*> renderers;
    root->GetGameObject().GetComponentsInChildren<MeshRenderer>(renderers);
    ASSERT_EQ(renderers.size(), 2u) << "the raft and its dye patch";
    float widest = 0.0f;
    for (const MeshRenderer* r : renderers) {
        const auto b = r->GetWorldBounds();
        EXPECT_GE(b.Min().y, -0.5f) << "nothing sinks far below the surface";
        // Taking the widest of the two finds the dye patch without relying on the order in which
        // the renderers are listed.
        widest = std::max(widest, b.extents.x * 2.0f);
    }
    EXPECT_GT(widest, 30.0f) << "a patch that shows from a few hundred units";
}

TEST(Backdrop, SkyFogSunAndTheWorldsParts) {
    ArtHarness h;
    art::BattleBackdrop backdrop;
    h.build = [&](Scene& _s) { backdrop = art::BuildBattleBackdrop(_s); };
    h.Load();
    const auto sky = RenderSettings::GetSkybox();
    ASSERT_NE(sky, nullptr);
    EXPECT_TRUE(sky->GetShader()->IsSupported());
    const Lighting& light = RenderSettings::GetLighting();
    EXPECT_TRUE(light.fog);
    const Color horizon = sky->GetColor("_HorizonColor");
    // The colours must be equal, not just close, or a seam would show where distant things fade
    // into the sky.
    EXPECT_EQ(light.fogColor, horizon) << "the fog fades into the horizon";
    EXPECT_GT(horizon.r, horizon.b) << "a warm horizon";
    // An afternoon sun, low enough to stand in a level view of the chase camera.
    EXPECT_GT(light.sunDirection.y, 0.15f);
    // For a direction of unit length, y is the sine of the sun's height, so these limits allow
    // roughly 9 to 24 degrees above the horizon.
    EXPECT_LT(light.sunDirection.y, 0.4f);

    ASSERT_NE(backdrop.ocean, nullptr);
    ASSERT_NE(backdrop.clouds, nullptr);
    EXPECT_NE(backdrop.clouds->GetGameObject().GetComponent<MeshRenderer>(), nullptr);
    ASSERT_NE(backdrop.cloudMaterial, nullptr);
    ASSERT_NE(backdrop.cloudMaterialHQ, nullptr);
    EXPECT_NE(backdrop.cloudMaterial->GetShader(), backdrop.cloudMaterialHQ->GetShader())
        << "the two graphics levels draw different clouds";
    for (const auto& texture : {backdrop.skyTexture, backdrop.cloudTexture}) {
        ASSERT_NE(texture, nullptr);
        EXPECT_GT(texture->GetWidth(), 0);
    }
}

// Which way a triangle of `_mesh` faces along y: the sign of its normal's y.
float FacingY(const Mesh& _mesh, size_t _triangle) {
    const auto& v = _mesh.Vertices();
    const auto& i = _mesh.Indices();
    const Vector3 a = v[i[_triangle * 3]].position, b = v[i[_triangle * 3 + 1]].position, c = v[i[_triangle * 3 + 2]].position;
    // The cross product of two edges is the triangle's normal, and swapping two corners flips its
    // sign. Corners (0,0,0), (0,0,1) and (1,0,0) give +1. Its length depends on the triangle's
    // area, so callers use the sign alone, and a triangle without area gives 0.
    return Vector3::Cross(b - a, c - a).y;
}

TEST(Backdrop, TheSeaFacesUpAndReachesPastTheFogInEveryDirection) {
    ArtHarness h;
    h.build = [](Scene& _s) { art::BuildBattleBackdrop(_s); };
    h.Load();
    const GameObject* surface = h.GetScene().Find("SeaSurface");
    ASSERT_NE(surface, nullptr);
    const Mesh& sea = *surface->GetComponent<MeshFilter>()->GetSharedMesh();
    // The grid plane's winding is the one the renderer keeps when it culls back faces.
    const float up = FacingY(*Primitives::GridPlane(1.0f, 1), 0);
    // Multiplying by the reference sign makes the check hold for either winding convention: the
    // product is positive only when both face the same way. A triangle without area gives 0 and
    // fails too.
    for (size_t t = 0; t < static_cast<size_t>(sea.GetTriangleCount()); ++t)
        ASSERT_GT(FacingY(sea, t) * up, 0.0f) << "sea triangle " << t << " faces down and would be culled";
    const float fogEnd = RenderSettings::GetLighting().fogEnd;
    // Looks in 64 directions, one every 5.6 degrees, so a short side or a missing corner of the
    // sea is noticed.
    for (int k = 0; k < 64; ++k) {
        const float angle = 6.2831853f * static_cast<float>(k) / 64.0f;
        const Vector3 direction(engine::Mathf::Cos(angle), 0.0f, engine::Mathf::Sin(angle));
        float reach = 0.0f;
        // The dot product measures how far a vertex lies along the direction, and the largest one
        // is the sea's reach that way. A square reaching 1000 along x reaches about 1414 along its
        // diagonal.
        for (const Vertex& v : sea.Vertices()) reach = std::max(reach, Vector3::Dot(v.position, direction));
        EXPECT_GT(reach, fogEnd * 1.2f) << "the sea's edge shows through the fog towards " << angle << " rad";
    }
}

TEST(ArtBudget, AFullBattleOfModelsFitsTheTriangleBudget) {
    ArtHarness h;
    // The build function adds to this while the scene loads. It runs once, so each model is
    // counted once.
    int triangles = 0;
    h.build = [&](Scene& _s) {
        art::BuildBattleBackdrop(_s);
        triangles += CountTriangles(*_s.Find("Sea"));
        // The worst case: every warship a carrier.
        for (int i = 0; i < WARSHIPS; ++i) {
            // All models stand at the origin: nothing is drawn in this test, so only their
            // triangle counts matter.
            Transform& ship = NewRoot(_s, "ship");
            art::BuildShip(_s, ship, art::ShipModel::Carrier);
            triangles += CountTriangles(ship.GetGameObject());
        }
        for (int i = 0; i < ENEMIES; ++i) {
            Transform& enemy = NewRoot(_s, "enemy");
            art::BuildAircraft(_s, enemy, art::AircraftModel::Hellcat);
            triangles += CountTriangles(enemy.GetGameObject());
        }
        for (art::AircraftModel m : {art::AircraftModel::L2D, art::AircraftModel::Zero}) {
            Transform& plane = NewRoot(_s, "plane");
            art::BuildAircraft(_s, plane, m);
            triangles += CountTriangles(plane.GetGameObject());
        }
    };
    h.Load();
    EXPECT_LT(triangles, FRAME_TRIANGLES / 2) << "the models leave room for particles, trails and the world";
}

TEST(ArtBudget, ABusyBattleFrameStaysWithinDrawCallsAndTriangles) {
    ArtHarness h;
    std::vector<art::AircraftParts> aircraft;
    h.build = [&](Scene& _s) {
        art::BuildBattleBackdrop(_s);
        const Vector3 player(0, 500, 0);
        GameObject* cam = _s.CreateObject("Camera");
        cam->SetTag("MainCamera");
        Camera* c = cam->AddComponent<Camera>();
        // Far beyond the ships, which stand 3000 units out, so the far plane cuts none of them
        // off.
        c->SetFarClipPlane(15000.0f);
        c->SetFieldOfView(90.0f);
        cam->GetTransform().SetPositionAndRotation(player + Vector3(0, 6, -24), Quaternion::Euler(10, 0, 0));
        for (int i = 0; i < WARSHIPS; ++i) {
            // Everything in front of the camera, so nothing is culled.
            const float a = (static_cast<float>(i) / WARSHIPS - 0.5f) * 1.4f;
            Transform& ship = NewRoot(_s, "ship", {std::sin(a) * 3000.0f, 0, std::cos(a) * 3000.0f});
            art::ShipParts parts = art::BuildShip(_s, ship, i % 2 ? art::ShipModel::Destroyer : art::ShipModel::Carrier);
            // True for ships 3, 9 and 15, so three smoke columns burn at once; the other ships'
            // smoke objects are switched off.
            parts.smoke->GetGameObject().SetActive(i % 6 == 3);
        }
        // The order of this list is used below: the player is element 0, the enemies are 1 to 10
        // and the escort comes last.
        aircraft.push_back(art::BuildAircraft(_s, NewRoot(_s, "player", player), art::AircraftModel::Zero));
        for (int i = 0; i < ENEMIES; ++i) {
            // A slanted line ahead of the player, from 200 left and 200 ahead for the first enemy
            // to 160 right and 740 ahead for the tenth, so the aircraft do not hide in one spot.
            const Vector3 at = player + Vector3(static_cast<float>(i - 5) * 40.0f, 0, 200.0f + static_cast<float>(i) * 60.0f);
            aircraft.push_back(art::BuildAircraft(_s, NewRoot(_s, "enemy", at), art::AircraftModel::Hellcat));
        }
        aircraft.push_back(art::BuildAircraft(_s, NewRoot(_s, "escort", player + Vector3(60, 0, 150)),
                                              art::AircraftModel::L2D));
    };
    h.Load();
    // Every effect going at once: trails on, guns firing, the first three enemies burning.
    for (size_t i = 0; i < aircraft.size(); ++i) {
        for (TrailRenderer* t : aircraft[i].wingTrails) t->SetEnabled(true);
        if (i >= 1 && i <= 3) aircraft[i].smoke->Play();
    }
    // Two seconds of battle let trails and particles build up before the counts are read. Guns
    // flash on every twentieth frame, six times in all.
    for (int f = 0; f < 120; ++f) {
        for (const art::AircraftParts& a : aircraft) {
            for (ParticleSystem* p : a.muzzleFlashes)
                if (f % 20 == 0) p->Play();
            // The escort has no guns and so no shell ejection, which is why the pointer is tested
            // first.
            if (a.shellEject && f % 20 == 0) a.shellEject->Emit(1);
            // Moves the whole aircraft 3 units a frame, 180 units a second, since a trail needs
            // movement to have any length.
            a.body->GetRoot().SetPosition(a.body->GetRoot().GetPosition() + Vector3(0, 0, 3));
        }
        h.Frames(1);
    }
    const RenderStats& s = h.renderer.GetStats();
    // Without a lower limit, a frame that drew nothing would pass both budget checks.
    EXPECT_GT(s.drawCalls, 10) << "the frame really drew the battle";
    EXPECT_LE(s.drawCalls, FRAME_DRAW_CALLS / 2) << "the art leaves half the draw calls to the world and the HUD";
    EXPECT_LT(s.triangles, FRAME_TRIANGLES * 3 / 4);
}

TEST(Shapes, GeneratedSolidsWindOutwards) {
    const art::WingSection root{0.3f, 1.6f, 2.6f, 0.36f, -0.4f};
    const art::WingSection tip{6.0f, 0.6f, 0.4f, 0.05f, 0.2f};
    struct ShapeCase {
        const char* name;
        std::shared_ptr<Mesh> mesh;
    };
    // Mirroring in x turns a solid's winding inside out unless the triangles' corner order is
    // reversed as well, so the mirrored wing has a case of its own.
    const ShapeCase cases[] = {
        {"loft", art::Loft({{-2, 0.5f, 0.6f}, {0, 0.7f, 0.8f, 0.1f}, {2, 0.1f, 0.1f}}, 10)},
        {"boxy loft", art::Loft({{-50, 5, 6, 1}, {50, 4, 6, 1}}, 12, 0.35f)},
        {"wing", art::Wing({root, tip})},
        {"mirrored wing", art::MirroredX(*art::Wing({root, tip}))},
        {"torus", art::Torus(1.3f, 0.3f, 12, 6)},
    };
    for (const ShapeCase& c : cases) {
        // The signed volume of a closed mesh is positive when its faces wind outwards and negative
        // when they all wind inwards. Faces turned inwards would be culled and leave the solid
        // looking hollow.
        EXPECT_GT(art::SignedVolume(*c.mesh), 0.0f) << c.name << " has faces wound inwards";
        EXPECT_GT(c.mesh->GetTriangleCount(), 0) << c.name;
    }
}
