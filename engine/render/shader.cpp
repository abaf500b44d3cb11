/*
 * Keeps the current engine's shaders and global parameter values in its ShaderLibrary, and interns
 * parameter names into ids shared by the whole process. Finding, registering, listing and warming
 * shaders all add the built-ins first, then walk one list. A global is set by turning its name
 * into an id and writing the slot of that number in a vector, and the getters read the same slot
 * back. Compiling is left to the current GPU device, and failed_ holds the outcome.
 */
#include "engine/render/shader.h"

#include <memory>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/builtin_shaders.h"
#include "engine/render/gpu_device.h"
#include "engine/render/render_registry.h"
#include "engine/scene/services.h"

namespace engine {

namespace {

// Looked up by string_view, so naming a parameter every frame never allocates.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view _s) const { return std::hash<std::string_view>{}(_s); }
};

struct PropertyNames {
    // An id is the index of its name in names, so the two containers must grow together;
    // PropertyToID is where both are filled.
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
    std::vector<std::string> names;
};

// Shared by every engine: ids are cached in function statics across the
// engine, and a name keeps its id for the life of the program.
PropertyNames& Names() {
    static PropertyNames names;
    return names;
}

ShaderLibrary& Registry() { return Services::Current().Render().shaders; }

std::vector<ShaderProperty>& Globals() { return Registry().globals; }

// Grows the table to reach the id; skipped slots keep id -1 and count as unset. With 3 slots and
// id 7 it grows to 8, and slots 3 to 6 stay unset. The reference lasts only until the next growth,
// so callers write through it at once.
ShaderProperty& GlobalSlot(std::string_view _name, PropertyKind _kind) {
    const int id = Shader::PropertyToID(_name);
    auto& g = Globals();
    if (static_cast<size_t>(id) >= g.size()) g.resize(static_cast<size_t>(id) + 1);
    ShaderProperty& p = g[static_cast<size_t>(id)];
    p.id = id;
    p.kind = _kind;
    return p;
}

void EnsureBuiltins() {
    ShaderLibrary& r = Registry();
    if (r.builtinsAdded) return;
    // Set before the loop because Register calls back into this function; set afterwards, the two
    // would recurse without end.
    r.builtinsAdded = true;
    for (ShaderDesc& d : BuiltinShaderDescs()) Shader::Register(std::move(d));
}

}  // namespace

Shader::Shader(ShaderDesc _desc) : desc_(std::move(_desc)) {
    // Numeric defaults are all stored as Vector, even those meant as a single float, since the
    // description does not tell them apart.
    for (const auto& [name, value] : desc_.floatsAndVectors)
        defaults_.push_back({PropertyToID(name), PropertyKind::Vector, value, nullptr});
    for (const std::string& name : desc_.textures)
        defaults_.push_back({PropertyToID(name), PropertyKind::Texture, {}, nullptr});
}

// Needs a current Services with a live GPU device, so shaders must be destroyed before either goes
// away.
Shader::~Shader() { Services::Current().Gpu().ReleaseShader(*this); }

Shader* Shader::Find(std::string_view _name) {
    EnsureBuiltins();
    ShaderLibrary& r = Registry();
    // Registered shaders are searched before the missing list, so a name once reported missing is
    // found as soon as it is registered.
    for (auto& s : r.shaders)
        if (s->GetName() == _name) return s.get();
    for (const std::string& m : r.reportedMissing)
        if (m == _name) return nullptr;
    r.reportedMissing.emplace_back(_name);
    Log::Info("Shader", "no shader named " + std::string(_name));
    return nullptr;
}

Shader* Shader::Register(ShaderDesc _desc) {
    // Built-ins go in first, so a registration under a built-in's name replaces it instead of
    // being overwritten by it later.
    EnsureBuiltins();
    ShaderLibrary& r = Registry();
    auto fresh = std::make_unique<Shader>(std::move(_desc));
    for (auto& s : r.shaders)
        if (s->GetName() == fresh->GetName()) {
            // Replaced in place so that materials holding the old pointer see the new program.
            Services::Current().Gpu().ReleaseShader(*s);
            // The defaults come from the freshly constructed shader, so they always match the new
            // description.
            s->desc_ = fresh->desc_;
            s->defaults_ = fresh->defaults_;
            // The old source's failure must not stick to the new one: IsSupported and WarmAll skip
            // the device for a failed shader.
            s->failed_ = false;
            s->gpuTried = false;
            return s.get();
        }
    // The list owns shaders through unique_ptr, so its growth never moves a Shader and pointers
    // handed out earlier stay valid.
    r.shaders.push_back(std::move(fresh));
    return r.shaders.back().get();
}

