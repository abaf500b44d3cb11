#include "engine/render/builtin_shaders.h"

namespace engine {

namespace {

// Meshes, particles (billboard 1: the normal holds corner x, corner y and size)
// and trails (billboard 2: the normal holds the direction along the trail scaled
// by its width, uv.y the side).
const char* MESH_VERTEX = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in mat4 a_Model;
uniform mat4 u_ViewProj;
uniform vec3 u_CameraPos;
uniform vec3 u_CameraRight;
uniform vec3 u_CameraUp;
uniform int u_Billboard;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    vec4 world = a_Model * vec4(a_Position, 1.0);
    vec3 normal = mat3(a_Model) * a_Normal;
    if (u_Billboard == 1) {
        world.xyz += (u_CameraRight * a_Normal.x + u_CameraUp * a_Normal.y) * a_Normal.z;
        normal = u_CameraPos - world.xyz;
    } else if (u_Billboard == 2) {
        vec3 along = mat3(a_Model) * a_Normal;
        vec3 side = cross(along, u_CameraPos - world.xyz);
        float len = length(side);
        side = len > 1e-6 ? side / len : vec3(0.0);
        world.xyz += side * length(along) * (a_UV.y - 0.5);
        normal = u_CameraPos - world.xyz;
    }
    v_WorldPos = world.xyz;
    v_Normal = normal;
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
)";

// One triangle that covers the screen, drawn with no vertex buffer.
const char* FULLSCREEN_VERTEX = R"(
out vec2 v_UV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_UV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

const char* UI_VERTEX = R"(
layout(location = 0) in vec2 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(a_Position, 0.0, 1.0);
}
)";

// Fog towards the horizon: linear from start to end distance, in the sky's horizon colour.
const char* FOG = R"(
uniform sampler2D _MainTex;
uniform int u_HasMainTex;
in vec2 v_UV;
// Most models are vertex-coloured with no texture: they draw through the
// shader's twin built with NO_MAIN_TEX, since a software rasteriser would do the
// read even on the untaken side of a branch.
#ifdef NO_MAIN_TEX
vec4 MainTexel() { return vec4(1.0); }
#else
vec4 MainTexel() { return u_HasMainTex == 1 ? texture(_MainTex, v_UV) : vec4(1.0); }
#endif
uniform vec4 _FogColor;
uniform vec4 _FogParams;
vec3 ApplyFog(vec3 _c, float _distance) {
    if (_FogParams.z < 0.5) return _c;
    float f = clamp((_distance - _FogParams.x) / max(_FogParams.y - _FogParams.x, 0.001), 0.0, 1.0);
    return mix(_c, _FogColor.rgb, f * _FogColor.a);
}
)";

const char* LIT_FRAGMENT = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec4 v_Color;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Smooth;
uniform float _Specular;
uniform float _Fog;
uniform vec3 u_CameraPos;
uniform vec4 _SunDirection;
uniform vec4 _SunColor;
uniform vec4 _AmbientColor;
out vec4 o_Color;
void main() {
    vec4 albedo = MainTexel() * _Color * v_Color;
    vec3 toCamera = u_CameraPos - v_WorldPos;
    vec3 n;
    if (_Smooth > 0.5) {
        n = normalize(v_Normal);
    } else {
        // Faceted look: the true face normal, turned towards the viewer.
        n = normalize(cross(dFdx(v_WorldPos), dFdy(v_WorldPos)));
        if (dot(n, toCamera) < 0.0) n = -n;
    }
    vec3 sun = normalize(_SunDirection.xyz);
    float diffuse = max(dot(n, sun), 0.0);
    vec3 viewDir = normalize(toCamera);
    // x^48 by squaring: six products instead of the log and exponent pow() costs a software rasteriser.
    float r1 = max(dot(reflect(-sun, n), viewDir), 0.0);
    float r2 = r1 * r1, r4 = r2 * r2, r8 = r4 * r4, r16 = r8 * r8;
    float specular = r16 * r16 * r16 * _Specular;
    vec3 c = albedo.rgb * (_AmbientColor.rgb + _SunColor.rgb * diffuse) + _SunColor.rgb * specular + _EmissionColor.rgb;
    if (_Fog > 0.5) c = ApplyFog(c, length(toCamera));
    o_Color = vec4(c, albedo.a);
}
)";

