// BlackScreen: the full-screen black overlay of the menu and battle scenes
// (Instance). It opens at the opposite of its target and, after a short delay,
// follows `showBlackScreen` at 2 alpha a second: a scene that starts with the
// flag false opens black and fades in; a component that is leaving the scene
// sets it true and waits the half second to black. While it is not clear it
// swallows the pointer, so nothing beneath can be tapped during a fade.
#pragma once

#include "engine/scene/object.h"

namespace engine {
class CanvasGroup;
}

class BlackScreen : public engine::Component {
public:
    static constexpr float FADE_RATE = 2.0f;

    static BlackScreen* Instance;

    bool showBlackScreen = false;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    float startDelay = 0.2f;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
