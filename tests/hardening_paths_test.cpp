// Hostile and unlucky places for the settings file and the input script: things
// that are not files, paths through a file, names too long to extend, read-only
// files, symbolic links, a file with one bad line, two copies of the game on one
// file, and scripts made of noise. Device nodes are our own, made in a temporary
// folder: nothing here touches the machine's devices or the player's settings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/input_script.h"
#include "engine/scene/engine.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/font.h"
#include "engine/storage/prefs_format.h"
#include "hardening_files.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::PlayerPrefs;

namespace {

// Gives the encoded text of a store holding just this one key. Tests use it both as input and as
// the exact bytes expected after a save, which works only while no other key is set.
std::string SettingsText(int _credits) {
    engine::PrefsEntries entries;
    entries["MY_CREDITS"] = _credits;
    std::string text;
    engine::EncodePrefs(entries, text);
    return text;
}

// Gives each test a new folder and an empty log. The log and PlayerPrefs are shared by the whole
// process, so both are reset around each test; tests place files with In(), open the store on
// them, and then compare log lines and file bytes.
class HardeningPaths : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string, and folder_ is taken from it afterwards.
        std::string pattern = "/tmp/velmora-hard-" + std::to_string(::getpid()) + "-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // Closing comes before the folder is removed, and also covers tests that stop early at a
        // failed ASSERT with the store still open.
        PlayerPrefs::Close();
        // With an error_code, remove_all reports failure there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        Log::SetEcho(true);
    }
    std::string In(const std::string& _name) const { return folder_ + "/" + _name; }
    // Returns bare file names, so callers pass them through In() before reading.
    std::vector<std::string> Beside(const std::string& _infix) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name.find(_infix) != std::string::npos) names.push_back(name);
        }
        return names;
    }
    // Runs the game headless; returns its exit status, output in `_out`.
    int RunGame(const std::string& _args, std::string& _out) const {
        // Each run truncates the same file, so _out holds the output of the latest run only.
        const std::string outFile = In("out.txt");
        const std::string command = std::string("timeout 60 ") + VELMORA_BINARY + " --headless " + _args + " > " +
                                    outFile + " 2>&1";
        // std::system gives a wait status, not a bare exit code, so callers should only compare it
        // with 0.
        const int status = std::system(command.c_str());
        _out = ReadFile(outFile);
        return status;
    }

    engine::Engine engine_;
    std::string folder_;
};

// path is what the store is told to open, and made is what has to exist first. They differ only
// for the path through a file, where "real" is a plain file and "real/x" cannot be reached.
struct BadPlace {
    const char* name;
    const char* path;     // in the test's folder
    const char* made;     // what `make` makes there
    std::function<bool(const std::string&)> make;  // false: cannot be made here
    const char* reason;   // what the refusal line says
};