const char* UNLIT_FRAGMENT = R"(
in vec3 v_WorldPos;
in vec4 v_Color;
uniform vec4 _Color;
uniform float _Fog;
uniform vec3 u_CameraPos;
out vec4 o_Color;
void main() {
    vec4 c = MainTexel() * _Color * v_Color;
    if (_Fog > 0.5) c.rgb = ApplyFog(c.rgb, length(u_CameraPos - v_WorldPos));
    o_Color = c;
}
)";

// Soft round particles when no texture is given: the default texture is white,
// so the radial falloff gives the shape.
const char* ADDITIVE_FRAGMENT = R"(
in vec3 v_WorldPos;
in vec4 v_Color;
uniform vec4 _Color;
uniform float _SoftDisc;
out vec4 o_Color;
void main() {
    vec4 c = MainTexel() * _Color * v_Color;
    if (_SoftDisc > 0.5) {
        float r = length(v_UV * 2.0 - 1.0);
        c.a *= clamp(1.0 - r, 0.0, 1.0);
    }
    o_Color = vec4(c.rgb * c.a, c.a);
}
)";

const char* TRANSPARENT_FRAGMENT = R"(
in vec3 v_WorldPos;
in vec4 v_Color;
uniform vec4 _Color;
uniform float _SoftDisc;
uniform float _Fog;
uniform vec3 u_CameraPos;
out vec4 o_Color;
void main() {
    vec4 c = MainTexel() * _Color * v_Color;
    if (_SoftDisc > 0.5) {
        float r = length(v_UV * 2.0 - 1.0);
        c.a *= clamp(1.0 - r * r, 0.0, 1.0);
    }
    if (_Fog > 0.5) c.rgb = ApplyFog(c.rgb, length(u_CameraPos - v_WorldPos));
    o_Color = c;
}
)";

// A vertical gradient with a sun disc and halo; with "_SkyTex" set globally and
// "_SkyTexBlend" above 0, a panorama rotated by "_SkyRot" degrees is blended in.
// The sky's view rays are linear across the screen, so they are found per
// corner and interpolated; the sky is drawn at the far plane after the opaque
// geometry, so only pixels that still show sky are shaded.
const char* SKY_VERTEX = R"(
uniform mat4 u_InvViewProj;
out vec3 v_Ray;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec2 ndc = p * 2.0 - 1.0;
    vec4 farPoint = u_InvViewProj * vec4(ndc, 1.0, 1.0);
    vec4 nearPoint = u_InvViewProj * vec4(ndc, -1.0, 1.0);
    v_Ray = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// A vertical gradient with a sun disc and halo; with "_SkyTex" set globally and
// "_SkyTexBlend" above 0, a panorama rotated by "_SkyRot" degrees is blended in.
// A software rasteriser runs both sides of a branch, so the panorama's atan, asin
// and texture read would cost every sky pixel even when off: "Hidden/SkyGradient"
// is the same shader built without it, drawn while the blend is 0.
const char* SKY_FRAGMENT = R"(
in vec3 v_Ray;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
uniform float _Exponent;
uniform float _SunSize;
uniform float _SkyTexBlend;
uniform float _SkyRot;
uniform sampler2D _SkyTex;
uniform vec4 _SunDirection;
uniform vec4 _SunColor;
out vec4 o_Color;
void main() {
    vec3 dir = normalize(v_Ray);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, pow(h, max(_Exponent, 0.01)))
                      : mix(_HorizonColor.rgb, _BottomColor.rgb, clamp(-h * 4.0, 0.0, 1.0));
#if SKY_PANORAMA
    if (_SkyTexBlend > 0.0) {
        float yaw = atan(dir.x, dir.z) + radians(_SkyRot);
        vec2 uv = vec2(fract(yaw / 6.2831853), asin(clamp(h, -1.0, 1.0)) / 3.1415927 + 0.5);
        c = mix(c, texture(_SkyTex, uv).rgb, _SkyTexBlend);
    }
