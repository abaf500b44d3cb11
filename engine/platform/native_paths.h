// Where a native program (desktop or headless, not the browser) finds its
// assets: the folder the environment variable VELMORA_ASSETS names, else the
// folder "assets" next to the running executable (read from /proc/self/exe),
// else "assets" in the working directory.
#pragma once

#include <string>

namespace engine {

std::string FindNativeAssetsRoot();

}  // namespace engine
