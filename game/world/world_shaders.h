// The shaders of the battle's world and of the game's screen effects, written
// here beside the components that feed them and registered with the engine's
// shader registry under these names (once per run; later calls keep the
// compiled programs). Every source compiles as GLSL 330 core and 300 es.
//
// Globals they read: "_SkyTex"/"_SkyRot" (sky), "_CloudTex"/"_CloudSize"/
// "_CloudEdge" (clouds), and the renderer's "_SunDirection", "_SunColor",
// "_AmbientColor", "_FogColor", "_FogParams" and "_Time".
#pragma once

namespace world {

inline constexpr const char* SKY_SHADER = "World/Sky";
// The same sky without the panorama of cloud banks (it never reads "_SkyTex").
inline constexpr const char* PLAIN_SKY_SHADER = "World/SkyPlain";
inline constexpr const char* OCEAN_SHADER = "World/Ocean";
inline constexpr const char* CLOUDS_SHADER = "World/Clouds";
inline constexpr const char* CLOUDS_HQ_SHADER = "World/CloudsHQ";
inline constexpr const char* WAKE_SHADER = "World/Wake";
inline constexpr const char* LENS_RAIN_SHADER = "World/LensRain";
inline constexpr const char* POST_PROCESSING_SHADER = "World/PostProcessing";
inline constexpr const char* RADIAL_BLUR_SHADER = "World/RadialBlur";
inline constexpr const char* BRIGHTNESS_SHADER = "World/Brightness";

void RegisterWorldShaders();

}  // namespace world
