#include "engine/storage/file_prefs_backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace engine {

namespace {

constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kTempPattern = "XXXXXX";
// Past this many damaged files in one second something else is wrong.
constexpr int kMaxAsideNames = 1000;

std::string ErrnoText(std::string_view _step) {
    std::string text(_step);
    text += ": ";
    text += std::strerror(errno);
    return text;
}

bool WriteAll(int _fd, std::string_view _text, std::string& _error) {
    size_t done = 0;
    while (done < _text.size()) {
        const ssize_t n = ::write(_fd, _text.data() + done, _text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            _error = ErrnoText("write");
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int _fd, std::string& _text, std::string& _error) {
    _text.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            _error = ErrnoText("read");
            return false;
        }
        if (n == 0) return true;
        _text.append(buffer, static_cast<size_t>(n));
    }
}

bool Exists(const std::string& _path) {
    struct stat info{};
    return ::lstat(_path.c_str(), &info) == 0 || errno != ENOENT;
}

std::string GetHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

}  // namespace

FilePrefsBackend::FilePrefsBackend(std::string _path) : path_(std::move(_path)) {
    const size_t slash = path_.rfind('/');
    if (slash == std::string::npos) {
        folder_ = ".";
        name_ = path_;
    } else {
        folder_ = slash == 0 ? "/" : path_.substr(0, slash);
        name_ = path_.substr(slash + 1);
    }
    CreateFolder();
    RemoveStaleTemporaries();
}

std::unique_ptr<PrefsBackend> FilePrefsBackend::OpenDefault() {
    const std::string path = GetDefaultPath();
    if (path.empty()) return nullptr;
    return std::make_unique<FilePrefsBackend>(path);
}

std::string FilePrefsBackend::GetDefaultPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (dataHome != nullptr && dataHome[0] == '/') base = dataHome;
    else {
        const std::string home = GetHomeFolder();
        if (home.empty()) return "";
        base = home + "/.local/share";
    }
    return base + "/velmora/settings";
}

void FilePrefsBackend::CreateFolder() const {
    // Failures show up, with their reason, at the first write.
    for (size_t slash = folder_.find('/', 1); slash != std::string::npos; slash = folder_.find('/', slash + 1))
        ::mkdir(folder_.substr(0, slash).c_str(), 0700);
    ::mkdir(folder_.c_str(), 0700);
}

void FilePrefsBackend::RemoveStaleTemporaries() const {
    DIR* dir = ::opendir(folder_.c_str());
    if (dir == nullptr) return;
    const std::string prefix = name_ + std::string(kTempInfix);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (!entryName.starts_with(prefix) || entryName.size() != prefix.size() + kTempPattern.size()) continue;
        const std::string full = folder_ + "/" + std::string(entryName);
        struct stat info{};
        if (::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(full.c_str());
    }
    ::closedir(dir);
}

PrefsReadResult FilePrefsBackend::Read(std::string& _text, std::string& _error) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return PrefsReadResult::kMissing;
    if (fd < 0) {
        _error = ErrnoText("open");
        return PrefsReadResult::kFailed;
    }
    const bool ok = ReadAll(fd, _text, _error);
    ::close(fd);
    return ok ? PrefsReadResult::kRead : PrefsReadResult::kFailed;
}

bool FilePrefsBackend::Write(std::string_view _text, std::string& _error) {
    // mkstemp fills in the pattern, so each write starts from a fresh copy.
    std::string& temp = tempPath_;
    temp.assign(folder_).append("/").append(name_).append(kTempInfix).append(kTempPattern);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        _error = ErrnoText("create a temporary file in " + folder_);
        return false;
    }
    bool ok = WriteAll(fd, _text, _error);
    if (ok && ::fsync(fd) != 0) {
        _error = ErrnoText("fsync");
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        _error = ErrnoText("close");
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path_.c_str()) != 0) {
        _error = ErrnoText("rename over " + path_);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    return SyncFolder(_error);
}

bool FilePrefsBackend::SyncFolder(std::string& _error) const {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        _error = ErrnoText("open folder " + folder_);
        return false;
    }
    // Some file systems cannot flush a folder (EINVAL); the rename is all they offer.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    if (!ok) _error = ErrnoText("fsync folder " + folder_);
    ::close(fd);
    return ok;
}

bool FilePrefsBackend::SetAside(std::string& _keptAs, std::string& _error) {
    const std::string base = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    struct stat info{};
    if (::lstat(path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        _error = path_ + " is a folder; left in place";
        return false;
    }
    _keptAs = base;
    for (int n = 2; Exists(_keptAs); ++n) {
        if (n > kMaxAsideNames) {
            _error = "no free name beside " + path_;
            return false;
        }
        _keptAs = base + "-" + std::to_string(n);
    }
    if (::rename(path_.c_str(), _keptAs.c_str()) != 0) {
        _error = ErrnoText("rename to " + _keptAs);
        return false;
    }
    std::string ignored;
    SyncFolder(ignored);
    return true;
}

}  // namespace engine
