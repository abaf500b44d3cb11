// Power cuts, simulated. A real headless match (start screen, menu, a battle
// flown by the autopilot, the results, the menu again) runs with the settings
// writer's file calls recorded. Each save's calls are then cut after every one
// of them, and every disk a power cut could leave is worked out: data not yet
// flushed is lost, or torn halfway, or whole; names changed since the folder was
// last flushed keep any first few of those changes. The settings file must then
// hold the old settings or the new ones, byte for byte, never anything else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/run.h"
#include "engine/core/log.h"
#include "engine/storage/file_system.h"
#include "hardening_files.h"

namespace fs = std::filesystem;

namespace {

struct FileCall {
    enum class Kind { Create, Write, SyncFile, Rename, Remove, SyncFolder } kind;
    std::string path;  // the file written, flushed, created or removed; the rename's source
    std::string to;    // the rename's target
    std::string data;  // what a write wrote
};

// The real file calls, each noted on the way through.
class RecordingFileSystem final : public engine::PrefsFileSystem {
public:
    int CreateTemp(std::string& _pattern) override {
        const int fd = PrefsFileSystem::CreateTemp(_pattern);
        if (fd >= 0) {
            open_[fd] = _pattern;
            calls.push_back({FileCall::Kind::Create, _pattern, "", ""});
        }
        return fd;
    }
    ssize_t Write(int _fd, const char* _data, size_t _size) override {
        const ssize_t n = PrefsFileSystem::Write(_fd, _data, _size);
        if (n > 0) calls.push_back({FileCall::Kind::Write, open_[_fd], "", std::string(_data, static_cast<size_t>(n))});
        return n;
    }
    int SyncFile(int _fd) override {
        calls.push_back({FileCall::Kind::SyncFile, open_[_fd], "", ""});
        return PrefsFileSystem::SyncFile(_fd);
    }
    int Rename(const std::string& _from, const std::string& _to) override {
        calls.push_back({FileCall::Kind::Rename, _from, _to, ""});
        return PrefsFileSystem::Rename(_from, _to);
    }
    int Remove(const std::string& _path) override {
        calls.push_back({FileCall::Kind::Remove, _path, "", ""});
        return PrefsFileSystem::Remove(_path);
    }
    int SyncFolder(const std::string& _folder) override {
        calls.push_back({FileCall::Kind::SyncFolder, _folder, "", ""});
        return PrefsFileSystem::SyncFolder(_folder);
    }

    std::vector<FileCall> calls;

private:
    std::map<int, std::string> open_;
};

// What one file holds: the bytes on disk for sure, and all written so far.
struct FileData {
    std::string flushed;
    std::string written;
};

// A folder as the machine sees it before the cut (names to file numbers), the
// same as last flushed to disk, and the name changes made since, each with the
// file number it concerns.
struct Disk {
    std::vector<FileData> files;
    std::map<std::string, int> names;
    std::map<std::string, int> flushedNames;
    std::vector<std::pair<FileCall, int>> pendingNameChanges;

    void Apply(const FileCall& _call) {
        switch (_call.kind) {
            case FileCall::Kind::Create: files.push_back({}); break;
            case FileCall::Kind::Write: files[Number(_call.path)].written += _call.data; return;
            case FileCall::Kind::SyncFile: files[Number(_call.path)].flushed = files[Number(_call.path)].written; return;
            case FileCall::Kind::SyncFolder:
                flushedNames = names;
                pendingNameChanges.clear();
                return;
            default: break;
        }
        const int number = _call.kind == FileCall::Kind::Create ? static_cast<int>(files.size()) - 1 : names[_call.path];
        ChangeName(names, _call, number);
        pendingNameChanges.emplace_back(_call, number);
    }

    size_t Number(const std::string& _path) const { return static_cast<size_t>(names.at(_path)); }

    static void ChangeName(std::map<std::string, int>& _names, const FileCall& _call, int _number) {
        if (_call.kind == FileCall::Kind::Create) _names[_call.path] = _number;
        if (_call.kind == FileCall::Kind::Rename) _names[_call.to] = _number;
        if (_call.kind != FileCall::Kind::Create) _names.erase(_call.path);
    }

    // The settings as the machine sees them now (nullopt: no file).
    std::optional<std::string> Seen(const std::string& _path) const {
        const auto it = names.find(_path);
        return it == names.end() ? std::nullopt : std::optional(files[static_cast<size_t>(it->second)].written);
    }

