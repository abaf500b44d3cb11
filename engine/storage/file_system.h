// The file calls the settings writer makes, behind one small layer, so a test
// can record every write, flush and rename and replay what a power cut at any
// moment would leave on disk. The calls follow POSIX: -1 with errno on failure.
#pragma once

#include <sys/types.h>

#include <string>

namespace engine {

class PrefsFileSystem {
public:
    virtual ~PrefsFileSystem() = default;

    // mkstemp: fills in the pattern's trailing XXXXXX; the open descriptor.
    virtual int CreateTemp(std::string& _pattern);
    virtual ssize_t Write(int _fd, const char* _data, size_t _size);
    virtual int SyncFile(int _fd);
    virtual int Close(int _fd);
    virtual int Rename(const std::string& _from, const std::string& _to);
    virtual int Remove(const std::string& _path);
    // Flushes the folder's own entries (the names in it) to disk.
    virtual int SyncFolder(const std::string& _folder);

    // The layer every settings file writes through: the real one, unless a
    // test has put its own in place (nullptr puts the real one back).
    static PrefsFileSystem& Current();
    static void Use(PrefsFileSystem* _fileSystem);
};

}  // namespace engine
