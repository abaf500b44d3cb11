/*
 * Keeps the battle's backdrop centred on the camera and feeds its look to the shaders. Start
 * remembers the skybox and picks the cloud material; each Update then writes the shader globals
 * before it moves the ocean and clouds.
 */
#include "game/world/environment_control.h"

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "engine/storage/player_prefs.h"
#include "game/core/game_utility.h"
#include "game/flight/player.h"
#include "game/view/camera_control.h"

using engine::Vector3;

EnvironmentControl* EnvironmentControl::Instance = nullptr;

namespace {

void ToggleActive(const engine::Ref<engine::Transform>& _transform) {
    if (!_transform) return;
    engine::GameObject& object = _transform->GetGameObject();
    // The object's own flag is flipped, whatever its parents' state, so a toggle under an inactive
    // parent still counts.
    object.SetActive(!object.IsActiveSelf());
}

}  // namespace

void EnvironmentControl::Awake() { Instance = this; }

void EnvironmentControl::OnDestroy() {
    // A newer instance may have taken the pointer already, and it must keep it.
    if (Instance == this) Instance = nullptr;
    // The textures go with this scene; no later shader may read them.
    if (skyTexture) engine::Shader::SetGlobalTexture("_SkyTex", nullptr);
    if (scrollingCloud) engine::Shader::SetGlobalTexture("_CloudTex", nullptr);
}

void EnvironmentControl::Start() {
    // ToggleSky restores this copy, so it has to be taken before the sky is first switched off.
    tempSkyBox = engine::RenderSettings::GetSkybox();
    if (!cloudTransform) return;
    if (auto* renderer = cloudTransform->GetGameObject().GetComponent<engine::MeshRenderer>())
        renderer->SetSharedMaterial(GameUtility::IsQualityGraphics() ? cloudMatHQ : cloudMat);
}

void EnvironmentControl::Update() {
    WriteGlobals();
    if (CameraControl::Instance) FollowCamera(CameraControl::Instance->GetTransform().GetPosition());
}

void EnvironmentControl::WriteGlobals() {
    if (skyTexture) {
        engine::Shader::SetGlobalTexture("_SkyTex", skyTexture.get());
        engine::Shader::SetGlobalFloat("_SkyRot", skyRotation);
    }
    if (scrollingCloud) {
        engine::Shader::SetGlobalTexture("_CloudTex", scrollingCloud.get());
        engine::Shader::SetGlobalFloat("_CloudSize", cloudSettings.x);
        engine::Shader::SetGlobalVector("_CloudEdge", {cloudSettings.y, cloudSettings.z, 0.0f, 0.0f});
    }
}

void EnvironmentControl::FollowCamera(Vector3 _camera) {
    if (oceanTransform) oceanTransform->SetPosition(Vector3(_camera.x, 0.0f, _camera.z));
    if (!cloudTransform) return;
    cloudTransform->SetPosition(Vector3(_camera.x, CLOUD_HEIGHT, _camera.z));
    // Without a player the clouds keep the order they have.
    if (!Player::Instance) return;
    // The clouds were just placed at CLOUD_HEIGHT, so a player at 620 gets the later queue and one
    // at exactly 500 the earlier.
    const bool above = Player::Instance->GetTransform().GetPosition().y > cloudTransform->GetPosition().y;
    const int queue = above ? CLOUD_QUEUE_ABOVE : CLOUD_QUEUE_BELOW;
    // Both materials get the queue, so it holds whichever one Start picked.
    if (cloudMat) cloudMat->SetRenderQueue(queue);
    if (cloudMatHQ) cloudMatHQ->SetRenderQueue(queue);
}

void EnvironmentControl::ToggleOcean() { ToggleActive(oceanTransform); }

void EnvironmentControl::ToggleClouds() { ToggleActive(cloudTransform); }

void EnvironmentControl::ToggleSky() {
    // The current skybox itself is the on or off state; no separate flag has to be kept in step.
    if (!engine::RenderSettings::GetSkybox()) engine::RenderSettings::SetSkybox(tempSkyBox);
    else engine::RenderSettings::SetSkybox(nullptr);
}
