// Shaders by name and the global shader parameters.
//
// A shader is GLSL written once, without a version line: the backend prefixes
// "#version 330 core" on the desktop or "#version 300 es" with precision lines
// on the web. Built-in shaders: "Lit", "Unlit", "Transparent", "Additive",
// "Sky", "UI" and the image-effect shaders ("Hidden/Blit", the bloom's passes,
// "ImageEffect/Vignette", "ImageEffect/ColorGrade"). More can be registered:
// the game's world and its screen effects (lens rain, grading, radial blur,
// brightness) register their own. A shader that fails to compile
// logs its error once, tagged with its name, and reports IsSupported() false.
// Whether a shader compiles is the GPU device's word (gpu_device.h).
//
// Parameters are named ("_Color", "_MainTex", ...) and interned as integer ids;
// a material's value wins over a global value of the same name, which wins over
// the shader's default. Nothing here issues GL calls: the GPU device does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Texture;

enum class BlendMode : uint8_t { Opaque, Alpha, Additive };
enum class ShaderKind : uint8_t { Mesh, Sky, FullScreen, Ui };

enum class PropertyKind : uint8_t { Float, Vector, Texture };

struct ShaderProperty {
    int id = -1;
    PropertyKind kind = PropertyKind::Float;
    Vector4 value;
    Texture* texture = nullptr;  // nullptr binds plain white
};

struct ShaderDesc {
    std::string name;
    ShaderKind kind = ShaderKind::Mesh;
    // GLSL bodies without the version line. An empty vertex source takes the
    // kind's standard vertex stage.
    std::string vertexSource;
    std::string fragmentSource;
    BlendMode blend = BlendMode::Opaque;
    bool depthWrite = true;
    bool depthTest = true;
    bool cullBack = true;
    int renderQueue = 2000;
    // Defaults a new material starts with, as (name, value) pairs.
    std::vector<std::pair<std::string, Vector4>> floatsAndVectors;
    std::vector<std::string> textures;
};

class Shader {
public:
    explicit Shader(ShaderDesc _desc);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    ~Shader();

    // A registered shader, or nullptr (with one log line per missing name).
    static Shader* Find(std::string_view _name);
    // Adds or replaces a shader; returns the registered one.
    static Shader* Register(ShaderDesc _desc);
    // A registered shader, or nullptr, without a log line.
    static Shader* FindRegistered(std::string_view _name);
    // Names of every registered shader, built-ins included.
    static std::vector<std::string> GetNames();
    // Compiles every registered shader on the current device (GpuDevice::WarmUp),
    // so that none is first compiled in play: a scene's load calls it.
    static void WarmAll();

    const std::string& GetName() const { return desc_.name; }
    const ShaderDesc& GetDesc() const { return desc_; }
    const std::vector<ShaderProperty>& GetDefaults() const { return defaults_; }
    // False once compiling or linking failed on this device.
    bool IsSupported();
    void MarkFailed() { failed_ = true; }
    bool IsFailed() const { return failed_; }

    // Interned parameter ids: the same name always gives the same id.
    static int PropertyToID(std::string_view _name);
    static const std::string& IdToName(int _id);

    static void SetGlobalFloat(std::string_view _name, float _value);
    static void SetGlobalVector(std::string_view _name, Vector4 _value);
    static void SetGlobalColor(std::string_view _name, Color _value);
    static void SetGlobalTexture(std::string_view _name, Texture* _texture);
    static float GetGlobalFloat(std::string_view _name);
    static Vector4 GetGlobalVector(std::string_view _name);
    static Texture* GetGlobalTexture(std::string_view _name);
    // The global value for an id, or nullptr when none was set.
    static const ShaderProperty* FindGlobal(int _id);
    static void ClearGlobals();

    // Backend side.
    uint32_t gpuProgram = 0;
    bool gpuTried = false;
    struct Uniform {
        int id;
        int location;
        PropertyKind kind;
        int unit;         // texture unit, for textures
        uint32_t glType;  // the uniform's GL type
    };
    std::vector<Uniform> gpuUniforms;    // material and global parameters
    std::vector<int> gpuEngineUniforms;  // locations of the engine's u_ uniforms
    // The same shader built without its "_MainTex" read, for materials with no
    // texture (looked up once; nullptr when there is none).
    Shader* gpuUntextured = nullptr;
    bool gpuUntexturedLooked = false;

private:
    ShaderDesc desc_;
    std::vector<ShaderProperty> defaults_;
    bool failed_ = false;
};

// The registered shaders and the global parameter values (one per engine).
struct ShaderLibrary {
    std::vector<std::unique_ptr<Shader>> shaders;
    std::vector<std::string> reportedMissing;
    bool builtinsAdded = false;
    // Indexed by property id; kind Float with id -1 means unset.
    std::vector<ShaderProperty> globals;
};

}  // namespace engine
