// What the player sees and hears at the edges of the HUD's rules: auto-fire
// takes an enemy only inside the middle band and only closer than its range,
// the results wait for a press that begins after the wait, a key press never
// sounds like the backspace, and the radial blur draws a new strength one
// frame late.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/gpu_device.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/services.h"
#include "game/view/typewriter.h"
#include "game/world/post_process_radial_blur.h"
#include "game/world/world_shaders.h"
#include "tests/game_fixture.h"

using namespace gametest;

namespace {

// The player held still, one enemy held still where its marker lands on the
// screen at (_sx, _sy) of the width and height, `_distance` from the player
// as the HUD reads it. Returns whether the HUD pulled the trigger.
bool AutoFiresAt(float _sx, float _sy, float _distance) {
    TinyBattle b;
    b.Start();
    b.Freeze(b.Plane(), Vector3(0, 100, 0));
    b.Frames(5);
    Airplane& enemy = b.SummonIdleEnemy();
    const Camera& cam = *CameraControl::Instance->cam;
    const Ray ray = cam.ScreenPointToRay(Vector3(_sx * 1280.0f, _sy * 720.0f, 0.0f));
    b.Freeze(enemy, ray.GetPoint(600.0f));
    AirplaneMachineGun& gun = *b.Plane().GetMachineGun();
    bool fired = false;
    for (int i = 0; i < 30; ++i) {
        enemy.distToPlayer = _distance;
        enemy.distToPlayerLerp = _distance;
        enemy.slowUpdateTimer = 100.0f;
        b.Frame();
        fired = fired || gun.isFiring > 0.0f;
    }
    const Vector3 marker = GameHUD::WorldToScreenPoint(enemy.GetTransform().GetPosition());
    EXPECT_NEAR(marker.x / 1280.0f, _sx, 0.002f) << "the enemy is not where the case puts it";
    EXPECT_NEAR(marker.y / 720.0f, _sy, 0.002f) << "the enemy is not where the case puts it";
    return fired;
}

// The null device, noting the strength each pass through the blur's material draws with.
struct StrengthRecorder final : GpuDevice {
    NullGpuDevice null;
    const Material* watched = nullptr;
    std::vector<float> drawn;
    const char* GetName() const override { return "recorder"; }
    void ReleaseMesh(Mesh&) override {}
    void ReleaseTexture(Texture&) override {}
    void ReleaseShader(Shader&) override {}
    void ReleaseRenderTexture(RenderTexture&) override {}
    bool CompileShader(Shader& _shader) override { return null.CompileShader(_shader); }
    void BindTarget(RenderTexture*, int, int) override {}
    void Clear(bool, Color, bool) override {}
    void DrawSky(Material&, const CameraView&) override {}
    void DrawCommands(const DrawCommand*, size_t, const Matrix4x4*, size_t, const CameraView&) override {}
    void Blit(Texture*, RenderTexture&, Material& _material) override {
        if (&_material == watched) drawn.push_back(_material.GetFloat("_Strength"));
    }
    void PresentScreen(RenderTexture&, int, int) override {}
    void CopyWindowTo(RenderTexture&) override {}
    void DrawUi(const UiDrawList&, int, int) override {}
    bool ReadWindowPixels(int, int, std::vector<uint8_t>&) override { return false; }
};

}  // namespace

// The window straight ahead is 0.04 of the width wide and 0.45 to 0.55 of the
// height tall, both ends open; the range ends just short of 2000.
TEST(ContractsView, AutoFireTakesOnlyAnEnemyInsideTheMiddleBandAndShortOfItsRange) {
    const struct {
        float sx, sy, distance;
        bool fires;
        const char* where;
    } cases[] = {
        {0.5f, 0.5f, 600.0f, true, "dead ahead"},
        {0.5f, 0.425f, 600.0f, false, "just below the middle band"},
        {0.5f, 0.575f, 600.0f, false, "just above the middle band"},
        {0.5f, 0.5f, 1999.0f, true, "just inside the range"},
        {0.5f, 0.5f, 2000.0f, false, "at exactly the range"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AutoFiresAt(c.sx, c.sy, c.distance), c.fires)
            << c.where << " (x " << c.sx << ", y " << c.sy << ", " << c.distance << " away): expected "
            << (c.fires ? "fire" : "no fire");
    }
}

