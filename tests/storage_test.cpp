// Stored settings: values across restarts, types, exact floats, escaping, the
// once-a-frame write, damaged files, failed writes and a writer killed mid-save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/storage/file_prefs_backend.h"
#include "engine/storage/player_prefs.h"
#include "engine/storage/prefs_format.h"
#include "hardening_files.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::PlayerPrefs;

namespace {

// Gives bare file names, not paths, and does not look into subfolders. They are sorted because a
// directory iterator promises no order. A folder that does not exist makes the iterator throw.
std::vector<std::string> ListFolder(const std::string& _folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(_folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Picks out the files a save writes before renaming them into place, known by the ".tmp-" in their
// names. After a finished, failed or interrupted save that has been cleaned up, the list is empty.
std::vector<std::string> Temporaries(const std::string& _folder) {
    std::vector<std::string> temps;
    for (const std::string& name : ListFolder(_folder))
        if (name.find(".tmp-") != std::string::npos) temps.push_back(name);
    return temps;
}

// Each test gets its own folder and an engine, whose store starts empty in memory.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        std::string pattern = (fs::temp_directory_path() / "velmora-storage-XXXXXX").string();
        // mkdtemp creates the folder and overwrites the X's in the string itself, so it needs the
        // writable buffer, and the real name can be read from pattern only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/settings";
    }
    void TearDown() override {
        // The store is closed while its folder still exists, since closing can write pending
        // changes. The removal takes an error code so that a failure there does not throw out of
        // the teardown.
        PlayerPrefs::Close();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        Log::SetEcho(true);
    }
    // Plays the part of a restart: closing writes what is pending, and opening reads it back from
    // the file. Tests that call this need no Save of their own first.
    void Reopen() {
        PlayerPrefs::Close();
        PlayerPrefs::OpenFile(path_);
    }

    // A member of the fixture, so it is built before SetUp and destroyed after TearDown; the calls
    // in both have a live engine.
    engine::Engine engine_;
    std::string folder_;
    std::string path_;
};

TEST_F(StorageTest, ValuesSurviveARestart) {
    PlayerPrefs::OpenFile(path_);
    PlayerPrefs::SetInt("HIGHEST_SCORE", 1200);
    PlayerPrefs::SetFloat("MUSIC_VOL", 0.5f);
    PlayerPrefs::SetString("EQUIPPED_PAINT", "Paint_Desert");
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("HIGHEST_SCORE"), 1200);
    EXPECT_EQ(PlayerPrefs::GetFloat("MUSIC_VOL"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("EQUIPPED_PAINT"), "Paint_Desert");
    EXPECT_FALSE(PlayerPrefs::HasKey("MY_CREDITS"));
    EXPECT_EQ(PlayerPrefs::GetInt("MY_CREDITS", -7), -7);
    EXPECT_FALSE(PlayerPrefs::HasPendingChanges()) << "opening a file must not count as a change";
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(Log::Lines().empty()) << "first line: " << Log::Lines().front();
}

TEST_F(StorageTest, ReadingAnotherTypeGivesTheDefaultWhileTheKeyStaysPresent) {
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "7");
    for (const char* key : {"i", "f", "s"}) EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("f"), "");
    // The string "7" is not converted to a number: a read of the wrong type gives the default,
    // here 0.
    EXPECT_EQ(PlayerPrefs::GetInt("s"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("s"), 0.0f);

    // A key holds one value: writing another type replaces it.
    PlayerPrefs::SetFloat("i", 4.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("i"), 4.0f);
}

