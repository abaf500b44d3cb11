// Two hours of game time, headless: the autopilot flies battle after battle,
// each lost 5 s in, so with the results and the menu's start a match ends about
// every 20 s and the scenes are built and torn down over three hundred times.
// Memory and the battle's object count must come back to where they were after
// the first battle; the program's closing soak line says both.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>

#include "hardening_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int GAME_SECONDS = 7200;

// Through the start screen and the control page once, then, every second, a
// tap to step through the results and one on the menu's START.
std::string SoakScript() {
    std::string script = "2.0 tap 512 288\n4.0 tap 512 240\n5.0 tap 206 408\n";
    for (int t = 6; t < GAME_SECONDS; ++t)
        script += std::to_string(t) + ".0 tap 512 30\n" + std::to_string(t) + ".5 tap 206 408\n";
    return script;
}

}  // namespace

TEST(Soak, TwoHoursOfMatchesHoldMemoryAndObjectsFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine; the normal build measures";
#endif
    const fs::path folder = fs::temp_directory_path() / ("velmora-soak-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteFile((folder / "soak.txt").string(), SoakScript());
    const std::string command = std::string(VELMORA_BINARY) + " --headless --autopilot --end-after 5 --seconds " +
                                std::to_string(GAME_SECONDS) + " --soak --input " + (folder / "soak.txt").string() +
                                " --prefs " + (folder / "settings").string() + " > " + (folder / "out.txt").string() +
                                " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string out = ReadFile((folder / "out.txt").string());
    fs::remove_all(folder);

    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("soak: rss_start_mb=([0-9.]+) rss_end_mb=([0-9.]+) "
                                                     "objects_start=([0-9]+) objects_end=([0-9]+) log_lines=([0-9]+)")))
        << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    std::cout << m[0] << "\n";
    int matches = 0;
    for (size_t at = out.find("[GameManager] game ended."); at != std::string::npos;
         at = out.find("[GameManager] game ended.", at + 1))
        ++matches;
    EXPECT_GE(matches, GAME_SECONDS / 25) << "a match should end about every 20 s";
    EXPECT_LE(std::stod(m[2]) - std::stod(m[1]), 2.0) << "memory grew";
    EXPECT_EQ(m[3], m[4]) << "the battle's object count did not come back";
    EXPECT_LE(std::stoul(m[5]), static_cast<unsigned long>(matches) * 10) << "the log grows faster than the matches";
}
