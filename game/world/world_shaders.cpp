#include "game/world/world_shaders.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/render/shader.h"

namespace world {

namespace {

using engine::Vector4;

// Linear fog towards the horizon, as the engine's own shaders do it.
const char* FOG = R"(
uniform vec4 _FogColor;
uniform vec4 _FogParams;
float FogAmount(float _distance) {
    if (_FogParams.z < 0.5) return 0.0;
    return clamp((_distance - _FogParams.x) / max(_FogParams.y - _FogParams.x, 0.001), 0.0, 1.0) * _FogColor.a;
}
)";

// A software rasteriser works out a pixel's uniform arithmetic (a product of
// two colours, say) again for every pixel. So the vertex stages below work out
// what depends on the material and the light alone and hand it to the pixels
// as flat values, which cost them nothing; the pixels do only what varies.

// The view ray through each corner of one screen-covering triangle, at the far
// plane, and the sky's and sun's constants.
const char* SKY_VERTEX = R"(
uniform mat4 u_InvViewProj;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform float _SunSize;
uniform float _HaloStrength;
uniform float _PanoramaTop;
uniform float _SkyRot;
uniform vec4 _SunColor;
out vec3 v_Ray;
flat out vec3 v_Rise;
flat out vec2 v_Disc;
flat out vec3 v_DiscColor;
flat out vec3 v_HaloColor;
flat out vec2 v_Panorama;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec2 ndc = p * 2.0 - 1.0;
    vec4 farPoint = u_InvViewProj * vec4(ndc, 1.0, 1.0);
    vec4 nearPoint = u_InvViewProj * vec4(ndc, -1.0, 1.0);
    v_Ray = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    v_Rise = _TopColor.rgb - _HorizonColor.rgb;
    // The disc's edge runs from 1 - 0.00012 size to 1 - 0.00006 size in the cosine to the sun.
    v_Disc = vec2(1.0 - 0.00012 * _SunSize, 1.0 / max(0.00006 * _SunSize, 1e-7));
    v_DiscColor = _SunColor.rgb * 3.0;
    v_HaloColor = _SunColor.rgb * _HaloStrength;
    v_Panorama = vec2(1.0 / max(_PanoramaTop, 0.001), _SkyRot / 360.0);
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// A blue afternoon gradient, the panorama's distant cloud banks laid round the
// horizon (turned by "_SkyRot" degrees), and the sun: a hard disc in a warm halo.
// The panorama's rows are linear in the ray's height, which spares an asin.
// "_SunDirection" comes normalised from the renderer.
const char* SKY_FRAGMENT = R"(
in vec3 v_Ray;
flat in vec3 v_Rise;
flat in vec2 v_Disc;
flat in vec3 v_DiscColor;
flat in vec3 v_HaloColor;
flat in vec2 v_Panorama;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
uniform sampler2D _SkyTex;
uniform vec4 _SunDirection;
out vec4 o_Color;
void main() {
    vec3 dir = v_Ray * inversesqrt(dot(v_Ray, v_Ray));
    float h = dir.y;
    vec3 c = _HorizonColor.rgb + v_Rise * sqrt(clamp(h, 0.0, 1.0));
    c = mix(c, _BottomColor.rgb, clamp(-h * 6.0, 0.0, 1.0));
#if SKY_PANORAMA
    float pseudo = dir.x / (abs(dir.x) + abs(dir.z) + 1e-5);
    float u = fract((dir.z >= 0.0 ? pseudo : 2.0 * sign(dir.x) - pseudo) * 0.25 + v_Panorama.y);
    float v = clamp(h * v_Panorama.x, 0.0, 1.0);
    vec4 bank = texture(_SkyTex, vec2(u, v));
    c = mix(c, bank.rgb, bank.a);
#endif
    // The halo is out of sight (under a two-hundredth) more than 53 degrees
    // from the sun, so the rest of the sky skips it.
    float s = dot(dir, _SunDirection.xyz);
    if (s > 0.6) {
        float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s64 = s16 * s16 * s16 * s16;
        float t = clamp((s - v_Disc.x) * v_Disc.y, 0.0, 1.0);
        c += v_DiscColor * (t * t * (3.0 - 2.0 * t)) + v_HaloColor * (s8 * 0.12 + s64 * 0.35);
    }
    o_Color = vec4(c, 1.0);
}
)";

