/*
 * Implements the GPU device on OpenGL and OpenGL ES, and needs a current context from construction
 * to destruction. GPU objects are made on first use, and their handles are kept in the engine's
 * own meshes, textures, shaders and render targets, beside a version or size that tells when they
 * are stale. A draw selects its program first, because uniform writes go to the program in use,
 * then sets fixed state, material values and geometry. GL state persists between calls, so each
 * path sets what it depends on instead of assuming defaults.
 */
#include "engine/render/gl_device.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
// Has to come before the GL headers: it makes glext.h declare the functions newer than the base
// header as prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/render/builtin_shaders.h"
#include "engine/render/draw_list.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// Indexes both ENGINE_UNIFORM_NAMES and a shader's gpuEngineUniforms, so a new entry goes before
// U_COUNT and its name at the same place in the array below.
enum EngineUniform { U_VIEW_PROJ, U_CAMERA_POS, U_CAMERA_RIGHT, U_CAMERA_UP, U_BILLBOARD, U_INV_VIEW_PROJ,
                     U_ALPHA_MASK, U_MAIN_TEXEL_SIZE, U_HAS_MAIN_TEX, U_COUNT };
const char* const ENGINE_UNIFORM_NAMES[U_COUNT] = {"u_ViewProj", "u_CameraPos", "u_CameraRight", "u_CameraUp", "u_Billboard", "u_InvViewProj",
                                                   "u_AlphaMask", "u_MainTexelSize", "u_HasMainTex"};

// One source for both: the precision lines are required by ES and ignored by core.
const char* const CORE_PREFIX = "#version 330 core\nprecision highp float;\nprecision highp int;\n";
// GLSL wants the version directive ahead of the code, so CompileStage puts the prefix in front of
// the body.
const char* const ES_PREFIX = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

class GlDevice final : public GpuDevice {
public:
    GlDevice();
    ~GlDevice() override;

    const char* GetName() const override { return es_ ? "OpenGL ES" : "OpenGL"; }
    void ReleaseMesh(Mesh& _mesh) override;
    void ReleaseTexture(Texture& _texture) override;
    void ReleaseShader(Shader& _shader) override;
    void ReleaseRenderTexture(RenderTexture& _target) override;
    bool CompileShader(Shader& _shader) override;
    void WarmUp(Shader& _shader) override;
    void BindTarget(RenderTexture* _target, int _width, int _height) override;
    void Clear(bool _color, Color _clearColor, bool _depth) override;
    void DrawSky(Material& _material, const CameraView& _view) override;
    void DrawCommands(const DrawCommand* _commands, size_t _count, const Matrix4x4* _instances,
                      size_t _instanceCount, const CameraView& _view) override;
    void Blit(Texture* _source, RenderTexture& _target, Material& _material) override;
    void PresentScreen(RenderTexture& _screen, int _windowWidth, int _windowHeight) override;
    void CopyWindowTo(RenderTexture& _target) override;
    void DrawUi(const UiDrawList& _list, int _windowWidth, int _windowHeight) override;
    bool ReadWindowPixels(int _width, int _height, std::vector<uint8_t>& _rgba) override;

private:
    void BindTexture(int _unit, Texture* _t);
    void BindMaterial(Shader& _shader, const Material& _m, Texture* _mainOverride);
    bool UseShader(Shader* _s);
    void UploadMesh(Mesh& _m);
    void EnsureTarget(RenderTexture& _rt);
    void EnsureInstanceCapacity(size_t _count);
    void FullScreenPass(Shader& _s, const Material& _m, Texture* _source);

    bool es_ = false;  // an OpenGL ES (WebGL 2) context
    // Holds no attributes. A core profile refuses to draw without a bound vertex array, even when
    // the vertex stage reads no buffers.
    GLuint emptyVao_ = 0;
    // One buffer of instance matrices shared by all meshes; DrawCommands refills it on each call.
    GLuint instanceVbo_ = 0;
    // Counted in matrices, not bytes; the UI capacities below likewise count vertices and indices.
    size_t instanceCapacity_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    size_t uiVertexCapacity_ = 0, uiIndexCapacity_ = 0;
    // Bound in place of a null texture or one without a GPU handle, so samplers have something to
    // read.
    Texture white_{"White", 1, 1};
    // Looked up by name on first use and cached; the device doesn't own these two shaders.
    Shader* blitShader_ = nullptr;
    Shader* uiShader_ = nullptr;
    std::unique_ptr<Material> presentMaterial_;
};

