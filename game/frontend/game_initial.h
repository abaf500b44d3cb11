// GameInitial: the start screen (scene 0), shown once per launch.
//
// At creation it sets the frame rate and the time scale and starts its one
// routine: the rendering resolution drops to 80 % of the native size, the
// privacy notice fades in with a prompt that pulses with the game clock, a tap
// in the bottom quarter of the screen opens the privacy page and keeps waiting,
// and any other tap fades everything out and loads the main menu. Taps before
// the notice is fully shown do nothing. Touches nothing outside its panel.
#pragma once

#include <string>

#include "engine/scene/object.h"
#include "game/core/game_utility.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

class GameInitial : public engine::Component {
public:
    static constexpr int TARGET_FRAME_RATE = 60;
    static constexpr int RESOLUTION_PERCENT = 80;
    static constexpr float PANEL_DELAY = 0.25f;
    static constexpr int MENU_SCENE = 1;

    engine::Ref<engine::CanvasGroup> privacyPanel;
    engine::Ref<engine::Text> tapToGoText;
    // The privacy page the bottom-quarter tap opens; the scene points it at
    // the copy shipped with the game.
    std::string privacyUrl = GameUtility::URL_PRIVACY;

    // The prompt's brightness at game time `_time`: a 1 s triangle wave, 0 on
    // every whole second and 1 on every half.
    static float PulseValue(double _time);

    void Awake() override;

private:
    engine::Routine InitialScreen();
    void PulsePrompt();
    // A press this frame lower than a quarter of the screen height.
    static bool IsPrivacyTap();
};
