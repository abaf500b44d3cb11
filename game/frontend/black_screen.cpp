/*
 * Moves a canvas group's alpha towards 1 or 0, as showBlackScreen asks, once startDelay has run
 * out, and blocks raycasts until alpha is exactly 0.
 */
#include "game/frontend/black_screen.h"

#include "engine/core/math.h"
#include "engine/scene/time.h"
#include "engine/ui/rect_transform.h"

BlackScreen* BlackScreen::Instance = nullptr;

void BlackScreen::Awake() {
    Instance = this;
    // Starts at the end opposite to the goal, so a fade follows either way.
    canvasGroup->SetAlpha(showBlackScreen ? 0.0f : 1.0f);
    canvasGroup->SetBlocksRaycasts(canvasGroup->GetAlpha() != 0.0f);
}

void BlackScreen::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void BlackScreen::Update() {
    const float dt = engine::Time::DeltaTime();
    startDelay -= dt;
    if (startDelay > 0.0f) return;
    const float alpha =
        engine::Mathf::MoveTowards(canvasGroup->GetAlpha(), showBlackScreen ? 1.0f : 0.0f, FADE_RATE * dt);
    canvasGroup->SetAlpha(alpha);
    canvasGroup->SetBlocksRaycasts(alpha != 0.0f);
}
