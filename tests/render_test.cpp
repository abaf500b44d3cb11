// The renderer's headless side: projection, mesh building, materials, draw
// order and batching, image effects, particles and trails. On the null GPU device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/engine.h"

using namespace engine;

namespace {

// Starts an input frame whose state sets nothing but the window size. Cameras project against this
// size, so calling it again after a scene is loaded changes the pixels they report.
void SetScreen(int _w, int _h) {
    InputState s;
    s.screenWidth = _w;
    s.screenHeight = _h;
    Input::BeginFrame(s);
}

// An engine with a headless renderer and one scene built by `build`.
struct RenderHarness {
    // Fills the scene each time scene 0 is loaded. A test assigns it after constructing the
    // harness and before Load(); left empty, the scene stays empty.
    std::function<void(Scene&)> build;
    Engine engine;
    Renderer renderer;

    // The screen size is set before any scene exists, so cameras and render targets find 1280 x
    // 720 from their first frame.
    RenderHarness() {
        Log::SetEcho(false);
        SetScreen(1280, 720);
        // The engine is handed the address of a member, and the scene callback below captures
        // `this`, so a harness has to stay where it was constructed and must not be copied or
        // moved.
        engine.AddSystem(&renderer);
        engine.RegisterScene(0, [this](Scene& _s) {
            // `build` is looked up when the scene loads, not when it is registered, which is what
            // lets a test set it after the constructor has run.
            if (build) build(_s);
        });
    }
    void Load() { engine.LoadScene(0); }
    // Advances exactly one sixtieth of a second, so tests can count time in frames: 30 frames are
    // half a second, 60 frames one second.
    void Frame() { engine.RunFrame(1.0 / 60.0); }
    Scene& GetScene() { return *engine.GetScene(); }
};

// Tags the camera so that Camera::GetMain() can find it. The default field of view of 90 degrees
// is vertical, which keeps the sums in the tests simple: at depth d the view reaches d units above
// and below the axis.
Camera* AddCamera(Scene& _s, Vector3 _position, Quaternion _rotation = Quaternion::identity(), float _fov = 90.0f) {
    GameObject* o = _s.CreateObject("Camera");
    o->SetTag("MainCamera");
    o->GetTransform().SetPositionAndRotation(_position, _rotation);
    Camera* c = o->AddComponent<Camera>();
    c->SetFieldOfView(_fov);
    return c;
}

// Puts mesh and material on one new object and returns the renderer, through which a test can
// later disable it or reach its object to change the layer. Passing the same mesh and material
// pointers to several calls is what allows their draws to be batched.
MeshRenderer* AddRenderer(Scene& _s, const char* _name, std::shared_ptr<Mesh> _mesh, std::shared_ptr<Material> _m,
                          Vector3 _position) {
    GameObject* o = _s.CreateObject(_name);
    o->GetTransform().SetPosition(_position);
    o->AddComponent<MeshFilter>(std::move(_mesh));
    return o->AddComponent<MeshRenderer>(std::move(_m));
}

}  // namespace

// ---- projection --------------------------------------------------------------

TEST(CameraProjection, WorldToScreenPointInFrontOffAxisAndBehind) {
    RenderHarness h;
    Camera* cam = nullptr;
    h.build = [&](Scene& _s) { cam = AddCamera(_s, Vector3::zero()); };
    h.Load();
    struct Case {
        const char* name;
        Vector3 world;
        Vector3 expected;
    };
    // 90 degrees vertically over 1280 x 720: x spans +-16/9 at depth 1.
    const Case cases[] = {
        {"centre", {0, 0, 10}, {640, 360, 10}},
        {"top edge", {0, 10, 10}, {640, 720, 10}},
        {"right of centre", {5, 0, 10}, {820, 360, 10}},
        {"behind, mirrored", {5, 0, -10}, {460, 360, -10}},
        {"straight behind", {0, 0, -4}, {640, 360, -4}},
    };
    // With 90 degrees over 720 pixels, one unit at depth 1 covers 360 pixels. So {5, 0, 10} lands
    // at 640 + 360 * 5 / 10 = 820. Behind the camera the division is by -10, which gives 640 - 180
    // = 460: the point is mirrored, and only the negative z tells a caller that it is not in view.
    for (const Case& c : cases) {
        const Vector3 p = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(p.x, c.expected.x, 1e-2f) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-2f) << c.name;
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.name;
    }
}