// GL takes byte offsets into the bound buffer through a pointer parameter.
const void* Offset(size_t _bytes) { return reinterpret_cast<const void*>(_bytes); }

// Returns the stage object even when compiling fails, and the caller deletes it. The flag is only
// ever set to false, so one flag can gather the result of both stages.
GLuint CompileStage(GLenum _stage, const std::string& _body, const std::string& _name, bool _es, bool& _ok) {
    const std::string source = std::string(_es ? ES_PREFIX : CORE_PREFIX) + _body;
    const char* text = source.c_str();
    GLuint s = glCreateShader(_stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint status = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &status);
    if (!status) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        Log::Info("Shader", _name + (_stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                " stage failed to compile: " + log);
        _ok = false;
    }
    return s;
}

// Fills the shader's uniform tables from the linked program. It leaves that program in use,
// because the sampler assignments below write to the current program.
void CollectUniforms(Shader& _shader) {
    const GLuint program = _shader.gpuProgram;
    _shader.gpuUniforms.clear();
    // -1 is GL's answer for a uniform the program doesn't have, so code that sets engine uniforms
    // tests for >= 0 first.
    _shader.gpuEngineUniforms.assign(U_COUNT, -1);
    for (int i = 0; i < U_COUNT; ++i) _shader.gpuEngineUniforms[static_cast<size_t>(i)] = glGetUniformLocation(program, ENGINE_UNIFORM_NAMES[i]);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glUseProgram(program);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name) - 1, nullptr, &size, &type, name);
        // The "u_" names belong to the engine and are set by the draw code; what remains is looked
        // up as material properties.
        if (std::strncmp(name, "u_", 2) == 0 || std::strncmp(name, "gl_", 3) == 0) continue;
        const GLint location = glGetUniformLocation(program, name);
        // Active uniforms inside a uniform block have no location of their own.
        if (location < 0) continue;
        Shader::Uniform u{Shader::PropertyToID(name), location, PropertyKind::Float, 0, type};
        if (type == GL_SAMPLER_2D) {
            u.kind = PropertyKind::Texture;
            // Samplers get units in the order GL lists them: the first 0, the next 1. The number
            // is stored in the program, so it is set once here and later draws only bind textures
            // to u.unit.
            u.unit = unit++;
            glUniform1i(location, u.unit);
        } else if (type != GL_FLOAT) {
            u.kind = PropertyKind::Vector;
        }
        _shader.gpuUniforms.push_back(u);
    }
}

// Brings the GL copy up to date with the pixels, and returns early when the version already
// matches. A GPU-only texture is left alone; if it has no handle yet, BindTexture falls back to
// white.
void UploadTexture(Texture& _t) {
    if (_t.IsGpuOnly()) return;
    if (_t.gpuHandle && _t.gpuVersion == _t.GetVersion()) return;
    if (!_t.gpuHandle) glGenTextures(1, &_t.gpuHandle);
    glBindTexture(GL_TEXTURE_2D, _t.gpuHandle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A texture without pixels becomes a single white texel, so it can still be sampled.
    const bool empty = _t.GetWidth() <= 0 || _t.GetHeight() <= 0 || _t.Pixels().empty();
    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, empty ? 1 : _t.GetWidth(), empty ? 1 : _t.GetHeight(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, empty ? whitePixel : _t.Pixels().data());
    const bool mip = _t.mipmaps && !empty;
    if (mip) glGenerateMipmap(GL_TEXTURE_2D);
    const bool linear = _t.filter != TextureFilter::Nearest;
    // Linear blends between two mip levels, Bilinear filters within the nearest level, and the
    // rest picks the nearest texel of the nearest level.
    const GLint mipFilter = _t.filter == TextureFilter::Linear     ? GL_LINEAR_MIPMAP_LINEAR
                            : _t.filter == TextureFilter::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                                   : GL_NEAREST_MIPMAP_NEAREST;
    // A mipmap filter is used only when the levels were generated; without them GL would treat the
    // texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mip ? mipFilter : (linear ? GL_LINEAR : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = _t.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    _t.gpuVersion = _t.GetVersion();
}


// The GLSL type decides how many components are sent. With no property a default Vector4 is sent
// rather than nothing, because the program would otherwise keep the value of the material drawn
// before.
void SetUniform(const Shader::Uniform& _u, const ShaderProperty* _p) {
    const Vector4 v = _p ? _p->value : Vector4();
    switch (_u.glType) {
        case GL_FLOAT: glUniform1f(_u.location, v.x); break;
        case GL_FLOAT_VEC2: glUniform2f(_u.location, v.x, v.y); break;
        case GL_FLOAT_VEC3: glUniform3f(_u.location, v.x, v.y, v.z); break;
        case GL_FLOAT_VEC4: glUniform4f(_u.location, v.x, v.y, v.z, v.w); break;
        case GL_INT: glUniform1i(_u.location, static_cast<int>(v.x)); break;
        default: break;
    }
}

}  // namespace