#endif
    float s = max(dot(dir, normalize(_SunDirection.xyz)), 0.0);
    float s2 = s * s;
    float s4 = s2 * s2;
    c += _SunColor.rgb * (smoothstep(1.0 - 0.0004 * _SunSize, 1.0, s) * 2.0 + s4 * s4 * s4 * 0.25);
    o_Color = vec4(c, 1.0);
}
)";

const char* UI_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform int u_AlphaMask;
out vec4 o_Color;
void main() {
    vec4 t = texture(_MainTex, v_UV);
    o_Color = u_AlphaMask == 1 ? vec4(v_Color.rgb, v_Color.a * t.a) : t * v_Color;
}
)";

const char* BLIT_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV); }
)";

const char* VIGNETTE_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Intensity;
uniform float _Smoothness;
uniform vec4 _Color;
out vec4 o_Color;
void main() {
    vec4 c = texture(_MainTex, v_UV);
    vec2 d = (v_UV - 0.5) * vec2(1.6, 1.0);
    float v = smoothstep(0.8, 0.8 - max(_Smoothness, 0.01), length(d));
    o_Color = vec4(mix(_Color.rgb, c.rgb, mix(1.0, v, _Intensity)), c.a);
}
)";

const char* COLOR_GRADE_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Exposure;
uniform float _Contrast;
uniform float _Saturation;
uniform vec4 _Tint;
out vec4 o_Color;
void main() {
    vec3 c = texture(_MainTex, v_UV).rgb * exp2(_Exposure) * _Tint.rgb;
    c = (c - 0.5) * _Contrast + 0.5;
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    o_Color = vec4(clamp(mix(vec3(grey), c, _Saturation), 0.0, 1.0), 1.0);
}
)";

const char* BLOOM_PREFILTER_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform vec4 u_MainTexelSize;
uniform float _Threshold;
out vec4 o_Color;
void main() {
    vec2 o = u_MainTexelSize.xy * 0.5;
    vec3 c = (texture(_MainTex, v_UV + vec2(-o.x, -o.y)).rgb + texture(_MainTex, v_UV + vec2(o.x, -o.y)).rgb +
              texture(_MainTex, v_UV + vec2(-o.x, o.y)).rgb + texture(_MainTex, v_UV + vec2(o.x, o.y)).rgb) * 0.25;
    float brightness = max(c.r, max(c.g, c.b));
    float knee = 0.25;
    float soft = clamp(brightness - _Threshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-4);
    float contribution = max(soft, brightness - _Threshold) / max(brightness, 1e-4);
    o_Color = vec4(c * contribution, 1.0);
}
)";

// Halves the size with a blur: the centre and four diagonal bilinear reads.
const char* BLOOM_DOWN_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform vec4 u_MainTexelSize;
out vec4 o_Color;
void main() {
    vec2 o = u_MainTexelSize.xy;
    vec3 c = texture(_MainTex, v_UV).rgb * 4.0;
    c += texture(_MainTex, v_UV + vec2(-o.x, -o.y)).rgb + texture(_MainTex, v_UV + vec2(o.x, -o.y)).rgb;
    c += texture(_MainTex, v_UV + vec2(-o.x, o.y)).rgb + texture(_MainTex, v_UV + vec2(o.x, o.y)).rgb;
    o_Color = vec4(c / 8.0, 1.0);
}
)";

// Doubles the size back with a tent over the nine texels round the pixel, so
// the glow has no blocks: four filtered reads half a texel off on the
// diagonals weigh those texels 1-2-1 by 1-2-1, as nine reads would.
const char* BLOOM_UP_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform vec4 u_MainTexelSize;
out vec4 o_Color;
void main() {
    vec2 o = u_MainTexelSize.xy * 0.5;
    vec3 b = texture(_MainTex, v_UV + o).rgb + texture(_MainTex, v_UV - o).rgb +
             texture(_MainTex, v_UV + vec2(o.x, -o.y)).rgb + texture(_MainTex, v_UV + vec2(-o.x, o.y)).rgb;
    o_Color = vec4(b * 0.25, 1.0);
}
)";