// Per-vertex parts of the sea and the clouds: the texture coordinates, the
// vector to the camera (linear over a triangle, so exact once a pixel
// normalises it), the haze and how calm the waves look at that distance, and
// for the clouds their colours with the haze and the light in them. Their
// meshes are fine enough for these to vary linearly across a triangle.
const char* SURFACE_VERTEX = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 4) in mat4 a_Model;
uniform mat4 u_ViewProj;
uniform vec3 u_CameraPos;
uniform vec4 _FogColor;
uniform vec4 _FogParams;
uniform vec4 _Time;
uniform vec4 _SunColor;
uniform vec4 _AmbientColor;
#if OCEAN
uniform float _WaveScale;
uniform float _WaveStrength;
uniform vec4 _DeepColor;
uniform vec4 _ReflectHorizon;
uniform vec4 _ReflectZenith;
uniform vec4 _FoamColor;
out vec2 v_UV;
out vec3 v_ToCamera;
out float v_Haze;
out float v_Calm;
out float v_Lod;
flat out vec3 v_WaterBase;
flat out vec3 v_WaterLit;
flat out vec3 v_SkyRise;
flat out vec4 v_Foam;
#else
uniform float _CloudSize;
uniform vec4 _CloudEdge;
uniform vec4 _Wind;
uniform vec4 _Color;
uniform vec4 _ShadeColor;
out vec2 v_UV;
out vec3 v_Base;
out vec3 v_Edge;
out vec3 v_Fog;
out float v_Alpha;
flat out vec2 v_Cover;
#endif
void main() {
    vec4 world = a_Model * vec4(a_Position, 1.0);
    vec3 toCamera = u_CameraPos - world.xyz;
    float dist = length(toCamera);
    float haze = _FogParams.z < 0.5 ? 0.0 : clamp((dist - _FogParams.x) / max(_FogParams.y - _FogParams.x, 0.001), 0.0, 1.0);
    haze *= _FogColor.a;
#if OCEAN
    v_ToCamera = toCamera;
    v_Haze = haze;
    // The wave strength rides along, so the pixels scale the slopes once.
    v_Calm = _WaveStrength / (1.0 + dist * 0.0012);
    // The wave texture's mip level, worked out here rather than from each
    // pixel's derivatives: one pixel spans about dist / 330 world units (more
    // where the view grazes the sea), and the texture has 256 texels a tile.
    float texelsPerPixel = dist * 0.003 * 256.0 / _WaveScale / max(abs(toCamera.y) / max(dist, 1.0), 0.08);
    v_Lod = log2(max(texelsPerPixel, 1.0));
    v_UV = world.xz / _WaveScale + _Time.x * vec2(0.011, 0.006);
    // The water lit by the sky, and what the sun adds on a face turned to it.
    vec3 lit = _DeepColor.rgb * _SunColor.rgb;
    v_WaterBase = _DeepColor.rgb * _AmbientColor.rgb + lit * 0.35;
    v_WaterLit = lit * 0.65;
    v_SkyRise = _ReflectZenith.rgb - _ReflectHorizon.rgb;
    v_Foam = vec4(_FoamColor.rgb, _FoamColor.a);
#else
    // Tops seen from above are the cloud's colour; undersides seen from below
    // shade towards grey, the more so where the cloud is thick (the pixel's
    // cover a): mix(shade, colour, 0.75 - 0.4 a) = base + a edge.
    vec3 light = (_AmbientColor.rgb + _SunColor.rgb * 0.75) * (1.0 - haze);
    bool below = toCamera.y < 0.0;
    vec3 span = _Color.rgb - _ShadeColor.rgb;
    v_Base = (below ? _ShadeColor.rgb + span * 0.75 : _Color.rgb) * light;
    v_Edge = (below ? span * -0.4 : vec3(0.0)) * light;
    v_Fog = _FogColor.rgb * haze;
    // The layer fades out into the haze.
    v_Alpha = _Color.a * (1.0 - haze * haze);
    v_UV = (world.xz + _Wind.xy * _Time.x) / max(_CloudSize, 1.0);
    // Where the edge starts, and one over its width.
    v_Cover = vec2(_CloudEdge.x, 1.0 / max(_CloudEdge.y - _CloudEdge.x, 0.001));
#endif
    gl_Position = u_ViewProj * world;
}
)";