TEST_F(StorageTest, FloatsComeBackBitForBit) {
    // Besides ordinary values, the list holds those a text format easily loses: the sign of zero,
    // denormals, the limits, infinities and NaNs with different signs and payloads.
    const std::vector<float> values = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 1.0f / 3.0f, 16777216.0f, 16777215.0f, 3.14159274f,
        FLT_MIN, -FLT_MIN, FLT_MAX, -FLT_MAX, FLT_EPSILON,
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
        std::bit_cast<float>(0x007FFFFFu),  // largest denormal
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::bit_cast<float>(0x7FC00000u), std::bit_cast<float>(0xFFC00000u),
        std::bit_cast<float>(0x7F800001u),  // signalling NaN with a payload
        std::bit_cast<float>(0x7FEDCBA9u)};
    PlayerPrefs::OpenFile(path_);
    for (size_t i = 0; i < values.size(); ++i) PlayerPrefs::SetFloat("f" + std::to_string(i), values[i]);
    Reopen();
    for (size_t i = 0; i < values.size(); ++i) {
        // 42 is not in the list, so a key that went missing cannot pass for a stored value.
        const float back = PlayerPrefs::GetFloat("f" + std::to_string(i), 42.0f);
        // The bits are compared because == would call 0.0 and -0.0 equal and a NaN unequal to
        // itself.
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(values[i]))
            << "value " << i << ": stored bits " << std::hex << std::bit_cast<uint32_t>(values[i]) << ", read "
            << std::bit_cast<uint32_t>(back);
    }
}

TEST_F(StorageTest, IntsKeepTheirWholeRange) {
    // The smallest int has no positive counterpart, so reading its digits first and negating
    // afterwards would overflow.
    const std::vector<int> values = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    PlayerPrefs::OpenFile(path_);
    for (size_t i = 0; i < values.size(); ++i) PlayerPrefs::SetInt("i" + std::to_string(i), values[i]);
    Reopen();
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(PlayerPrefs::GetInt("i" + std::to_string(i), 99), values[i]);
}

TEST_F(StorageTest, AnyBytesWorkAsKeysAndStrings) {
    // The texts hold whatever might be taken for structure in the file: separators, line ends,
    // quotes, things that already look like escapes, and the words of the header and checksum
    // lines. The text with a NUL passes its length, 8, because a plain literal would end at the
    // NUL.
    const std::vector<std::string> texts = {
        "", "a=b", "==", "line\nbreak", "\n", "tab\there", "\r\n", "\"quoted\"", "'single'", "back\\slash",
        "\\n", "\\x3d", "trailing \\", " spaced ", "日本語のキー", "零戦=ゼロ\n二行目", std::string("nul\0byte", 8),
        "\x01\x1f\x7f", "\xff\xfe not utf-8", "crc32 00000000", "velmora-settings 1"};
    PlayerPrefs::OpenFile(path_);
    for (size_t i = 0; i < texts.size(); ++i) {
        // Each text serves once as a key and once as a value, so escaping is tested on both sides
        // of an entry.
        PlayerPrefs::SetString(texts[i], "value of " + texts[i]);
        PlayerPrefs::SetString("key" + std::to_string(i), texts[i]);
    }
    Reopen();
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(PlayerPrefs::GetString(texts[i]), "value of " + texts[i]) << "key " << i;
        EXPECT_EQ(PlayerPrefs::GetString("key" + std::to_string(i)), texts[i]) << "string " << i;
    }
    // Header, one line an entry, checksum: nothing the entries hold breaks a line.
    const std::string file = ReadFile(path_);
    // The 21 texts make 42 entries; with the header and the checksum that is 44 line ends. An
    // unescaped newline in any key or value would raise the count.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), static_cast<long>(2 * texts.size() + 2));
}

