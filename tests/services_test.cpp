// The engine's services: each engine starts from fresh state, and the log's
// buffer stays bounded however long a run goes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/platform/desktop_backend.h"
#include "engine/platform/headless_backend.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"

using namespace engine;

namespace {

// Leaves a mark in every service a game or a test can change.
void ChangeEveryService() {
    // Each value differs from what the test below expects of a fresh engine, such as a time scale
    // of 0.25 against 1, so a setting that outlives its engine shows up.
    Log::Info("Test", "a line of the first engine");
    Time::SetTimeScale(0.25f);
    Application::SetTargetFrameRate(30);
    PlayerPrefs::SetInt("CREDITS", 7);
    Input::SetVirtualAxis("Horizontal", 1.0f);
    Screen::SetResolution(640, 360, true);
    Resources::SetAssetsRoot("/somewhere/else");
    RenderSettings::SetSkybox(Material::Create("Sky"));
    RenderSettings::GetLighting().fog = false;
    Shader::SetGlobalFloat("_TestValue", 3.0f);
}

}  // namespace

TEST(Services, ANewEngineStartsFromFreshState) {
    Log::SetEcho(false);
    uint32_t firstDraw = 0;
    {
        Engine first;
        // This must be the first draw of its engine, because it is compared with the second
        // engine's first draw; an extra draw before either would shift the sequence.
        firstDraw = Random::NextUInt();
        ChangeEveryService();
    }
    // The block above has already destroyed the first engine, so the two never exist at the same
    // time.
    Engine second;
    EXPECT_EQ(Random::NextUInt(), firstDraw) << "the generator starts over";
    EXPECT_TRUE(Log::Lines().empty());
    EXPECT_EQ(Time::GetTimeScale(), 1.0f);
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_EQ(Application::GetTargetFrameRate(), 60);
    EXPECT_FALSE(PlayerPrefs::HasKey("CREDITS"));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    int w, h;
    bool full;
    // The three variables are outputs of a pending request; with none expected, nothing reads
    // them.
    EXPECT_FALSE(Screen::TakeResolutionRequest(w, h, full));
    EXPECT_NE(Resources::GetAssetsRoot(), "/somewhere/else");
    EXPECT_EQ(RenderSettings::GetSkybox(), nullptr);
    EXPECT_TRUE(RenderSettings::GetLighting().fog);
    EXPECT_EQ(Shader::GetGlobalFloat("_TestValue"), 0.0f);
}

TEST(Services, TheLogKeepsOnlyItsMostRecentLines) {
    Engine engine;
    Log::SetEcho(false);
    const size_t written = LogBuffer::kKeptLines * 3 + 5;
    for (size_t i = 0; i < written; ++i) Log::Raw("line " + std::to_string(i));
    const auto& lines = Log::Lines();
    EXPECT_LE(lines.size(), LogBuffer::kKeptLines);
    EXPECT_GE(lines.size(), LogBuffer::kKeptLines / 2) << "a trim keeps most of the recent lines";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "line " + std::to_string(written - 1));
    EXPECT_EQ(lines.front(), "line " + std::to_string(written - lines.size())) << "kept in order, none skipped";
    // No other number here starts with 0, so this text can match nothing but the very first line.
    EXPECT_EQ(Log::Count("line 0"), 0) << "the oldest lines are gone";
}

TEST(Backends, HeadlessOpensNoAddressAndRunsTheFramesItIsAskedFor) {
    HeadlessBackend backend;
    backend.Open(BackendConfig{.width = 320, .height = 200});
    // The engine gets a pointer to the backend, which is declared first and so outlives it.
    Engine engine(&backend);
    Log::SetEcho(false);
    Application::OpenURL("https://example.org/privacy");
    EXPECT_EQ(Log::Count("[Application] open url https://example.org/privacy"), 1);

    int frames = 0;
    backend.Run([&](double _realDelta) {
        EXPECT_EQ(_realDelta, 1.0 / 60.0);
        EXPECT_EQ(Screen::GetWidth(), 320) << "input is polled before each frame";
        engine.RunFrame(_realDelta);
        // Returning false ends the run: the first four calls return true, the fifth false.
        return ++frames < 5;
    });
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(Time::FrameCount(), 5);
}

// Only web pages go to xdg-open, and nothing it could read as one of its options.
TEST(Backends, DesktopRefusesToOpenWhatIsNotAWebAddress) {
    Engine engine;
    Log::SetEcho(false);
    DesktopBackend backend;
    for (const char* url : {"file:///etc/passwd", "--help", "https://example.org/a b", "javascript:alert(1)"}) {
        backend.OpenURL(url);
        EXPECT_EQ(Log::Count(std::string("not a web address, so not opened: ") + url), 1) << url;
    }
}

// Lines of mixed lengths, empty ones among them, fill the text ring many times
// over: the kept lines are always the newest, whole, in order.
TEST(Services, TheLogRingKeepsWholeRecentLinesOfAnyLength) {
    Engine engine;
    Log::SetEcho(false);
    const std::string longPiece(3000, 'x');
    std::string expectedNewest;
    for (int i = 0; i < 4000; ++i) {
        const std::string line = i % 7 == 0 ? "" : std::to_string(i) + longPiece.substr(0, static_cast<size_t>(i % 5) * 600);
        Log::Info("Tag", line);
        expectedNewest = "[Tag] " + line;
    }
    const std::vector<std::string> lines = Log::Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), expectedNewest);
    size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size() + 1;
    EXPECT_LE(bytes, LogBuffer::kKeptBytes);
    EXPECT_GE(bytes, LogBuffer::kKeptBytes / 2) << "most of the ring holds kept text";
    // Line numbers run up by one from the oldest kept line to the newest.
    int previous = -1;
    for (const std::string& line : lines) {
        if (line == "[Tag] ") continue;
        // The tag and its space take six characters, and stoi stops at the first x after the
        // digits.
        const int number = std::stoi(line.substr(6));
        // The empty lines at multiples of 7 were skipped above, so the number after 6 is 8, a step
        // of 2.
        if (previous >= 0) EXPECT_EQ(number, previous + (previous % 7 == 6 ? 2 : 1)) << line.substr(0, 20);
        // The length follows from the number, so a line cut or joined where the ring wraps fails
        // here.
        EXPECT_EQ(line.size(), 6 + std::to_string(number).size() + static_cast<size_t>(number % 5) * 600);
        previous = number;
    }
    // 3999 is not a multiple of 7, so the last line written carries a number and the walk must end
    // on it.
    EXPECT_EQ(previous, 3999);
}

TEST(Services, TheLogCutsOnlyALineLongerThanItsWholeRing) {
    Engine engine;
    Log::SetEcho(false);
    Log::Raw("before");
    Log::Raw(std::string(LogBuffer::kKeptBytes + 10, 'y'));
    Log::Raw("after");
    const std::vector<std::string> lines = Log::Lines();
    ASSERT_EQ(lines.size(), 1u) << "the long line took the whole ring, and the next one replaced it";
    EXPECT_EQ(lines[0], "after");
    // The total counts lines written, not lines kept, so it is 3 although one line is left.
    EXPECT_EQ(Log::TotalLines(), 3u);
}
