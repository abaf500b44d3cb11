// The program's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

using velmora::Options;

namespace {

// Taken by value because the list is changed here and argv needs writable characters. The program
// name goes in before the pointers are gathered: inserting later would move the strings and leave
// argv pointing at old storage.
bool Parse(std::vector<std::string> _args, Options& _out, std::string& _error) {
    _args.insert(_args.begin(), "velmora");
    std::vector<char*> argv;
    for (std::string& a : _args) argv.push_back(a.data());
    return velmora::ParseOptions(static_cast<int>(argv.size()), argv.data(), _out, _error);
}

}  // namespace

TEST(Options, ReadsEveryOption) {
    Options o;
    std::string error;
    // A failed parse ends the test, so the field checks below run on options that were accepted.
    ASSERT_TRUE(Parse({"--headless", "--scene", "2", "--seconds", "600", "--seed", "7", "--prefs", "p.txt", "--input",
                       "in.txt", "--size", "640x360", "--autopilot", "--end-after", "90", "--screenshot", "s.png", "--soak"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, 2);
    EXPECT_EQ(o.seconds, 600.0);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.prefsFile, "p.txt");
    EXPECT_EQ(o.inputFile, "in.txt");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_TRUE(o.autopilot);
    EXPECT_EQ(o.endAfter, 90.0);
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_TRUE(o.soak);
}

TEST(Options, RejectsMalformedValues) {
    // The rows cover a value out of range, text for a number, a missing value, a size with a zero
    // or missing side, a negative seed, an unknown option and a number with trailing text.
    const std::vector<std::vector<std::string>> bad = {
        {"--scene", "3"},   {"--scene", "x"},      {"--seconds", "-1"}, {"--seconds"},
        {"--size", "0x10"}, {"--size", "640"},     {"--size", "ax b"},  {"--seed", "-4"},
        {"--bogus"},        {"--end-after", "1s"},
    };
    for (const auto& args : bad) {
        // Fresh for each row, so neither a value nor an error from an earlier row can carry over.
        Options o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << args[0] << " should be refused";
        EXPECT_FALSE(error.empty());
    }
}

TEST(Options, RunLengthsMustBeFiniteAndSane) {
    // NaN fails every ordered comparison, so a check that rejects only values below 0 or above the
    // limit would let it in. 1e400 is beyond a double's range, while 1e30 is finite but too long.
    const std::vector<std::string> bad = {"nan", "NaN", "inf", "-inf", "infinity", "1e30", "1e400", "1000001", "-0.5"};
    // Both ends belong to the range: 0 and 1e6 pass, while -0.5 and 1000001 do not.
    const std::vector<std::string> good = {"0", "0.5", "7200", "1e6"};
    for (const char* option : {"--seconds", "--end-after", "--bench"}) {
        for (const std::string& value : bad) {
            velmora::Options o;
            std::string error;
            EXPECT_FALSE(Parse({option, value}, o, error)) << option << " " << value;
            EXPECT_EQ(error, std::string(option) + " takes seconds from 0 to 1000000");
        }
        for (const std::string& value : good) {
            velmora::Options o;
            std::string error;
            EXPECT_TRUE(Parse({option, value}, o, error)) << option << " " << value << ": " << error;
        }
    }
}
