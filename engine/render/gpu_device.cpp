/*
 * Judges a shader by its text alone: the fragment source must contain "main", and a failure is
 * marked on the shader so later calls repeat it.
 */
#include "engine/render/gpu_device.h"

#include "engine/core/log.h"
#include "engine/render/shader.h"

namespace engine {

bool NullGpuDevice::CompileShader(Shader& _shader) {
    if (_shader.gpuTried) return !_shader.IsFailed();
    _shader.gpuTried = true;
    if (_shader.GetDesc().fragmentSource.find("main") != std::string::npos) return true;
    Log::Info("Shader", _shader.GetName() + " has no fragment stage to compile");
    _shader.MarkFailed();
    return false;
}

}  // namespace engine
