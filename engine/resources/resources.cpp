/*
 * Turns asset paths without extension into decoded audio clips. LoadAudioClip checks the path,
 * joins it to the assets root, looks in the current engine's cache and then tries the files on
 * disk. A refused path, a missing file and a damaged one all give an empty clip, which is not
 * cached, so the next call tries again. The root is looked up on first use unless set beforehand.
 * The arriving flag is shared by the whole process, while root and cache belong to one engine.
 */
#include "engine/resources/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/platform/backend.h"
#include "engine/platform/native_paths.h"
#include "engine/resources/audio_decoders.h"
#include "engine/scene/services.h"

namespace engine {

namespace {

ResourceCache& State() { return Services::Current().Resources(); }

// Whether the late files are still on their way; see resources.h.
bool assetsArriving = false;

// The backend's, or with none (tests, tools) where a native program keeps them.
std::string FindDefaultRoot() {
    if (const Backend* backend = Services::Current().backend) return backend->GetAssetsRoot();
    return FindNativeAssetsRoot();
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadFile(const std::string& _path, std::vector<uint8_t>& _bytes) {
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(_path, error)) return ReadResult::Missing;
    std::ifstream file(_path, std::ios::binary);
    if (!file) return ReadResult::Failed;
    _bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal, so only bad(), a real read error, counts as failure.
    return file.bad() ? ReadResult::Failed : ReadResult::Ok;
}

// "ui/click" gives "click"; a path ending in a slash gives an empty name.
std::string BaseName(std::string_view _path) {
    const size_t slash = _path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? _path : _path.substr(slash + 1));
}

// Decodes one candidate file; false when it does not exist.
bool TryLoad(const std::string& _file, std::string_view _shownPath, const std::string& _name, AudioClipPtr& _clip) {
    std::vector<uint8_t> bytes;
    const ReadResult read = ReadFile(_file, bytes);
    // Only a missing file returns false and lets the caller try the next extension. One that
    // exists but cannot be read or decoded returns true with an empty clip, so a damaged .wav is
    // not covered up by an .ogg beside it.
    if (read == ReadResult::Missing) return false;
    DecodedAudio decoded;
    // Stands when reading failed, since no decoder then runs to replace it.
    std::string error = "could not be read";
    const bool isWav = _file.size() >= 4 && _file.compare(_file.size() - 4, 4, ".wav") == 0;
    const bool ok = read == ReadResult::Ok &&
                    (isWav ? DecodeWav(bytes, decoded, error) : DecodeOgg(bytes, decoded, error));
    if (!ok) {
        // The last four characters are the extension, so _file must be at least that long;
        // LoadAudioClip always appends one.
        Log::Info("Resources", "damaged audio file " + std::string(_shownPath) + _file.substr(_file.size() - 4) +
                                   ": " + error);
        _clip = AudioClip::CreateEmpty(_name);
        return true;
    }
    _clip = AudioClip::Create(_name, decoded.channels, decoded.frequency, std::move(decoded.samples));
    return true;
}

}  // namespace

void Resources::SetAssetsRoot(std::string _path) {
    ResourceCache& state = State();
    state.root = std::move(_path);
    // An empty path means unknown, so the next GetAssetsRoot searches for the default again.
    state.rootKnown = !state.root.empty();
}

const std::string& Resources::GetAssetsRoot() {
    ResourceCache& state = State();
    if (!state.rootKnown) {
        state.root = FindDefaultRoot();
        state.rootKnown = true;
    }
    return state.root;
}

bool Resources::IsSafeRelativePath(std::string_view _relative) {
    if (_relative.empty() || _relative.front() == '/' || _relative.front() == '\\') return false;
    if (_relative.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // Compares whole segments, split at either slash: "a/../b" is refused, while "a..b" passes.
    // With a trailing slash, start equals the size and the last segment is simply empty.
    while (start <= _relative.size()) {
        size_t end = _relative.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = _relative.size();
        if (_relative.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// An empty result means refusal; an accepted path always contains at least the joining slash, so
// callers can test for empty.
std::string Resources::ResolvePath(std::string_view _relative) {
    if (!IsSafeRelativePath(_relative)) {
        Log::Info("Resources", "refused a path outside the assets folder: " + std::string(_relative));
        return {};
    }
    return GetAssetsRoot() + "/" + std::string(_relative);
}

void Resources::SetAssetsArriving(bool _arriving) {
    // Logs only on the change from true to false, so repeated calls stay quiet.
    if (assetsArriving && !_arriving) Log::Info("Resources", "no more assets are on their way");
    assetsArriving = _arriving;
}

bool Resources::AreAssetsArriving() { return assetsArriving; }

AudioClipPtr Resources::LoadAudioClip(std::string_view _path) {
    const std::string name = BaseName(_path);
    const std::string base = ResolvePath(_path);
    if (base.empty()) return AudioClip::CreateEmpty(name);
    ResourceCache& state = State();
    // The key is the full path without extension, so one entry serves either format, and clips
    // from different roots stay apart.
    if (auto it = state.clips.find(base); it != state.clips.end()) return it->second;
    for (const char* extension : {".wav", ".ogg"}) {
        AudioClipPtr clip;
        if (!TryLoad(base + extension, _path, name, clip)) continue;
        if (!clip->IsEmpty()) state.clips.emplace(base, clip);
        return clip;
    }
    // While files are still arriving, a missing one may yet turn up, so it is not reported.
    if (!assetsArriving) Log::Info("Resources", "audio clip not found: " + std::string(_path));
    return AudioClip::CreateEmpty(name);
}

void Resources::UnloadAudioClip(const AudioClipPtr& _clip) {
    if (!_clip) return;
    auto& clips = State().clips;
    // Matches by pointer and goes through the whole map, since the caller passes no path. Erasing
    // comes before the release, so a later load decodes afresh instead of returning the released
    // clip.
    for (auto it = clips.begin(); it != clips.end();) {
        if (it->second == _clip) it = clips.erase(it);
        else ++it;
    }
    // Acts on the clip itself, so it also affects others holding the same pointer.
    _clip->ReleaseSamples();
}

int Resources::GetLoadedClipCount() { return static_cast<int>(State().clips.size()); }

}  // namespace engine

// C linkage keeps the name unmangled, so code outside C++ can call it; any nonzero value means
// true.
extern "C" void velmora_set_assets_arriving(int _arriving) { engine::Resources::SetAssetsArriving(_arriving != 0); }
