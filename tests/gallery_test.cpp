// The gallery in a real window (the suite runs under Xvfb): renders two seconds,
// saves a screenshot, and checks that the features the gallery places show up
// where the gallery's own camera puts them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/gallery/gallery.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

using namespace engine;

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;

struct Image {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
    // (x, y) in pixels from the bottom-left, as the game counts them.
    Color At(int _x, int _y) const {
        const unsigned char* p = pixels.get() + (static_cast<size_t>(height - 1 - _y) * width + _x) * 4;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    }
};

std::string Describe(Color _c) {
    char text[64];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", _c.r, _c.g, _c.b);
    return text;
}

// Where the gallery's camera shows the beacon, from the same scene built headless.
Vector3 ProjectBeacon() {
    Engine engine;
    InputState s;
    s.screenWidth = WIDTH;
    s.screenHeight = HEIGHT;
    Input::BeginFrame(s);
    Renderer renderer;
    engine.AddSystem(&renderer);
    engine.RegisterScene(0, velmora::BuildGalleryScene);
    engine.LoadScene(0);
    engine.RunFrame(1.0 / 60.0);
    GameObject* beacon = engine.GetScene()->Find(velmora::GALLERY_BEACON);
    if (!beacon || !Camera::GetMain()) return {-1, -1, -1};
    const Vector3 p = Camera::GetMain()->WorldToScreenPoint(beacon->GetTransform().GetPosition());
    engine.UnloadScene();
    return p;
}

// The runner loads the GL driver, whose own lifetime allocations the leak
// checker of sanitizer builds would count against the runner.
std::string RunnerPrefix() { return "ASAN_OPTIONS=detect_leaks=0 "; }

}  // namespace

TEST(Gallery, BuildsHeadlessWithinTheFrameBudget) {
    Log::SetEcho(false);
    Engine engine;
    InputState s;
    s.screenWidth = WIDTH;
    s.screenHeight = HEIGHT;
    Input::BeginFrame(s);
    Renderer renderer;
    engine.AddSystem(&renderer);
    engine.RegisterScene(0, velmora::BuildGalleryScene);
    engine.LoadScene(0);
    for (int i = 0; i < 120; ++i) engine.RunFrame(1.0 / 60.0);
    const RenderStats& stats = renderer.GetStats();
    EXPECT_GT(stats.drawCalls, 5);
    EXPECT_LE(stats.drawCalls, 150);
    EXPECT_LE(stats.triangles, 100000);
    ASSERT_NE(Camera::GetMain(), nullptr);
}

TEST(Gallery, ScreenshotShowsSkySeaAndTheBrightBeacon) {
#ifndef VELMORA_GALLERY_BINARY
    GTEST_SKIP() << "the gallery runner is not built";
#else
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: run the suite under xvfb-run";
    Log::SetEcho(false);
    const Vector3 beacon = ProjectBeacon();
    ASSERT_GT(beacon.z, 0.0f) << "the beacon must be in front of the gallery camera";

    const std::string path = ::testing::TempDir() + "velmora_gallery_test_" + std::to_string(getpid()) + ".png";
    std::remove(path.c_str());
    const std::string command = RunnerPrefix() + VELMORA_GALLERY_BINARY + " --screenshot " + path +
                                " --seconds 2 --size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) +
                                " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the gallery runner failed: " << command;

    Image img;
    int channels = 0;
    img.pixels.reset(stbi_load(path.c_str(), &img.width, &img.height, &channels, 4));
    ASSERT_TRUE(img.pixels) << "no PNG at " << path;
    ASSERT_EQ(img.width, WIDTH);
    ASSERT_EQ(img.height, HEIGHT);

    // Not blank: a real scene spreads over many values.
    float lo = 1.0f, hi = 0.0f;
    for (int y = 0; y < HEIGHT; y += 37)
        for (int x = 0; x < WIDTH; x += 41) {
            const Color c = img.At(x, y);
            const float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            lo = std::min(lo, luma);
            hi = std::max(hi, luma);
        }
    EXPECT_GT(hi - lo, 0.3f) << "the frame is nearly uniform: luma from " << lo << " to " << hi;

    const Color sky = img.At(WIDTH / 2, HEIGHT - 40);
    EXPECT_GT(sky.b, 0.6f) << "sky at the top, got " << Describe(sky);
    EXPECT_GT(sky.b, sky.r + 0.1f) << "sky at the top is blue, got " << Describe(sky);

    const Color sea = img.At(WIDTH / 2, 40);
    EXPECT_GT(sea.b, sea.r + 0.1f) << "sea at the bottom is blue-green, got " << Describe(sea);
    EXPECT_LT(sea.r + sea.g + sea.b, sky.r + sky.g + sky.b - 0.5f)
        << "the sea is darker than the sky: sea " << Describe(sea) << ", sky " << Describe(sky);

    const Color glow = img.At(static_cast<int>(beacon.x), static_cast<int>(beacon.y));
    EXPECT_GT(glow.r, 0.9f) << "the beacon at (" << beacon.x << ", " << beacon.y << ") is bright, got " << Describe(glow);
    EXPECT_GT(glow.g, 0.8f) << "the beacon is bright yellow, got " << Describe(glow);

    // A point inside the panel, right of its texts and below its controls.
    const int panelX = static_cast<int>(velmora::GALLERY_PANEL_LEFT + velmora::GALLERY_PANEL_WIDTH - 20.0f);
    const int panelY = static_cast<int>(HEIGHT - velmora::GALLERY_PANEL_TOP_MARGIN - velmora::GALLERY_PANEL_HEIGHT + 12.0f);
    const Color panel = img.At(panelX, panelY);
    const Color want = velmora::GALLERY_PANEL_COLOR;
    EXPECT_NEAR(panel.r, want.r, 0.08f) << "the UI panel at (" << panelX << ", " << panelY << "), got " << Describe(panel);
    EXPECT_NEAR(panel.g, want.g, 0.08f) << "the UI panel, got " << Describe(panel);
    EXPECT_NEAR(panel.b, want.b, 0.1f) << "the UI panel, got " << Describe(panel);
    std::remove(path.c_str());
#endif
}

// Every shader is one source for the desktop and the browser: it must compile
// and link under a 3.3 core context and under an ES 3.0 (WebGL 2) one. The
// runner does it in its own process, so the GL driver never loads in this one.
TEST(Gallery, EveryShaderCompilesAsCoreAndAsEs) {
#ifndef VELMORA_GALLERY_BINARY
    GTEST_SKIP() << "the gallery runner is not built";
#else
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: run the suite under xvfb-run";
    const std::string out = ::testing::TempDir() + "velmora_shader_check_" + std::to_string(getpid()) + ".txt";
    const std::string command = RunnerPrefix() + VELMORA_GALLERY_BINARY + " --check-shaders > " + out + " 2>&1";
    const int rc = std::system(command.c_str());
    std::string report;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof(line), f)) report += line;
        std::fclose(f);
    }
    std::remove(out.c_str());
    EXPECT_EQ(rc, 0) << report;
    EXPECT_NE(report.find("OpenGL 3.3 core:"), std::string::npos) << report;
    EXPECT_NE(report.find("OpenGL ES 3.0:"), std::string::npos) << report;
    EXPECT_NE(report.find("OpenGL 3.3 core: broken shader reported"), std::string::npos) << report;
    EXPECT_NE(report.find("OpenGL ES 3.0: broken shader reported"), std::string::npos) << report;
#endif
}