TEST(CameraProjection, FollowsTheCameraPoseAndTheRenderingResolution) {
    RenderHarness h;
    Camera* cam = nullptr;
    h.build = [&](Scene& _s) { cam = AddCamera(_s, {10, 5, 0}, Quaternion::Euler(0, 90, 0), 60.0f); };
    h.Load();
    // Resized after the scene has loaded: the projection has to use the current size, not the one
    // the camera was created under. The centre moves from 640, 360 to 400, 300.
    SetScreen(800, 600);
    // Yawed 90 degrees the camera looks along +x.
    const Vector3 p = cam->WorldToScreenPoint({30, 5, 0});
    EXPECT_NEAR(p.x, 400.0f, 1e-2f);
    EXPECT_NEAR(p.y, 300.0f, 1e-2f);
    // z is the distance along the view direction in world units: from x = 10 to x = 30 is 20,
    // whatever the resolution or field of view.
    EXPECT_NEAR(p.z, 20.0f, 1e-4f);
    // The inverse direction: the ray through the centre pixel must leave along the camera's
    // forward axis, here +x.
    const Ray r = cam->ScreenPointToRay({400, 300, 0});
    EXPECT_NEAR(r.direction.x, 1.0f, 1e-4f);
    EXPECT_EQ(Camera::GetMain(), cam);
}

// ---- meshes ------------------------------------------------------------------

TEST(Meshes, PrimitivesHaveUnitNormalsAndOutwardWinding) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        int vertices;  // -1: not checked
        int triangles;
    };
    // Expected counts follow from the subdivision. A sphere of 8 segments and 4 rings has 9 x 5
    // vertices, since the seam column is stored twice, and two triangles per cell, 64 in all. A
    // grid of 4 cells a side has 5 x 5 vertices and 4 x 4 x 2 triangles. A box needs 4 vertices
    // per face, 24 rather than 8, so that each face has its own normal.
    const Case cases[] = {
        {"box", Primitives::Box({2, 4, 8}), 24, 12},
        {"sphere", Primitives::Sphere(1.0f, 8, 4), 9 * 5, 8 * 4 * 2},
        {"cylinder", Primitives::Cylinder(0.5f, 2.0f, 6), -1, 6 * 2 + 6 * 2},
        {"cone", Primitives::Cone(0.5f, 1.0f, 5), -1, 5 * 2 + 5},
        {"capsule", Primitives::Capsule(0.5f, 2.0f, 8, 3), -1, -1},
        {"grid", Primitives::GridPlane(10.0f, 4, 2.0f), 25, 32},
    };
    for (const Case& c : cases) {
        const Mesh& m = *c.mesh;
        if (c.vertices >= 0) {
            EXPECT_EQ(m.GetVertexCount(), c.vertices) << c.name;
        }
        if (c.triangles >= 0) {
            EXPECT_EQ(m.GetTriangleCount(), c.triangles) << c.name;
        }
        for (const Vertex& v : m.Vertices()) ASSERT_NEAR(v.normal.Magnitude(), 1.0f, 1e-4f) << c.name;
        // A face that winds the wrong way would be culled while it faces the camera.
        int inward = 0;
        // Each run of three indices is one triangle. Its geometric normal, the cross product of
        // two edges, is compared with the sum of its vertex normals; a negative dot product means
        // the two point to opposite sides. Triangles of almost no area have no usable direction
        // and are left out of the count.
        for (size_t i = 0; i + 2 < m.Indices().size(); i += 3) {
            const Vertex& a = m.Vertices()[m.Indices()[i]];
            const Vertex& b = m.Vertices()[m.Indices()[i + 1]];
            const Vertex& d = m.Vertices()[m.Indices()[i + 2]];
            const Vector3 n = Vector3::Cross(b.position - a.position, d.position - a.position);
            if (n.SqrMagnitude() > 1e-10f && Vector3::Dot(n, a.normal + b.normal + d.normal) < 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0) << c.name << ": triangles wound against their normals";
    }
    const RenderBounds b = Primitives::Box({2, 4, 8})->GetBounds();
    // Extents are half sizes, measured from the centre: a 2 x 4 x 8 box gives 1, 2, 4.
    EXPECT_EQ(b.extents, Vector3(1, 2, 4));
}

