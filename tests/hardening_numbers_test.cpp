// Bad numbers: script times past any run and credit balances at the edge of
// int (run lengths that are not finite or absurd: options_test.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/platform/input_script.h"
#include "engine/storage/player_prefs.h"
#include "engine/storage/prefs_format.h"
#include "game/core/game_utility.h"
#include "game_fixture.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::PlayerPrefs;

// Of eight lines, five fail on their time (nan, inf, -inf, 1e400, -1) and one on its coordinate,
// as 1e39 is above the largest float, about 3.4e38. That makes the six skipped lines; 1e30 and 3e9
// remain as events.
TEST(HardeningNumbers, ScriptTimesThatAreNotNumbersAreSkippedAndFarOnesNeverCome) {
    Log::SetEcho(false);
    Log::Clear();
    const engine::InputScript script = engine::InputScript::Parse(
        "nan tap 1 1\ninf tap 1 1\n-inf tap 1 1\n1e400 tap 1 1\n-1 tap 1 1\n1e30 tap 5 5\n3e9 press 6 6\n"
        "0.5 tap 1e39 1\n");
    ASSERT_EQ(script.GetEvents().size(), 2u) << "only the two far but finite times are events";
    EXPECT_EQ(Log::Count("(no valid time)"), 1);
    EXPECT_EQ(Log::Count("(bad arguments)"), 1) << "a coordinate past a float";
    EXPECT_EQ(Log::Count("skipped 6 script lines in all"), 1);

    engine::InputScript running = script;
    engine::InputState state;
    // The frames rise almost to INT_MAX. The nearer event, at 3e9 seconds, is a number that does
    // not fit an int even before it is turned into frames, so a narrowing conversion could make it
    // fire early.
    for (int frame : {1, 2, 1000, 1 << 30, INT_MAX - 1}) {
        running.Apply(frame, state);
        EXPECT_FALSE(state.pointerHeld) << "frame " << frame << ": a time past the run is never reached";
    }
    Log::SetEcho(true);
}

// Sums stop at the limits instead of wrapping: INT_MAX + 1 stays INT_MAX and INT_MIN - 1 stays
// INT_MIN, while 500 - 120 gives a plain 380. Signed overflow is undefined in C++, so the limit
// has to be applied without first overflowing an int.
TEST(HardeningNumbers, CreditArithmeticHoldsAtTheEdgesOfInt) {
    struct Case {
        int balance, change, expected;
    };
    const Case cases[] = {
        {INT_MAX, 1, INT_MAX},   {INT_MAX, INT_MAX, INT_MAX}, {INT_MAX - 5, 5, INT_MAX}, {INT_MIN, -1, INT_MIN},
        {0, INT_MIN, INT_MIN},   {150, 125, 275},             {500, -120, 380},          {INT_MAX, -1, INT_MAX - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameUtility::AddCredits(c.balance, c.change), c.expected) << c.balance << " + " << c.change;
}

TEST(HardeningNumbers, AMatchWonOnAFullBalanceKeepsTheBalance) {
    gametest::TinyBattle b;
    PlayerPrefs::SetInt(GameUtility::CREDITS_KEY, INT_MAX);
    b.Start();
    // INT_MAX + 276 does not fit, so the log names the full amount earned but the balance stays at
    // 2147483647.
    b.Gm().SubmitCredits(276);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::CREDITS_KEY), INT_MAX);
    EXPECT_TRUE(Log::Contains("[GameManager] earned 276 credits: 2147483647"));
}

// The whole game, from a stored balance at the top of int through a match that pays.
TEST(HardeningNumbers, TheGameKeepsAFullBalanceThroughAMatch) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("velmora-full-balance-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    engine::PrefsEntries entries;
    entries["MY_CREDITS"] = INT_MAX;
    std::string text;
    engine::EncodePrefs(entries, text);
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // game starts.
    std::ofstream(folder / "settings", std::ios::binary) << text;

    // The results pay once tapped past their statistics.
    std::ofstream(folder / "taps.txt") << "48.5 tap 640 360\n49.5 tap 640 360\n50.5 tap 640 360\n";
    // The taps at 48.5, 49.5 and 50.5 fall between the 40 of --end-after and the 60 of --seconds.
    // Redirecting both output streams to one file lets the log be searched afterwards.
    const std::string command = std::string("timeout 60 ") + VELMORA_BINARY +
                                " --headless --scene 2 --autopilot --end-after 40 --seconds 60 --prefs " +
                                (folder / "settings").string() + " --input " + (folder / "taps.txt").string() +
                                " > " + (folder / "out.txt").string() + " 2>&1";
    // A run cut off by timeout gives a nonzero status, so a hang fails here instead of stalling
    // the suite.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream out(folder / "out.txt");
    std::stringstream log;
    log << out.rdbuf();
    EXPECT_NE(log.str().find("credits: 2147483647"), std::string::npos) << log.str();
    // A balance that wrapped past INT_MAX would be printed with a minus sign.
    EXPECT_EQ(log.str().find("credits: -"), std::string::npos);

    std::ifstream saved(folder / "settings", std::ios::binary);
    std::stringstream savedText;
    savedText << saved.rdbuf();
    engine::PrefsEntries back;
    std::string reason;
    ASSERT_TRUE(engine::DecodePrefs(savedText.str(), back, reason)) << reason;
    EXPECT_EQ(std::get<int>(back.at("MY_CREDITS")), INT_MAX);
    fs::remove_all(folder);
}

// The sign does not count towards the two digits, so -3 becomes "-03". INT_MIN has no positive
// counterpart in int, so plain negation would overflow.
TEST(HardeningNumbers, TwoDigitTextsTakeTheWholeRangeOfInt) {
    EXPECT_EQ(engine::Pad2(INT_MIN), "-2147483648");
    EXPECT_EQ(engine::Pad2(-3), "-03");
    EXPECT_EQ(engine::Pad2(INT_MAX), "2147483647");
}