// The scene plus the glow: two reads a pixel at full size, the blur done small.
// The scene is as large as the target, so its texel is fetched as it is,
// without filtering (which a software rasteriser pays for at every pixel).
const char* BLOOM_COMPOSITE_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform sampler2D _BloomTex;
uniform float _Intensity;
out vec4 o_Color;
void main() {
    vec3 scene = texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0).rgb;
    o_Color = vec4(scene + texture(_BloomTex, v_UV).rgb * _Intensity, 1.0);
}
)";

// The composite with a following vignette folded in: one full-size pass instead
// of two. The sum is clamped first, as the in-between image would have been.
const char* BLOOM_COMPOSITE_VIGNETTE_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform sampler2D _BloomTex;
uniform float _Intensity;
uniform float _VignetteIntensity;
uniform float _VignetteSmoothness;
uniform vec4 _VignetteColor;
out vec4 o_Color;
void main() {
    vec3 scene = texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0).rgb;
    vec3 c = clamp(scene + texture(_BloomTex, v_UV).rgb * _Intensity, 0.0, 1.0);
    vec2 d = (v_UV - 0.5) * vec2(1.6, 1.0);
    float v = smoothstep(0.8, 0.8 - max(_VignetteSmoothness, 0.01), length(d));
    o_Color = vec4(mix(_VignetteColor.rgb, c, mix(1.0, v, _VignetteIntensity)), 1.0);
}
)";

Vector4 F(float _v) { return {_v, 0, 0, 0}; }
Vector4 C(float _r, float _g, float _b, float _a = 1.0f) { return {_r, _g, _b, _a}; }

ShaderDesc MeshShader(const char* _name, const char* _fragment, BlendMode _blend, int _queue) {
    ShaderDesc d;
    d.name = _name;
    d.kind = ShaderKind::Mesh;
    d.fragmentSource = std::string(FOG) + _fragment;
    d.blend = _blend;
    d.depthWrite = _blend == BlendMode::Opaque;
    d.renderQueue = _queue;
    d.floatsAndVectors = {{"_Color", C(1, 1, 1)}, {"_Fog", F(1)}};
    d.textures = {"_MainTex"};
    return d;
}

ShaderDesc EffectShader(const char* _name, const char* _fragment,
                        std::vector<std::pair<std::string, Vector4>> _defaults) {
    ShaderDesc d;
    d.name = _name;
    d.kind = ShaderKind::FullScreen;
    d.fragmentSource = _fragment;
    d.depthWrite = false;
    d.depthTest = false;
    d.cullBack = false;
    d.floatsAndVectors = std::move(_defaults);
    d.textures = {"_MainTex"};
    return d;
}

}  // namespace

const char* StandardVertexSource(ShaderKind _kind) {
    switch (_kind) {
        case ShaderKind::Mesh: return MESH_VERTEX;
        case ShaderKind::Ui: return UI_VERTEX;
        case ShaderKind::Sky:
        case ShaderKind::FullScreen: return FULLSCREEN_VERTEX;
    }
    return MESH_VERTEX;
}

std::string UntexturedShaderName(const std::string& _name) { return "Hidden/" + _name + " Untextured"; }

std::string UntexturedSource(const std::string& _fragment) { return "#define NO_MAIN_TEX\n" + _fragment; }

