// EnvironmentControl: the world around the player in the battle (Instance).
//
// Owns the sky, the scrolling cloud layer and the ocean surface. The ocean and
// the cloud layer are finite objects that follow the chase camera in x and z
// only (the sea at height 0, the clouds at CLOUD_HEIGHT), so neither ever ends.
// Each frame the sky and cloud looks go to every shader as globals ("_SkyTex",
// "_SkyRot", "_CloudTex", "_CloudSize", "_CloudEdge"); the cloud layer's
// material is picked once from the graphics level, and both cloud materials
// draw in the transparent range while the player is above the clouds and just
// before it while below. The debug overlay's toggles switch each part off and on.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

class EnvironmentControl : public engine::Component {
public:
    static constexpr float CLOUD_HEIGHT = 500.0f;
    static constexpr int CLOUD_QUEUE_ABOVE = 3000;
    static constexpr int CLOUD_QUEUE_BELOW = 2999;

    static EnvironmentControl* Instance;

    std::shared_ptr<engine::Texture> skyTexture;
    // x: the size of one cloud tile; y and z: where the cloud edge starts and turns solid.
    engine::Vector3 cloudSettings;
    std::shared_ptr<engine::Texture> scrollingCloud;
    engine::Ref<engine::Transform> cloudTransform;
    std::shared_ptr<engine::Material> cloudMat;
    std::shared_ptr<engine::Material> cloudMatHQ;
    std::shared_ptr<engine::Material> tempSkyBox;
    float skyRotation = 0.0f;
    engine::Ref<engine::Transform> oceanTransform;

    void ToggleOcean();
    void ToggleClouds();
    void ToggleSky();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void WriteGlobals();
    void FollowCamera(engine::Vector3 _camera);
};