// The two Add overloads, one taking position, rotation and scale and one taking a matrix, must
// append to the same mesh and give the same kind of result.
TEST(Meshes, BuilderMergesPartsWithTransformsAndColours) {
    const auto box = Primitives::Box();
    MeshBuilder builder;
    builder.Add(*box, {10, 0, 0}, Quaternion::identity(), {2, 2, 2}, Color::red());
    builder.Add(*box, Matrix4x4::Translate({-10, 0, 0}), Color(0.5f, 0.5f, 0.5f, 1.0f));
    const auto merged = builder.Build("Pair");
    EXPECT_EQ(merged->GetVertexCount(), 48);
    EXPECT_EQ(merged->GetTriangleCount(), 24);
    // The default box is one unit wide. Doubled at x = 10 it covers 9 to 11 and reaches 1 in y and
    // z; unscaled at x = -10 it covers -10.5 to -9.5. The bounds are the union of both.
    EXPECT_EQ(merged->GetBounds().Min(), Vector3(-10.5f, -1, -1));
    EXPECT_EQ(merged->GetBounds().Max(), Vector3(11, 1, 1));
    EXPECT_EQ(merged->Vertices()[0].color, Color::red());
    // Parts keep the order they were added in, and a box has 24 vertices, so index 24 is the first
    // vertex of the second box.
    EXPECT_EQ(merged->Vertices()[24].color, Color(0.5f, 0.5f, 0.5f, 1.0f));
    // The first part was scaled by two, so this also checks that scale does not leak into the
    // normals.
    for (const Vertex& v : merged->Vertices()) ASSERT_NEAR(v.normal.Magnitude(), 1.0f, 1e-4f);

    MeshBuilder flat;
    // Flattening gives every triangle three vertices of its own, so neighbours no longer share a
    // normal and the shading shows facets.
    flat.Add(*Primitives::Sphere(1.0f, 6, 4)).Flatten();
    const auto faceted = flat.Build("Faceted");
    EXPECT_EQ(faceted->GetVertexCount(), faceted->GetTriangleCount() * 3);
}

// ---- materials ---------------------------------------------------------------

