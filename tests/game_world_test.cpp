// The world around the battle and the camera's image effects: the sea and the
// clouds following the chase camera, the cloud material chosen by the graphics
// level and its draw order by the player's height, the sky, sea and cloud
// toggles, the shader globals, each effect's parameters and pass, and the rain
// on the lens inside the cloud band. Headless, with the renderer running its
// passes against the null device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "game/core/game_utility.h"
#include "game/world/brightness_effect.h"
#include "game/world/custom_post_processing.h"
#include "game/world/environment_control.h"
#include "game/world/post_process_radial_blur.h"
#include "game/world/world_shaders.h"
#include "tests/game_fixture.h"

using namespace gametest;

namespace {

// The tiny battle with a renderer, an environment (sea, clouds, sky and both
// cloud materials) and, on the camera, the three effects of the world.
struct WorldBattle : TinyBattle {
    Renderer renderer;
    // Read while the scene is built, so a test must change it before Start.
    bool withTextures = true;
    // Null until Build has run; the component belongs to the scene, and this is only a pointer to
    // it.
    EnvironmentControl* environment = nullptr;
    std::shared_ptr<Material> sky = Material::Create("Sky");
    std::shared_ptr<Texture> skyTexture = std::make_shared<Texture>("sky", 4, 4);
    std::shared_ptr<Texture> cloudTexture = std::make_shared<Texture>("cloud", 4, 4);

    WorldBattle() {
        engine.AddSystem(&renderer);
        // The shaders are registered before the scene is built, because Build creates its
        // materials by these shader names.
        world::RegisterWorldShaders();
        // The hook keeps a pointer to this object, so a battle must stay where it was constructed.
        // A test that installs its own hook replaces this one and has to call Build itself.
        options.extra = [this](Scene& _s) { Build(_s); };
    }

    void Build(Scene& _s) {
        // The sky is in place before the environment starts, since the environment remembers the
        // one it finds then and puts it back when the sky is toggled on.
        RenderSettings::SetSkybox(sky);
        GameObject* ocean = _s.CreateObject("Sea");
        GameObject* clouds = _s.CreateObject("Clouds");
        clouds->AddComponent<MeshFilter>(Primitives::GridPlane(100.0f, 1));
        // The renderer is left without a material: choosing one of the two cloud materials by the
        // graphics level is the environment's work.
        clouds->AddComponent<MeshRenderer>();
        environment = _s.CreateObject("Environment")->AddComponent<EnvironmentControl>();
        environment->oceanTransform = &ocean->GetTransform();
        environment->cloudTransform = &clouds->GetTransform();
        environment->cloudMat = Material::Create(world::CLOUDS_SHADER, "clouds");
        environment->cloudMatHQ = Material::Create(world::CLOUDS_HQ_SHADER, "clouds HQ");
        // Three settings share one vector: x becomes the cloud size, y and z the two values of the
        // cloud edge.
        environment->cloudSettings = Vector3(2048.0f, 0.5f, 0.75f);
        environment->skyRotation = 45.0f;
        if (withTextures) {
            environment->skyTexture = skyTexture;
            environment->scrollingCloud = cloudTexture;
        }
        GameObject* camera = _s.Find("Main Camera");
        camera->AddComponent<CustomPostProcessing>()->material = Material::Create(world::POST_PROCESSING_SHADER);
        camera->AddComponent<PostProcessRadialBlur>()->material = Material::Create(world::RADIAL_BLUR_SHADER);
        camera->AddComponent<BrightnessEffect>(world::BRIGHTNESS_SHADER);
    }

