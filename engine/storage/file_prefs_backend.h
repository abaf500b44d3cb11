// The desktop settings file: the one place in the engine that calls POSIX file
// functions for the settings.
//
// Writes are atomic: the text goes to a fresh temporary beside the file
// ("<name>.tmp-XXXXXX"), which is flushed to disk, closed and renamed over the
// file, and then the folder itself is flushed, so after a crash or a kill the
// file holds either the old contents or the new ones, whole. A write that fails
// at any step removes its temporary and leaves the old file as it was.
// Damaged files are renamed to "<name>.damaged-<unix seconds>" (with "-2",
// "-3", ... when that name is taken); a folder in the file's place is never
// moved, only reported.
#pragma once

#include <memory>
#include <string>

#include "engine/storage/prefs_backend.h"

namespace engine {

class FilePrefsBackend final : public PrefsBackend {
public:
    // Creates the file's folder (and its parents, mode 0700) when missing and
    // removes temporaries a killed earlier run left beside the file.
    explicit FilePrefsBackend(std::string _path);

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
    void CreateFolder() const;
    void RemoveStaleTemporaries() const;
    bool SyncFolder(std::string& _error) const;

    std::string path_;
    std::string folder_;
    std::string name_;
    std::string tempPath_;
};

}  // namespace engine
