// Textures of the battle's effects, painted in code: the wing-tip vapour, the
// blur of a propeller at speed and the foam of a ship's wake.
#include <cmath>

#include "game/scenes/art/designs.h"
#include "game/scenes/art/noise.h"

namespace art {

using engine::Color;
using engine::Mathf::Clamp01;
using engine::Mathf::SmoothStep;

namespace {

constexpr int VAPOUR_LENGTH = 64, VAPOUR_WIDTH = 16;
// How far back from the wing tip the vapour takes to form, as a part of its length.
constexpr float VAPOUR_FORMING = 0.2f;
constexpr int PROP_AROUND = 128, PROP_OUT = 16;
constexpr int PROP_BLADES = 3;
constexpr int FOAM_ACROSS = 64, FOAM_ALONG = 128;

}  // namespace

std::shared_ptr<engine::Texture> PaintVapourTexture() {
    // u runs from the tail (0) to the wing tip (1), v across the trail.
    auto tex = std::make_shared<engine::Texture>("vapour", VAPOUR_LENGTH, VAPOUR_WIDTH);
    for (int x = 0; x < VAPOUR_LENGTH; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / VAPOUR_LENGTH;
        const float forming = SmoothStep(0.0f, 1.0f, (1.0f - u) / VAPOUR_FORMING);
        const float along = forming * u * u;
        for (int y = 0; y < VAPOUR_WIDTH; ++y) {
            const float v = (static_cast<float>(y) + 0.5f) / VAPOUR_WIDTH;
            const float across = 1.0f - std::fabs(v * 2.0f - 1.0f);
            tex->SetPixel(x, y, Color(1.0f, 1.0f, 1.0f, along * across * across));
        }
    }
    tex->wrap = engine::TextureWrap::Clamp;
    tex->Apply();
    return tex;
}

std::shared_ptr<engine::Texture> PaintPropellerBlur() {
    // u round the disc, v out from the centre: each blade leaves a smear that
    // fades behind it, over a faint haze where the blades have just been.
    auto tex = std::make_shared<engine::Texture>("propeller_blur", PROP_AROUND, PROP_OUT);
    for (int x = 0; x < PROP_AROUND; ++x) {
        const float phase = std::fmod(static_cast<float>(x) * PROP_BLADES / PROP_AROUND, 1.0f);
        const float smear = std::pow(1.0f - phase, 3.0f);
        for (int y = 0; y < PROP_OUT; ++y) {
            const float r = (static_cast<float>(y) + 0.5f) / PROP_OUT;
            const float rim = SmoothStep(1.0f, 0.93f, r) * SmoothStep(0.08f, 0.2f, r);
            tex->SetPixel(x, y, Color(1.0f, 1.0f, 1.0f, rim * (0.3f + 0.4f * smear)));
        }
    }
    tex->Apply();
    return tex;
}

std::shared_ptr<engine::Texture> PaintWakeFoam() {
    // Streaks of foam drawn out along the wake (v), repeating so the foam can flow.
    auto tex = std::make_shared<engine::Texture>("wake_foam", FOAM_ACROSS, FOAM_ALONG);
    for (int y = 0; y < FOAM_ALONG; ++y)
        for (int x = 0; x < FOAM_ACROSS; ++x) {
            const float u = static_cast<float>(x) / FOAM_ACROSS, v = static_cast<float>(y) / FOAM_ALONG;
            const float streaks = TileNoise(u, v, 12, 4, 41) * 0.6f + TileNoise(u, v, 24, 16, 42) * 0.4f;
            tex->SetPixel(x, y, Color(Clamp01((streaks - 0.3f) * 2.0f), 0.0f, 0.0f, 1.0f));
        }
    tex->Apply();
    return tex;
}

}  // namespace art