// A press held down since before the statistics were typed is not a tap: the
// results stay until a new press.
TEST(ContractsView, ResultsIgnoreAPressHeldSinceBeforeTheirWait) {
    TinyBattle b;
    b.Start();
    GameManager& gm = b.Gm();
    gm.matchScore = 1234;
    gm.killCount = 7;
    gm.matchTime = 300.0f;
    b.Plane().ApplyDamage(999);
    const auto results = [] { return GameHUD::Instance->resultText->GetText(); };
    b.Seconds(6.1f);
    b.input.pointerHeld = true;
    b.Seconds(6.0f);
    ASSERT_NE(results().find("time played: 00:05:00"), std::string::npos) << "statistics typed: " << results();
    EXPECT_NE(results().rfind("<size=48>+", 0), 0u) << "the held press started the count-up: " << results();
    b.input.pointerHeld = false;
    b.Frame();
    b.Tap();
    b.Seconds(1.2f);
    EXPECT_EQ(results().rfind("<size=48>+", 0), 0u) << "a new press should start the count-up: " << results();
}

// Entry 0 is the backspace, the others are keys: each sound comes from its own side.
TEST(ContractsView, TypewriterKeysNeverPlayTheBackspaceNorTheBackspaceAKey) {
    TinyBattle b;
    b.Start();
    Typewriter& typewriter = *Typewriter::Instance;
    AudioSource& sound = *typewriter.typeWriterSound;
    const AudioClipPtr silent = AudioClip::CreateEmpty("nothing");
    const AudioClipPtr heard = SilentClip("heard", 1.0);
    const struct {
        std::vector<AudioClipPtr> clips;
        bool backspace;
        int played;
        const char* what;
    } cases[] = {
        {{heard, silent, silent}, false, 0, "a key press with only the backspace audible"},
        {{silent, heard, heard}, false, 1, "a key press with only the keys audible"},
        {{silent, heard, heard}, true, 0, "a backspace with only the keys audible"},
        {{heard, silent, silent}, true, 1, "a backspace with only the backspace audible"},
    };
    for (const auto& c : cases) {
        typewriter.typeWriterClips = c.clips;
        for (int i = 0; i < 40; ++i) {
            sound.Stop();
            if (c.backspace) typewriter.TypeBackspace();
            else typewriter.TypeKeypress();
            ASSERT_EQ(sound.GetOneShotCount(), c.played) << c.what << ", try " << i << ": expected " << c.played
                                                         << " sounds, heard " << sound.GetOneShotCount();
        }
    }
}

// The blur's pass draws with the strength it wrote at its previous pass.
TEST(ContractsView, ARadialBlurDrawsANewStrengthFromTheNextFrame) {
    TinyBattle b;
    Renderer renderer;
    auto recorder = std::make_unique<StrengthRecorder>();
    StrengthRecorder& gpu = *recorder;
    b.engine.GetServices().SetGpu(std::move(recorder));
    b.engine.AddSystem(&renderer);
    world::RegisterWorldShaders();
    PostProcessRadialBlur* blur = nullptr;
    b.options.extra = [&](Scene& _s) {
        blur = _s.Find("Main Camera")->AddComponent<PostProcessRadialBlur>();
        blur->material = Material::Create(world::RADIAL_BLUR_SHADER);
        gpu.watched = blur->material.get();
    };
    b.Start();
    b.Frame();
    ASSERT_FALSE(gpu.drawn.empty()) << "the blur's pass never ran";
    EXPECT_EQ(gpu.drawn.back(), 0.0f);
    blur->strength = 1.0f;
    b.Frame();
    EXPECT_EQ(gpu.drawn.back(), 0.0f) << "the frame of the change should draw the old strength";
    b.Frame();
    EXPECT_EQ(gpu.drawn.back(), 1.0f) << "the next frame should draw the new strength";
    b.engine.UnloadScene();
}
