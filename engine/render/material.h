// Materials: a shader plus named parameters (floats, vectors, colours,
// textures) and a draw-order value. The main colour is "_Color", the main
// texture "_MainTex". Draw order (render queue): below 3000 is opaque, drawn
// front to back; 3000 and up is transparent, drawn back to front. The sky is
// drawn after the queues up to 2500, so 2501 to 2999 draws over the sky but
// before everything transparent (a cloud layer seen from below). A new
// material takes its shader's defaults and draw order. A material whose shader
// is missing still holds parameters; it just draws nothing. Materials are
// shared through std::shared_ptr; Clone gives an independent copy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/shader.h"

namespace engine {

class Texture;

class Material {
public:
    static constexpr int TRANSPARENT_QUEUE = 3000;
    static constexpr int SKY_QUEUE = 2500;

    explicit Material(Shader* _shader, std::string _name = {});
    // Looks the shader up by name; a missing one leaves the material without a shader.
    explicit Material(std::string_view _shaderName, std::string _name = {});
    Material(const Material& _other) = default;
    Material& operator=(const Material&) = delete;

    static std::shared_ptr<Material> Create(std::string_view _shaderName, std::string _name = {});
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    const std::string& GetName() const { return name_; }
    void SetName(std::string _name) { name_ = std::move(_name); }
    Shader* GetShader() const { return shader_; }
    // Swaps the shader, keeping values of parameters both know and adding the new defaults.
    void SetShader(Shader* _shader);

    int GetRenderQueue() const { return renderQueue_; }
    void SetRenderQueue(int _queue) { renderQueue_ = _queue; }
    bool IsTransparent() const { return renderQueue_ >= TRANSPARENT_QUEUE; }

    void SetFloat(std::string_view _name, float _value);
    void SetVector(std::string_view _name, Vector4 _value);
    void SetColor(std::string_view _name, Color _value);
    void SetTexture(std::string_view _name, Texture* _texture);
    // 0, zero, clear or nullptr for a parameter the material does not hold.
    float GetFloat(std::string_view _name) const;
    Vector4 GetVector(std::string_view _name) const;
    Color GetColor(std::string_view _name) const;
    Texture* GetTexture(std::string_view _name) const;
    bool HasProperty(std::string_view _name) const;

    Color GetColor() const { return GetColor("_Color"); }
    void SetColor(Color _c) { SetColor("_Color", _c); }
    Texture* GetMainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Texture* _t) { SetTexture("_MainTex", _t); }

    const std::vector<ShaderProperty>& GetProperties() const { return properties_; }
    const ShaderProperty* FindProperty(int _id) const;
    // Rises on every change, so the backend can skip re-binding an unchanged material.
    uint32_t GetVersion() const { return version_; }

private:
    ShaderProperty& Slot(std::string_view _name, PropertyKind _kind);

    Shader* shader_ = nullptr;
    std::string name_;
    int renderQueue_ = 2000;
    std::vector<ShaderProperty> properties_;
    uint32_t version_ = 1;
};

}  // namespace engine