// The sea: scrolling wave slopes bend the normal; the water's own deep colour
// gives way to the reflected sky as the view grazes the surface towards the
// horizon; the sun throws a path of glints towards the viewer from its side of
// the sky. Waves calm with distance so the far sea does not flicker.
const char* OCEAN_FRAGMENT = R"(
in vec2 v_UV;
in vec3 v_ToCamera;
in float v_Haze;
in float v_Calm;
in float v_Lod;
flat in vec3 v_WaterBase;
flat in vec3 v_WaterLit;
flat in vec3 v_SkyRise;
flat in vec4 v_Foam;
uniform sampler2D _WaveTex;
uniform vec4 _ReflectHorizon;
uniform float _Sparkle;
uniform vec4 _SunDirection;
uniform vec4 _SunColor;
out vec4 o_Color;
void main() {
    vec4 w = textureLod(_WaveTex, v_UV, v_Lod);
    vec3 view = v_ToCamera * inversesqrt(dot(v_ToCamera, v_ToCamera));
    // The normal is (slope.x, ny, slope.y). The slopes are small (under a
    // quarter), so a second-order height keeps it within a fraction of a
    // percent of unit length without a square root. Only its products with
    // the view and the sun are needed, and the reflection's height.
    vec2 slope = (w.rg - 0.5) * v_Calm;
    float ny = 1.0 - 0.5 * dot(slope, slope);
    float nv = ny * view.y + dot(slope, view.xz);
    float ns = ny * _SunDirection.y + dot(slope, _SunDirection.xz);
    float f = 1.0 - clamp(nv, 0.0, 1.0);
    float f2 = f * f;
    float fresnel = 0.03 + 0.97 * f2 * f2 * f;
    // The reflection r = 2(n.v)n - v: its height picks the sky it mirrors.
    float reflectedHeight = 2.0 * nv * ny - view.y;
    vec3 sky = _ReflectHorizon.rgb + v_SkyRise * clamp(reflectedHeight * 2.5, 0.0, 1.0);
    vec3 water = v_WaterBase + v_WaterLit * max(ns, 0.0);
    water = mix(water, v_Foam.rgb, w.b * v_Foam.a);
    vec3 c = mix(water, sky, fresnel);
    // Glints only where the reflection points near the sun (0.8^32 is already
    // below a thousandth), so most of the sea skips the powers.
    float s = 2.0 * nv * ns - dot(view, _SunDirection.xyz);
    if (s > 0.8) {
        float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s256 = s32 * s32 * s32 * s32;
        c += _SunColor.rgb * (s256 * s256 * _Sparkle + s32 * 0.05);
    }
    o_Color = vec4(mix(c, _FogColor.rgb, v_Haze), 1.0);
}
)";