void GlDevice::BindTexture(int _unit, Texture* _t) {
    Texture* t = _t ? _t : &white_;
    UploadTexture(*t);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(_unit));
    // The handle can still be 0 for a GPU-only texture whose render target hasn't been built;
    // white_ was uploaded in the constructor.
    glBindTexture(GL_TEXTURE_2D, t->gpuHandle ? t->gpuHandle : white_.gpuHandle);
}

// Material values first, then globals; `_mainOverride` replaces "_MainTex" (blits).
void GlDevice::BindMaterial(Shader& _shader, const Material& _m, Texture* _mainOverride) {
    // The id is resolved once, on the first call, and then compared as an id instead of a string
    // for each uniform.
    static const int mainTexId = Shader::PropertyToID("_MainTex");
    for (const Shader::Uniform& u : _shader.gpuUniforms) {
        const ShaderProperty* p = _m.FindProperty(u.id);
        if (!p) p = Shader::FindGlobal(u.id);
        if (u.kind == PropertyKind::Texture) {
            Texture* t = p ? p->texture : nullptr;
            if (_mainOverride && u.id == mainTexId) t = _mainOverride;
            BindTexture(u.unit, t);
            // A null texture is bound as white, so the shader can't tell by sampling; this flag
            // carries whether there really was one.
            if (u.id == mainTexId && _shader.gpuEngineUniforms[U_HAS_MAIN_TEX] >= 0)
                glUniform1i(_shader.gpuEngineUniforms[U_HAS_MAIN_TEX], t ? 1 : 0);
        } else {
            SetUniform(u, p);
        }
    }
}