TEST(Materials, NamedParametersDefaultsAndClones) {
    Log::SetEcho(false);
    Material m("Lit", "Paint");
    ASSERT_NE(m.GetShader(), nullptr);
    EXPECT_EQ(m.GetRenderQueue(), 2000);
    // A material has a property if its shader declares it or if a value has been set on the
    // material. "_Strength" is neither at this point and becomes the second kind below.
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FALSE(m.HasProperty("_Strength"));
    EXPECT_EQ(m.GetColor(), Color::white());

    m.SetFloat("_Strength", 0.25f);
    m.SetVector("_CloudEdge", {1, 2, 0, 0});
    m.SetColor(Color(0.5f, 0.25f, 1.0f, 1.0f));
    Texture paint("Paint_02", 4, 4);
    m.SetMainTexture(&paint);
    EXPECT_TRUE(m.HasProperty("_Strength"));
    EXPECT_EQ(m.GetFloat("_Strength"), 0.25f);
    EXPECT_EQ(m.GetVector("_CloudEdge"), Vector4(1, 2, 0, 0));
    EXPECT_EQ(m.GetColor(), Color(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(m.GetMainTexture(), &paint);
    // Reading a name that was never set is allowed and yields zero or null, so callers need no
    // HasProperty check first.
    EXPECT_EQ(m.GetFloat("_Missing"), 0.0f);
    EXPECT_EQ(m.GetTexture("_Missing"), nullptr);

    auto copy = m.Clone();
    copy->SetFloat("_Strength", 0.5f);
    // Changes the queue of the clone alone. Transparency follows the queue and not the shader: the
    // clone still uses "Lit", yet at 3000 it counts as transparent.
    copy->SetRenderQueue(3000);
    EXPECT_EQ(m.GetFloat("_Strength"), 0.25f) << "a clone must not write through to its original";
    EXPECT_EQ(m.GetRenderQueue(), 2000);
    EXPECT_TRUE(copy->IsTransparent());

    EXPECT_EQ(Material("Transparent").GetRenderQueue(), 3000);
    EXPECT_EQ(Material("Additive").GetRenderQueue(), 3000);
}

TEST(Materials, MissingShaderAndGlobals) {
    Log::SetEcho(false);
    // Emptied so that the count below covers only the two materials made here.
    Log::Clear();
    Material a("No/Such Shader");
    Material b("No/Such Shader");
    EXPECT_EQ(a.GetShader(), nullptr);
    // At most one, not exactly one: if the name was already reported before the log was cleared,
    // as when the test is repeated in one process, no new message is due.
    EXPECT_LE(Log::Count("no shader named No/Such Shader"), 1) << "a missing shader is reported once";
    // A material without a shader still stores its parameters and hands them back.
    a.SetFloat("_X", 2.0f);
    EXPECT_EQ(a.GetFloat("_X"), 2.0f);

    Shader::SetGlobalFloat("_SkyRot", 45.0f);
    Shader::SetGlobalVector("_CloudEdge", {0.25f, 0.5f, 0, 0});
    Texture sky("Sky", 2, 2);
    Shader::SetGlobalTexture("_SkyTex", &sky);
    EXPECT_EQ(Shader::GetGlobalFloat("_SkyRot"), 45.0f);
    EXPECT_EQ(Shader::GetGlobalVector("_CloudEdge"), Vector4(0.25f, 0.5f, 0, 0));
    EXPECT_EQ(Shader::GetGlobalTexture("_SkyTex"), &sky);
    EXPECT_EQ(Shader::PropertyToID("_SkyRot"), Shader::PropertyToID("_SkyRot"));
    // The global keeps the address of `sky`, a local of this test, and shader globals outlive the
    // test. It is cleared before the texture goes out of scope.
    Shader::SetGlobalTexture("_SkyTex", nullptr);
}

TEST(Materials, SkyMaterialCanBeReadSetAndCleared) {
    auto sky = Material::Create("Sky");
    RenderSettings::SetSkybox(sky);
    EXPECT_EQ(RenderSettings::GetSkybox(), sky);
    // Render settings are shared by the whole process, so clearing the sky also keeps it from
    // reaching the scenes of later tests.
    RenderSettings::SetSkybox(nullptr);
    EXPECT_EQ(RenderSettings::GetSkybox(), nullptr);
}

// ---- draw order, batching, culling --------------------------------------------

TEST(DrawOrder, OpaqueBatchedThenTransparentBackToFront) {
    RenderHarness h;
    auto quad = Primitives::Box({1, 1, 0.1f});
    auto opaque = Material::Create("Lit", "Opaque");
    std::shared_ptr<Material> glass[3];
    // Neither ascending nor descending, so creation order cannot pass for a sorted one. Back to
    // front is 30, 20, 10, which is glass 1, 2, 0.
    const float depths[3] = {10.0f, 30.0f, 20.0f};
    h.build = [&](Scene& _s) {
        AddCamera(_s, Vector3::zero());
        for (int i = 0; i < 5; ++i)
            AddRenderer(_s, "Crate", quad, opaque, {static_cast<float>(i) - 2.0f, 0, 15});
        for (int i = 0; i < 3; ++i) {
            // A material for each pane keeps the three from being merged and lets the command list
            // show which pane was drawn when.
            glass[i] = Material::Create("Transparent", "Glass");
            AddRenderer(_s, "Glass", quad, glass[i], {0, 0, depths[i]});
        }
        // Shares mesh and material with the crates, so if it were not culled it would show up as a
        // sixth instance and not as a separate command.
        AddRenderer(_s, "Behind", quad, opaque, {0, 0, -20});
    };
    h.Load();
    h.Frame();
    const auto& cmds = h.renderer.GetLastCommands();
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].material, opaque.get());
    EXPECT_EQ(cmds[0].instanceCount, 5u) << "five crates sharing mesh and material make one draw; the one behind is culled";
    EXPECT_EQ(cmds[1].material, glass[1].get()) << "farthest transparent first";
    EXPECT_EQ(cmds[2].material, glass[2].get());
    EXPECT_EQ(cmds[3].material, glass[0].get());
    h.Frame();
    // Camera draws (4); a lone camera at the window's size draws straight onto it, with no present pass.
    EXPECT_EQ(h.renderer.GetStats().drawCalls, 4);
    // Triangles are counted per instance: five crates and three panes are eight boxes of 12
    // triangles, although there are only four draws.
    EXPECT_EQ(h.renderer.GetStats().triangles, 8 * 12);
}

