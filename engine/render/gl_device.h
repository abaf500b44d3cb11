// The OpenGL device: every GL call of the engine's renderer sits behind it (and
// in the desktop backend, which makes the context). One GLSL source serves
// "#version 330 core" and "#version 300 es". Internal to engine/render and the
// backends.
#pragma once

#include <memory>

#include "engine/render/gpu_device.h"

namespace engine {

// Sets up the shared buffers on the GL context current on this thread.
std::unique_ptr<GpuDevice> CreateGlDevice();

}  // namespace engine