    // Every content `_path` could have after a power cut now.
    std::set<std::optional<std::string>> AfterPowerCut(const std::string& _path) const {
        std::set<std::optional<std::string>> outcomes;
        for (size_t kept = 0; kept <= pendingNameChanges.size(); ++kept) {
            std::map<std::string, int> survived = flushedNames;
            for (size_t i = 0; i < kept; ++i) ChangeName(survived, pendingNameChanges[i].first, pendingNameChanges[i].second);
            const auto it = survived.find(_path);
            if (it == survived.end()) {
                outcomes.insert(std::nullopt);
                continue;
            }
            const FileData& file = files[static_cast<size_t>(it->second)];
            const std::string unflushed = file.written.substr(file.flushed.size());
            outcomes.insert(file.flushed);
            outcomes.insert(file.flushed + unflushed.substr(0, unflushed.size() / 2));
            outcomes.insert(file.written);
        }
        return outcomes;
    }
};

struct PowerCutReport {
    int saves = 0;
    int cuts = 0;      // places in the call sequence where the power went
    int outcomes = 0;  // disks those cuts could leave
    std::optional<std::string> last;  // what the last save left
    std::vector<std::string> faults;
};

// Cuts each save after each of its calls. A save starts at the creation of its
// temporary; before it, everything on disk is the previous save's.
PowerCutReport CutEverySave(const std::vector<FileCall>& _calls, const std::string& _path) {
    PowerCutReport report;
    Disk disk;
    std::optional<std::string> before;  // the settings as the last save left them
    for (size_t start = 0; start < _calls.size();) {
        size_t end = start + 1;
        while (end < _calls.size() && _calls[end].kind != FileCall::Kind::Create) ++end;
        Disk during = disk;
        for (size_t i = start; i < end; ++i) during.Apply(_calls[i]);
        const std::optional<std::string> after = during.Seen(_path);
        Disk cut = disk;
        for (size_t i = start; i <= end; ++i) {
            ++report.cuts;
            for (const std::optional<std::string>& outcome : cut.AfterPowerCut(_path)) {
                ++report.outcomes;
                if (outcome != before && outcome != after)
                    report.faults.push_back("save " + std::to_string(report.saves + 1) + ", cut after call " +
                                            std::to_string(i - start) + ": " +
                                            (outcome ? std::to_string(outcome->size()) + " bytes of neither" : "no file"));
            }
            if (i < end) cut.Apply(_calls[i]);
        }
        disk = during;
        before = after;
        ++report.saves;
        start = end;
    }
    report.last = before;
    return report;
}

// The whole loop a player goes through, as the end-to-end test flies it.
constexpr const char* MATCH_SCRIPT = R"(2.0 tap 512 288
4.0 tap 512 240
5.0 tap 206 408
)";

class PowerCut : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        folder_ = fs::temp_directory_path() / ("velmora-power-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        engine::PrefsFileSystem::Use(nullptr);
        engine::Log::SetEcho(true);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // Runs the match headless in this process with the writer's calls recorded.
    std::vector<FileCall> RecordMatch() {
        std::string script = MATCH_SCRIPT;
        for (int t = 80; t <= 130; t += 2) script += std::to_string(t) + ".0 tap 512 30\n";
        WriteFile((folder_ / "match.txt").string(), script);
        velmora::Options options;
        options.headless = true;
        options.autopilot = true;
        options.endAfter = 65;
        options.seconds = 140;
        options.inputFile = (folder_ / "match.txt").string();
        options.prefsFile = SettingsPath();
        RecordingFileSystem recorder;
        engine::PrefsFileSystem::Use(&recorder);
        EXPECT_EQ(velmora::Run(options), 0);
        engine::PrefsFileSystem::Use(nullptr);
        return recorder.calls;
    }
    std::string SettingsPath() const { return (folder_ / "settings").string(); }

    fs::path folder_;
};

}  // namespace

TEST_F(PowerCut, EverySaveOfAMatchLeavesTheOldSettingsOrTheNewOnes) {
    const std::vector<FileCall> calls = RecordMatch();
    const PowerCutReport report = CutEverySave(calls, SettingsPath());
    std::cout << "power cuts: saves=" << report.saves << " prefixes=" << report.cuts
              << " disks=" << report.outcomes << "\n";
    EXPECT_GE(report.saves, 3) << "the match saves at the menu, after the battle and after buying";
    ASSERT_TRUE(report.last.has_value());
    EXPECT_EQ(ReadFile(SettingsPath()), *report.last) << "the record follows what reached the file";
    for (const std::string& fault : report.faults) ADD_FAILURE() << fault;
}

// The same match's calls without their file flushes: a cut must then be able to
// leave a torn file, or the check above could not see a writer that forgot them.
TEST_F(PowerCut, AWriterThatDoesNotFlushItsDataIsCaught) {
    std::vector<FileCall> calls = RecordMatch();
    std::erase_if(calls, [](const FileCall& _c) { return _c.kind == FileCall::Kind::SyncFile; });
    EXPECT_FALSE(CutEverySave(calls, SettingsPath()).faults.empty());
}
