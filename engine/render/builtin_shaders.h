// The engine's own shaders, as GLSL bodies without a version line (the backend
// adds "#version 330 core" or "#version 300 es"). Internal to engine/render.
#pragma once

#include <string>
#include <vector>

#include "engine/render/shader.h"

namespace engine {

// Standard vertex stages, picked by a shader's kind when it brings none.
const char* StandardVertexSource(ShaderKind _kind);
std::vector<ShaderDesc> BuiltinShaderDescs();
// A mesh shader's twin without the "_MainTex" read: its name, and its source
// made from the original's (how the backend knows the twin still matches).
std::string UntexturedShaderName(const std::string& _name);
std::string UntexturedSource(const std::string& _fragment);

}  // namespace engine