    GameObject& Camera() { return *engine.GetScene()->Find("Main Camera"); }
    template <class T>
    T& Effect() { return *Camera().GetComponent<T>(); }
    MeshRenderer& CloudRenderer() { return *environment->cloudTransform->GetGameObject().GetComponent<MeshRenderer>(); }
    // Holds the camera where it is put: the chase pass leaves a cinematic camera alone.
    void PlaceCamera(Vector3 _at) {
        // The cinematic flag comes first; otherwise the next chase pass would move the camera away
        // from the given place.
        CameraControl::Instance->SetCinematic(true);
        Camera().GetTransform().SetPosition(_at);
    }
};

// Sits on the camera before the blur and notes the strength the blur's pass is about to draw with.
struct BlurProbe : Component {
    PostProcessRadialBlur* blur = nullptr;
    // The start value of -1 is a strength no test sets, so reading 0 later proves that the probe's
    // pass has really run.
    float seen = -1.0f;
    void OnRenderImage(RenderTexture*, RenderTexture*) override { seen = blur->material->GetFloat("_Strength"); }
};

}  // namespace

TEST(Environment, SeaAndCloudsFollowTheCameraAcrossButKeepTheirHeights) {
    WorldBattle b;
    b.Start();
    const Quaternion tilt = Quaternion::Euler(0.0f, 30.0f, 0.0f);
    b.environment->oceanTransform->SetRotation(tilt);
    // The camera is moved on all three axes, with a height of 80 that is neither the sea's 0 nor
    // the clouds' 500, so copying the height would show up at once.
    b.PlaceCamera(Vector3(1200.0f, 80.0f, -3400.0f));
    b.Frame();
    EXPECT_EQ(b.environment->oceanTransform->GetPosition(), Vector3(1200.0f, 0.0f, -3400.0f));
    EXPECT_EQ(b.environment->cloudTransform->GetPosition(), Vector3(1200.0f, 500.0f, -3400.0f));
    EXPECT_EQ(b.environment->oceanTransform->GetRotation(), tilt) << "rotations are left alone";
}

TEST(Environment, WithoutAChaseCameraTheWorldStaysButTheGlobalsAreWritten) {
    WorldBattle b;
    b.Start();
    // The world is first led away from the origin. Staying at (300, 300) after the camera is gone
    // can then be told from falling back to zero.
    b.PlaceCamera(Vector3(300.0f, 80.0f, 300.0f));
    b.Frame();
    b.engine.GetScene()->Destroy(&b.Camera());
    b.Frame();
    ASSERT_EQ(CameraControl::Instance, nullptr);
    // Cleared only after the camera is gone, so every value found below was written by the two
    // frames without it.
    Shader::ClearGlobals();
    b.Frames(2);
    EXPECT_EQ(b.environment->oceanTransform->GetPosition(), Vector3(300.0f, 0.0f, 300.0f));
    EXPECT_EQ(b.environment->cloudTransform->GetPosition(), Vector3(300.0f, 500.0f, 300.0f));
    EXPECT_EQ(Shader::GetGlobalTexture("_SkyTex"), b.skyTexture.get());
    EXPECT_EQ(Shader::GetGlobalFloat("_SkyRot"), 45.0f);
    EXPECT_EQ(Shader::GetGlobalTexture("_CloudTex"), b.cloudTexture.get());
    EXPECT_EQ(Shader::GetGlobalFloat("_CloudSize"), 2048.0f);
    EXPECT_EQ(Shader::GetGlobalVector("_CloudEdge"), Vector4(0.5f, 0.75f, 0.0f, 0.0f));
}

TEST(Environment, UnsetTexturesLeaveTheirGlobalsUnwritten) {
    WorldBattle b;
    b.withTextures = false;
    b.Start();
    Shader::ClearGlobals();
    b.Frames(2);
    // Asking for the entry itself separates a global that was never written from one written as
    // zero or null. The rotation, size and edge must be missing too: they go out together with
    // their texture.
    for (const char* name : {"_SkyTex", "_SkyRot", "_CloudTex", "_CloudSize", "_CloudEdge"})
        EXPECT_EQ(Shader::FindGlobal(Shader::PropertyToID(name)), nullptr) << name << " was written";
}

