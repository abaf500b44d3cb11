/*
 * Draws full-screen passes by routing them through Graphics::Blit, which settles the target,
 * source and material before handing them to the current GPU device. An effect checks its shader,
 * then builds its material lazily, and disabling it or renaming its shader discards both results.
 * Bloom chains several such passes over shrinking temporary targets. Its FoldNext has to run
 * before OnRenderImage in the same frame, because the vignette remembered there is used up by the
 * next composite.
 */
#include "engine/render/image_effect.h"

#include "engine/core/log.h"
#include "engine/render/gpu_device.h"
#include "engine/render/render_registry.h"
#include "engine/render/renderer.h"
#include "engine/scene/services.h"

namespace engine {

namespace {

// The effect bloom can fold into its composite, and the shader that does both.
constexpr std::string_view VIGNETTE = "ImageEffect/Vignette";
constexpr std::string_view COMPOSITE_VIGNETTE = "Hidden/BloomCompositeVignette";

RenderRegistry& Registry() { return Services::Current().Render(); }

// Made on first use and kept in the registry, so every Blit without a material shares one
// instance.
Material& BlitMaterial() {
    std::unique_ptr<Material>& material = Registry().blitMaterial;
    if (!material) material = std::make_unique<Material>("Hidden/Blit", "Blit");
    return *material;
}

}  // namespace

void Graphics::SetScreenTarget(RenderTexture* _screen) { Registry().screenTarget = _screen; }
RenderTexture* Graphics::GetScreenTarget() { return Registry().screenTarget; }

void Graphics::Blit(RenderTexture* _source, RenderTexture* _destination, Material* _material) {
    RenderTexture* target = _destination ? _destination : Registry().screenTarget;
    Material& m = _material ? *_material : BlitMaterial();
    if (!target || !m.GetShader()) return;
    // Marked only past the early return, so a Blit with no target or shader does not count as
    // output.
    target->written = true;
    Renderer* r = Renderer::Current();
    // A camera that drew straight onto the window: read a copy of it instead.
    if (_source && _source->window && r) _source = r->CaptureWindow();
    if (r) r->CountDraw(1);
    Services::Current().Gpu().Blit(_source ? &_source->GetColorTexture() : nullptr, *target, m);
}

// The old material goes with its parameter values, so pointers from an earlier GetMaterial are
// dead after this call.
void ImageEffectBase::SetShaderName(std::string _name) {
    shaderName_ = std::move(_name);
    material_.reset();
    checked_ = false;
}

bool ImageEffectBase::CheckSupport() {
    if (checked_) return true;  // only a passed check stays recorded
    checked_ = true;
    // An empty name skips the lookup and is handled like a missing shader.
    Shader* shader = shaderName_.empty() ? nullptr : Shader::Find(shaderName_);
    if (shader && shader->IsSupported()) return true;
    Log::Info("ImageEffect", "shader " + (shaderName_.empty() ? std::string("(none)") : shaderName_) +
                                 (shader ? " is not supported" : " is missing") + "; effect switched off");
    SetEnabled(false);
    return false;
}

// The support check runs only while there is no material; once built, the material is returned
// without another lookup.
Material* ImageEffectBase::GetMaterial() {
    if (!material_) {
        if (!CheckSupport()) return nullptr;
        material_ = std::make_unique<Material>(Shader::Find(shaderName_), shaderName_);
    }
    return material_.get();
}

void ImageEffectBase::Start() { CheckSupport(); }

void ImageEffectBase::OnDisable() {
    material_.reset();
    // A fresh check on re-enable: the shader may have been registered since.
    checked_ = false;
}

void ShaderImageEffect::OnRenderImage(RenderTexture* _source, RenderTexture* _destination) {
    if (Material* m = GetMaterial()) Graphics::Blit(_source, _destination, m);
}

void Bloom::Start() {
    ImageEffectBase::Start();
    // The base check may just have switched the effect off; going on could log a second failure.
    if (!IsEnabled()) return;
    Shader* pre = Shader::Find("Hidden/BloomPrefilter");
    Shader* down = Shader::Find("Hidden/BloomDown");
    Shader* up = Shader::Find("Hidden/BloomUp");
    // OnRenderImage builds these three materials without checking them, so an unusable pass has to
    // be caught here.
    if (!pre || !down || !up || !pre->IsSupported() || !down->IsSupported() || !up->IsSupported()) {
        Log::Info("ImageEffect", "bloom shaders are not usable; effect switched off");
        SetEnabled(false);
    }
}

void Bloom::OnDisable() {
    ImageEffectBase::OnDisable();
    prefilter_.reset();
    down_.reset();
    up_.reset();
    compositeVignette_.reset();
    foldedVignette_ = nullptr;
}

bool Bloom::FoldNext(ImageEffectBase& _next) {
    foldedVignette_ = nullptr;
    // The name alone is not enough: another effect type using this shader could do more in
    // OnRenderImage than the single blit being folded.
    if (_next.GetShaderName() != VIGNETTE || !dynamic_cast<ShaderImageEffect*>(&_next)) return false;
    Shader* fused = Shader::Find(COMPOSITE_VIGNETTE);
    // Bloom's own material is required too, since Composite returns null without it and the folded
    // vignette would be lost.
    if (!fused || !fused->IsSupported() || !GetMaterial()) return false;
    // Borrowed from the next effect, which still owns it; null here means that effect failed its
    // own check, and nothing is folded.
    foldedVignette_ = _next.GetMaterial();
    return foldedVignette_ != nullptr;
}

// The plain composite, or with a folded vignette the one that also darkens the
// edges, given the vignette's own values.
Material* Bloom::Composite() {
    Material* plain = GetMaterial();
    if (!foldedVignette_ || !plain) return plain;
    if (!compositeVignette_) compositeVignette_ = std::make_unique<Material>(COMPOSITE_VIGNETTE);
    Material& m = *compositeVignette_;
    // Copied on every call so changes to the vignette show at once, and under separate names
    // because "_Intensity" on this material is bloom's own.
    m.SetFloat("_VignetteIntensity", foldedVignette_->GetFloat("_Intensity"));
    m.SetFloat("_VignetteSmoothness", foldedVignette_->GetFloat("_Smoothness"));
    m.SetColor("_VignetteColor", foldedVignette_->GetColor("_Color"));
    return &m;
}

void Bloom::OnRenderImage(RenderTexture* _source, RenderTexture* _destination) {
    Material* composite = Composite();
    foldedVignette_ = nullptr;  // offered afresh every frame
    if (!composite || !_source) return;
    if (!prefilter_) prefilter_ = std::make_unique<Material>("Hidden/BloomPrefilter");
    if (!down_) down_ = std::make_unique<Material>("Hidden/BloomDown");
    if (!up_) up_ = std::make_unique<Material>("Hidden/BloomUp");
    constexpr int MAX_LEVELS = 6;
    // Level 0 plus up to six halvings; unused slots stay null, which the release loop relies on.
    RenderTexture* levels[MAX_LEVELS + 1] = {};
    const int shift = Mathf::Clamp(downsample, 0, 4);
    const int steps = Mathf::Clamp(iterations, 0, MAX_LEVELS);
    // With a 1920 x 1080 source and the defaults, level 0 is 480 x 270 and level 1 is 240 x 135,
    // giving four passes: prefilter, down, up, composite. The lower bound of 1 keeps tiny sources
    // from reaching size zero.
    int w = std::max(1, _source->GetWidth() >> shift), h = std::max(1, _source->GetHeight() >> shift);
    levels[0] = RenderTexture::GetTemporary(w, h);
    prefilter_->SetFloat("_Threshold", threshold);
    Graphics::Blit(_source, levels[0], prefilter_.get());
    for (int i = 1; i <= steps; ++i) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        levels[i] = RenderTexture::GetTemporary(w, h);
        Graphics::Blit(levels[i - 1], levels[i], down_.get());
    }
    // Back up the chain, each level overwritten by the blurred one below it.
    for (int i = steps; i > 0; --i) Graphics::Blit(levels[i], levels[i - 1], up_.get());
    composite->SetFloat("_Intensity", intensity);
    composite->SetTexture("_BloomTex", &levels[0]->GetColorTexture());
    Graphics::Blit(_source, _destination, composite);
    // The composite material outlives this frame, so it must not keep pointing at a temporary
    // target released just below.
    composite->SetTexture("_BloomTex", nullptr);
    for (RenderTexture* level : levels)
        if (level) RenderTexture::ReleaseTemporary(level);
}

}  // namespace engine