// The cloud layer: the global cover texture in tiles of "_CloudSize" world units,
// drifting with the wind; "_CloudEdge" x and y are the cover values where a
// cloud's edge starts and where it turns solid. Tops are sunlit, undersides seen
// from below are grey, and the layer fades into the haze with distance. The
// quality build reads the texture's detailed cover, with broken edges, and its
// sunlight, which shades the thick cores and lights the rims facing the sun;
// both builds read the texture once.
const char* CLOUD_FRAGMENT = R"(
in vec2 v_UV;
in vec3 v_Base;
in vec3 v_Edge;
in vec3 v_Fog;
in float v_Alpha;
flat in vec2 v_Cover;
uniform sampler2D _CloudTex;
out vec4 o_Color;
void main() {
    vec4 t = texture(_CloudTex, v_UV);
#if CLOUD_DETAIL
    float cover = t.g;
    float light = 0.45 + 0.75 * t.b;
#else
    float cover = t.r;
    float light = 0.6 + 0.4 * t.r;
#endif
    float a = clamp((cover - v_Cover.x) * v_Cover.y, 0.0, 1.0);
    // Clear sky between the clouds: no colour to work out and nothing to blend.
    if (a <= 0.0) discard;
    a = a * a * (3.0 - 2.0 * a);
    o_Color = vec4((v_Base + v_Edge * a) * light + v_Fog, a * v_Alpha);
}
)";

// Foam behind a ship: its texture runs aft along the wake (uv.y) and the foam
// thins towards the wake's sides and its far end.
const char* WAKE_FRAGMENT = R"(
in vec2 v_UV;
in vec3 v_WorldPos;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Flow;
uniform vec4 _Time;
uniform vec3 u_CameraPos;
out vec4 o_Color;
void main() {
    float foam = texture(_MainTex, vec2(v_UV.x, v_UV.y * 3.0 - _Time.x * _Flow)).r;
    float across = 1.0 - abs(v_UV.x * 2.0 - 1.0);
    float along = 1.0 - v_UV.y;
    float a = clamp(foam * 1.6 - 0.35, 0.0, 1.0) * across * along * along * _Color.a;
    vec3 c = mix(_Color.rgb, _FogColor.rgb, FogAmount(length(u_CameraPos - v_WorldPos)));
    o_Color = vec4(c, a);
}
)";

// Rain on the lens: columns of drops running down at their own paces, each
// leaving a wet, beaded streak above it, over a scatter of still beads. Every
// drop bends the picture behind it like a small lens ("_Distortion"); the pass
// also greys the image a touch, as the light inside a cloud does.
const char* LENS_RAIN_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Strength;
uniform float _Speed;
uniform float _Distortion;
uniform vec4 _Time;
out vec4 o_Color;
float Hash(float _n) { return fract(sin(_n * 91.3458) * 47453.5453); }
// One layer of running drops: returns the lens offset in xy and the wetness in z.
vec3 RunningDrops(vec2 _uv, float _columns, float _seed) {
    float column = floor(_uv.x * _columns);
    float h = Hash(column + _seed);
    float fall = fract(_Time.x * _Speed * (0.12 + 0.25 * h) + h * 7.0);
    float x = fract(_uv.x * _columns) - 0.5 + 0.18 * sin(_uv.y * 23.0 + h * 6.0);
    float y = (_uv.y - (1.1 - fall * 1.3)) * _columns * 0.5625;
    float drop = smoothstep(0.3, 0.12, length(vec2(x, y * 0.8)));
    float above = clamp(y, 0.0, 6.0);
    float streak = smoothstep(0.12, 0.02, abs(x)) * step(0.0, y) * (1.0 - above / 6.0);
    float beads = streak * smoothstep(0.35, 0.1, abs(fract(y * 1.5) - 0.5));
    float on = step(0.35, h);
    vec2 offset = vec2(x, y * 0.5) * (drop + beads * 0.5) * on;
    return vec3(offset, (drop + streak * 0.4) * on);
}
void main() {
    vec2 uv = v_UV;
    vec3 a = RunningDrops(uv, 26.0, 0.0);
    vec3 b = RunningDrops(uv + vec2(0.013, 0.0), 41.0, 17.0);
    vec2 cell = floor(uv * vec2(64.0, 36.0));
    float bead = step(0.86, Hash(cell.x * 57.0 + cell.y * 113.0));
    vec2 inCell = fract(uv * vec2(64.0, 36.0)) - 0.5;
    float still = bead * smoothstep(0.35, 0.1, length(inCell));
    vec2 offset = ((a.xy + b.xy * 0.7) * 0.06 + inCell * still * 0.02) * _Distortion * _Strength;
    vec3 c = texture(_MainTex, uv - offset).rgb;
    float wet = clamp(a.z + b.z * 0.7 + still * 0.5, 0.0, 1.0) * _Strength;
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(c, vec3(grey) * 1.05 + 0.04, 0.25 * _Strength) + wet * 0.06;
    o_Color = vec4(c, 1.0);
}
)";