TEST(DrawOrder, RenderQueueOverridesDistanceAndDisabledRenderersVanish) {
    RenderHarness h;
    auto quad = Primitives::Box({1, 1, 0.1f});
    auto near = Material::Create("Transparent", "Near");
    auto far = Material::Create("Transparent", "Far");
    MeshRenderer* hidden = nullptr;
    h.build = [&](Scene& _s) {
        AddCamera(_s, Vector3::zero());
        near->SetRenderQueue(3001);
        AddRenderer(_s, "Near", quad, near, {0, 0, 5});
        AddRenderer(_s, "Far", quad, far, {0, 0, 50});
        hidden = AddRenderer(_s, "Hidden", quad, Material::Create("Lit"), {0, 0, 8});
    };
    h.Load();
    // Disabled after loading but before the first frame. It stands in view at depth 8, so if it
    // were still drawn the list would hold a third command.
    hidden->SetEnabled(false);
    h.Frame();
    const auto& cmds = h.renderer.GetLastCommands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].material, far.get());
    EXPECT_EQ(cmds[1].material, near.get()) << "a higher draw order draws later even when nearer";
}

// ---- image effects -------------------------------------------------------------

namespace {

// Records the images it is handed and copies source to destination.
class CopyEffect : public Component {
public:
    // The list belongs to the test and is only borrowed; it has to be alive whenever a frame runs.
    explicit CopyEffect(std::vector<std::pair<RenderTexture*, RenderTexture*>>* _calls) : calls_(_calls) {}
    void OnRenderImage(RenderTexture* _source, RenderTexture* _destination) override {
        calls_->push_back({_source, _destination});
        Graphics::Blit(_source, _destination);
    }

private:
    std::vector<std::pair<RenderTexture*, RenderTexture*>>* calls_;
};

}  // namespace

TEST(ImageEffects, RunInOrderEachReadingThePreviousOutput) {
    RenderHarness h;
    std::vector<std::pair<RenderTexture*, RenderTexture*>> calls;
    h.build = [&](Scene& _s) {
        Camera* c = AddCamera(_s, Vector3::zero());
        // Two effects of the same type on one object: they run in the order they were added, which
        // the recorded pairs show.
        c->GetGameObject().AddComponent<CopyEffect>(&calls);
        c->GetGameObject().AddComponent<CopyEffect>(&calls);
    };
    h.Load();
    h.Frame();
    ASSERT_EQ(calls.size(), 2u);
    // An effect must not be given one image as both source and destination, as it would read what
    // it is writing.
    EXPECT_NE(calls[0].first, calls[0].second);
    EXPECT_EQ(calls[1].first, calls[0].second) << "the second effect reads what the first wrote";
    EXPECT_EQ(calls[0].first->GetWidth(), 1280);
    EXPECT_EQ(calls[0].first->GetHeight(), 720);
}

namespace {

// Notes the depth of the camera it sits on each time its camera's image is done.
class DepthNote : public Component {
public:
    explicit DepthNote(std::vector<float>* _out) : out_(_out) {}
    // Draws nothing. It only records that this camera's effects ran, and needs a Camera on the
    // same object to read the depth from.
    void OnRenderImage(RenderTexture*, RenderTexture*) override { out_->push_back(GetComponent<Camera>()->GetDepth()); }

private:
    std::vector<float>* out_;
};

}  // namespace

TEST(ImageEffects, CamerasDrawInDepthOrderEachWithItsOwnEffects) {
    RenderHarness h;
    std::vector<float> order;
    Camera* overlayCam = nullptr;
    h.build = [&](Scene& _s) {
        // Created out of order, so the sorted result below can only come from the depths.
        for (float depth : {2.0f, -1.0f, 0.5f}) {
            Camera* c = AddCamera(_s, Vector3::zero());
            c->SetDepth(depth);
            c->GetGameObject().AddComponent<DepthNote>(&order);
            if (depth == 2.0f) overlayCam = c;
        }
    };
    h.Load();
    h.Frame();
    EXPECT_EQ(order, (std::vector<float>{-1.0f, 0.5f, 2.0f}));
    overlayCam->SetEnabled(false);
    // Drops the first frame's entries, so the list holds the second frame alone.
    order.clear();
    h.Frame();
    EXPECT_EQ(order, (std::vector<float>{-1.0f, 0.5f})) << "a disabled camera draws nothing and runs no effects";
}

