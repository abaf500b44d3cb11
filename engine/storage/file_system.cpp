/*
 * Hands each call to the matching POSIX function and leaves errno as that function set it, except
 * that flushing a folder takes an open, an fsync and a close of its own. One pointer shared by the
 * whole process decides whether callers get this real layer or a substitute.
 */
#include "engine/storage/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

PrefsFileSystem* g_override = nullptr;

}  // namespace

int PrefsFileSystem::CreateTemp(std::string& _pattern) { return ::mkstemp(_pattern.data()); }

ssize_t PrefsFileSystem::Write(int _fd, const char* _data, size_t _size) { return ::write(_fd, _data, _size); }

int PrefsFileSystem::SyncFile(int _fd) { return ::fsync(_fd); }

int PrefsFileSystem::Close(int _fd) { return ::close(_fd); }

int PrefsFileSystem::Rename(const std::string& _from, const std::string& _to) {
    return std::rename(_from.c_str(), _to.c_str());
}

int PrefsFileSystem::Remove(const std::string& _path) { return ::unlink(_path.c_str()); }

int PrefsFileSystem::SyncFolder(const std::string& _folder) {
    const int fd = ::open(_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int result = ::fsync(fd);
    // close may change errno, so the value fsync left is put back for the caller that reads it
    // after -1.
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

PrefsFileSystem& PrefsFileSystem::Current() {
    static PrefsFileSystem real;
    return g_override != nullptr ? *g_override : real;
}

void PrefsFileSystem::Use(PrefsFileSystem* _fileSystem) { g_override = _fileSystem; }

}  // namespace engine