TEST_F(StorageTest, DeletedKeysStayDeleted) {
    PlayerPrefs::OpenFile(path_);
    PlayerPrefs::SetInt("SHOW_AD", 1);
    PlayerPrefs::SetInt("MY_CREDITS", 500);
    Reopen();
    PlayerPrefs::DeleteKey("SHOW_AD");
    PlayerPrefs::DeleteKey("NEVER_SET");
    EXPECT_FALSE(PlayerPrefs::HasKey("SHOW_AD"));
    // The second reopening shows that the deletion reached the file and not just the copy in
    // memory.
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("SHOW_AD"));
    EXPECT_EQ(PlayerPrefs::GetInt("MY_CREDITS"), 500);

    PlayerPrefs::DeleteAll();
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("MY_CREDITS"));

    // The store is empty from here on, so the deletions below change nothing; Save then succeeds
    // without writing.
    const int writes = PlayerPrefs::GetWriteCount();
    PlayerPrefs::DeleteKey("NEVER_SET");
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasPendingChanges());
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetWriteCount(), writes) << "deleting nothing must not write";
}

// Stands in for game code changing settings in the middle of a frame.
class SettingsWriter final : public engine::EngineSystem {
public:
    // Applies one batch a frame, in order, and drops it. An empty batch is a frame without
    // changes, and once the batches run out the system does nothing.
    void BeginFrame() override {
        if (changes.empty()) return;
        for (const auto& [key, value] : changes.front()) PlayerPrefs::SetInt(key, value);
        changes.erase(changes.begin());
    }
    std::vector<std::vector<std::pair<std::string, int>>> changes;
};

TEST_F(StorageTest, ChangesOfOneFrameAreWrittenOnceAtItsEnd) {
    PlayerPrefs::OpenFile(path_);
    SettingsWriter writer;
    engine::PrefsSystem prefs;
    // The engine is given addresses, so both systems must stay alive for as long as frames are
    // run.
    engine_.AddSystem(&writer);
    engine_.AddSystem(&prefs);
    writer.changes = {
        {{"LANG_RADIO", 2}, {"LANG_SUBTITLE", 1}, {"GRAPHICS_VALUE", 1}, {"LANG_RADIO", 1}},
        {},
        {{"LANG_RADIO", 1}, {"GRAPHICS_VALUE", 1}},  // the values already stored
        {{"CONTROL_TYPE", 2}},
    };
    // Running totals, not writes per frame. The first frame sets four values, one key twice, in
    // one write; the second changes nothing; the third sets what is already stored; only the
    // fourth adds another write.
    const std::vector<int> expectedWrites = {1, 1, 1, 2};
    const int before = PlayerPrefs::GetWriteCount();
    for (size_t frame = 0; frame < expectedWrites.size(); ++frame) {
        engine_.RunFrame(1.0 / 60.0);
        EXPECT_EQ(PlayerPrefs::GetWriteCount() - before, expectedWrites[frame]) << "after frame " << frame;
        EXPECT_FALSE(PlayerPrefs::HasPendingChanges()) << "after frame " << frame;
    }
    // The file already holds the last frame's change: nothing waits for Close.
    engine::PrefsEntries onDisk;
    std::string reason;
    // Decodes the file directly, past the store, so values held only in memory cannot satisfy the
    // checks.
    ASSERT_TRUE(engine::DecodePrefs(ReadFile(path_), onDisk, reason)) << reason;
    EXPECT_EQ(onDisk.size(), 4u);
    EXPECT_EQ(std::get<int>(onDisk.at("LANG_RADIO")), 1);
    EXPECT_EQ(std::get<int>(onDisk.at("CONTROL_TYPE")), 2);
}

struct DamagedCase {
    const char* name;
    std::string text;
};

// Builds the text with the real encoder, one entry for each type, so the cases cut from it follow
// the file format when that changes.
std::string ValidFileText() {
    engine::PrefsEntries entries;
    entries["HIGHEST_SCORE"] = 1200;
    entries["MUSIC_VOL"] = 0.75f;
    entries["EQUIPPED_PAINT"] = std::string("Paint_Desert");
    std::string text;
    engine::EncodePrefs(entries, text);
    return text;
}