TEST(ImageEffects, BaseSwitchesOffForAMissingShaderAndDropsItsMaterialWhenDisabled) {
    RenderHarness h;
    ImageEffectBase* missing = nullptr;
    ShaderImageEffect* vignette = nullptr;
    h.build = [&](Scene& _s) {
        Camera* c = AddCamera(_s, Vector3::zero());
        // The effect with the missing shader comes first on the same camera, so the test also
        // shows that its switching off does not keep the vignette after it from running.
        missing = c->GetGameObject().AddComponent<ShaderImageEffect>("ImageEffect/Nowhere");
        vignette = c->GetGameObject().AddComponent<ShaderImageEffect>("ImageEffect/Vignette");
    };
    h.Load();
    EXPECT_TRUE(missing->IsEnabled()) << "switched off before its first frame, not at creation";
    h.Frame();
    EXPECT_FALSE(missing->IsEnabled());
    EXPECT_FALSE(missing->HasMaterial());
    EXPECT_EQ(Log::Count("ImageEffect/Nowhere is missing; effect switched off"), 1);
    h.Frame();
    EXPECT_EQ(Log::Count("ImageEffect/Nowhere is missing"), 1) << "reported once";

    EXPECT_TRUE(vignette->IsEnabled());
    EXPECT_TRUE(vignette->HasMaterial());
    // The material goes at once, with no frame in between, while a new one is made only when the
    // effect next runs. That is why a frame is run after enabling and before the last check.
    vignette->SetEnabled(false);
    EXPECT_FALSE(vignette->HasMaterial()) << "a disabled effect destroys its material";
    vignette->SetEnabled(true);
    h.Frame();
    EXPECT_TRUE(vignette->HasMaterial()) << "and makes a fresh one on its next pass";
}

// The null device runs no GLSL: what it can tell is a shader with no fragment
// stage, which no device could compile. The effect base treats it as it treats
// a shader a real device rejects.
TEST(ImageEffects, BaseSwitchesOffForAShaderTheDeviceCannotCompile) {
    RenderHarness h;
    ShaderDesc desc;
    // Registered under a name of its own, because shaders are registered for the whole process.
    // With no fragment source given, Find succeeds but the shader cannot be compiled, unlike the
    // missing shader of the previous test.
    desc.name = "ImageEffect/NoStage";
    desc.kind = ShaderKind::FullScreen;
    Shader::Register(desc);
    ShaderImageEffect* effect = nullptr;
    h.build = [&](Scene& _s) {
        effect = AddCamera(_s, Vector3::zero())->GetGameObject().AddComponent<ShaderImageEffect>("ImageEffect/NoStage");
    };
    h.Load();
    h.Frame();
    // A second frame, to show that neither message is repeated once the effect is off.
    h.Frame();
    EXPECT_FALSE(effect->IsEnabled());
    EXPECT_EQ(Log::Count("ImageEffect/NoStage is not supported; effect switched off"), 1);
    EXPECT_EQ(Log::Count("[Shader] ImageEffect/NoStage has no fragment stage"), 1) << "the device says why, once";
    EXPECT_TRUE(Shader::Find("ImageEffect/Vignette")->IsSupported()) << "a shader with a fragment stage compiles";
}

TEST(ImageEffects, BloomCanBeSwitchedOnAndOff) {
    RenderHarness h;
    Bloom* bloom = nullptr;
    h.build = [&](Scene& _s) {
        Camera* c = AddCamera(_s, Vector3::zero());
        bloom = c->GetGameObject().AddComponent<Bloom>();
        bloom->SetEnabled(false);
    };
    h.Load();
    h.Frame();
    h.Frame();
    // The baseline with bloom present but disabled. Comparing against it, rather than a fixed
    // number, keeps the check independent of what else the camera draws.
    const int without = h.renderer.GetStats().drawCalls;
    bloom->SetEnabled(true);
    h.Frame();
    h.Frame();
    // Bright pass, one blur down, one back up, composite (which writes the window).
    EXPECT_EQ(h.renderer.GetStats().drawCalls, without + 4);
    EXPECT_TRUE(bloom->IsEnabled());
}