bool MakeSocket(const std::string& _path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, so that at least one zero from the cleared address
    // remains as its terminator.
    if (fd < 0 || _path.size() >= sizeof address.sun_path) return false;
    std::copy(_path.begin(), _path.end(), address.sun_path);
    // bind creates the node in the file system, and it stays there after the descriptor is closed,
    // which is what the test needs.
    const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

TEST_F(HardeningPaths, PlacesThatAreNoSettingsFileAreRefusedAndTheStoreRunsInMemory) {
    const std::vector<BadPlace> places = {
        {"named pipe", "pipe", "pipe", [](const std::string& _p) { return ::mkfifo(_p.c_str(), 0600) == 0; },
         "a named pipe"},
        {"socket", "socket", "socket", MakeSocket, "a socket"},
        // A null device of our own, so a fault here could never harm /dev/null.
        {"device", "null", "null",
         [](const std::string& _p) { return ::mknod(_p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }, "a device"},
        {"path through a file", "real/x", "real", [](const std::string& _p) { WriteFile(_p, "x"); return true; },
         "Not a directory"},
    };
    for (const BadPlace& place : places) {
        SCOPED_TRACE(place.name);
        const std::string path = In(place.path);
        // Making a device node usually needs special rights, so a place that cannot be made is
        // reported and passed over rather than failed.
        if (!place.make(In(place.made))) {
            std::cout << "skipped " << place.name << ": cannot make one here\n";
            continue;
        }
        // lstat looks at the node itself. The inode is kept along with the mode, because a
        // replacement of the same kind and mode would otherwise go unnoticed.
        struct stat before{};
        ASSERT_EQ(::lstat(In(place.made).c_str(), &before), 0);
        Log::Clear();
        PlayerPrefs::OpenFile(path);
        // With exactly one line logged, the three counts below must all be met by that same line:
        // the path, the reason and the fallback.
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Count("[Settings] cannot use settings file " + path), 1) << Log::Lines().front();
        EXPECT_EQ(Log::Count(place.reason), 1) << Log::Lines().front();
        EXPECT_EQ(Log::Count("kept in memory only"), 1);
        EXPECT_EQ(PlayerPrefs::GetLocation(), "memory");
        PlayerPrefs::SetInt("MY_CREDITS", 5);
        // Saving in memory still reports success, so code that saves need not treat this mode as
        // an error.
        EXPECT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Close();

        struct stat after{};
        ASSERT_EQ(::lstat(In(place.made).c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "the thing at the path is left as it was";
        EXPECT_EQ(after.st_ino, before.st_ino);
        // A refusal must come before any side file is made: no damaged copy and no lock may be
        // left beside the path.
        EXPECT_TRUE(Beside(".damaged-").empty());
        EXPECT_TRUE(Beside(".lock").empty());
    }
}

// A plain blocking open of a pipe for reading waits until someone writes. Nobody does here, so a
// game that opened it that way would hang until timeout ended it with a nonzero status.
TEST_F(HardeningPaths, APipeGivenToTheGameIsRefusedAtOnce) {
    const std::string pipe = In("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string out;
    EXPECT_EQ(RunGame("--seconds 1 --prefs " + pipe, out), 0) << out;
    EXPECT_NE(out.find("[Settings] cannot use settings file " + pipe), std::string::npos) << out;
}

TEST_F(HardeningPaths, ADamagedFileIsKeptEvenWhenItsNameIsTooLongToExtend) {
    // A file name is commonly limited to 255 bytes, so 240 leaves 15. The ".damaged-" mark alone
    // takes nine of them, leaving six for anything more unless the original name is shortened.
    const std::string path = In(std::string(240, 'n'));
    // Dropping the first five bytes breaks the start of the text, so it no longer decodes.
    const std::string damaged = SettingsText(9).substr(5);
    WriteFile(path, damaged);
    PlayerPrefs::OpenFile(path);
    const std::vector<std::string> kept = Beside(".damaged-");
    ASSERT_EQ(kept.size(), 1u) << (Log::Lines().empty() ? "" : Log::Lines().front());
    EXPECT_LE(kept.front().size(), 255u);
    EXPECT_EQ(ReadFile(In(kept.front())), damaged);

    PlayerPrefs::SetInt("MY_CREDITS", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ReadFile(In(kept.front())), damaged) << "the next save leaves the kept copy alone";
    EXPECT_EQ(ReadFile(path), SettingsText(1));
}

TEST_F(HardeningPaths, OneBadLineUnderARightChecksumSetsTheFileAsideNamingTheLine) {
    // The first two lines are well formed and the third gives text where an integer belongs. The
    // checksum is computed over this very body, so it matches, and only the parsing of the lines
    // can reject the file.
    std::string body = "velmora-settings 1\ni HIGHEST_SCORE=5\ni MY_CREDITS=lots\n";
    std::ostringstream crc;
    // The checksum is written as eight hex digits with leading zeros, so 0x1a2b would read
    // 00001a2b. The width applies to the next output only, so it is set just before the number.
    crc << std::hex;
    crc.width(8);
    crc.fill('0');
    crc << engine::Crc32(body);
    WriteFile(In("settings"), body + "crc32 " + crc.str() + "\n");
    PlayerPrefs::OpenFile(In("settings"));
    EXPECT_FALSE(PlayerPrefs::HasKey("HIGHEST_SCORE")) << "the file as a whole is suspect";
    EXPECT_EQ(Log::Count("malformed line 3"), 1);
    EXPECT_EQ(Beside(".damaged-").size(), 1u);
}

TEST_F(HardeningPaths, ASaveKeepsTheFilesModeAndWritesThroughALink) {
    const std::string target = In("real-settings");
    const std::string link = In("settings");
    WriteFile(target, SettingsText(10));
    // An ordinary user cannot open a 0444 file for writing, yet the save below must succeed and
    // leave that mode in place.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    // The link's target is relative, so it is resolved from the link's own folder and not from the
    // working directory.
    ASSERT_EQ(::symlink("real-settings", link.c_str()), 0);

    PlayerPrefs::OpenFile(link);
    EXPECT_EQ(PlayerPrefs::GetInt("MY_CREDITS"), 10);
    PlayerPrefs::SetInt("MY_CREDITS", 11);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();

    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    // Reading the target directly shows that the new bytes went through the link.
    EXPECT_EQ(ReadFile(target), SettingsText(11));
    struct stat info{};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions to compare.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// The game itself earns credits on a file this process holds open: it says it
// runs in memory and leaves the file alone; once the first copy has let go, a
// match adds its credits to what the file holds.
TEST_F(HardeningPaths, ASecondCopyOfTheGameOnOneFileRunsInMemoryAndLosesNoCredits) {
    const std::string path = In("settings");
    // The results pay once tapped past their statistics.
    std::ofstream(In("taps.txt")) << "48.5 tap 640 360\n49.5 tap 640 360\n50.5 tap 640 360\n";
    const std::string match =
        "--scene 2 --autopilot --end-after 40 --seconds 60 --prefs " + path + " --input " + In("taps.txt");
    // The store stays open on the file during the first run, which is what makes the game the
    // second copy. Saving puts 276 on file, so any write by the game would show.
    PlayerPrefs::OpenFile(path);
    PlayerPrefs::SetInt("MY_CREDITS", 276);
    ASSERT_TRUE(PlayerPrefs::Save());

    std::string out;
    // Being refused the file is no failure for the game: it must play the match to the end and
    // exit with 0.
    ASSERT_EQ(RunGame(match, out), 0) << out;
    EXPECT_NE(out.find("[Settings] cannot use settings file " + path + ": another copy of the game is using it; "
                       "settings are kept in memory only"),
              std::string::npos)
        << out;
    EXPECT_EQ(ReadFile(path), SettingsText(276)) << "the second copy never wrote the file";
    // Letting go of the file is what allows the next run to use it; otherwise that run would be
    // refused as well.
    PlayerPrefs::Close();

    ASSERT_EQ(RunGame(match, out), 0) << out;
    const size_t earned = out.find("[GameManager] earned ");
    ASSERT_NE(earned, std::string::npos) << out;
    // atoi stops at the first character that is not a digit, so "150 credits" would give 150.
    const int credits = std::atoi(out.c_str() + earned + std::string("[GameManager] earned ").size());
    // With nothing earned, the final sum would hold even if the game had never saved.
    EXPECT_GT(credits, 0);
    PlayerPrefs::OpenFile(path);
    // The game must add to the stored 276, not replace it: earning 150 would leave 426.
    EXPECT_EQ(PlayerPrefs::GetInt("MY_CREDITS"), 276 + credits);
}

// A damaged font must be refused before the rasteriser trusts its offsets.
TEST_F(HardeningPaths, ACutOrChangedFontIsRefusedWithOneLine) {
    const std::string shipped = ReadFile(engine::Font::FindFontsFolder() + "/DejaVuSans.ttf");
    ASSERT_GT(shipped.size(), 10000u) << "the build ships the fonts";
    std::string changed = shipped;
    // Flipping one bit in the middle keeps the length and the opening bytes, so neither can give
    // the change away.
    changed[shipped.size() / 2] = static_cast<char>(changed[shipped.size() / 2] ^ 0x40);
    // The first variant ends after 5000 bytes of a font known to have more than 10000; the second
    // is complete but altered. Each gets a new Font, built after its bytes are written.
    for (const std::string& bytes : {shipped.substr(0, 5000), changed}) {
        WriteFile(In("DejaVuSans.ttf"), bytes);
        Log::Clear();
        engine::Font font(folder_);
        engine::GlyphRef glyph;
        EXPECT_FALSE(font.FindGlyph('A', false, glyph));
        EXPECT_EQ(Log::Count("[Font] unreadable font " + In("DejaVuSans.ttf")), 1);
    }
    // The same path and the same call succeed with intact bytes, so the refusals above came from
    // the content.
    WriteFile(In("DejaVuSans.ttf"), shipped);
    engine::Font font(folder_);
    engine::GlyphRef glyph;
    EXPECT_TRUE(font.FindGlyph('A', false, glyph)) << "the shipped font itself loads";
}

// ---- Input scripts ------------------------------------------------------------

TEST_F(HardeningPaths, ScriptsThatAreNoFileGiveOneLine) {
    // Nobody writes to this pipe, so Load has to recognise it without waiting for data.
    ASSERT_EQ(::mkfifo(In("pipe").c_str(), 0600), 0);
    fs::create_directory(In("folder"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {In("missing"), "No such file or directory"}, {In("folder"), "a folder"}, {In("pipe"), "not a plain file"}};
    for (const auto& [path, reason] : cases) {
        Log::Clear();
        EXPECT_TRUE(engine::InputScript::Load(path).GetEvents().empty());
        // Exactly one line is allowed, and the check after it ties that line to the path and the
        // reason.
        ASSERT_EQ(Log::Lines().size(), 1u) << path;
        EXPECT_EQ(Log::Count("cannot read input script " + path + " (" + reason + ")"), 1) << Log::Lines().front();
    }
}

TEST_F(HardeningPaths, ANoisyScriptLogsEachKindOfBadLineOnceShortAndEscaped) {
    // The fixed seed makes mt19937 give the same noise on each run, so a failure can be repeated.
    std::mt19937 random(1942);
    std::string noise(100000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // About one random byte in 256 is a newline, so the noise breaks into roughly 390 lines. The
    // line of ten million z's tests shortening, and the valid first and last lines show that
    // parsing continues past both.
    const std::string script = "1.0 tap 10 20\n" + noise + "\n2.0 " + std::string(10'000'000, 'z') + "\n2.5 release\n";
    const engine::InputScript parsed = engine::InputScript::Parse(script);
    // At least two, not exactly two, because a stretch of noise could happen to form a valid line.
    EXPECT_GE(parsed.GetEvents().size(), 2u);
    EXPECT_LE(Log::Lines().size(), 4u) << "one line per kind of bad line, and a total";
    for (const std::string& line : Log::Lines()) {
        EXPECT_LE(line.size(), 400u);
        // Only printable ASCII, from 0x20 to 0x7e, may reach the log, so control bytes and high
        // bytes from the noise have to be escaped.
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char _c) { return _c >= 0x20 && _c < 0x7f; })) << line;
    }
    EXPECT_EQ(Log::Count(" script lines in all"), 1);
}

}  // namespace
