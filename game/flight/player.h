// Player: the pilot of the player's aircraft, one per battle (Instance).
//
// Each frame it turns the control scheme (on-screen joystick, tilt, or taps on
// the screen edges) into a target heading and, unless auto-fire is on, into
// trigger pulls; each physics step it flies the aircraft level towards that
// heading at the match's flight height by the shared pilot rules. It also puts
// the equipped paint on the model and starts the death shot when the aircraft
// is lost. It never climbs, dives or banks by input: banking is drawn by
// AirplaneGraphics. While the camera is cinematic, input is ignored.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/object.h"
#include "game/frontend/comfort_settings.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

class Airplane;

class Player : public engine::Component {
public:
    enum class ControlType { joystick = 0, tilt = 1, tap = 2 };

    static constexpr float TURN_RATE = 120.0f;
    static constexpr float TAP_BAND = 0.15f;
    static constexpr float TAP_BAND_RIGHT = 0.85f;
    static constexpr float TAP_RETURN_RATE = 2.5f;
    static constexpr float HEADING_RATE = 6.0f;
    static constexpr float DEATH_SHOT_TIME = 10.0f;

    static Player* Instance;

    bool isDead = false;
    engine::Ref<Airplane> myPlane;
    float rotateTowards = 0.0f;
    ControlType controlType = ControlType::tilt;
    float inputX = 0.0f;
    bool autoFire = true;
    std::shared_ptr<engine::Material> paintMaterial;
    std::vector<std::shared_ptr<engine::Texture>> paintTextures;
    // Tilt neutral and sensitivity, and which side the joystick's fire half is on.
    ComfortSettings comfort;

    Airplane* GetMyPlane() const;
    bool HasAutoFire() const { return autoFire; }
    // Takes the current tilt reading as straight ahead, for this match and the next.
    void RecenterTilt();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Logic();
    void Controls();
    void Steer(float _dt);
    bool IsTriggered() const;
    void ApplyPaint();
};