TEST(Environment, TheGraphicsLevelPicksTheCloudMaterialOnce) {
    struct Case {
        const char* name;
        int stored;  // below 0: no stored level
        bool quality;
    };
    for (const Case& c : {Case{"absent", -1, false}, Case{"performance", 0, false}, Case{"quality", 1, true}}) {
        WorldBattle b;
        // The level must be stored before Start, when the choice is made. The absent case leaves
        // the key unset and has to end up like performance.
        if (c.stored >= 0) PlayerPrefs::SetInt(GameUtility::GRAPHICS_KEY, c.stored);
        b.Start();
        Material* expected = c.quality ? b.environment->cloudMatHQ.get() : b.environment->cloudMat.get();
        EXPECT_EQ(b.CloudRenderer().GetSharedMaterial(), expected) << c.name;
        // The stored level is turned to the opposite of the expected choice, so any later reading
        // of it would swap the material.
        PlayerPrefs::SetInt(GameUtility::GRAPHICS_KEY, c.quality ? 0 : 1);
        b.Frames(2);
        EXPECT_EQ(b.CloudRenderer().GetSharedMaterial(), expected) << c.name << ": the choice holds for the battle";
    }
}

TEST(Environment, CloudsDrawTransparentOnlyWhileThePlayerIsAboveThem) {
    WorldBattle b;
    b.Start();
    // The limit is the clouds' height of 500, and being exactly level with them counts as below.
    // Lower queues draw first, so 2999 puts the clouds just ahead of the transparent queue at
    // 3000.
    for (const auto& [height, queue] : {std::pair{501.0f, 3000}, std::pair{500.0f, 2999}, std::pair{120.0f, 2999}}) {
        b.Freeze(b.Plane(), Vector3(0.0f, height, 0.0f));
        b.Frame();
        EXPECT_EQ(b.environment->cloudMat->GetRenderQueue(), queue) << "player at " << height;
        EXPECT_EQ(b.environment->cloudMatHQ->GetRenderQueue(), queue) << "both materials follow, at " << height;
    }
}

TEST(Environment, TogglesSwitchTheSeaTheCloudsAndTheSky) {
    WorldBattle b;
    b.Start();
    // The objects are fetched once and checked with no frame in between, so the toggles have to
    // act at once.
    GameObject& ocean = b.environment->oceanTransform->GetGameObject();
    GameObject& clouds = b.environment->cloudTransform->GetGameObject();
    b.environment->ToggleOcean();
    b.environment->ToggleClouds();
    EXPECT_FALSE(ocean.IsActiveSelf());
    EXPECT_FALSE(clouds.IsActiveSelf());
    b.environment->ToggleOcean();
    EXPECT_TRUE(ocean.IsActiveSelf()) << "an inactive ocean comes back";
    b.environment->ToggleSky();
    EXPECT_EQ(RenderSettings::GetSkybox(), nullptr);
    // One frame runs with no sky set, which must not make the environment forget the material it
    // has to restore.
    b.Frame();
    b.environment->ToggleSky();
    EXPECT_EQ(RenderSettings::GetSkybox(), b.sky) << "the sky found at the start is back";
}

TEST(Environment, IsTheScenesSingletonWhileItLives) {
    WorldBattle b;
    b.Start();
    EXPECT_EQ(EnvironmentControl::Instance, b.environment);
    b.engine.UnloadScene();
    EXPECT_EQ(EnvironmentControl::Instance, nullptr);
    EXPECT_EQ(Shader::GetGlobalTexture("_CloudTex"), nullptr) << "no shader may read the scene's textures once it is gone";
}

