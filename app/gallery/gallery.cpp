/*
 * Builds the gallery's scene from code: sky and lighting, the camera with its two image effects,
 * the sea, the models, the particles and the circling fighter, then the UI. BuildGalleryScene runs
 * these steps in turn, and their order matters in two places. BuildParticles looks the warship up
 * by name, so BuildModels must have run before it, and the UI needs the effect pointers that
 * BuildCamera returns. Most colours and positions come from the shared constant LOOK, and the
 * larger models are put together from primitives into one mesh each. After the build only the
 * Orbit and Spin components here move objects, once per Update.
 */
#include "app/gallery/gallery.h"

#include "app/gallery/gallery_ui.h"

#include <memory>

#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/time.h"

namespace velmora {

using namespace engine;

namespace {

// Designer values of the gallery, grouped per object.
struct GalleryLook {
    Color skyTop = {0.16f, 0.36f, 0.7f};
    Color skyHorizon = {0.74f, 0.83f, 0.9f};
    Color sea = {0.08f, 0.3f, 0.42f};
    Color fighterBody = {0.42f, 0.5f, 0.36f};
    Color fighterBelly = {0.78f, 0.78f, 0.72f};
    Color roundel = {0.8f, 0.1f, 0.08f};
    Color shipGrey = {0.45f, 0.47f, 0.5f};
    Color deck = {0.55f, 0.45f, 0.32f};
    Color islandGreen = {0.25f, 0.5f, 0.22f};
    Color sand = {0.85f, 0.78f, 0.55f};
    Color beacon = {1.0f, 0.82f, 0.35f};
    Vector3 cameraPosition = {0.0f, 9.0f, -34.0f};
    Vector3 cameraTarget = {0.0f, 5.0f, 20.0f};
    Vector3 orbitCentre = {0.0f, 11.0f, 26.0f};
    float orbitRadius = 16.0f;
    // A full circle takes 360 / 30 = 12 seconds.
    float orbitSpeed = 30.0f;  // degrees per second
    // Read twice, for the glowing sphere and for the sparks above it, so moving the beacon here
    // moves both.
    Vector3 beaconPosition = {9.0f, 3.5f, 8.0f};
};

const GalleryLook LOOK;

// Flies its object round a circle, banked into the turn.
class Orbit : public Component {
public:
    Orbit(Vector3 _centre, float _radius, float _degreesPerSecond)
        : centre_(_centre), radius_(_radius), speed_(_degreesPerSecond) {}
    void Update() override {
        // The angle comes from the absolute time and not from summed steps, so the position
        // depends on the clock alone and does not drift with the frame rate. At 3 s and 30 degrees
        // per second it is 90 degrees.
        const float a = Time::GetTime() * speed_ * Mathf::Deg2Rad;
        // The height uses twice the angle, so the object rises and sinks twice per lap. With a
        // radius of 16 the swing is 0.15 * 16 = 2.4 units either way, between 8.6 and 13.4 for a
        // centre at height 11.
        const Vector3 p = centre_ + Vector3(engine::Mathf::Cos(a), 0.15f * engine::Mathf::Sin(2.0f * a), engine::Mathf::Sin(a)) * radius_;
        // The derivative of the circle with its vertical part left out: the nose follows the turn
        // but stays level while the height swings.
        const Vector3 along(-engine::Mathf::Sin(a), 0.0f, engine::Mathf::Cos(a));
        // The bank is the right-hand factor, so it rolls the object about its own z axis before
        // the heading is applied. Swapping the two would tilt it about the world's z axis instead.
        GetTransform().SetPositionAndRotation(p, Quaternion::LookRotation(along) * Quaternion::Euler(0, 0, 35.0f));
    }

private:
    Vector3 centre_;
    float radius_, speed_;
};

// Spins its object about its own y axis.
class Spin : public Component {
public:
    explicit Spin(float _degreesPerSecond) : speed_(_degreesPerSecond) {}
    // Adds a step scaled by the frame's duration, so the speed is the same at every frame rate; 40
    // degrees per second gives one turn in 9 seconds.
    void Update() override { GetTransform().Rotate(Vector3(0, speed_ * Time::DeltaTime(), 0)); }

private:
    float speed_;
};

// The nose has to point along +z, because Orbit turns that axis into the direction of flight. Each
// part brings its own colour into the mesh, which lets the whole aircraft share one material and
// one renderer.
std::shared_ptr<Mesh> BuildFighter() {
    const auto capsule = Primitives::Capsule(0.55f, 6.0f, 10, 3);
    const auto box = Primitives::Box();
    const auto cylinder = Primitives::Cylinder(0.5f, 1.0f, 10);
    // Lays shapes that stand along y down along z, as the fuselage, the engine cowling and the
    // canopy need.
    const Quaternion alongZ = Quaternion::Euler(90, 0, 0);
    MeshBuilder b;
    b.Add(*capsule, {0, 0, 0}, alongZ, Vector3::one(), LOOK.fighterBody);
    b.Add(*box, {0, -0.15f, 0.4f}, Quaternion::identity(), {9.5f, 0.16f, 1.7f}, LOOK.fighterBody);
    // The belly plate overlaps the wing's underside and reaches just below it, from -0.225 to
    // -0.275 where the wing ends at -0.23. It is also slightly smaller, so the second colour shows
    // from beneath and not from above.
    b.Add(*box, {0, -0.25f, 0.4f}, Quaternion::identity(), {9.3f, 0.05f, 1.6f}, LOOK.fighterBelly);
    b.Add(*box, {0, 0.1f, -2.6f}, Quaternion::identity(), {3.4f, 0.1f, 0.9f}, LOOK.fighterBody);
    b.Add(*box, {0, 0.7f, -2.7f}, Quaternion::identity(), {0.12f, 1.3f, 1.0f}, LOOK.fighterBody);
    b.Add(*cylinder, {0, 0, 2.9f}, alongZ, {1.25f, 0.6f, 1.25f}, Color(0.15f, 0.15f, 0.15f));
    // The blade sits just in front of the cowling, whose face is at 2.9 + 0.3 = 3.2; the blade
    // starts at 3.22, so the two do not share a surface.
    b.Add(*box, {0, 0, 3.25f}, Quaternion::identity(), {0.18f, 2.6f, 0.06f}, Color(0.1f, 0.1f, 0.1f));
    // The discs reach from -0.14 to 0.06 while the wing spans -0.23 to -0.07, so they stand out on
    // top and stay hidden inside the wing below.
    b.Add(*cylinder, {3.2f, -0.04f, 0.4f}, Quaternion::identity(), {0.9f, 0.2f, 0.9f}, LOOK.roundel);
    b.Add(*cylinder, {-3.2f, -0.04f, 0.4f}, Quaternion::identity(), {0.9f, 0.2f, 0.9f}, LOOK.roundel);
    b.Add(*capsule, {0, 0.45f, 0.2f}, alongZ, {0.7f, 0.3f, 0.5f}, Color(0.5f, 0.65f, 0.75f));
    return b.Build("Fighter");
}

std::shared_ptr<Mesh> BuildWarship() {
    const auto box = Primitives::Box();
    const auto cylinder = Primitives::Cylinder(0.5f, 1.0f, 10);
    const auto cone = Primitives::Cone(0.5f, 1.0f, 4);
    MeshBuilder b;
    // The hull spans -0.3 to 1.5 in height, which puts its bottom under the sea at height 0 and
    // leaves no gap at the waterline.
    b.Add(*box, {0, 0.6f, 0}, Quaternion::identity(), {4.0f, 1.8f, 22.0f}, LOOK.shipGrey);
    // The bow is a four-sided cone tipped forward. Its length of 5 around z = 13.5 puts the base
    // at 11, exactly where the 22-long hull ends.
    b.Add(*cone, {0, 0.6f, 13.5f}, Quaternion::Euler(90, 0, 0), {5.6f, 5.0f, 2.5f}, LOOK.shipGrey);
    b.Add(*box, {0, 1.55f, 0}, Quaternion::identity(), {3.8f, 0.1f, 21.5f}, LOOK.deck);
    b.Add(*box, {0, 2.8f, 2.0f}, Quaternion::identity(), {2.4f, 2.4f, 5.0f}, LOOK.shipGrey);
    b.Add(*box, {0, 4.6f, 3.0f}, Quaternion::identity(), {1.6f, 1.4f, 2.2f}, LOOK.shipGrey);
    b.Add(*cylinder, {0, 4.6f, -1.2f}, Quaternion::Euler(-12, 0, 0), {1.3f, 3.2f, 1.3f}, Color(0.3f, 0.3f, 0.32f));
    // One turret ahead of the superstructure and one behind it. The sign of z pushes the barrel
    // outward: 7.5 gives a barrel centred at 9.1, -6.5 one at -8.1, so both point away from the
    // bridge.
    for (float z : {7.5f, -6.5f}) {
        b.Add(*cylinder, {0, 2.0f, z}, Quaternion::identity(), {1.8f, 0.8f, 1.8f}, LOOK.shipGrey);
        b.Add(*box, {0, 2.1f, z + (z > 0 ? 1.6f : -1.6f)}, Quaternion::identity(), {0.25f, 0.25f, 2.4f},
              Color(0.25f, 0.25f, 0.27f));
    }
    return b.Build("Warship");
}

std::shared_ptr<Mesh> BuildIsland() {
    const auto cone = Primitives::Cone(0.5f, 1.0f, 7);
    const auto cylinder = Primitives::Cylinder(0.5f, 1.0f, 9);
    MeshBuilder b;
    b.Add(*cylinder, {0, 0.2f, 0}, Quaternion::identity(), {60, 0.8f, 48}, LOOK.sand);
    // A cone is placed by its middle, so its height must be half its vertical scale for the base
    // to rest at 0: 12 for 24 here, 7 for 14 below.
    b.Add(*cone, {-4, 12, 2}, Quaternion::Euler(0, 20, 0), {46, 24, 36}, LOOK.islandGreen);
    b.Add(*cone, {14, 7, -6}, Quaternion::identity(), {26, 14, 22}, LOOK.islandGreen * 0.85f);
    return b.Build("Island");
}

// The position and angles are local: relative to _parent when there is one, otherwise to the
// world. Mesh and material are shared pointers, so several objects can be given the same ones. The
// object is returned for callers that add more components.
GameObject* AddModel(Scene& _scene, const char* _name, std::shared_ptr<Mesh> _mesh, std::shared_ptr<Material> _material,
                     Vector3 _position, Vector3 _euler = {}, Transform* _parent = nullptr) {
    GameObject* o = _scene.CreateObject(_name, _parent);
    o->GetTransform().SetLocalPosition(_position);
    o->GetTransform().SetLocalEulerAngles(_euler);
    o->AddComponent<MeshFilter>(std::move(_mesh));
    o->AddComponent<MeshRenderer>(std::move(_material));
    return o;
}

void BuildSkyAndLight() {
    auto sky = Material::Create("Sky", "Gallery Sky");
    sky->SetColor("_TopColor", LOOK.skyTop);
    sky->SetColor("_HorizonColor", LOOK.skyHorizon);
    // The lower sky, the horizon and the fog share one colour, so the far sea fades into the sky
    // without a visible edge. Change them together.
    sky->SetColor("_BottomColor", LOOK.skyHorizon);
    RenderSettings::SetSkybox(sky);
    Lighting light;
    light.sunDirection = Vector3(-0.4f, 0.55f, 0.75f).Normalized();
    light.sunColor = {1.0f, 0.93f, 0.8f};
    light.ambientColor = {0.38f, 0.44f, 0.52f};
    light.fogColor = LOOK.skyHorizon;
    light.fogStart = 40.0f;
    light.fogEnd = 520.0f;
    RenderSettings::SetLighting(light);
}

// Carries the camera's two effects to the UI, whose slider and toggle hold on to these pointers.
// The effects must exist for as long as those controls can fire.
struct CameraEffects {
    Bloom* bloom;
    ImageEffectBase* vignette;
};

CameraEffects BuildCamera(Scene& _scene) {
    GameObject* cam = _scene.CreateObject(GALLERY_CAMERA);
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPositionAndRotation(
        LOOK.cameraPosition, Quaternion::LookRotation(LOOK.cameraTarget - LOOK.cameraPosition));
    Camera* c = cam->AddComponent<Camera>();
    c->SetFieldOfView(55.0f);
    c->SetNearClipPlane(0.5f);
    c->SetFarClipPlane(3000.0f);
    Bloom* bloom = cam->AddComponent<Bloom>();
    bloom->threshold = 0.85f;
    // The UI's slider reads this as its starting value, so it must stay within the slider's range
    // of 0 to 2.
    bloom->intensity = 0.9f;
    auto* vignette = cam->AddComponent<ShaderImageEffect>("ImageEffect/Vignette");
    if (Material* m = vignette->GetMaterial()) m->SetFloat("_Intensity", 0.4f);
    return {bloom, vignette};
}

void BuildSea(Scene& _scene) {
    auto sea = Material::Create("Lit", "Sea");
    sea->SetColor(LOOK.sea);
    sea->SetFloat("_Smooth", 1.0f);
    sea->SetFloat("_Specular", 0.5f);
    AddModel(_scene, "Ocean", Primitives::GridPlane(6000.0f, 30, 60.0f), sea, {0, 0, 0});
}

void BuildModels(Scene& _scene) {
    // No colour is set on this material, since the ship and the islands carry theirs in the mesh.
    auto painted = Material::Create("Lit", "Painted");
    AddModel(_scene, "Warship", BuildWarship(), painted, {-16, 0, 40}, {0, 35, 0});
    // Both islands use one mesh; the different headings, 10 and 140 degrees, keep them from
    // looking alike.
    auto island = BuildIsland();
    AddModel(_scene, "Island East", island, painted, {120, 0, 420}, {0, 10, 0});
    AddModel(_scene, "Island West", island, painted, {-260, 0, 700}, {0, 140, 0});

    // A row of identical buoys: one mesh, one material, one instanced draw call.
    auto buoyMat = Material::Create("Lit", "Buoy");
    buoyMat->SetColor(Color(0.9f, 0.35f, 0.1f));
    auto buoy = Primitives::Sphere(0.8f, 8, 5);
    // The row runs diagonally away from the camera, from x = -14, z = 2 for the first buoy to x =
    // 14, z = 12.5 for the eighth.
    for (int i = 0; i < 8; ++i)
        AddModel(_scene, "Buoy", buoy, buoyMat, {-14.0f + 4.0f * static_cast<float>(i), 0.2f, 2.0f + 1.5f * static_cast<float>(i)});

    auto glow = Material::Create("Lit", "Beacon");
    glow->SetColor(LOOK.beacon);
    glow->SetColor("_EmissionColor", LOOK.beacon * 0.9f);
    GameObject* beacon = AddModel(_scene, GALLERY_BEACON, Primitives::Sphere(1.6f, 10, 6), glow, LOOK.beaconPosition);
    beacon->AddComponent<Spin>(40.0f);
}

// Makes a new material on each call, so smoke and sparks can differ in shader while sharing the
// soft round shape.
std::shared_ptr<Material> SoftParticles(const char* _shader, const char* _name) {
    auto m = Material::Create(_shader, _name);
    m->SetFloat("_SoftDisc", 1.0f);
    return m;
}

void BuildParticles(Scene& _scene) {
    // As a child of the warship the smoke is placed in the ship's own coordinates and turns with
    // its heading. The result of Find is used at once, so the ship must already be in the scene
    // under exactly this name.
    GameObject* smoke = _scene.CreateObject("Funnel Smoke", &_scene.Find("Warship")->GetTransform());
    // Just above the funnel's mouth: the tilted cylinder ends near y = 6.2, z = -1.5.
    smoke->GetTransform().SetLocalPosition({0, 6.5f, -1.6f});
    smoke->GetTransform().SetLocalEulerAngles({-80, 0, 0});
    auto* s = smoke->AddComponent<ParticleSystem>();
    s->material = SoftParticles("Transparent", "Smoke");
    s->emissionRate = 14.0f;
    s->startLifetime = 4.0f;
    s->startSpeed = 3.0f;
    s->startSize = 1.6f;
    s->shapeAngle = 12.0f;
    s->startColor = {0.35f, 0.35f, 0.38f, 0.7f};
    // The alpha reaches 0 at the end of the lifetime, so puffs fade out and do not pop away at
    // their largest size.
    s->colorOverLifetime.keys = {{0.0f, Color(1, 1, 1, 0.9f)}, {1.0f, Color(1.3f, 1.3f, 1.3f, 0.0f)}};
    s->sizeOverLifetime = Curve::Linear(0.6f, 3.0f);
    s->gravityModifier = -0.05f;
    // At 14 particles per second living 4 seconds about 56 are alive at once, so the limit leaves
    // room. Raising the rate or the lifetime calls for checking it again.
    s->maxParticles = 80;

    GameObject* sparks = _scene.CreateObject("Beacon Sparks");
    // The sparks are a separate object and not a child of the beacon, so its spin does not turn
    // them.
    sparks->GetTransform().SetPosition(LOOK.beaconPosition + Vector3(0, 1.2f, 0));
    sparks->GetTransform().SetEulerAngles({-90, 0, 0});
    auto* p = sparks->AddComponent<ParticleSystem>();
    p->material = SoftParticles("Additive", "Sparks");
    p->emissionRate = 40.0f;
    p->startLifetime = 1.4f;
    p->startSpeed = 6.0f;
    p->startSpeedRandom = 2.0f;
    p->startSize = 0.5f;
    p->shapeAngle = 30.0f;
    p->gravityModifier = 0.6f;
    p->startColor = {1.0f, 0.6f, 0.2f, 1.0f};
    p->colorOverLifetime.keys = {{0.0f, Color::white()}, {1.0f, Color(1, 0.3f, 0.1f, 0)}};
    p->sizeOverLifetime = Curve::Linear(1.0f, 0.3f);
    p->maxParticles = 120;
}

void BuildFighterWithTrails(Scene& _scene) {
    auto painted = Material::Create("Lit", "Fighter Paint");
    // The starting position is only a placeholder, as Orbit sets position and rotation anew in
    // each Update.
    GameObject* fighter = AddModel(_scene, "Fighter", BuildFighter(), painted, LOOK.orbitCentre);
    fighter->AddComponent<Orbit>(LOOK.orbitCentre, LOOK.orbitRadius, LOOK.orbitSpeed);
    auto vapour = Material::Create("Transparent", "Vapour");
    vapour->SetFloat("_Fog", 0.0f);
    for (float side : {-1.0f, 1.0f}) {
        GameObject* tip = _scene.CreateObject(side < 0 ? "Wing Tip L" : "Wing Tip R", &fighter->GetTransform());
        // The wing reaches 4.75 to each side, so 4.7 lies just inside the tip, at the wing's own
        // height.
        tip->GetTransform().SetLocalPosition({side * 4.7f, -0.15f, 0.2f});
        auto* trail = tip->AddComponent<TrailRenderer>();
        trail->material = vapour;
        trail->time = 1.6f;
        trail->startWidth = 0.5f;
        trail->endWidth = 0.05f;
        trail->startColor = {1, 1, 1, 0.85f};
        trail->endColor = {1, 1, 1, 0};
        trail->minVertexDistance = 0.4f;
        // The fighter covers 16 * 0.52 = 8.4 units per second, about 13.4 in the trail's 1.6
        // seconds. With points at least 0.4 apart that is some 34, and a few more on the outer
        // wing, well under the limit.
        trail->maxPoints = 96;
    }
}

}  // namespace

void BuildGalleryScene(Scene& _scene) {
    // Sky and light go into the global RenderSettings and not into the scene, which is why this
    // step takes no argument.
    BuildSkyAndLight();
    const CameraEffects effects = BuildCamera(_scene);
    BuildSea(_scene);
    BuildModels(_scene);
    BuildParticles(_scene);
    BuildFighterWithTrails(_scene);
    BuildGalleryUi(_scene, effects.bloom, effects.vignette);
}

}  // namespace velmora