const char* POST_PROCESSING_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _GlobalCamExposure;
uniform float _GlobalCamContrast;
uniform float _GlobalCamGrayscale;
out vec4 o_Color;
void main() {
    vec3 c = texture(_MainTex, v_UV).rgb * exp2(_GlobalCamExposure);
    c = (c - 0.5) * _GlobalCamContrast + 0.5;
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    o_Color = vec4(clamp(mix(c, vec3(grey), _GlobalCamGrayscale), 0.0, 1.0), 1.0);
}
)";

// Ten reads along the line to "_Center"; the blur grows with the distance from it.
const char* RADIAL_BLUR_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Strength;
uniform vec4 _Center;
out vec4 o_Color;
void main() {
    vec2 stride = (_Center.xy - v_UV) * (0.011 * _Strength);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 10; ++i) sum += texture(_MainTex, v_UV + stride * float(i)).rgb;
    o_Color = vec4(sum * 0.1, 1.0);
}
)";

const char* BRIGHTNESS_FRAGMENT = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Brightness;
uniform float _Contrast;
out vec4 o_Color;
void main() {
    vec3 c = texture(_MainTex, v_UV).rgb * _Brightness;
    o_Color = vec4(clamp((c - 0.5) * _Contrast + 0.5, 0.0, 1.0), 1.0);
}
)";

Vector4 F(float _v) { return {_v, 0.0f, 0.0f, 0.0f}; }
Vector4 C(float _r, float _g, float _b, float _a = 1.0f) { return {_r, _g, _b, _a}; }

engine::ShaderDesc MeshShader(const char* _name, std::string _fragment, engine::BlendMode _blend, int _queue,
                              std::vector<std::string> _textures) {
    engine::ShaderDesc d;
    d.name = _name;
    d.kind = engine::ShaderKind::Mesh;
    d.fragmentSource = std::string(FOG) + _fragment;
    d.blend = _blend;
    d.depthWrite = _blend == engine::BlendMode::Opaque;
    d.cullBack = _blend == engine::BlendMode::Opaque;
    d.renderQueue = _queue;
    d.textures = std::move(_textures);
    return d;
}

engine::ShaderDesc EffectShader(const char* _name, const char* _fragment, std::vector<std::pair<std::string, Vector4>> _defaults) {
    engine::ShaderDesc d;
    d.name = _name;
    d.kind = engine::ShaderKind::FullScreen;
    d.fragmentSource = _fragment;
    d.depthWrite = false;
    d.depthTest = false;
    d.cullBack = false;
    d.floatsAndVectors = std::move(_defaults);
    d.textures = {"_MainTex"};
    return d;
}

engine::ShaderDesc SkyShader(bool _panorama) {
    engine::ShaderDesc d;
    d.name = _panorama ? SKY_SHADER : PLAIN_SKY_SHADER;
    d.kind = engine::ShaderKind::Sky;
    d.vertexSource = SKY_VERTEX;
    d.fragmentSource = std::string(_panorama ? "#define SKY_PANORAMA 1\n" : "#define SKY_PANORAMA 0\n") + SKY_FRAGMENT;
    d.depthWrite = false;
    d.cullBack = false;
    d.floatsAndVectors = {{"_TopColor", C(0.2f, 0.42f, 0.74f)}, {"_HorizonColor", C(0.85f, 0.86f, 0.84f)},
                          {"_BottomColor", C(0.5f, 0.6f, 0.66f)}, {"_SunSize", F(1.0f)},
                          {"_HaloStrength", F(1.0f)},           {"_PanoramaTop", F(0.3f)}};
    return d;
}

