// BrightnessEffect: brightness and contrast of the camera's image. Its material
// is made by the image-effect base from a designer-set shader, which also
// switches the effect off before its first frame when that shader is missing or
// does not compile here, and drops the material whenever the effect is disabled.
#pragma once

#include <string>

#include "engine/render/image_effect.h"

class BrightnessEffect : public engine::ImageEffectBase {
public:
    explicit BrightnessEffect(std::string _shaderName = {}) : ImageEffectBase(std::move(_shaderName)) {}
    BrightnessEffect(const BrightnessEffect& _other) = default;

    float _Brightness = 1.0f;
    float _Contrast = 1.0f;

    void SetBrightness(float _value) { _Brightness = _value; }
    void SetContrast(float _value) { _Contrast = _value; }

    void OnRenderImage(engine::RenderTexture* _source, engine::RenderTexture* _destination) override;
};
