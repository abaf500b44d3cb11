// Full-screen image passes. After a camera has drawn, each enabled component on
// the camera's object gets OnRenderImage(source, destination), in the order the
// components sit on the object; an effect that writes its destination (through
// Graphics::Blit) hands it on as the next one's source, and one that writes
// nothing is skipped over. A null destination given to Blit means the screen,
// that is the current effect's output. A source may stand for the window (the
// camera drew straight onto it); Blit then reads a copy of the window.
//
// ImageEffectBase builds its material from a shader name on first need, turns
// itself off before its first frame (one log line) when the shader is missing
// or does not compile, and destroys its material when disabled. Bloom is one
// such effect: bright parts are extracted at a quarter of the size, blurred
// while halving it `iterations` times and while doubling it back, and added to
// the image: 2 + 2 x iterations passes, with only the last one at full size
// (and that one two reads a pixel), since fill rate is what a software
// rasteriser runs short of.
//
// Before a camera's effects run, each effect is offered the enabled effect
// right after it (FoldNext); one that takes it on does that effect's work in its
// own last pass, and the folded effect is skipped for the frame. Bloom folds a
// following vignette into its composite, saving a full-size pass.
#pragma once

#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/scene/object.h"

namespace engine {

class Graphics {
public:
    // Draws `_source` through `_material` (source bound as "_MainTex") into
    // `_destination`; no material copies. Null destination: the screen.
    static void Blit(RenderTexture* _source, RenderTexture* _destination, Material* _material = nullptr);

    // Renderer side: what a null destination stands for during the current effect.
    static void SetScreenTarget(RenderTexture* _screen);
    static RenderTexture* GetScreenTarget();
};

class ImageEffectBase : public Component {
public:
    explicit ImageEffectBase(std::string _shaderName = {}) : shaderName_(std::move(_shaderName)) {}
    ImageEffectBase(const ImageEffectBase& _other) : Component(_other), shaderName_(_other.shaderName_) {}

    const std::string& GetShaderName() const { return shaderName_; }
    void SetShaderName(std::string _name);
    // The effect's material, made on first need; nullptr when the shader is unusable.
    Material* GetMaterial();
    bool HasMaterial() const { return material_ != nullptr; }
    // False (and the effect switched off, once) when the shader cannot be used.
    bool CheckSupport();

    void Start() override;
    void OnDisable() override;

    // Renderer side, once a frame before the effects run: true when this effect
    // will also do `_next`'s work this frame (and `_next` is then not called).
    virtual bool FoldNext(ImageEffectBase& /*_next*/) { return false; }

private:
    std::string shaderName_;
    std::unique_ptr<Material> material_;
    bool checked_ = false;
};

// An effect that runs its shader as is, with parameters set on its material:
// vignette, colour grading and the like.
class ShaderImageEffect : public ImageEffectBase {
public:
    using ImageEffectBase::ImageEffectBase;
    void OnRenderImage(RenderTexture* _source, RenderTexture* _destination) override;
};

class Bloom : public ImageEffectBase {
public:
    Bloom() : ImageEffectBase("Hidden/BloomComposite") {}
    Bloom(const Bloom& _other) = default;

    float threshold = 0.8f;
    float intensity = 0.8f;
    int downsample = 2;  // the bright parts are taken at 1/2^downsample of the screen
    int iterations = 1;  // halving blur passes after that

    void Start() override;
    void OnDisable() override;
    bool FoldNext(ImageEffectBase& _next) override;
    void OnRenderImage(RenderTexture* _source, RenderTexture* _destination) override;

private:
    Material* Composite();

    std::unique_ptr<Material> prefilter_, down_, up_, compositeVignette_;
    Material* foldedVignette_ = nullptr;  // this frame's vignette, applied in the composite
};

}  // namespace engine