TEST(ScreenEffects, EachPassWritesItsFieldsIntoItsMaterial) {
    WorldBattle b;
    b.Start();
    auto& grading = b.Effect<CustomPostProcessing>();
    auto& brightness = b.Effect<BrightnessEffect>();
    // The defaults checked here leave the picture as it is: no exposure shift, no grey, and
    // factors of 1 for brightness and contrast.
    EXPECT_EQ(grading.exposure, 0.0f);
    EXPECT_EQ(grading.contrast, 1.0f);
    EXPECT_EQ(grading.grayscale, 0.0f);
    EXPECT_EQ(brightness._Brightness, 1.0f);
    EXPECT_EQ(brightness._Contrast, 1.0f);
    grading.exposure = 0.5f;
    grading.contrast = 1.25f;
    grading.grayscale = 0.75f;
    brightness.SetBrightness(1.5f);
    brightness.SetContrast(0.5f);
    const int drawsBefore = b.renderer.GetStats().drawCalls;
    b.Frame();
    EXPECT_EQ(grading.material->GetFloat("_GlobalCamExposure"), 0.5f);
    EXPECT_EQ(grading.material->GetFloat("_GlobalCamContrast"), 1.25f);
    EXPECT_EQ(grading.material->GetFloat("_GlobalCamGrayscale"), 0.75f);
    // This effect makes its material in its own pass, unlike the grading, which is handed one. The
    // assertion stops the test before the reads below could go through a null pointer.
    ASSERT_NE(brightness.GetMaterial(), nullptr);
    EXPECT_EQ(brightness.GetMaterial()->GetFloat("_Brightness"), 1.5f);
    EXPECT_EQ(brightness.GetMaterial()->GetFloat("_Contrast"), 0.5f);
    // The figure counts one frame and is not a running total, so changed parameters must leave it
    // equal.
    EXPECT_EQ(b.renderer.GetStats().drawCalls, drawsBefore) << "a frame like the last draws as much";
}

TEST(ScreenEffects, ABrightnessEffectLosesItsMaterialWhenDisabled) {
    WorldBattle b;
    b.Start();
    auto& brightness = b.Effect<BrightnessEffect>();
    EXPECT_TRUE(brightness.HasMaterial());
    brightness.SetEnabled(false);
    EXPECT_FALSE(brightness.HasMaterial());
    brightness.SetEnabled(true);
    // The frame is needed because enabling the effect does not build the material; the next pass
    // does.
    b.Frame();
    EXPECT_TRUE(brightness.HasMaterial()) << "a fresh one on its next pass";
}

TEST(ScreenEffects, ABrightnessEffectWithoutAUsableShaderIsOffFromItsFirstFrame) {
    WorldBattle b;
    // The shader name is changed after Build has added the effect but before its first frame, so
    // the effect meets the unknown shader when it starts up.
    b.options.extra = [&b](Scene& _s) {
        b.Build(_s);
        _s.Find("Main Camera")->GetComponent<BrightnessEffect>()->SetShaderName("World/NoSuchShader");
    };
    b.Start();
    auto& brightness = b.Effect<BrightnessEffect>();
    EXPECT_FALSE(brightness.IsEnabled());
    EXPECT_FALSE(brightness.HasMaterial()) << "its pass never ran";
}

TEST(ScreenEffects, ARadialBlurShowsANewStrengthOneFrameLate) {
    WorldBattle b;
    BlurProbe* probe = nullptr;
    b.options.extra = [&](Scene& _s) {
        GameObject* camera = _s.Find("Main Camera");
        // The probe is added before Build adds the blur, because passes run in the order of the
        // components. Its blur pointer can be set only afterwards, once the blur exists.
        probe = camera->AddComponent<BlurProbe>();
        b.Build(_s);
        probe->blur = camera->GetComponent<PostProcessRadialBlur>();
    };
    b.Start();
    b.Frame();
    EXPECT_EQ(probe->seen, 0.0f);
    // The probe reads the material just before the blur's pass, so it sees what the frame before
    // left there. A value set now therefore shows up in the second frame, not the first.
    probe->blur->strength = 1.0f;
    b.Frame();
    EXPECT_EQ(probe->seen, 0.0f) << "the frame of the change still draws the old strength";
    b.Frame();
    EXPECT_EQ(probe->seen, 1.0f);
}