std::vector<DamagedCase> DamagedCases() {
    const std::string valid = ValidFileText();
    std::string flipped = valid;
    // Turns 1200 into 7200, which is still a well-formed number, so the checksum has to give the
    // change away. The encoded text must contain "1200" for the index to be valid.
    flipped[flipped.find("1200")] = '7';
    std::string otherVersion = valid;
    otherVersion.replace(0, std::string("velmora-settings 1").size(), "velmora-settings 9");
    // The cuts fall at different depths: halfway, just before the checksum line, and three
    // characters from the end, inside it. An empty file counts as damaged too, not as missing.
    return {
        {"garbage", "\x89PNG\r\n\x1a\n not settings at all \x00\xff"},
        {"empty", ""},
        {"truncated mid-line", valid.substr(0, valid.size() / 2)},
        {"truncated before the checksum", valid.substr(0, valid.find("crc32"))},
        {"truncated inside the checksum", valid.substr(0, valid.size() - 3)},
        {"altered value", flipped},
        {"other version", otherVersion},
        {"header only", "velmora-settings 1\n"},
    };
}

TEST_F(StorageTest, DamagedFilesAreSetAsideAndTheGameStartsWithDefaults) {
    std::vector<std::pair<std::string, std::string>> kept;  // where each damaged file went, with its bytes
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the single log line expected below belongs to this file
        // alone.
        Log::Clear();
        WriteFile(path_, c.text);
        PlayerPrefs::OpenFile(path_);
        EXPECT_FALSE(PlayerPrefs::HasKey("HIGHEST_SCORE"));
        EXPECT_EQ(PlayerPrefs::GetInt("HIGHEST_SCORE"), 0);
        EXPECT_FALSE(fs::exists(path_)) << "the damaged file must be moved away";

        std::vector<std::string> asides;
        for (const std::string& name : ListFolder(folder_))
            if (name.starts_with("settings.damaged-")) asides.push_back(folder_ + "/" + name);
        // Each case must add exactly one file: one after the first case, eight after the last.
        ASSERT_EQ(asides.size(), kept.size() + 1) << "an earlier damaged file was overwritten";
        std::string newest;
        // The new file is the one not seen in earlier rounds; this does not rely on how the names
        // sort.
        for (const std::string& a : asides)
            if (std::none_of(kept.begin(), kept.end(), [&](const auto& k) { return k.first == a; })) newest = a;
        EXPECT_EQ(ReadFile(newest), c.text);
        kept.emplace_back(newest, c.text);

        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Count("[Settings]"), 1);
        EXPECT_EQ(Log::Count(newest), 1) << "log: " << Log::Lines().front();
        PlayerPrefs::Close();
    }
    // Checked again after the last case, in case a later file replaced an earlier one.
    for (const auto& [aside, text] : kept) EXPECT_EQ(ReadFile(aside), text) << aside;

    // The store carries on and writes a sound file.
    PlayerPrefs::OpenFile(path_);
    PlayerPrefs::SetInt("HIGHEST_SCORE", 5);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("HIGHEST_SCORE"), 5);
}

TEST_F(StorageTest, AValidFileDecodes) {
    // Guards the damaged-file cases above: they differ from a file that loads.
    engine::PrefsEntries entries;
    std::string reason;
    ASSERT_TRUE(engine::DecodePrefs(ValidFileText(), entries, reason)) << reason;
    EXPECT_EQ(std::get<int>(entries.at("HIGHEST_SCORE")), 1200);
    EXPECT_EQ(engine::Crc32("123456789"), 0xCBF43926u) << "the standard CRC-32 check value";
}