namespace {

// The texture a material binds as "_MainTex", looked up as BindMaterial does.
Texture* MainTextureOf(const Material& _m) {
    static const int mainTexId = Shader::PropertyToID("_MainTex");
    const ShaderProperty* p = _m.FindProperty(mainTexId);
    if (!p) p = Shader::FindGlobal(mainTexId);
    return p ? p->texture : nullptr;
}

// The shader's untextured twin, when it has one that still matches its source.
Shader* UntexturedTwin(Shader& _s) {
    // The flag remembers a failed search as well, so the name and source strings are built once
    // per shader and not for each draw. ReleaseShader clears it.
    if (!_s.gpuUntexturedLooked) {
        _s.gpuUntexturedLooked = true;
        const std::string name = UntexturedShaderName(_s.GetName());
        Shader* twin = Shader::FindRegistered(name);
        // If the registered shader's source was changed, the twin would draw a different picture,
        // so it is used only while its text equals what the current source produces.
        const bool matches = twin && twin->GetDesc().fragmentSource == UntexturedSource(_s.GetDesc().fragmentSource);
        _s.gpuUntextured = matches ? twin : nullptr;
    }
    return _s.gpuUntextured && _s.gpuUntextured->IsSupported() ? _s.gpuUntextured : nullptr;
}

// What draws a material: its shader, or the untextured twin when it has no texture.
Shader* ShaderFor(const Material& _m) {
    Shader* s = _m.GetShader();
    // A null shader passes through here and is refused later by UseShader. Shaders of other kinds,
    // and materials with a texture, keep their own shader.
    if (!s || s->GetDesc().kind != ShaderKind::Mesh || MainTextureOf(_m)) return s;
    Shader* twin = UntexturedTwin(*s);
    return twin ? twin : s;
}

// Sets each of these switches both ways, since GL keeps whatever the previous draw left behind.
void ApplyState(const ShaderDesc& _d, bool _forceNoCull) {
    if (_d.blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5
        // gives 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would give 0.25 + 0.25 = 0.5.
        if (_d.blend == BlendMode::Alpha) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFunc(GL_ONE, GL_ONE);
    }
    if (_d.depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthMask(_d.depthWrite ? GL_TRUE : GL_FALSE);
    if (_d.cullBack && !_forceNoCull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
}

// No transpose is asked for, so GL reads the sixteen floats column by column.
void SetMatrix(GLint _location, const Matrix4x4& _m) {
    if (_location >= 0) glUniformMatrix4fv(_location, 1, GL_FALSE, _m.m);
}

// These values live in the program, so they are sent after UseShader and again whenever the
// program changes.
void SetCameraUniforms(const Shader& _s, const CameraView& _v) {
    const auto& e = _s.gpuEngineUniforms;
    SetMatrix(e[U_VIEW_PROJ], _v.viewProjection);
    if (e[U_CAMERA_POS] >= 0) glUniform3f(e[U_CAMERA_POS], _v.position.x, _v.position.y, _v.position.z);
    if (e[U_CAMERA_RIGHT] >= 0) glUniform3f(e[U_CAMERA_RIGHT], _v.right.x, _v.right.y, _v.right.z);
    if (e[U_CAMERA_UP] >= 0) glUniform3f(e[U_CAMERA_UP], _v.up.x, _v.up.y, _v.up.z);
}

}  // namespace

// The untextured twin is looked up and compiled too: materials without a texture draw with it.
void GlDevice::WarmUp(Shader& _shader) {
    if (CompileShader(_shader)) UntexturedTwin(_shader);
}

// Compiles on first use. False means a null or failed shader, and callers then skip their draw
// with the current program unchanged or irrelevant.
bool GlDevice::UseShader(Shader* _s) {
    if (!_s || !CompileShader(*_s)) return false;
    glUseProgram(_s->gpuProgram);
    return true;
}

// Leaves the mesh's vertex array bound, which the draw in DrawCommands relies on. The attribute
// layout is recorded once, and the data is sent again only when the mesh's version moved.
void GlDevice::UploadMesh(Mesh& _m) {
    if (!_m.gpuVao) {
        glGenVertexArrays(1, &_m.gpuVao);
        glGenBuffers(1, &_m.gpuVbo);
        glGenBuffers(1, &_m.gpuIbo);
        glBindVertexArray(_m.gpuVao);
        glBindBuffer(GL_ARRAY_BUFFER, _m.gpuVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, color)));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Locations 4 to 7 take the four columns of the instance matrix, and a divisor of 1 steps
        // them once per instance. Their pointers are set per draw in DrawCommands.
        for (GLuint i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(4 + i);
            glVertexAttribDivisor(4 + i, 1);
        }
        // The index buffer binding is part of the vertex array's state, so binding the array later
        // brings it back, including for the index uploads below.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _m.gpuIbo);
    }
    glBindVertexArray(_m.gpuVao);
    if (_m.gpuVersion == _m.GetVersion()) return;
    const GLenum usage = _m.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindBuffer(GL_ARRAY_BUFFER, _m.gpuVbo);
    // The buffer is sized by the vector's capacity, not its size, so a dynamic mesh can grow
    // without new storage. With capacity 100 and size 40 it holds 100 vertices and receives 40;
    // growing to 90 only needs the sub-upload.
    const size_t vcap = std::max(_m.Vertices().capacity(), _m.Vertices().size());
    // Static meshes get fresh storage on each upload; dynamic ones only when their capacity
    // outgrows the buffer.
    if (vcap > _m.gpuVertexCapacity || !_m.dynamic) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vcap * sizeof(Vertex)), nullptr, usage);
        _m.gpuVertexCapacity = vcap;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_m.Vertices().size() * sizeof(Vertex)), _m.Vertices().data());
    const size_t icap = std::max(_m.Indices().capacity(), _m.Indices().size());
    if (icap > _m.gpuIndexCapacity || !_m.dynamic) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(icap * sizeof(uint32_t)), nullptr, usage);
        _m.gpuIndexCapacity = icap;
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_m.Indices().size() * sizeof(uint32_t)),
                    _m.Indices().data());
    _m.gpuVersion = _m.GetVersion();
}

