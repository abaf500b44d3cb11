/*
 * Chooses the assets folder from up to three sources, without checking that it exists.
 */
#include "engine/platform/native_paths.h"

#include <cstdlib>
#include <filesystem>

namespace engine {

std::string FindNativeAssetsRoot() {
    // A variable set to an empty string counts as unset.
    if (const char* env = std::getenv("VELMORA_ASSETS"); env && *env) return env;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && exe.has_parent_path()) return (exe.parent_path() / "assets").string();
    return "assets";
}

}  // namespace engine
