/*
 * Stores a material's parameters as a flat list searched by property id. Setters go through Slot,
 * which finds or adds the entry and raises the version, while getters go through FindProperty and
 * fall back to a zero value.
 */
#include "engine/render/material.h"

#include "engine/core/log.h"

namespace engine {

Material::Material(Shader* _shader, std::string _name) : name_(std::move(_name)) { SetShader(_shader); }

Material::Material(std::string_view _shaderName, std::string _name)
    : Material(Shader::Find(_shaderName), std::move(_name)) {}

std::shared_ptr<Material> Material::Create(std::string_view _shaderName, std::string _name) {
    return std::make_shared<Material>(_shaderName, std::move(_name));
}

void Material::SetShader(Shader* _shader) {
    shader_ = _shader;
    ++version_;
    // Without a shader the material keeps its current queue and parameters.
    if (!_shader) return;
    // Replaces any queue set earlier through SetRenderQueue, so a custom queue has to be set after
    // the shader.
    renderQueue_ = _shader->GetDesc().renderQueue;
    for (const ShaderProperty& d : _shader->GetDefaults())
        if (!FindProperty(d.id)) properties_.push_back(d);
}

// The pointer leads into the vector, so adding a property can invalidate it.
const ShaderProperty* Material::FindProperty(int _id) const {
    for (const ShaderProperty& p : properties_)
        if (p.id == _id) return &p;
    return nullptr;
}

ShaderProperty& Material::Slot(std::string_view _name, PropertyKind _kind) {
    ++version_;
    const int id = Shader::PropertyToID(_name);
    for (ShaderProperty& p : properties_)
        if (p.id == id) {
            // The latest setter decides the kind, so one id never has two entries.
            p.kind = _kind;
            return p;
        }
    properties_.push_back({id, _kind, {}, nullptr});
    return properties_.back();
}

// The value sits in x and the rest is zeroed, so GetVector after SetFloat of 0.5 gives (0.5, 0, 0,
// 0).
void Material::SetFloat(std::string_view _name, float _value) { Slot(_name, PropertyKind::Float).value = {_value, 0, 0, 0}; }
void Material::SetVector(std::string_view _name, Vector4 _value) { Slot(_name, PropertyKind::Vector).value = _value; }
void Material::SetColor(std::string_view _name, Color _c) {
    Slot(_name, PropertyKind::Vector).value = {_c.r, _c.g, _c.b, _c.a};
}
void Material::SetTexture(std::string_view _name, Texture* _texture) { Slot(_name, PropertyKind::Texture).texture = _texture; }

float Material::GetFloat(std::string_view _name) const {
    const ShaderProperty* p = FindProperty(Shader::PropertyToID(_name));
    // The kind is not checked: reading a colour as a float gives its red channel.
    return p ? p->value.x : 0.0f;
}

Vector4 Material::GetVector(std::string_view _name) const {
    const ShaderProperty* p = FindProperty(Shader::PropertyToID(_name));
    return p ? p->value : Vector4();
}

Color Material::GetColor(std::string_view _name) const {
    const ShaderProperty* p = FindProperty(Shader::PropertyToID(_name));
    return p ? Color(p->value.x, p->value.y, p->value.z, p->value.w) : Color::clear();
}

Texture* Material::GetTexture(std::string_view _name) const {
    const ShaderProperty* p = FindProperty(Shader::PropertyToID(_name));
    return p ? p->texture : nullptr;
}

bool Material::HasProperty(std::string_view _name) const {
    return FindProperty(Shader::PropertyToID(_name)) != nullptr;
}

}  // namespace engine
