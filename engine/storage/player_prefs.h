// The stored settings: a persistent key-value store of ints, floats and strings,
// the only state that outlives a scene change or a restart.
//
// Conventions: a key holds one value of one type; HasKey reports it whatever
// the type, and reading it as another type gives the caller's default. Floats
// come back bit for bit (-0, denormals, infinities, NaN payloads). Keys and
// strings are arbitrary bytes. Setting a key to the value it already holds
// changes nothing. Changes are written by PrefsSystem once, at the end of the
// frame that made them, or at once by Save; a write that fails keeps them
// pending and is tried again at the next frame end, with one log line per run
// of failures. A damaged store is set aside, the game starts with defaults and
// one "[Settings]" line names where the damaged copy went (or, when it cannot be
// moved, says so and keeps the store in memory, so the copy is never overwritten).
// A file that cannot be used at all (a device, a pipe, a path through a file, a
// file another copy of the game holds) leaves the store in memory, with one line.
//
// The store starts in memory (headless runs, tests); the program opens the
// backend its platform supplies. Setting a new key and saving take nothing
// from the heap in play: the store keeps a few spare entries and a reserved
// text buffer, refilled whenever a store is opened. Each engine has its own store (services.h). Everything runs on the main thread. The text form lives in
// prefs_format.h, the places it is kept in prefs_backend.h and
// file_prefs_backend.h; this module does no I/O of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/storage/prefs_backend.h"
#include "engine/storage/prefs_format.h"

namespace engine {

// What PlayerPrefs holds (one per engine).
struct PrefsStore {
    PrefsStore();
    // Tops the spare entries up to their number.
    void MakeSpares();

    PrefsEntries entries;
    std::unique_ptr<PrefsBackend> backend = std::make_unique<MemoryPrefsBackend>();
    // Reused for every write, so a frame that saves does not grow the heap.
    std::string text;
    // Entries made ahead, with room for a key of KEY_BYTES: a key set for the
    // first time in play (the match's end) takes one instead of a new node.
    std::vector<PrefsEntries::node_type> spares;
    bool dirty = false;
    bool failing = false;
    float lastTry = 0.0f;  // unscaled time of the last write, to space out retries
    int writeCount = 0;

    static constexpr float RETRY_SECONDS = 0.25f;
    static constexpr size_t SPARE_ENTRIES = 8;
    static constexpr size_t KEY_BYTES = 32;
};

class PlayerPrefs {
public:
    static bool HasKey(std::string_view _key);
    static int GetInt(std::string_view _key, int _default = 0);
    static float GetFloat(std::string_view _key, float _default = 0.0f);
    static std::string GetString(std::string_view _key, std::string_view _default = "");
    static void SetInt(std::string_view _key, int _value);
    static void SetFloat(std::string_view _key, float _value);
    static void SetString(std::string_view _key, std::string_view _value);
    static void DeleteKey(std::string_view _key);
    static void DeleteAll();

    // Writes pending changes now; true when the backend holds every change.
    static bool Save();

    // Each of these saves and closes the current store first, then loads the
    // new one. OpenFile takes the path given with --prefs; OpenDefaultFile the
    // user's data folder (FilePrefsBackend::GetDefaultPath). Open(nullptr)
    // means the machine has no place for the file: memory, with one line.
    static void OpenFile(const std::string& _path);
    static void OpenDefaultFile();
    static void UseMemory();
    static void Open(std::unique_ptr<PrefsBackend> _backend);
    // Saves pending changes and leaves an empty in-memory store.
    static void Close();

    static bool HasPendingChanges();
    // Successful backend writes since launch: tests count them.
    static int GetWriteCount();
    static const std::string& GetLocation();
    // The open backend, for tests and tools that inspect it.
    static PrefsBackend& GetBackend();
};

// Writes the frame's settings changes at the frame's end; add one to the Engine.
class PrefsSystem final : public EngineSystem {
public:
    void EndFrame() override;
};

}  // namespace engine