// Builds the framebuffer on first use and again after a size change. A rebuild discards the
// earlier picture and leaves the new framebuffer bound, so callers bind what they need afterwards.
void GlDevice::EnsureTarget(RenderTexture& _rt) {
    if (_rt.gpuFbo && _rt.gpuWidth == _rt.GetWidth() && _rt.gpuHeight == _rt.GetHeight()) return;
    ReleaseRenderTexture(_rt);
    Texture& color = _rt.GetColorTexture();
    const int w = std::max(1, _rt.GetWidth()), h = std::max(1, _rt.GetHeight());
    glGenTextures(1, &color.gpuHandle);
    glBindTexture(GL_TEXTURE_2D, color.gpuHandle);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Marks the colour texture as current, so that binding it for sampling has no stale version to
    // act on.
    color.gpuVersion = color.GetVersion();
    glGenFramebuffers(1, &_rt.gpuFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _rt.gpuFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.gpuHandle, 0);
    if (_rt.HasDepth()) {
        glGenRenderbuffers(1, &_rt.gpuDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, _rt.gpuDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _rt.gpuDepth);
    }
    // An incomplete target is only logged. Its size is still recorded, so it isn't rebuilt until
    // the size changes or it is released.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Info("Renderer", "render target " + std::to_string(w) + "x" + std::to_string(h) + " is incomplete");
    // Stores the size as asked for, not the clamped one: a target 0 wide would otherwise compare 0
    // with 1 and be rebuilt on each use.
    _rt.gpuWidth = _rt.GetWidth();
    _rt.gpuHeight = _rt.GetHeight();
}

// Leaves the instance buffer bound, as the upload in DrawCommands expects. Growth at least
// doubles: from 100, a request for 120 gives 200 and one for 500 gives 500. The old contents are
// lost, and the caller writes them anew.
void GlDevice::EnsureInstanceCapacity(size_t _count) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (_count > instanceCapacity_) {
        instanceCapacity_ = std::max<size_t>(_count, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Matrix4x4)), nullptr, GL_STREAM_DRAW);
    }
}

// Expects the program in use and the target bound already. It draws three vertices without
// attributes, so the vertex stage has to produce the positions itself.
void GlDevice::FullScreenPass(Shader& _s, const Material& _m, Texture* _source) {
    ApplyState(_s.GetDesc(), true);
    BindMaterial(_s, _m, _source);
    if (_s.gpuEngineUniforms[U_MAIN_TEXEL_SIZE] >= 0 && _source) {
        const float w = static_cast<float>(std::max(1, _source->GetWidth()));
        const float h = static_cast<float>(std::max(1, _source->GetHeight()));
        // Texel size first, then the size in pixels: a 200x100 source gives (0.005, 0.01, 200,
        // 100).
        glUniform4f(_s.gpuEngineUniforms[U_MAIN_TEXEL_SIZE], 1.0f / w, 1.0f / h, w, h);
    }
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

GlDevice::GlDevice() {
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glEnableVertexAttribArray(0);
    // UI vertices use the same locations as mesh vertices for position (0), texture coordinates
    // (2) and colour (3); location 1, the mesh normal, stays off.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, r)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    // Unbound so that later index buffer bindings don't change the UI's vertex array.
    glBindVertexArray(0);
    white_.mipmaps = false;
    UploadTexture(white_);
    // Winding and depth comparison are set once here and not touched again by the device.
    // Clockwise triangles face front, and a fragment at the depth already stored still passes.
    glFrontFace(GL_CW);
    glDepthFunc(GL_LEQUAL);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // ES contexts begin their version string with these nine characters; the result selects the
    // shader prefix.
    es_ = version && std::strncmp(version, "OpenGL ES", 9) == 0;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::Info("Renderer", std::string("OpenGL ") + (version ? version : "?") + " on " + (renderer ? renderer : "?"));
}

// The services free the render targets and shaders first, through this device.
GlDevice::~GlDevice() {
    presentMaterial_.reset();
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &uiVao_);
    GLuint buffers[3] = {instanceVbo_, uiVbo_, uiIbo_};
    glDeleteBuffers(3, buffers);
    ReleaseTexture(white_);
}

