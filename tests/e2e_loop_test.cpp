// The whole loop as a player goes through it, headless and scripted: the start
// screen, the menu's first visit (choosing a control scheme), a battle flown by
// the autopilot past a minute and ended by --end-after, the results tapped
// through, and the menu again with the credits earned and the advert that a long
// match leaves due. A second launch on the same settings file starts on the
// start screen and finds everything kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& _path) {
    std::ifstream file(_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The start screen drops the rendering resolution to 80 %: on the headless
// 1280 x 720 screen every tap below is in pixels of 1024 x 576.
constexpr const char* LOOP_SCRIPT = R"(# start screen: a tap in the middle once the notice is shown
2.0 tap 512 288
# menu, first visit: the TILT button of the control page, then START on the main page
4.0 tap 512 240
5.0 tap 206 408
)";

// The advert's close button, at its top right (twice, should the first come early).
constexpr const char* ADVERT_CLOSE = "140.0 tap 861 462\n150.0 tap 861 462\n";

// Taps on an empty stretch of screen, to step through the results (and, back
// in the menu, to land on nothing).
std::string ResultTaps(int _from, int _to) {
    std::string taps = "# results: keep tapping until the menu is back\n";
    for (int t = _from; t <= _to; t += 2) taps += std::to_string(t) + ".0 tap 512 30\n";
    return taps;
}

class WholeLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this process's own: suites of other checkouts may run this test at the same time.
        folder_ = fs::path(::testing::TempDir()) / ("velmora_e2e_loop_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // Runs the program headless with its settings in our folder; returns stdout.
    std::string Run(const std::string& _args) {
        const fs::path out = folder_ / "out.txt";
        const std::string command = "XDG_DATA_HOME=" + (folder_ / "data").string() + " " + VELMORA_BINARY +
                                    " --headless --prefs " + (folder_ / "settings").string() + " " + _args + " > " +
                                    out.string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadText(out);
    }
    fs::path folder_;
};

int SummaryField(const std::string& _out, const std::string& _field) {
    std::smatch m;
    const std::regex pattern("summary: .*" + _field + "=(-?[0-9]+)");
    return std::regex_search(_out, m, pattern) ? std::stoi(m[1]) : -1;
}

TEST_F(WholeLoop, StartMenuBattleResultsAndBackToTheMenu) {
    const fs::path script = folder_ / "loop.txt";
    std::ofstream(script) << LOOP_SCRIPT << ResultTaps(80, 130) << ADVERT_CLOSE;
    const std::string out = Run("--autopilot --end-after 65 --seconds 155 --input " + script.string());
    std::cout << out.substr(out.size() > 4000 ? out.size() - 4000 : 0) << "\n";

    EXPECT_NE(out.find("[ShopManager] bought paint_standard"), std::string::npos) << "the first menu visit grants the default paint";
    EXPECT_EQ(SummaryField(out, "scene"), 1) << "the run ends back in the menu";
    const int credits = SummaryField(out, "credits");
    EXPECT_GT(credits, 0) << "a minute of battle earns credits";
    EXPECT_NE(out.find("[ShopManager] already purchased paint_standard"), std::string::npos)
        << "the menu is built again after the battle";
    EXPECT_NE(out.find("[GameManager] played enough to show ads."), std::string::npos)
        << "a match past a minute leaves an advert due";
    EXPECT_NE(out.find("[ShowAdverts] Ad Loaded: Interstitial_Android"), std::string::npos)
        << "the menu after a long match shows an advert";
    EXPECT_NE(out.find("[ShowAdverts] Ad completed: Interstitial_Android"), std::string::npos)
        << "its close button hands the menu back";

    // A second launch: the start screen, then the menu's main page with all kept.
    const fs::path again = folder_ / "again.txt";
    std::ofstream(again) << "2.0 tap 512 288\n";
    const std::string second = Run("--seconds 5 --input " + again.string());
    EXPECT_EQ(SummaryField(second, "scene"), 1);
    EXPECT_EQ(SummaryField(second, "credits"), credits) << "credits survive a restart";
    EXPECT_NE(second.find("[ShopManager] already purchased paint_standard"), std::string::npos);
}

}  // namespace
