// Designer values of the battle's world, grouped per object, and its building.
// The camera's effects sit in this order after the rain and the bloom that the
// camera is built with: grading, radial blur, brightness.
#include "game/scenes/battle_world.h"

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "engine/scene/scene.h"
#include "engine/storage/player_prefs.h"
#include "game/core/game_utility.h"
#include "game/scenes/art/art.h"
#include "game/world/brightness_effect.h"
#include "game/world/custom_post_processing.h"
#include "game/world/environment_control.h"
#include "game/world/post_process_radial_blur.h"
#include "game/world/world_shaders.h"

namespace {

// ---- Designer values -------------------------------------------------------------

struct SkyTuning {
    // The horizon's cloud banks cost a software rasteriser two milliseconds a
    // frame: the performance level keeps its horizon plain.
    bool panoramaAtPerformance = false;
};

struct EnvironmentTuning {
    // Cloud tile size in world units, then the cover where an edge starts and where it is solid.
    engine::Vector3 cloudSettings;
    // Turns the horizon's cloud banks round the sky, in degrees.
    float skyRotation = 0.0f;
};

struct GradingTuning {
    float exposure = 0.0f;
    float contrast = 1.0f;
    float grayscale = 0.0f;
    // A full-screen pass: neither level's frame budget has room for it, so the
    // camera carries it switched off, ready for a scene that wants a grade.
    bool enabled = false;
};

struct RadialBlurTuning {
    float strength = 0.0f;
    bool enabled = false;
};

struct BrightnessTuning {
    float brightness = 1.0f;
    float contrast = 1.0f;
    bool enabled = false;
};

constexpr EnvironmentTuning ENVIRONMENT{.cloudSettings = {2600.0f, 0.5f, 0.74f}, .skyRotation = 35.0f};
constexpr SkyTuning SKY{.panoramaAtPerformance = false};
constexpr GradingTuning GRADING{.exposure = 0.06f, .contrast = 1.08f, .grayscale = 0.06f, .enabled = false};
constexpr RadialBlurTuning RADIAL_BLUR{.strength = 0.8f, .enabled = false};
constexpr BrightnessTuning BRIGHTNESS{.brightness = 1.0f, .contrast = 1.0f, .enabled = false};

// ---- Building --------------------------------------------------------------------

// At the performance level the sky draws without its panorama, and so the
// environment has no sky texture to hand the shaders.
void ChooseSky(art::BattleBackdrop& _backdrop) {
    if (SKY.panoramaAtPerformance || GameUtility::IsQualityGraphics()) return;
    _backdrop.skyTexture = nullptr;
    if (const auto sky = engine::RenderSettings::GetSkybox()) sky->SetShader(engine::Shader::Find(world::PLAIN_SKY_SHADER));
}

void BuildEnvironment(engine::Scene& _scene, const art::BattleBackdrop& _backdrop) {
    EnvironmentControl* environment = _scene.CreateObject("Environment")->AddComponent<EnvironmentControl>();
    environment->skyTexture = _backdrop.skyTexture;
    environment->cloudSettings = ENVIRONMENT.cloudSettings;
    environment->scrollingCloud = _backdrop.cloudTexture;
    environment->cloudTransform = _backdrop.clouds;
    environment->cloudMat = _backdrop.cloudMaterial;
    environment->cloudMatHQ = _backdrop.cloudMaterialHQ;
    environment->skyRotation = ENVIRONMENT.skyRotation;
    environment->oceanTransform = _backdrop.ocean;
}

void AddCameraEffects(engine::GameObject& _camera) {
    auto* grading = _camera.AddComponent<CustomPostProcessing>();
    grading->material = engine::Material::Create(world::POST_PROCESSING_SHADER);
    grading->exposure = GRADING.exposure;
    grading->contrast = GRADING.contrast;
    grading->grayscale = GRADING.grayscale;
    grading->SetEnabled(GRADING.enabled);

    auto* blur = _camera.AddComponent<PostProcessRadialBlur>();
    blur->material = engine::Material::Create(world::RADIAL_BLUR_SHADER);
    blur->strength = RADIAL_BLUR.strength;
    blur->SetEnabled(RADIAL_BLUR.enabled);

    auto* brightness = _camera.AddComponent<BrightnessEffect>(world::BRIGHTNESS_SHADER);
    brightness->SetBrightness(BRIGHTNESS.brightness);
    brightness->SetContrast(BRIGHTNESS.contrast);
    brightness->SetEnabled(BRIGHTNESS.enabled);
}

}  // namespace

void BuildBattleWorld(engine::Scene& _scene) {
    world::RegisterWorldShaders();
    art::BattleBackdrop backdrop = art::BuildBattleBackdrop(_scene);
    ChooseSky(backdrop);
    BuildEnvironment(_scene, backdrop);
    if (engine::GameObject* camera = _scene.Find("Main Camera")) AddCameraEffects(*camera);
}