std::vector<ShaderDesc> BuiltinShaderDescs() {
    std::vector<ShaderDesc> out;
    ShaderDesc lit = MeshShader("Lit", LIT_FRAGMENT, BlendMode::Opaque, 2000);
    lit.floatsAndVectors.push_back({"_EmissionColor", C(0, 0, 0, 0)});
    lit.floatsAndVectors.push_back({"_Smooth", F(0)});
    lit.floatsAndVectors.push_back({"_Specular", F(0)});
    out.push_back(lit);
    out.push_back(MeshShader("Unlit", UNLIT_FRAGMENT, BlendMode::Opaque, 2000));
    ShaderDesc transparent = MeshShader("Transparent", TRANSPARENT_FRAGMENT, BlendMode::Alpha, 3000);
    transparent.cullBack = false;
    transparent.floatsAndVectors.push_back({"_SoftDisc", F(0)});
    out.push_back(transparent);
    ShaderDesc additive = MeshShader("Additive", ADDITIVE_FRAGMENT, BlendMode::Additive, 3000);
    additive.cullBack = false;
    additive.floatsAndVectors.push_back({"_SoftDisc", F(0)});
    out.push_back(additive);

    // The untextured twins of the mesh shaders that read "_MainTex".
    for (size_t i = 0, meshShaders = out.size(); i < meshShaders; ++i) {
        if (out[i].textures.empty() || out[i].textures[0] != "_MainTex") continue;
        ShaderDesc twin = out[i];
        twin.name = UntexturedShaderName(out[i].name);
        twin.fragmentSource = UntexturedSource(out[i].fragmentSource);
        out.push_back(twin);
    }

    ShaderDesc sky;
    sky.name = "Sky";
    sky.kind = ShaderKind::Sky;
    sky.vertexSource = SKY_VERTEX;
    sky.fragmentSource = std::string("#define SKY_PANORAMA 1\n") + SKY_FRAGMENT;
    sky.depthWrite = false;
    sky.depthTest = true;
    sky.cullBack = false;
    sky.renderQueue = 1000;
    sky.floatsAndVectors = {{"_TopColor", C(0.18f, 0.38f, 0.72f)},   {"_HorizonColor", C(0.72f, 0.82f, 0.9f)},
                            {"_BottomColor", C(0.2f, 0.3f, 0.38f)}, {"_Exponent", F(0.6f)},
                            {"_SunSize", F(1)},                      {"_SkyTexBlend", F(0)}};
    out.push_back(sky);
    ShaderDesc gradient = sky;
    gradient.name = "Hidden/SkyGradient";
    gradient.fragmentSource = std::string("#define SKY_PANORAMA 0\n") + SKY_FRAGMENT;
    out.push_back(gradient);

    ShaderDesc ui;
    ui.name = "UI";
    ui.kind = ShaderKind::Ui;
    ui.fragmentSource = UI_FRAGMENT;
    ui.blend = BlendMode::Alpha;
    ui.depthWrite = false;
    ui.depthTest = false;
    ui.cullBack = false;
    ui.textures = {"_MainTex"};
    out.push_back(ui);

    out.push_back(EffectShader("Hidden/Blit", BLIT_FRAGMENT, {}));
    out.push_back(EffectShader("ImageEffect/Vignette", VIGNETTE_FRAGMENT,
                               {{"_Intensity", F(0.6f)}, {"_Smoothness", F(0.45f)}, {"_Color", C(0, 0, 0)}}));
    out.push_back(EffectShader("ImageEffect/ColorGrade", COLOR_GRADE_FRAGMENT,
                               {{"_Exposure", F(0)}, {"_Contrast", F(1)}, {"_Saturation", F(1)}, {"_Tint", C(1, 1, 1)}}));
    out.push_back(EffectShader("Hidden/BloomPrefilter", BLOOM_PREFILTER_FRAGMENT, {{"_Threshold", F(0.8f)}}));
    out.push_back(EffectShader("Hidden/BloomDown", BLOOM_DOWN_FRAGMENT, {}));
    out.push_back(EffectShader("Hidden/BloomUp", BLOOM_UP_FRAGMENT, {}));
    ShaderDesc composite = EffectShader("Hidden/BloomComposite", BLOOM_COMPOSITE_FRAGMENT, {{"_Intensity", F(1)}});
    composite.textures.push_back("_BloomTex");
    out.push_back(composite);
    ShaderDesc withVignette = EffectShader("Hidden/BloomCompositeVignette", BLOOM_COMPOSITE_VIGNETTE_FRAGMENT,
                                           {{"_Intensity", F(1)},
                                            {"_VignetteIntensity", F(0.6f)},
                                            {"_VignetteSmoothness", F(0.45f)},
                                            {"_VignetteColor", C(0, 0, 0)}});
    withVignette.textures.push_back("_BloomTex");
    out.push_back(withVignette);
    return out;
}

}  // namespace engine