TEST_F(StorageTest, AFailedWriteKeepsTheOldFileAndIsRetriedAFewTimesASecond) {
    PlayerPrefs::OpenFile(path_);
    PlayerPrefs::SetInt("MY_CREDITS", 100);
    ASSERT_TRUE(PlayerPrefs::Save());
    const int writes = PlayerPrefs::GetWriteCount();
    const std::string movedFolder = folder_ + "-moved";
    // The store still holds the old path, which now leads nowhere, so its writes fail while the
    // last good file survives under the moved name.
    ASSERT_EQ(::rename(folder_.c_str(), movedFolder.c_str()), 0);  // the folder vanishes under the open store

    engine::PrefsSystem prefs;
    engine_.AddSystem(&prefs);
    PlayerPrefs::SetInt("MY_CREDITS", 250);
    for (int frame = 0; frame < 3; ++frame) engine_.RunFrame(1.0 / 60.0);
    EXPECT_EQ(PlayerPrefs::GetWriteCount(), writes);
    // A failed save must keep the change pending, or the retry would have nothing to write.
    EXPECT_TRUE(PlayerPrefs::HasPendingChanges());
    EXPECT_EQ(Log::Count("[Settings] could not save settings to " + path_), 1) << "one line per run of failures";
    engine::PrefsEntries old;
    std::string reason;
    ASSERT_TRUE(engine::DecodePrefs(ReadFile(movedFolder + "/settings"), old, reason)) << reason;
    EXPECT_EQ(std::get<int>(old.at("MY_CREDITS")), 100);

    ASSERT_EQ(::rename(movedFolder.c_str(), folder_.c_str()), 0);
    // 15 frames of 1/60 s make 0.25 s, enough for one retry. Once it succeeds nothing is pending,
    // so the count rises by exactly one.
    for (int frame = 0; frame < 15; ++frame) engine_.RunFrame(1.0 / 60.0);  // the next retry is due within 0.25 s
    EXPECT_EQ(PlayerPrefs::GetWriteCount(), writes + 1);
    EXPECT_FALSE(PlayerPrefs::HasPendingChanges());
    EXPECT_EQ(Log::Count("saved settings to " + path_ + " again"), 1);
    EXPECT_TRUE(Temporaries(folder_).empty());
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("MY_CREDITS"), 250);
}

// A backend whose every write fails, counting the attempts.
class FullDiskBackend final : public engine::PrefsBackend {
public:
    // The store takes ownership of the backend, so the count is kept in the test's own variable,
    // which must outlive the backend.
    explicit FullDiskBackend(int& _attempts) : attempts_(_attempts) {}
    // Reports no file rather than a damaged one, so the store starts empty and has nothing to set
    // aside.
    engine::PrefsReadResult Read(std::string&, std::string&) override { return engine::PrefsReadResult::kMissing; }
    bool Write(std::string_view, std::string& _error) override {
        ++attempts_;
        _error = "write: No space left on device";
        return false;
    }
    bool SetAside(std::string&, std::string&) override { return false; }
    const std::string& GetLocation() const override { return location_; }

private:
    int& attempts_;
    std::string location_ = "full disk";
};

TEST_F(StorageTest, SavesThatKeepFailingAreTriedAFewTimesASecondNotEveryFrame) {
    int attempts = 0;
    PlayerPrefs::Open(std::make_unique<FullDiskBackend>(attempts));
    engine::PrefsSystem prefs;
    engine_.AddSystem(&prefs);
    PlayerPrefs::SetInt("MY_CREDITS", 1);
    for (int frame = 0; frame < 240; ++frame) engine_.RunFrame(1.0 / 60.0);  // four seconds
    EXPECT_GE(attempts, 8);
    // Four seconds at four tries each make 16, plus the first try, which does not wait: 17. The
    // lower bound of 8 makes sure the retries do not stop.
    EXPECT_LE(attempts, 17) << "at most four tries a second";
    EXPECT_EQ(Log::Count("could not save settings"), 1);
    // Replaces the failing backend while attempts still exists. Left open, it would be written to
    // again when TearDown closes the store, through a reference to a variable already gone.
    PlayerPrefs::UseMemory();
}

