#include "engine/storage/file_prefs_backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/storage/file_system.h"

namespace engine {

namespace {

constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kTempPattern = "XXXXXX";
// Past this many damaged files in one second something else is wrong.
constexpr int kMaxAsideNames = 1000;
// Longest file name most file systems take (NAME_MAX), and the room a name
// beside the file needs for its suffix (".damaged-<seconds>-<n>", ".lock").
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kSuffixRoom = 32;
constexpr int kMaxLinkHops = 16;

std::string ErrnoText(std::string_view _step) {
    std::string text(_step);
    text += ": ";
    text += std::strerror(errno);
    return text;
}

bool WriteAll(PrefsFileSystem& _fs, int _fd, std::string_view _text, std::string& _error) {
    size_t done = 0;
    while (done < _text.size()) {
        const ssize_t n = _fs.Write(_fd, _text.data() + done, _text.size() - done);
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

std::string FolderOf(const std::string& _path) {
    const size_t slash = _path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : _path.substr(0, slash);
}

// What a path that is neither a file nor a folder is, for the refusal line.
const char* KindOf(mode_t _mode) {
    if (S_ISCHR(_mode) || S_ISBLK(_mode)) return "a device";
    if (S_ISFIFO(_mode)) return "a named pipe";
    if (S_ISSOCK(_mode)) return "a socket";
    return "not a regular file";
}

// Follows symbolic links to the path they end at, so a write replaces the
// target and the link stays. Only looks: nothing on the way is opened.
bool FollowLinks(std::string& _path, std::string& _error) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info{};
        if (::lstat(_path.c_str(), &info) != 0) {
            if (errno == ENOENT) return true;  // not there yet: the first save creates it
            _error = ErrnoText(_path);
            return false;
        }
        if (!S_ISLNK(info.st_mode)) return true;
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(_path.c_str(), target.data(), target.size());
        if (n < 0) {
            _error = ErrnoText("readlink " + _path);
            return false;
        }
        target.resize(static_cast<size_t>(n));
        _path = target.starts_with('/') ? target : FolderOf(_path) + "/" + target;
    }
    _error = _path + ": too many symbolic links";
    return false;
}

std::string GetHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

}  // namespace

FilePrefsBackend::FilePrefsBackend(std::string _path) : path_(std::move(_path)) {}

FilePrefsBackend::~FilePrefsBackend() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::unique_ptr<PrefsBackend> FilePrefsBackend::Open(const std::string& _path) {
    std::unique_ptr<FilePrefsBackend> file(new FilePrefsBackend(_path));
    std::string error;
    if (!file->CheckPlace(error) || !file->CreateFolder(error) || !file->TakeLock(error))
        return std::make_unique<MemoryPrefsBackend>(_path + ": " + error);
    file->RemoveStaleTemporaries();
    return file;
}

// The file's name as the start of the names beside it, cut so that they fit.
std::string FilePrefsBackend::BesideName() const { return name_.substr(0, kMaxNameBytes - kSuffixRoom); }

// Settles the real path and refuses what can never hold the settings, by
// looking only: opening a pipe would block and a device must not be touched.
bool FilePrefsBackend::CheckPlace(std::string& _error) {
    if (!FollowLinks(path_, _error)) return false;
    struct stat info{};
    if (::stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        _error = path_ + " is " + KindOf(info.st_mode) + ", not a settings file";
        return false;
    }
    folder_ = FolderOf(path_);
    name_ = path_.substr(path_.rfind('/') == std::string::npos ? 0 : path_.rfind('/') + 1);
    // Saves come in play (the match's end); each starts from this pattern
    // without building a name.
    tempPattern_.assign(folder_).append("/").append(BesideName()).append(kTempInfix).append(kTempPattern);
    tempPath_.reserve(tempPattern_.size());
    return true;
}

// Two copies of the game on one file would each write their own credits over
// the other's; the second one is refused instead. The lock is a file of its
// own because every save replaces the settings file itself.
bool FilePrefsBackend::TakeLock(std::string& _error) {
    const std::string lockName = BesideName() + ".lock";
    const std::string lockPath = folder_ + "/" + lockName;
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (lockFd_ < 0) {
        _error = ErrnoText("open " + lockPath);
        return false;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
    _error = errno == EWOULDBLOCK ? "another copy of the game is using it" : ErrnoText("lock " + lockPath);
    return false;
}

std::unique_ptr<PrefsBackend> FilePrefsBackend::OpenDefault() {
    const std::string path = GetDefaultPath();
    if (path.empty()) return nullptr;
    return Open(path);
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

bool FilePrefsBackend::CreateFolder(std::string& _error) const {
    for (size_t slash = folder_.find('/', 1); slash != std::string::npos; slash = folder_.find('/', slash + 1))
        ::mkdir(folder_.substr(0, slash).c_str(), 0700);
    ::mkdir(folder_.c_str(), 0700);
    struct stat info{};
    if (::stat(folder_.c_str(), &info) != 0) {
        _error = ErrnoText(folder_);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        _error = folder_ + " is not a folder";
        return false;
    }
    return true;
}

void FilePrefsBackend::RemoveStaleTemporaries() const {
    DIR* dir = ::opendir(folder_.c_str());
    if (dir == nullptr) return;
    const std::string prefix = BesideName() + std::string(kTempInfix);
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
    // Non-blocking, in case something swapped a pipe in after Open looked.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) return PrefsReadResult::kMissing;
    if (fd < 0) {
        _error = ErrnoText("open");
        return PrefsReadResult::kFailed;
    }
    struct stat info{};
    if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        ::close(fd);
        _error = std::string("it is ") + (S_ISDIR(info.st_mode) ? "a folder" : KindOf(info.st_mode));
        return PrefsReadResult::kFailed;
    }
    const bool ok = ReadAll(fd, _text, _error);
    ::close(fd);
    return ok ? PrefsReadResult::kRead : PrefsReadResult::kFailed;
}

bool FilePrefsBackend::Write(std::string_view _text, std::string& _error) {
    PrefsFileSystem& fs = PrefsFileSystem::Current();
    // mkstemp fills in the pattern, so each write starts from a fresh copy.
    std::string& temp = tempPath_;
    temp.assign(tempPattern_);
    const int fd = fs.CreateTemp(temp);
    if (fd < 0) {
        _error = ErrnoText("create a temporary file in " + folder_);
        return false;
    }
    // The new file keeps the old one's permissions (mkstemp makes 0600).
    struct stat old{};
    bool ok = true;
    if (::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0) {
        _error = ErrnoText("chmod");
        ok = false;
    }
    ok = ok && WriteAll(fs, fd, _text, _error);
    if (ok && fs.SyncFile(fd) != 0) {
        _error = ErrnoText("fsync");
        ok = false;
    }
    if (fs.Close(fd) != 0 && ok) {
        _error = ErrnoText("close");
        ok = false;
    }
    if (ok && fs.Rename(temp, path_) != 0) {
        _error = ErrnoText("rename over " + path_);
        ok = false;
    }
    if (!ok) {
        fs.Remove(temp);
        return false;
    }
    return SyncFolder(_error);
}

bool FilePrefsBackend::SyncFolder(std::string& _error) const {
    // Some file systems cannot flush a folder (EINVAL); the rename is all they offer.
    if (PrefsFileSystem::Current().SyncFolder(folder_) == 0 || errno == EINVAL) return true;
    _error = ErrnoText("fsync folder " + folder_);
    return false;
}

bool FilePrefsBackend::SetAside(std::string& _keptAs, std::string& _error) {
    const std::string base = folder_ + "/" + BesideName() + ".damaged-" +
                             std::to_string(static_cast<long long>(std::time(nullptr)));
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
