// The velmora program run as tests and tools run it, in a window (the suite runs
// under Xvfb): such a run behaves as a headless one. Scripted input drives it,
// it steps fixed frames so that it repeats exactly, it leaves the player's own
// settings alone, and with no sound device the log says so in one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

std::string ReadText(const fs::path& _path) {
    std::ifstream file(_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class ToolRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: run the suite under xvfb-run";
        // The process id too: other checkouts may run this suite at the same time.
        folder_ = fs::path(::testing::TempDir()) /
                  ("velmora_tool_run_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Runs the program with `_args`, its settings folder inside ours. The GL
    // driver's own lifetime allocations would count as the program's leaks in
    // sanitizer builds, so the leak check is off for these runs.
    RunResult Run(const std::string& _args, const std::string& _env = "") {
        const fs::path out = folder_ / "out.txt", err = folder_ / "err.txt";
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + (folder_ / "data").string() + " " +
                                    _env + " " + VELMORA_BINARY + " " + _args + " > " + out.string() + " 2> " +
                                    err.string();
        RunResult r;
        r.status = std::system(command.c_str());
        r.out = ReadText(out);
        r.err = ReadText(err);
        return r;
    }
    fs::path Write(const std::string& _name, const std::string& _text) {
        const fs::path path = folder_ / _name;
        std::ofstream(path) << _text;
        return path;
    }

    fs::path folder_;
};

std::string SummaryOf(const std::string& _out) {
    const size_t at = _out.rfind("summary:");
    return at == std::string::npos ? "" : _out.substr(at, _out.find('\n', at) - at);
}

}  // namespace

// Escape pauses the battle one second in: the clock stops there in a window as it does headless.
TEST_F(ToolRun, ScriptedInputDrivesAWindowedRunAsItDoesAHeadlessOne) {
    const fs::path script = Write("pause.txt", "1.0 key down Escape\n1.1 key up Escape\n");
    const std::string args = "--scene 2 --seconds 3 --input " + script.string();
    const RunResult window = Run(args);
    const RunResult headless = Run("--headless " + args);
    ASSERT_EQ(window.status, 0) << window.err;
    EXPECT_NE(SummaryOf(headless.out).find("time=1.02"), std::string::npos) << SummaryOf(headless.out);
    EXPECT_EQ(SummaryOf(window.out), SummaryOf(headless.out));
}

TEST_F(ToolRun, AWindowedScreenshotRunRepeatsExactly) {
    const std::string args = "--scene 2 --autopilot --seconds 2 --screenshot ";
    const RunResult first = Run(args + (folder_ / "a.png").string());
    const RunResult second = Run(args + (folder_ / "b.png").string());
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string a = ReadText(folder_ / "a.png");
    EXPECT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == ReadText(folder_ / "b.png")) << "the same frame, bit for bit";
    EXPECT_EQ(SummaryOf(first.out), SummaryOf(second.out));
}

TEST_F(ToolRun, AWindowedToolRunLeavesThePlayersSettingsAlone) {
    for (const char* args : {"--scene 1 --seconds 0.5", "--scene 1 --bench 0.5"}) {
        const RunResult r = Run(args);
        ASSERT_EQ(r.status, 0) << args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(folder_ / "data" / "velmora")) << args << " keeps its settings in memory";
    }

    const fs::path named = folder_ / "named-settings";
    ASSERT_EQ(Run("--scene 1 --seconds 0.5 --prefs " + named.string()).status, 0);
    EXPECT_FALSE(fs::exists(folder_ / "data" / "velmora")) << "--prefs names the one file used";
}

// OpenAL Soft's ALSA output: on a machine with no sound card it fails, and the
// sound libraries' own complaints must stay out of the log.
TEST_F(ToolRun, TheSoundLibrariesKeepTheirErrorLinesOutOfTheLog) {
    const RunResult r = Run("--scene 1 --seconds 0.2", "env -u ALSOFT_LOGLEVEL -u ALSOFT_LOGFILE ALSOFT_DRIVERS=alsa");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.err);
    int silent = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind('[', 0), 0u) << "a line not of the game's log: " << line;
        silent += line.find("the game plays silently") != std::string::npos;
    }
    EXPECT_LE(silent, 1);
}
