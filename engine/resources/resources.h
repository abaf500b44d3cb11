// The resource loader: assets found by relative path under one assets root.
//
// The root is what SetAssetsRoot was given, else the backend's assets root
// (native programs: VELMORA_ASSETS, else "assets" next to the executable; see
// engine/platform/native_paths.h), else, with no backend, the native one.
// A relative path never leaves the root: absolute paths and ".." components
// are refused with one "[Resources] ..." log line.
//
// Audio clips are named without extension ("voice-acts/en/radio_call_fight_2");
// ".wav" is tried first, then ".ogg". A missing, damaged or refused file gives an
// empty clip (never null) and one log line naming the path; failures are not
// cached, so a file that appears later is found. A loaded clip stays cached
// until UnloadAudioClip, so loading the same path again returns the same clip.
//
// Assets may still be arriving: the browser fetches the music and the voices
// after the first frame. While they are, a clip not found is not logged (it is
// not missing, only late) and callers that want it try again later. This is
// one state for the whole program, since it describes the files, not one
// engine: the browser sets it through velmora_set_assets_arriving before the
// game starts and clears it when the late files have landed (or failed to);
// on the desktop and headless it stays false.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/audio/audio_clip.h"

namespace engine {

// What Resources keeps (one per engine): the root and the loaded clips, keyed
// by the resolved path without extension, so a new root never returns a clip
// of the old one.
struct ResourceCache {
    std::string root;
    bool rootKnown = false;
    std::unordered_map<std::string, AudioClipPtr> clips;
};

class Resources {
public:
    static void SetAssetsRoot(std::string _path);
    static const std::string& GetAssetsRoot();
    // The full path of `_relative` under the root; empty (and one log line) when
    // the path is refused.
    static std::string ResolvePath(std::string_view _relative);
    // Relative, not empty, no ".." component, no NUL.
    static bool IsSafeRelativePath(std::string_view _relative);

    static void SetAssetsArriving(bool _arriving);
    static bool AreAssetsArriving();

    static AudioClipPtr LoadAudioClip(std::string_view _path);
    // Frees the clip's samples and forgets it; holders keep a valid empty clip.
    static void UnloadAudioClip(const AudioClipPtr& _clip);
    static int GetLoadedClipCount();
};

}  // namespace engine

// For the browser's page script: nonzero while assets are still arriving.
extern "C" void velmora_set_assets_arriving(int _arriving);
