/*
 * Keeps the settings as a map in the current engine's store and moves them to and from a backend
 * as one text. Opening a store first closes the old one, then installs the new backend and decodes
 * its text into the map. Setters and deletes touch only the map and raise dirty; Save encodes the
 * whole map, and lowers dirty only when the backend accepts it. The end of each frame calls Save,
 * spaced out while writes are failing.
 */
#include "engine/storage/player_prefs.h"

#include "engine/core/log.h"
#include "engine/scene/services.h"
#include "engine/scene/time.h"
#include "engine/storage/file_prefs_backend.h"
#include "engine/storage/prefs_format.h"

namespace engine {

PrefsStore::PrefsStore() {
    text.reserve(kReservedSettingsBytes);
    MakeSpares();
}

void PrefsStore::MakeSpares() {
    spares.reserve(SPARE_ENTRIES);
    while (spares.size() < SPARE_ENTRIES) {
        // A map node can only be made by a map, so a throwaway map builds one entry and extract
        // takes the node out of it. The node keeps the key's reserved buffer, which Insert later
        // fills with assign.
        PrefsEntries maker;
        std::string key;
        key.reserve(KEY_BYTES);
        maker.emplace(std::move(key), PrefsValue());
        spares.push_back(maker.extract(maker.begin()));
    }
}

namespace {

constexpr std::string_view kTag = "Settings";

PrefsStore& State() { return Services::Current().Prefs(); }

// Null means either that the key is missing or that it holds another type, so the getters answer
// both with the default. The pointer reaches into the map and must not be kept past a change to
// that entry.
template <class T>
const T* Find(std::string_view _key) {
    const PrefsEntries& entries = State().entries;
    const auto it = entries.find(_key);
    return it == entries.end() ? nullptr : std::get_if<T>(&it->second);
}

// The key must not be in the map yet, as Store has checked: inserting a node under a taken key
// would drop the new value and keep the old one. Once the spares run out, a new entry is allocated
// as usual.
void Insert(std::string_view _key, PrefsValue&& _value) {
    PrefsStore& s = State();
    if (s.spares.empty()) {
        s.entries.emplace(std::string(_key), std::move(_value));
        return;
    }
    PrefsEntries::node_type entry = std::move(s.spares.back());
    s.spares.pop_back();
    entry.key().assign(_key);
    entry.mapped() = std::move(_value);
    s.entries.insert(std::move(entry));
}

// A value of another type counts as different and replaces the old one: SetInt on a key holding a
// float leaves an int. Storing an equal value returns before dirty is raised, so it causes no
// write.
void Store(std::string_view _key, PrefsValue&& _value) {
    PrefsStore& s = State();
    const auto it = s.entries.find(_key);
    if (it == s.entries.end()) Insert(_key, std::move(_value));
    else if (IsSamePrefsValue(it->second, _value)) return;
    else it->second = std::move(_value);
    s.dirty = true;
}

// The damaged file is kept whatever happens: when it cannot be moved aside the
// store runs in memory, so no save can write over it.
void SetAsideDamaged(const std::string& _reason) {
    PrefsStore& s = State();
    std::string keptAs;
    std::string error;
    const std::string location = s.backend->GetLocation();
    if (s.backend->SetAside(keptAs, error)) {
        Log::Info(kTag, "settings file " + location + " is damaged (" + _reason + "); kept it as " + keptAs +
                            " and started with defaults");
        return;
    }
    Log::Info(kTag, "settings file " + location + " is damaged (" + _reason + ") and could not be kept (" + error +
                        "); started with defaults, kept in memory only");
    s.backend = std::make_unique<MemoryPrefsBackend>();
}

// Expects an empty map, which Close leaves behind. Loading does not raise dirty, so settings just
// read are not written straight back.
void Load() {
    PrefsStore& s = State();
    std::string text;
    std::string error;
    switch (s.backend->Read(text, error)) {
    case PrefsReadResult::kMissing:
        return;
    case PrefsReadResult::kRead:
        if (!DecodePrefs(text, s.entries, error)) SetAsideDamaged(error);
        return;
    case PrefsReadResult::kFailed:
        // Contents that cannot be read are treated like damaged ones and moved aside, so the next
        // save does not replace them.
        SetAsideDamaged("unreadable: " + error);
        return;
    }
}

}  // namespace

bool PlayerPrefs::HasKey(std::string_view _key) { return State().entries.contains(_key); }

int PlayerPrefs::GetInt(std::string_view _key, int _default) {
    const int* value = Find<int>(_key);
    return value ? *value : _default;
}

float PlayerPrefs::GetFloat(std::string_view _key, float _default) {
    const float* value = Find<float>(_key);
    return value ? *value : _default;
}

std::string PlayerPrefs::GetString(std::string_view _key, std::string_view _default) {
    const std::string* value = Find<std::string>(_key);
    return value ? *value : std::string(_default);
}

void PlayerPrefs::SetInt(std::string_view _key, int _value) { Store(_key, PrefsValue(_value)); }

void PlayerPrefs::SetFloat(std::string_view _key, float _value) { Store(_key, PrefsValue(_value)); }

void PlayerPrefs::SetString(std::string_view _key, std::string_view _value) {
    // Menus write their settings again on every change; the same text costs nothing.
    const std::string* current = Find<std::string>(_key);
    if (current != nullptr && *current == _value) return;
    Store(_key, PrefsValue(std::string(_value)));
}

void PlayerPrefs::DeleteKey(std::string_view _key) {
    PrefsStore& s = State();
    const auto it = s.entries.find(_key);
    if (it == s.entries.end()) return;
    s.entries.erase(it);
    s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    PrefsStore& s = State();
    if (s.entries.empty()) return;
    s.entries.clear();
    s.dirty = true;
}

// With nothing pending this returns true without touching the backend. After a failure dirty stays
// set, so a later call encodes the map afresh, including changes made since.
bool PlayerPrefs::Save() {
    PrefsStore& s = State();
    if (!s.dirty) return true;
    // Taken before the write, so a failed attempt also starts the wait that EndFrame measures.
    s.lastTry = Time::GetUnscaledTime();
    EncodePrefs(s.entries, s.text);
    std::string error;
    if (!s.backend->Write(s.text, error)) {
        if (!s.failing)
            Log::Info(kTag, "could not save settings to " + s.backend->GetLocation() + " (" + error +
                                "); will retry");
        s.failing = true;
        return false;
    }
    if (s.failing) Log::Info(kTag, "saved settings to " + s.backend->GetLocation() + " again");
    s.failing = false;
    s.dirty = false;
    ++s.writeCount;
    return true;
}

void PlayerPrefs::Open(std::unique_ptr<PrefsBackend> _backend) {
    // Runs while the old backend is still in place, so pending changes go to the old location and
    // not to the new one.
    Close();
    if (!_backend) {
        Log::Info(kTag, "no home folder for the settings file; settings are kept in memory only");
        _backend = std::make_unique<MemoryPrefsBackend>();
    } else if (!_backend->GetNotice().empty()) {
        Log::Info(kTag, "cannot use settings file " + _backend->GetNotice() + "; settings are kept in memory only");
    }
    State().backend = std::move(_backend);
    Load();
    State().MakeSpares();
}

void PlayerPrefs::OpenFile(const std::string& _path) { Open(FilePrefsBackend::Open(_path)); }

void PlayerPrefs::OpenDefaultFile() { Open(FilePrefsBackend::OpenDefault()); }

void PlayerPrefs::UseMemory() { Open(std::make_unique<MemoryPrefsBackend>()); }

// Tries one save, without the wait between retries. The old backend is replaced, and so destroyed,
// only after that save and its log line, which both use it. Resetting failing lets the next store
// log its own first failure.
void PlayerPrefs::Close() {
    PrefsStore& s = State();
    if (!Save()) Log::Info(kTag, "closed " + s.backend->GetLocation() + " with unsaved changes; they are lost");
    s.entries.clear();
    s.backend = std::make_unique<MemoryPrefsBackend>();
    s.dirty = false;
    s.failing = false;
}

bool PlayerPrefs::HasPendingChanges() { return State().dirty; }

int PlayerPrefs::GetWriteCount() { return State().writeCount; }

const std::string& PlayerPrefs::GetLocation() { return State().backend->GetLocation(); }

PrefsBackend& PlayerPrefs::GetBackend() { return *State().backend; }

// A system that goes before the engine leaves it, so no frame reaches it.
// While saves fail (a full disk, say) they are tried a few times a second,
// not at every frame.
void PrefsSystem::EndFrame() {
    const PrefsStore& s = State();
    // With a failed try at 10.0 s, frames at 10.1 and 10.2 are skipped and one at 10.25 tries
    // again. A direct call to Save is not held back.
    if (s.failing && Time::GetUnscaledTime() - s.lastTry < PrefsStore::RETRY_SECONDS) return;
    PlayerPrefs::Save();
}

}  // namespace engine