void GlDevice::ReleaseMesh(Mesh& _m) {
    if (!_m.gpuVao) return;
    glDeleteVertexArrays(1, &_m.gpuVao);
    GLuint buffers[2] = {_m.gpuVbo, _m.gpuIbo};
    glDeleteBuffers(2, buffers);
    _m.gpuVao = _m.gpuVbo = _m.gpuIbo = 0;
    _m.gpuVersion = 0;
    // The capacities must return to zero with the buffers: a dynamic mesh would otherwise skip the
    // allocation and write into a new buffer that has no storage.
    _m.gpuVertexCapacity = _m.gpuIndexCapacity = 0;
}

void GlDevice::ReleaseTexture(Texture& _t) {
    if (_t.gpuHandle) glDeleteTextures(1, &_t.gpuHandle);
    _t.gpuHandle = 0;
    _t.gpuVersion = 0;
}

void GlDevice::ReleaseShader(Shader& _s) {
    if (_s.gpuProgram) glDeleteProgram(_s.gpuProgram);
    _s.gpuProgram = 0;
    // Lets the next use compile again, even after a failure. The engine uniform table needs no
    // clearing because CollectUniforms reassigns it.
    _s.gpuTried = false;
    _s.gpuUniforms.clear();
    _s.gpuUntextured = nullptr;
    _s.gpuUntexturedLooked = false;
}

// Takes the colour texture along with the framebuffer and depth buffer. A zero gpuFbo is what
// makes EnsureTarget rebuild them on the next use.
void GlDevice::ReleaseRenderTexture(RenderTexture& _rt) {
    if (_rt.gpuFbo) glDeleteFramebuffers(1, &_rt.gpuFbo);
    if (_rt.gpuDepth) glDeleteRenderbuffers(1, &_rt.gpuDepth);
    _rt.gpuFbo = _rt.gpuDepth = 0;
    ReleaseTexture(_rt.GetColorTexture());
}

bool GlDevice::CompileShader(Shader& _s) {
    // One attempt per shader: a failure is remembered, so a broken shader logs its errors once and
    // not on each frame.
    if (_s.gpuTried) return _s.gpuProgram != 0;
    _s.gpuTried = true;
    const ShaderDesc& d = _s.GetDesc();
    const std::string vertex = d.vertexSource.empty() ? StandardVertexSource(d.kind) : d.vertexSource;
    bool ok = true;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, d.name, es_, ok);
    // Compiled even if the vertex stage failed, so the log shows the errors of both at once.
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, d.fragmentSource, d.name, es_, ok);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    if (ok) {
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
            Log::Info("Shader", d.name + " failed to link: " + log);
            ok = false;
        }
    }
    // The program keeps attached stages alive; these calls only mark them to go when it is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) {
        glDeleteProgram(program);
        _s.MarkFailed();
        return false;
    }
    _s.gpuProgram = program;
    // Needs gpuProgram to be set, because it reads the handle from the shader.
    CollectUniforms(_s);
    return true;
}

// A target flagged as the window draws straight into framebuffer 0, but with its own size as the
// viewport. The width and height arguments count only when there is no target.
void GlDevice::BindTarget(RenderTexture* _target, int _width, int _height) {
    if (_target && _target->window) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, std::max(1, _target->GetWidth()), std::max(1, _target->GetHeight()));
    } else if (_target) {
        EnsureTarget(*_target);
        glBindFramebuffer(GL_FRAMEBUFFER, _target->gpuFbo);
        glViewport(0, 0, std::max(1, _target->GetWidth()), std::max(1, _target->GetHeight()));
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, std::max(1, _width), std::max(1, _height));
    }
}

