// The desktop settings file: the one place in the engine that calls POSIX file
// functions for the settings (its writes go through file_system.h).
//
// Writes are atomic: the text goes to a fresh temporary beside the file
// ("<name>.tmp-XXXXXX", the name cut short where it would not fit), which is flushed to disk, closed and renamed over the
// file, and then the folder itself is flushed, so after a crash or a kill the
// file holds either the old contents or the new ones, whole. A write that fails
// at any step removes its temporary and leaves the old file as it was.
// The replacement keeps the old file's permission bits.
// Damaged files are renamed to "<name>.damaged-<unix seconds>" (with "-2",
// "-3", ... when that name is taken; a name too long for the folder is cut to
// fit); a folder in the file's place is never moved, only reported.
//
// Open refuses a path that is no place for a settings file (a device, a pipe,
// a socket, a path through a file) without opening it, follows a symbolic link
// to the file it names, and takes a lock beside the file ("<name>.lock"), so a
// second copy of the game on the same file is refused instead of writing over
// the first one's credits.
#pragma once

#include <memory>
#include <string>

#include "engine/storage/prefs_backend.h"

namespace engine {

class FilePrefsBackend final : public PrefsBackend {
public:
    // Creates the file's folder (and its parents, mode 0700) when missing,
    // locks the file and removes temporaries a killed earlier run left beside
    // it. A path that cannot be used gives an in-memory store whose notice
    // says why (PrefsBackend::GetNotice).
    static std::unique_ptr<PrefsBackend> Open(const std::string& _path);
    ~FilePrefsBackend() override;

    PrefsReadResult Read(std::string& _text, std::string& _error) override;
    bool Write(std::string_view _text, std::string& _error) override;
    bool SetAside(std::string& _keptAs, std::string& _error) override;
    const std::string& GetLocation() const override { return path_; }

    // $XDG_DATA_HOME/velmora/settings, or ~/.local/share/velmora/settings when
    // XDG_DATA_HOME is unset, empty or relative; empty when there is no home.
    static std::string GetDefaultPath();
    // A backend for the default path; nullptr when there is no home.
    static std::unique_ptr<PrefsBackend> OpenDefault();

private:
    explicit FilePrefsBackend(std::string _path);
    bool CheckPlace(std::string& _error);
    bool TakeLock(std::string& _error);
    bool CreateFolder(std::string& _error) const;
    std::string BesideName() const;
    void RemoveStaleTemporaries() const;
    bool SyncFolder(std::string& _error) const;

    std::string path_;
    std::string folder_;
    std::string name_;
    std::string tempPattern_;  // the temporary's name before mkstemp fills it in
    std::string tempPath_;
    int lockFd_ = -1;
};

}  // namespace engine