TEST(ImageEffects, BloomFoldsAFollowingVignetteIntoItsComposite) {
    RenderHarness h;
    Bloom* bloom = nullptr;
    ShaderImageEffect* vignette = nullptr;
    h.build = [&](Scene& _s) {
        Camera* c = AddCamera(_s, Vector3::zero());
        bloom = c->GetGameObject().AddComponent<Bloom>();
        vignette = c->GetGameObject().AddComponent<ShaderImageEffect>("ImageEffect/Vignette");
        vignette->SetEnabled(false);
    };
    h.Load();
    h.Frame();
    h.Frame();
    const int bloomOnly = h.renderer.GetStats().drawCalls;
    vignette->SetEnabled(true);
    h.Frame();
    h.Frame();
    // Both effects are enabled and the count is still that of bloom alone. This depends on the
    // vignette directly following the bloom on the camera.
    EXPECT_EQ(h.renderer.GetStats().drawCalls, bloomOnly) << "the vignette rides on the composite pass";
    EXPECT_TRUE(vignette->IsEnabled());
    bloom->SetEnabled(false);
    h.Frame();
    h.Frame();
    // Taking away bloom's four passes leaves the plain count, and the vignette, no longer folded
    // in, adds one of its own. It needs no switching on again, since it stayed enabled while it
    // was folded.
    EXPECT_EQ(h.renderer.GetStats().drawCalls, bloomOnly - 4 + 1) << "alone, the vignette draws its own pass";
}

namespace {

// Blits to "the screen" by passing no destination.
class ScreenWriter : public Component {
public:
    void OnRenderImage(RenderTexture* _source, RenderTexture* _destination) override {
        destination = _destination;
        // Ignores the destination it was handed. Inside an effect chain a null target must end up
        // in that destination, or the next effect would miss this one's output.
        Graphics::Blit(_source, nullptr);
    }
    // Kept so the test can compare it with the sources the following components receive.
    RenderTexture* destination = nullptr;
};

// Records the source it is handed.
class SourceNote : public Component {
public:
    // Never writes to its destination, so whatever that image holds must not be passed on as this
    // component's output.
    void OnRenderImage(RenderTexture* _source, RenderTexture*) override { source = _source; }
    RenderTexture* source = nullptr;
};

}  // namespace

TEST(ImageEffects, ANullDestinationIsTheScreenAndSilentComponentsAreSkipped) {
    RenderHarness h;
    ScreenWriter* writer = nullptr;
    SourceNote* silent = nullptr;
    SourceNote* last = nullptr;
    h.build = [&](Scene& _s) {
        GameObject& cam = AddCamera(_s, Vector3::zero())->GetGameObject();
        writer = cam.AddComponent<ScreenWriter>();
        silent = cam.AddComponent<SourceNote>();
        // Comes after a component that writes nothing: it has to receive the writer's image, not
        // the unwritten destination of the one before it.
        last = cam.AddComponent<SourceNote>();
    };
    h.Load();
    h.Frame();
    ASSERT_NE(writer->destination, nullptr);
    EXPECT_EQ(silent->source, writer->destination) << "what was blitted to the screen is the next effect's source";
    EXPECT_EQ(last->source, writer->destination) << "a component that writes nothing passes its source on";
}

TEST(DrawOrder, CullingMaskAndLayers) {
    RenderHarness h;
    auto quad = Primitives::Box();
    auto hud = Material::Create("Unlit", "OnLayer5");
    Camera* cam = nullptr;
    h.build = [&](Scene& _s) {
        cam = AddCamera(_s, Vector3::zero());
        AddRenderer(_s, "World", quad, Material::Create("Lit"), {0, 0, 10});
        AddRenderer(_s, "Layer 5", quad, hud, {0, 0, 12})->GetGameObject().SetLayer(5);
    };
    h.Load();
    // The mask has one bit per layer, so 1 << 5 admits layer 5 alone. Both boxes stand in front of
    // the camera, so the missing one was dropped by the mask and not for being out of view.
    cam->SetCullingMask(1u << 5);
    h.Frame();
    ASSERT_EQ(h.renderer.GetLastCommands().size(), 1u);
    EXPECT_EQ(h.renderer.GetLastCommands()[0].material, hud.get());
}

// ---- particles and trails -------------------------------------------------------