// glClear obeys the write masks, so they are opened first. After a draw with depth writes off, the
// depth buffer would otherwise keep its old contents. The colour's alpha is ignored and 1 is
// written.
void GlDevice::Clear(bool _color, Color _c, bool _depth) {
    GLbitfield bits = 0;
    if (_color) {
        glClearColor(_c.r, _c.g, _c.b, 1.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (_depth) {
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) glClear(bits);
}

namespace {

// The built-in sky without its panorama while the panorama is blended at 0 (the same picture, cheaper).
Shader* SkyShaderFor(const Material& _m) {
    static const int blendId = Shader::PropertyToID("_SkyTexBlend");
    Shader* s = _m.GetShader();
    if (!s || s->GetName() != "Sky") return s;
    const ShaderProperty* p = _m.FindProperty(blendId);
    if (!p) p = Shader::FindGlobal(blendId);
    // A blend value found in neither the material nor the globals counts as 0 and selects the
    // gradient, if that shader is supported.
    if (p && p->value.x > 0.0f) return s;
    Shader* gradient = Shader::Find("Hidden/SkyGradient");
    return gradient && gradient->IsSupported() ? gradient : s;
}

}  // namespace

void GlDevice::DrawSky(Material& _m, const CameraView& _v) {
    Shader* s = SkyShaderFor(_m);
    if (!UseShader(s)) return;
    // Set once the program is in use. The inverse takes clip positions back to the world.
    SetMatrix(s->gpuEngineUniforms[U_INV_VIEW_PROJ], _v.viewProjection.Inverse());
    ApplyState(s->GetDesc(), true);
    BindMaterial(*s, _m, nullptr);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Uploads all instance matrices at once, then draws each command from its own range of them.
// Commands sharing a shader and material in a row skip the repeated uniform and texture work, so
// their order affects the cost.
void GlDevice::DrawCommands(const DrawCommand* _commands, size_t _count, const Matrix4x4* _instances,
                            size_t _instanceCount, const CameraView& _view) {
    if (_count == 0) return;
    EnsureInstanceCapacity(_instanceCount);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_instanceCount * sizeof(Matrix4x4)), _instances);
    const Shader* boundShader = nullptr;
    const Material* boundMaterial = nullptr;
    uint32_t boundVersion = 0;
    for (size_t i = 0; i < _count; ++i) {
        const DrawCommand& c = _commands[i];
        Shader* s = ShaderFor(*c.material);
        // The mesh is tested before UseShader, so a command with nothing to draw doesn't switch
        // programs.
        if (!c.mesh || c.mesh->Indices().empty() || !UseShader(s)) continue;
        if (s != boundShader) {
            SetCameraUniforms(*s, _view);
            boundShader = s;
            // Uniform values belong to a program, so a new shader needs the material bound again
            // even if it is the same one.
            boundMaterial = nullptr;
        }
        // The version catches a material whose values changed while the pointer stayed the same.
        if (c.material != boundMaterial || c.material->GetVersion() != boundVersion) {
            BindMaterial(*s, *c.material, nullptr);
            boundMaterial = c.material;
            boundVersion = c.material->GetVersion();
        }
        ApplyState(s->GetDesc(), c.billboard != 0);
        if (s->gpuEngineUniforms[U_BILLBOARD] >= 0) glUniform1i(s->gpuEngineUniforms[U_BILLBOARD], c.billboard);
        UploadMesh(*c.mesh);
        // UploadMesh may have left the vertex buffer bound, and attribute pointers capture the
        // buffer bound when they are set.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // The range's start goes into the pointers, as GL 3.3 and ES 3.0 have no base instance for
        // draws. With 64-byte matrices, firstInstance 10 and column 2 start at 640 + 32 = 672. The
        // pointers stay in the mesh's vertex array, so each command sets them again.
        for (GLuint k = 0; k < 4; ++k)
            glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                  Offset(c.firstInstance * sizeof(Matrix4x4) + k * 4 * sizeof(float)));
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(c.mesh->Indices().size()), GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(c.instanceCount));
    }
    glBindVertexArray(0);
}