TEST_F(StorageTest, AWriteThatFailsAtTheRenameLeavesNoTemporary) {
    PlayerPrefs::OpenFile(path_);
    // A folder where the file should be: the temporary is written, the rename fails.
    ASSERT_TRUE(fs::create_directory(path_));
    // The file inside shows that neither saving nor opening clears the folder out of the way.
    WriteFile(path_ + "/keep", "x");
    const int writes = PlayerPrefs::GetWriteCount();
    PlayerPrefs::SetInt("SHOW_AD", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetWriteCount(), writes);
    EXPECT_TRUE(Temporaries(folder_).empty()) << "left: " << Temporaries(folder_).front();
    EXPECT_EQ(ReadFile(path_ + "/keep"), "x");
    // Two failed saves in a row still give one log line.
    EXPECT_EQ(Log::Count("could not save settings"), 1);

    PlayerPrefs::Close();
    EXPECT_EQ(Log::Count("unsaved changes"), 1) << "a close that loses changes says so";

    // Opening with the folder still there reports it and leaves it alone.
    Log::Clear();
    PlayerPrefs::OpenFile(path_);
    EXPECT_EQ(Log::Count("could not be kept"), 1);
    EXPECT_EQ(ReadFile(path_ + "/keep"), "x");
}

TEST_F(StorageTest, DefaultPathFollowsXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied because a later setenv may invalidate what getenv returned. The old pointers are used
    // afterwards only to tell whether the variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", folder_.c_str(), 1);
    struct Case {
        // No value means the variable is unset, which is a different case from an empty string,
        // though both must lead to the folder under HOME.
        std::optional<std::string> xdg;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {folder_ + "/data", folder_ + "/data/velmora/settings"},
        {std::nullopt, folder_ + "/.local/share/velmora/settings"},
        {"", folder_ + "/.local/share/velmora/settings"},
        {"relative/dir", folder_ + "/.local/share/velmora/settings"},
    };
    for (const Case& c : cases) {
        if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(engine::FilePrefsBackend::GetDefaultPath(), c.expected) << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
    }
    // Opening creates the missing folders; the first write lands there.
    ::setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    PlayerPrefs::OpenDefaultFile();
    // Checked before any value is set: opening alone creates the folders.
    EXPECT_TRUE(fs::is_directory(folder_ + "/data/velmora"));
    PlayerPrefs::SetString("EQUIPPED_PAINT", "Paint_Sky");
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(fs::is_regular_file(folder_ + "/data/velmora/settings"));

    // A variable that was not set is removed again, not left empty. The checks above are all
    // EXPECT, because an ASSERT would return early and leave the changed environment to later
    // tests.
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
}

// The child side of the kill test: counts up from what the file holds, saving
// after each step and reporting each step through the pipe.
[[noreturn]] void RunCountingWriter(const std::string& _path, int _report) {
    PlayerPrefs::OpenFile(_path);
    int value = PlayerPrefs::GetInt("COUNTER");
    // The parent waits for this line before it starts its delay, so the time the child takes to
    // start and read the file does not count.
    dprintf(_report, "ready\n");
    for (int step = 0; step < 1000000; ++step) {
        ++value;
        // Sent before the save, and "done" after it, so the two numbers bracket what the file may
        // hold. dprintf writes straight to the descriptor; text in a stdio buffer would be lost
        // with the killed process.
        dprintf(_report, "begin %d\n", value);
        PlayerPrefs::SetInt("COUNTER", value);
        // The length follows from the counter, so the parent can tell whether both values come
        // from the same save. A count of 100 leaves 3 when divided by 97 and gives 111 characters.
        PlayerPrefs::SetString("PADDING", std::string(static_cast<size_t>(value % 97) * 37, 'p'));
        // _exit leaves at once, without running the exit handlers the child inherited from the
        // test program. The parent sees that it was not killed by a signal.
        if (!PlayerPrefs::Save()) ::_exit(3);
        dprintf(_report, "done %d\n", value);
    }
    ::_exit(0);
}