TEST(Particles, PlayEmitStopLifeCycle) {
    RenderHarness h;
    ParticleSystem* ps = nullptr;
    h.build = [&](Scene& _s) {
        ps = _s.CreateObject("Smoke")->AddComponent<ParticleSystem>();
        // Neither automatic start nor a rate at first, so until Play() the particles counted are
        // those emitted by hand.
        ps->playOnAwake = false;
        ps->looping = false;
        ps->duration = 0.5f;
        ps->emissionRate = 0.0f;
        ps->startLifetime = 1.0f;
        ps->maxParticles = 8;
    };
    h.Load();
    EXPECT_FALSE(ps->IsPlaying());
    ps->Emit(3);
    EXPECT_EQ(ps->GetParticleCount(), 3);
    EXPECT_FALSE(ps->IsPlaying()) << "emitting by hand does not start the system";
    ps->Emit(20);
    EXPECT_EQ(ps->GetParticleCount(), 8) << "never more than maxParticles";
    // 61 frames are just over the lifetime of one second; the extra frame leaves room for rounding
    // in the summed time steps. It also shows that particles age while the system is not playing.
    for (int i = 0; i < 61; ++i) h.Frame();
    EXPECT_EQ(ps->GetParticleCount(), 0) << "particles die after their lifetime";

    // 60 per second at 60 frames per second is one particle a frame, hence the count of 1 after
    // the next frame.
    ps->emissionRate = 60.0f;
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    h.Frame();
    EXPECT_EQ(ps->GetParticleCount(), 1);
    // With the frame above this makes 31, about 0.517 s: past the duration of 0.5 s but short of
    // the lifetime of 1 s. Emission has ended while particles still live, which is the difference
    // between IsPlaying() and IsAlive().
    for (int i = 0; i < 30; ++i) h.Frame();
    EXPECT_FALSE(ps->IsPlaying()) << "a non-looping system stops after its duration";
    EXPECT_TRUE(ps->IsAlive());
    const int alive = ps->GetParticleCount();
    ASSERT_GT(alive, 0);
    EXPECT_EQ(ps->BuildMesh()->GetVertexCount(), alive * 4) << "one camera-facing quad per living particle";
    EXPECT_EQ(ps->BuildMesh()->GetTriangleCount(), alive * 2);
    ps->Play();
    // Passing true also removes the living particles at once; no frame runs before the count is
    // checked.
    ps->Stop(true);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->GetParticleCount(), 0);
}

TEST(Particles, WorldSpaceParticlesStayBehindAMovingEmitter) {
    RenderHarness h;
    ParticleSystem* world = nullptr;
    ParticleSystem* local = nullptr;
    h.build = [&](Scene& _s) {
        for (auto space : {SimulationSpace::World, SimulationSpace::Local}) {
            ParticleSystem* p = _s.CreateObject("Emitter")->AddComponent<ParticleSystem>();
            p->playOnAwake = false;
            // With no speed of their own, particles can only appear to move through their emitter.
            p->startSpeed = 0.0f;
            p->simulationSpace = space;
            (space == SimulationSpace::World ? world : local) = p;
        }
    };
    h.Load();
    // Emitted before the emitters move, so both particles are born at the origin and only the
    // simulation space can part them.
    world->Emit(1);
    local->Emit(1);
    world->GetTransform().SetPosition({100, 0, 0});
    local->GetTransform().SetPosition({100, 0, 0});
    h.Frame();
    EXPECT_EQ(world->GetParticle(0).position, Vector3::zero());
    // A local particle's stored position is relative to the emitter, so it is taken through the
    // draw matrix to get the place where it is seen.
    EXPECT_EQ(local->GetDrawMatrix().MultiplyPoint3x4(local->GetParticle(0).position), Vector3(100, 0, 0));
}

TEST(Trails, KeepRecentPositionsInAFixedRing) {
    RenderHarness h;
    TrailRenderer* trail = nullptr;
    h.build = [&](Scene& _s) {
        trail = _s.CreateObject("Tip")->AddComponent<TrailRenderer>();
        trail->time = 0.5f;
        trail->minVertexDistance = 0.1f;
        trail->maxPoints = 16;
    };
    h.Load();
    // Each step of one unit exceeds minVertexDistance, so every frame adds a point. Twenty frames
    // last only a third of a second, within `time`, so points are lost here to the size of the
    // ring and not to age.
    for (int i = 0; i < 20; ++i) {
        trail->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        h.Frame();
    }
    EXPECT_EQ(trail->GetPositionCount(), 16) << "the ring holds maxPoints";
    // The highest index is the newest point. Of positions 0 to 19 the ring has kept 4 to 19.
    EXPECT_EQ(trail->GetPosition(15), Vector3(19, 0, 0));
    // 40 frames are about 0.67 s, longer than `time`, so the points laid while moving have
    // expired.
    for (int i = 0; i < 40; ++i) h.Frame();
    EXPECT_EQ(trail->GetPositionCount(), 1) << "points older than `time` drop off; a still object keeps one";
    trail->SetEnabled(false);
    trail->SetEnabled(true);
    EXPECT_EQ(trail->GetPositionCount(), 0) << "re-enabling starts an empty trail";
}