void GlDevice::Blit(Texture* _source, RenderTexture& _target, Material& _m) {
    Shader* s = _m.GetShader();
    if (!UseShader(s)) return;
    // Comes before the material is bound, since building the target binds its colour texture to
    // the active unit. A shader that can't be used returns earlier and leaves the target
    // untouched.
    BindTarget(&_target, 0, 0);
    FullScreenPass(*s, _m, _source);
}

void GlDevice::PresentScreen(RenderTexture& _screen, int _w, int _h) {
    if (!blitShader_) blitShader_ = Shader::Find("Hidden/Blit");
    if (!UseShader(blitShader_)) return;
    BindTarget(nullptr, _w, _h);
    // Made on first use and kept; the source texture is passed as the "_MainTex" override, so the
    // material itself holds no reference to the screen.
    if (!presentMaterial_) presentMaterial_ = std::make_unique<Material>(blitShader_, "Present");
    FullScreenPass(*blitShader_, *presentMaterial_, &_screen.GetColorTexture());
}

void GlDevice::CopyWindowTo(RenderTexture& _target) {
    EnsureTarget(_target);
    const GLint w = std::max(1, _target.GetWidth()), h = std::max(1, _target.GetHeight());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _target.gpuFbo);
    // Copies colour only, pixel for pixel from the bottom-left, with the target's size on both
    // sides, so nothing is scaled.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the list over the window in batch order. The growth and upload steps work on the UI's own
// buffers, which stay separate from mesh data.
void GlDevice::DrawUi(const UiDrawList& _list, int _w, int _h) {
    if (!uiShader_) uiShader_ = Shader::Find("UI");
    Shader* ui = uiShader_;
    if (_list.indices.empty() || !UseShader(ui)) return;
    BindTarget(nullptr, _w, _h);
    ApplyState(ui->GetDesc(), true);
    // A list with its own view size is stretched to the window: one laid out at 960x540 fills
    // 1920x1080 at double scale. Without one, a unit is a window pixel.
    const float vw = static_cast<float>(_list.viewWidth > 0 ? _list.viewWidth : _w);
    const float vh = static_cast<float>(_list.viewHeight > 0 ? _list.viewHeight : _h);
    SetMatrix(ui->gpuEngineUniforms[U_VIEW_PROJ], Matrix4x4::Ortho(0, vw, 0, vh, -1, 1));
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    if (_list.vertices.size() > uiVertexCapacity_) {
        // Room for twice the need, so a slowly growing UI doesn't reallocate each frame: 400
        // vertices reserve 800.
        uiVertexCapacity_ = _list.vertices.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertexCapacity_ * sizeof(UiVertex)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_list.vertices.size() * sizeof(UiVertex)), _list.vertices.data());
    if (_list.indices.size() > uiIndexCapacity_) {
        uiIndexCapacity_ = _list.indices.size() * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIndexCapacity_ * sizeof(uint32_t)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_list.indices.size() * sizeof(uint32_t)), _list.indices.data());
    const GLint mask = ui->gpuEngineUniforms[U_ALPHA_MASK];
    for (const UiBatch& b : _list.batches) {
        if (b.indexCount == 0) continue;
        // No material is bound here, so the texture goes straight to unit 0, which CollectUniforms
        // gives to the first sampler. A null texture becomes white for plain colour quads.
        BindTexture(0, const_cast<Texture*>(b.texture));
        if (mask >= 0) glUniform1i(mask, b.alphaMask ? 1 : 0);
        // The offset is in bytes: firstIndex 12 starts at byte 48.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT, Offset(b.firstIndex * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
}

// Fills four bytes per pixel, with the bottom row first as GL delivers it, and leaves the window's
// framebuffer bound. A size of zero or less returns false without touching the vector.
bool GlDevice::ReadWindowPixels(int _w, int _h, std::vector<uint8_t>& _rgba) {
    if (_w <= 0 || _h <= 0) return false;
    _rgba.assign(static_cast<size_t>(_w) * static_cast<size_t>(_h) * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _w, _h, GL_RGBA, GL_UNSIGNED_BYTE, _rgba.data());
    return glGetError() == GL_NO_ERROR;
}

// The context must be current before this call, because the constructor creates GL objects at
// once.
std::unique_ptr<GpuDevice> CreateGlDevice() { return std::make_unique<GlDevice>(); }

}  // namespace engine
