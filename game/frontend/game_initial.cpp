/*
 * Runs the start screen as one coroutine that passes through a delay, a fade-in, a wait for a tap
 * and a fade-out before it switches scene. Frame rate and time scale are set before the routine
 * starts.
 */
#include "game/frontend/game_initial.h"
#include "game/frontend/comfort_settings.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/scene/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

using engine::Mathf::MoveTowards;

// `ramp` climbs from 0 to 2 over each second and is folded at 1: time 0.25 gives ramp 0.5 and
// result 0.5, time 0.75 gives ramp 1.5 and again 0.5.
float GameInitial::PulseValue(double _time) {
    const double ramp = 2.0 * _time - 2.0 * std::floor(_time);
    return static_cast<float>(1.0 - std::fabs(ramp - 1.0));
}

void GameInitial::Awake() {
    engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
    // Comes after the fixed rate so that the player's battery saver choice replaces it.
    ComfortSettings::Load().ApplyFrameRate();
    engine::Time::SetTimeScale(1.0f);
    StartRoutine(InitialScreen());
}

void GameInitial::PulsePrompt() {
    const float v = PulseValue(engine::Time::GetTimePrecise());
    tapToGoText->SetColor(engine::Color(v, v, v, v));
}

bool GameInitial::IsPrivacyTap() {
    const int bottomQuarter = engine::Screen::GetHeight() / 4;
    return engine::Input::GetMousePosition().y < static_cast<float>(bottomQuarter) &&
           engine::Input::GetMouseButtonDown(0);
}

engine::Routine GameInitial::InitialScreen() {
    GameUtility::SetResolutionPercent(RESOLUTION_PERCENT);
    tapToGoText->SetColor(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    co_await engine::WaitForSeconds(PANEL_DELAY);

    // The exact comparison relies on MoveTowards landing on its target.
    while (privacyPanel->GetAlpha() != 1.0f) {
        privacyPanel->SetAlpha(MoveTowards(privacyPanel->GetAlpha(), 1.0f, engine::Time::DeltaTime()));
        PulsePrompt();
        co_await engine::NextFrame();
    }

    // The press is tested again only after the frame that opened the page, so a
    // bottom-quarter tap never also leaves the screen.
    while (!engine::Input::GetMouseButtonDown(0)) {
        PulsePrompt();
        co_await engine::NextFrame();
        // Tested in the new frame before the loop's own condition; a press higher up falls through
        // to that condition and ends the wait.
        if (IsPrivacyTap()) {
            GameUtility::OpenURL(privacyUrl);
            co_await engine::NextFrame();
        }
    }

    // Only the panel ends the loop: the prompt starts no brighter than the panel's 1 and falls by
    // the same step.
    while (privacyPanel->GetAlpha() != 0.0f) {
        const float dt = engine::Time::DeltaTime();
        const float c = MoveTowards(tapToGoText->GetColor().a, 0.0f, dt);
        tapToGoText->SetColor(engine::Color(c, c, c, c));
        privacyPanel->SetAlpha(MoveTowards(privacyPanel->GetAlpha(), 0.0f, dt));
        co_await engine::NextFrame();
    }
    GameUtility::SwitchScene(MENU_SCENE);
}