// Reads up to the "ready" line, or to the end of the pipe. The end comes only when no process
// holds the write side, so the parent must close its own copy first. Anything read past "ready" is
// returned too and belongs to the report.
std::string ReadPipe(int _fd, bool _untilReady) {
    std::string text;
    char buffer[4096];
    while (!_untilReady || text.find("ready\n") == std::string::npos) {
        const ssize_t n = ::read(_fd, buffer, sizeof buffer);
        // A signal may interrupt the read before any data arrives; that is not the end of the
        // pipe.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// The last "begin N" and "done N" the child reported, or -1.
void LastReports(const std::string& _report, int& _begun, int& _done) {
    _begun = -1;
    _done = -1;
    std::istringstream lines(_report);
    std::string word;
    int value = 0;
    // Later numbers overwrite earlier ones: "ready begin 5 done 5 begin 6" gives 6 begun and 5
    // done. "ready" has no number after it and must be skipped before one is read.
    while (lines >> word) {
        if (word == "ready") continue;
        lines >> value;
        (word == "begin" ? _begun : _done) = value;
    }
}

TEST_F(StorageTest, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    // The fixed seed repeats the same delays in each run; where in a save the kill lands still
    // depends on the machine.
    std::mt19937 random(1942);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int stored = 0;
    int killedMidSave = 0;
    for (int round = 0; round < 1000; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Does not return, so the child never goes on into the parent's half of the loop.
            RunCountingWriter(path_, fds[1]);
        }
        ::close(fds[1]);
        std::string report = ReadPipe(fds[0], true);
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child is dead and its write end closed, so this collects the reports still in the
        // pipe and then stops.
        report += ReadPipe(fds[0], false);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself, status " << status;

        int begun = 0;
        int done = 0;
        LastReports(report, begun, done);
        // If the child finished no save, the file may still hold the previous round's count. With
        // 40 stored and a kill after "begin 41", done is -1 and both 40 and 41 are accepted: the
        // kill may come before or after the new file is in place.
        const int lastDone = done >= 0 ? done : stored;
        Log::Clear();
        PlayerPrefs::OpenFile(path_);
        // Killed before its first save, the writer leaves no file: the count is still 0.
        const int value = PlayerPrefs::GetInt("COUNTER", 0);
        ASSERT_TRUE(value == lastDone || value == begun)
            << "round " << round << ": file holds " << value << ", last done " << lastDone << ", last begun " << begun
            << (Log::Lines().empty() ? "" : ", log: " + Log::Lines().front());
        // A count from one save beside padding from another would fail here. Without any save both
        // are absent, and 0 matches the empty string.
        ASSERT_EQ(PlayerPrefs::GetString("PADDING").size(), static_cast<size_t>(value % 97) * 37);
        ASSERT_TRUE(Temporaries(folder_).empty()) << "opening removes what a killed writer left";
        if (begun > done) ++killedMidSave;
        stored = value;
        // Lets go of the file before the next child opens it.
        PlayerPrefs::UseMemory();
    }
    EXPECT_GT(stored, 0) << "the writer never saved";
    // Guards the test itself: if the kills fell between saves, the checks above would pass without
    // proving anything.
    EXPECT_GT(killedMidSave, 100) << "few kills landed inside a save";
}

}  // namespace

TEST_F(StorageTest, APrefsSystemThatGoesFirstLeavesTheEngine) {
    // Held by a pointer so that it can be destroyed while engine_ lives on, the reverse of the
    // usual order.
    auto prefs = std::make_unique<engine::PrefsSystem>();
    engine_.AddSystem(prefs.get());
    PlayerPrefs::SetInt("CREDITS", 5);
    engine_.RunFrame(1.0 / 60.0);
    EXPECT_FALSE(PlayerPrefs::HasPendingChanges());
    prefs.reset();
    PlayerPrefs::SetInt("CREDITS", 6);
    // With the system gone nothing saves at the end of the frame, so the change stays pending.
    engine_.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(PlayerPrefs::HasPendingChanges()) << "a system that is gone must not be called";
}