Shader* Shader::FindRegistered(std::string_view _name) {
    EnsureBuiltins();
    for (auto& s : Registry().shaders)
        if (s->GetName() == _name) return s.get();
    return nullptr;
}

void Shader::WarmAll() {
    EnsureBuiltins();
    GpuDevice& gpu = Services::Current().Gpu();
    // By index: a device may look up (never add) shaders while it warms one.
    auto& shaders = Registry().shaders;
    for (size_t i = 0; i < shaders.size(); ++i)
        if (!shaders[i]->IsFailed()) gpu.WarmUp(*shaders[i]);
}

std::vector<std::string> Shader::GetNames() {
    EnsureBuiltins();
    std::vector<std::string> names;
    for (auto& s : Registry().shaders) names.push_back(s->GetName());
    return names;
}

// Asking can trigger the compile. Once failed_ is set the device is not asked again until Register
// replaces the shader.
bool Shader::IsSupported() {
    if (!failed_) Services::Current().Gpu().CompileShader(*this);
    return !failed_;
}

int Shader::PropertyToID(std::string_view _name) {
    PropertyNames& n = Names();
    auto it = n.ids.find(_name);
    if (it != n.ids.end()) return it->second;
    // Ids are dense and start at 0: the first name interned gets 0, the second 1.
    const int id = static_cast<int>(n.names.size());
    n.names.emplace_back(_name);
    n.ids.emplace(std::string(_name), id);
    return id;
}

// An unknown id gives a shared empty string. Otherwise the reference points into the names vector,
// and interning a new name may invalidate it.
const std::string& Shader::IdToName(int _id) {
    static const std::string empty;
    const auto& names = Names().names;
    return _id >= 0 && static_cast<size_t>(_id) < names.size() ? names[static_cast<size_t>(_id)] : empty;
}

void Shader::SetGlobalFloat(std::string_view _name, float _value) {
    GlobalSlot(_name, PropertyKind::Float).value = {_value, 0, 0, 0};
}
void Shader::SetGlobalVector(std::string_view _name, Vector4 _value) {
    GlobalSlot(_name, PropertyKind::Vector).value = _value;
}
void Shader::SetGlobalColor(std::string_view _name, Color _c) {
    GlobalSlot(_name, PropertyKind::Vector).value = {_c.r, _c.g, _c.b, _c.a};
}
void Shader::SetGlobalTexture(std::string_view _name, Texture* _texture) {
    GlobalSlot(_name, PropertyKind::Texture).texture = _texture;
}

const ShaderProperty* Shader::FindGlobal(int _id) {
    const auto& g = Globals();
    if (_id < 0 || static_cast<size_t>(_id) >= g.size()) return nullptr;
    const ShaderProperty& p = g[static_cast<size_t>(_id)];
    // A slot that growth merely skipped still has id -1, so the comparison tells it from one that
    // was set.
    return p.id == _id ? &p : nullptr;
}

// Reading interns the name even if it was never set. The stored kind is not checked, so a vector
// read as a float gives its x.
float Shader::GetGlobalFloat(std::string_view _name) {
    const ShaderProperty* p = FindGlobal(PropertyToID(_name));
    return p ? p->value.x : 0.0f;
}
Vector4 Shader::GetGlobalVector(std::string_view _name) {
    const ShaderProperty* p = FindGlobal(PropertyToID(_name));
    return p ? p->value : Vector4();
}
Texture* Shader::GetGlobalTexture(std::string_view _name) {
    const ShaderProperty* p = FindGlobal(PropertyToID(_name));
    return p ? p->texture : nullptr;
}

// Drops the values only; names keep their ids, so cached ids remain usable.
void Shader::ClearGlobals() { Globals().clear(); }

}  // namespace engine