TEST(ScreenEffects, RainRunsOnlyInsideTheCloudBand) {
    WorldBattle b;
    b.Start();
    CustomCamRainEffect& rain = *CameraControl::Instance->GetRainEffect();
    // A material that holds no strength until a pass writes one.
    rain.material = Material::Create("Hidden/Blit");
    for (float edge : {400.0f, 600.0f}) {
        b.Freeze(b.Plane(), Vector3(0.0f, edge, 0.0f));
        b.Seconds(1.0f);
        EXPECT_EQ(rain.strength, 0.0f) << "exactly " << edge << " is outside the band";
        EXPECT_FALSE(rain.IsEnabled());
    }
    // The replacement material starts without this property, so its absence is proof that no pass
    // has written it during the two seconds at the edges.
    EXPECT_FALSE(rain.material->HasProperty("_Strength")) << "a disabled rain effect never ran its pass";
    b.Freeze(b.Plane(), Vector3(0.0f, 599.0f, 0.0f));
    b.Seconds(1.0f);
    // Full rain takes four seconds, so one second gives 1 / 4 = 0.25.
    EXPECT_NEAR(rain.strength, 0.25f, 1e-4f);
    EXPECT_TRUE(rain.IsEnabled());
    EXPECT_NEAR(rain.material->GetFloat("_Strength"), rain.strength, 0.01f) << "the pass draws the camera's strength";
    // This makes 4.5 s in the band, half a second more than needed, so the exact 1 also shows that
    // the strength stops there.
    b.Seconds(3.5f);
    EXPECT_EQ(rain.strength, 1.0f) << "full rain after four seconds in the band";
}

TEST(KillBurst, AShotDownAircraftBurstsOnceAsItsSmokeStarts) {
    TinyBattle b;
    std::vector<ParticleSystem*> bursts;
    b.options.extra = [&](Scene& _s) {
        // The bursts are added to the aircraft template before the battle starts, so the enemy
        // made from it carries copies of its own. The size check further down confirms that both
        // arrived.
        GameObject* model = _s.Find("GameManager")->GetComponent<GameManager>()->airplaneTemplates[1].Get();
        AirplaneGraphics* graphics = model->GetComponent<AirplaneGraphics>();
        for (const char* name : {"Fireball", "Debris"}) {
            ParticleSystem* p = _s.CreateObject(name, &model->GetTransform())->AddComponent<ParticleSystem>();
            p->playOnAwake = false;
            p->looping = false;
            // Short and not looping, so a single burst is over well within the second waited
            // below. If it were played again on later frames, it would still be running then.
            p->duration = 0.1f;
            graphics->explosionParticles.push_back(p);
        }
    };
    b.Start();
    b.Gm().SummonAirEnemy(1);
    b.Frames(2);
    Airplane& enemy = b.Enemy(0);
    AirplaneGraphics& g = *enemy.GetGraphics();
    ASSERT_EQ(g.explosionParticles.size(), 2u);
    for (auto& burst : g.explosionParticles) EXPECT_FALSE(burst->IsPlaying()) << "quiet while it flies";
    enemy.health = 0.0f;
    b.Frame();
    for (auto& burst : g.explosionParticles) EXPECT_TRUE(burst->IsAlive()) << burst->GetGameObject().GetName();
    b.Seconds(1.0f);
    EXPECT_TRUE(g.smokeParticle->IsPlaying());
    for (auto& burst : g.explosionParticles) EXPECT_FALSE(burst->IsPlaying()) << "a short burst, not played again";
}

// The benchmark's last line, as scripts read it with tail.
TEST(MatchBench, EndsWithTheMatchLine) {
    // The process id in the name keeps test runs in parallel from writing to the same file.
    const std::string out = ::testing::TempDir() + "velmora_match_bench_" + std::to_string(::getpid()) + ".txt";
    const std::string command = std::string(VELMORA_BINARY) + " --headless --scene 2 --autopilot --bench 0.3 > " + out;
    // A non-zero status ends the test here, before an empty or partial output could be read as a
    // result.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(out);
    std::string line, last;
    while (std::getline(file, line)) last = line;
    // The file is removed before the check, so a last line of the wrong shape does not leave it
    // behind.
    std::remove(out.c_str());
    // The whole line has to match, with nothing before or after it. An example that passes is
    // "match: fps=60 draw_calls=120 triangles=4000 frame_ms=16.667 allocs_per_frame=0.0"; two
    // decimals in frame_ms would fail.
    const std::regex shape(R"(match: fps=\d+ draw_calls=\d+ triangles=\d+ frame_ms=\d+\.\d{3} allocs_per_frame=\d+\.\d)");
    EXPECT_TRUE(std::regex_match(last, shape)) << last;
}