std::vector<engine::ShaderDesc> WorldShaderDescs() {
    using engine::BlendMode;
    std::vector<engine::ShaderDesc> out;
    out.push_back(SkyShader(true));
    out.push_back(SkyShader(false));

    engine::ShaderDesc ocean = MeshShader(OCEAN_SHADER, OCEAN_FRAGMENT, BlendMode::Opaque, 2000, {"_WaveTex"});
    ocean.vertexSource = std::string("#define OCEAN 1\n") + SURFACE_VERTEX;
    ocean.floatsAndVectors = {{"_DeepColor", C(0.02f, 0.12f, 0.22f)},     {"_ReflectHorizon", C(0.8f, 0.84f, 0.86f)},
                              {"_ReflectZenith", C(0.25f, 0.45f, 0.7f)},  {"_FoamColor", C(0.8f, 0.86f, 0.9f, 0.5f)},
                              {"_WaveScale", F(120.0f)},                  {"_WaveStrength", F(0.5f)},
                              {"_Sparkle", F(4.0f)}};
    out.push_back(ocean);

    for (bool detail : {false, true}) {
        engine::ShaderDesc clouds = MeshShader(detail ? CLOUDS_HQ_SHADER : CLOUDS_SHADER,
                                               std::string(detail ? "#define CLOUD_DETAIL 1\n" : "#define CLOUD_DETAIL 0\n") +
                                                   CLOUD_FRAGMENT,
                                               BlendMode::Alpha, 3000, {});
        clouds.vertexSource = std::string("#define OCEAN 0\n") + SURFACE_VERTEX;
        clouds.floatsAndVectors = {{"_Color", C(1.0f, 1.0f, 1.0f)},
                                   {"_ShadeColor", C(0.62f, 0.66f, 0.72f)},
                                   {"_Wind", C(6.0f, 2.5f, 0.004f, -0.002f)}};
        out.push_back(clouds);
    }

    // Drawn right after the sea, on it, so it needs no depth test (which would
    // flicker against the sea far away) and everything else covers it.
    engine::ShaderDesc wake = MeshShader(WAKE_SHADER, WAKE_FRAGMENT, BlendMode::Alpha, 1995, {"_MainTex"});
    wake.depthTest = false;
    wake.floatsAndVectors = {{"_Color", C(0.9f, 0.94f, 0.96f, 0.8f)}, {"_Flow", F(0.3f)}};
    out.push_back(wake);

    out.push_back(EffectShader(LENS_RAIN_SHADER, LENS_RAIN_FRAGMENT,
                               {{"_Strength", F(0.0f)}, {"_Speed", F(1.0f)}, {"_Distortion", F(1.0f)}}));
    out.push_back(EffectShader(POST_PROCESSING_SHADER, POST_PROCESSING_FRAGMENT,
                               {{"_GlobalCamExposure", F(0.0f)}, {"_GlobalCamContrast", F(1.0f)}, {"_GlobalCamGrayscale", F(0.0f)}}));
    out.push_back(EffectShader(RADIAL_BLUR_SHADER, RADIAL_BLUR_FRAGMENT, {{"_Strength", F(0.0f)}, {"_Center", C(0.5f, 0.5f, 0.0f, 0.0f)}}));
    out.push_back(EffectShader(BRIGHTNESS_SHADER, BRIGHTNESS_FRAGMENT, {{"_Brightness", F(1.0f)}, {"_Contrast", F(1.0f)}}));
    return out;
}

}  // namespace

void RegisterWorldShaders() {
    // Registering again would throw the compiled programs away at every battle.
    const std::vector<std::string> known = engine::Shader::GetNames();
    for (engine::ShaderDesc& d : WorldShaderDescs()) {
        bool registered = false;
        for (const std::string& name : known) registered = registered || name == d.name;
        if (!registered) engine::Shader::Register(std::move(d));
    }
}

}  // namespace world
