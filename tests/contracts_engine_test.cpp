// Engine promises that one character can break: a held key is pressed once, the
// arrow keys steer while the on-screen stick rests, a delayed play keeps the
// rest of its frame, a clip that failed to load is tried again, the main
// camera is the one tagged so, a stretched rect's pivot works per axis, and a
// scripted tap is held for exactly one frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/input_script.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// One frame of input with these keys held.
void HoldKeys(std::initializer_list<KeyCode> _keys) {
    // Each call builds a fresh state, so a key left out of the list is up in that frame; an empty
    // list after a held key is the release.
    InputState s;
    for (KeyCode k : _keys) s.keys[static_cast<int>(k)] = true;
    Input::BeginFrame(s);
}

// A mono 16-bit WAV of `_samples` silent samples at 8 kHz.
std::string SilentWav(uint32_t _samples) {
    // Low byte first: 8000, which is 0x1F40, becomes 40 1F 00 00. The braced list keeps zero bytes
    // in the string.
    auto u32 = [](uint32_t _v) { return std::string{char(_v), char(_v >> 8), char(_v >> 16), char(_v >> 24)}; };
    const uint32_t bytes = _samples * 2;
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36, plus the samples.
    std::string wav = "RIFF" + u32(36 + bytes) + "WAVEfmt " + u32(16);
    // PCM, one channel, then 8000 samples a second at 2 bytes each, so 16000 bytes a second. These
    // fields must agree with the 2 bytes a sample counted above.
    wav += std::string{1, 0, 1, 0} + u32(8000) + u32(16000) + std::string{2, 0, 16, 0};
    return wav + "data" + u32(bytes) + std::string(bytes, '\0');
}

}  // namespace

TEST(InputContracts, AHeldKeyIsPressedOnceAndReleasedOnce) {
    Engine engine;
    // The key is up for one frame before the press and for two from the release, so an edge that
    // came early or repeated would show.
    const std::vector<bool> held = {false, true, true, true, false, false};
    std::vector<bool> down, up;
    for (bool h : held) {
        if (h) HoldKeys({KeyCode::Escape});
        else HoldKeys({});
        down.push_back(Input::GetKeyDown(KeyCode::Escape));
        up.push_back(Input::GetKeyUp(KeyCode::Escape));
    }
    EXPECT_EQ(down, (std::vector<bool>{false, true, false, false, false, false})) << "pressed only as it went down";
    EXPECT_EQ(up, (std::vector<bool>{false, false, false, false, true, false})) << "released only as it came up";
}

TEST(InputContracts, ArrowKeysSteerWhileTheStickRestsAndTheStickIsClamped) {
    Engine engine;
    Input::SetVirtualAxis("Horizontal", 0.0f);
    HoldKeys({KeyCode::RightArrow});
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f) << "a stick at rest leaves the arrow keys working";
    HoldKeys({KeyCode::A});
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    // A is still held, so the keys alone would give -1. Reading 1 shows both the clamp from 3 and
    // the stick winning over the keys.
    Input::SetVirtualAxis("Horizontal", 3.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f) << "the stick's axis stays within [-1, 1]";
    Input::SetVirtualAxis("Horizontal", -0.5f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -0.5f) << "a stick off centre wins over the keys";
}

TEST(AudioContracts, ADelayedPlayStartsPartWayThroughAFrame) {
    Engine engine;
    AudioSystem audio;
    engine.AddSystem(&audio);
    AudioSource* source = nullptr;
    engine.RegisterScene(0, [&](Scene& _s) {
        source = _s.CreateObject("speaker")->AddComponent<AudioSource>();
        source->SetClip(AudioClip::CreateSilent("one", 1, 8000, 1.0));
    });
    engine.LoadScene(0);
    engine.RunFrame(1.0 / 60.0);
    // A 1/60 s frame of which the first 0.01 s are the delay.
    source->PlayDelayed(0.01f);
    engine.RunFrame(1.0 / 60.0);
    // 0.016667 - 0.01 leaves about 0.006667 s played. A start put off to the next frame would read
    // 0, an ignored delay 0.016667.
    EXPECT_NEAR(source->GetTime(), 1.0f / 60.0f - 0.01f, 1e-4f) << "the rest of the frame after the delay is playback";
    // The audio system is declared after the engine and so destroyed before it; the scene is taken
    // down here while both still exist.
    engine.UnloadScene();
}

TEST(ResourceContracts, AClipThatFailedToLoadIsReadAgainOnceItIsFixed) {
    const std::filesystem::path root = ::testing::TempDir() + "velmora_contracts_" + std::to_string(::getpid());
    std::filesystem::create_directories(root / "voice");
    Engine engine;
    Resources::SetAssetsRoot(root.string());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the next line loads it.
    std::ofstream(root / "voice/line.wav", std::ios::binary) << "RIFF, but nothing of a sound";
    // This load must come before the repair: if the failure were remembered, the second load would
    // give the empty clip again instead of 4000 / 8000 = 0.5 s.
    EXPECT_TRUE(Resources::LoadAudioClip("voice/line")->IsEmpty()) << "a damaged file gives an empty clip";
    std::ofstream(root / "voice/line.wav", std::ios::binary | std::ios::trunc) << SilentWav(4000);
    EXPECT_NEAR(Resources::LoadAudioClip("voice/line")->GetLength(), 0.5f, 1e-6f) << "the repaired file is read";
    // The assets root is static and outlasts this test, so it is reset before the directory goes.
    // The EXPECTs above carry on after a failure and still reach this cleanup.
    Resources::SetAssetsRoot("");
    std::filesystem::remove_all(root);
}

TEST(RenderContracts, TheMainCameraIsTheOneTaggedSo) {
    Engine engine;
    Camera* tagged = nullptr;
    engine.RegisterScene(0, [&](Scene& _s) {
        // The untagged camera is made first, so a lookup that took the first in the list would
        // return the wrong one.
        _s.CreateObject("side view")->AddComponent<Camera>();
        GameObject* main = _s.CreateObject("chase view");
        main->SetTag("MainCamera");
        tagged = main->AddComponent<Camera>();
    });
    engine.LoadScene(0);
    EXPECT_EQ(Camera::GetMain(), tagged) << "the main camera is found by its tag, not by its place in the list";
    // The side view stays active, so the null expected next also shows that an untagged camera
    // does not step in.
    tagged->GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::GetMain(), nullptr) << "with the tagged camera off there is no main camera";
    engine.UnloadScene();
}

TEST(UiContracts, AStretchedRectPlacesItsPivotOnEachAxisOnItsOwn) {
    Engine engine;
    InputState screen;
    screen.screenWidth = 960;
    screen.screenHeight = 540;  // a 1920 x 1080 canvas at half scale
    Input::BeginFrame(screen);
    Scene scene(0);
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    // Stretched over the whole canvas less 40 units, its pivot in its top-left corner:
    // it hangs from the canvas's top-left corner.
    auto* rt = scene.CreateObject("panel", &canvas->GetTransform())->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetPivot({0, 1});
    // Between stretched anchors the delta is added to the canvas size: 1880 x 1040 units, or 940 x
    // 520 pixels at half scale.
    rt->SetSizeDelta({-40, -40});
    // Pivot x 0 ties the left edge to 0; pivot y 1 ties the top edge to 1080, leaving the bottom
    // at 1080 - 1040 = 40 units. With the axes swapped, x would be 20 pixels and y 0.
    const Rect r = rt->GetWorldRect();
    EXPECT_FLOAT_EQ(r.x, 0.0f);
    EXPECT_FLOAT_EQ(r.y, 20.0f) << "the bottom edge, 40 units (20 pixels) above the canvas's";
    EXPECT_FLOAT_EQ(r.width, 940.0f);
    EXPECT_FLOAT_EQ(r.height, 520.0f);
}

namespace {

// A canvas on a 1920 x 1080 screen (one unit a pixel) and the UI system, stepped
// with the pointer where a test puts it.
struct UiWorld {
    // Declared before the engine, which is given its address, so that it is destroyed after it.
    UiSystem ui;
    Engine engine;
    GameObject* canvas = nullptr;

    explicit UiWorld(const std::function<void(Scene&, GameObject&)>& _build) {
        Log::SetEcho(false);
        engine.AddSystem(&ui);
        // The builder holds _build by reference, and the tests pass a temporary, so the scene may
        // be loaded only while the constructor runs.
        engine.RegisterScene(0, [&](Scene& _s) {
            canvas = _s.CreateObject("Canvas");
            canvas->AddComponent<RectTransform>();
            canvas->AddComponent<Canvas>();
            _build(_s, *canvas);
        });
        // Sets the screen size and a released pointer before the scene is built. With no scene
        // yet, Step runs no frame, so the first one is left to the test.
        Step({0, 0}, false);
        engine.LoadScene(0);
    }
    void Step(Vector2 _pointer, bool _held) {
        InputState s;
        s.screenWidth = 1920;
        s.screenHeight = 1080;
        s.pointerPosition = _pointer;
        s.pointerHeld = _held;
        Input::BeginFrame(s);
        if (engine.GetScene()) engine.RunFrame(1.0 / 60.0);
    }
    void Tap(Vector2 _p) {
        Step(_p, true);
        Step(_p, false);
    }
    static GameObject& Box(Scene& _s, GameObject& _parent, const char* _name) {
        GameObject* o = _s.CreateObject(_name, &_parent.GetTransform());
        auto* rt = o->AddComponent<RectTransform>();
        // Anchors and pivot share the lower-left corner, so the position is that of the box's own
        // corner: directly on the canvas it covers x 100 to 400 and y 100 to 200.
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({300, 100});
        rt->SetAnchoredPosition({100, 100});
        return *o;
    }
    static Button& MakeButton(Scene& _s, GameObject& _parent, int* _clicks) {
        GameObject& o = Box(_s, _parent, "Button");
        o.AddComponent<Image>();
        Button* b = o.AddComponent<Button>();
        // The listener keeps the pointer, so the counter must outlive the button; tests declare it
        // before their UiWorld.
        b->onClick.AddListener([_clicks] { ++*_clicks; });
        return *b;
    }
};

}  // namespace

TEST(UiContracts, AGroupThatLetsThePointerThroughDoesSoForGroupsInsideIt) {
    int below = 0, inside = 0;
    UiWorld w([&](Scene& _s, GameObject& _canvas) {
        UiWorld::MakeButton(_s, _canvas, &below);
        GameObject& outer = UiWorld::Box(_s, _canvas, "outer");
        outer.AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
        GameObject& inner = UiWorld::Box(_s, outer, "inner");
        inner.AddComponent<CanvasGroup>();
        UiWorld::MakeButton(_s, inner, &inside);
    });
    w.Tap({200, 150});
    EXPECT_EQ(inside, 0) << "a button inside a group that lets the pointer through was clicked";
    EXPECT_EQ(below, 1) << "the button beneath should take the tap";
}

TEST(UiContracts, AFullyFadedGroupDrawsNothing) {
    CanvasGroup* group = nullptr;
    UiWorld w([&](Scene& _s, GameObject& _canvas) {
        GameObject& panel = UiWorld::Box(_s, _canvas, "panel");
        group = panel.AddComponent<CanvasGroup>();
        panel.AddComponent<Image>();
    });
    w.Step({0, 0}, false);
    EXPECT_EQ(w.ui.GetDrawList().vertices.size(), 4u) << "the panel's image is one quad";
    group->SetAlpha(0.0f);
    // The new alpha reaches the draw list with another frame. Counting vertices tells a skipped
    // quad from a transparent one, which would still leave 4.
    w.Step({0, 0}, false);
    EXPECT_EQ(w.ui.GetDrawList().vertices.size(), 0u) << "a group at alpha 0 still drew";
}

TEST(UiContracts, AWholeNumberSliderRoundsHalvesUp) {
    // 7.5 is the exact half; 9.7 rounds up to the maximum itself, and 12 lies past it and is held
    // at 10.
    const struct {
        float set, expected;
    } cases[] = {{2.4f, 2.0f}, {2.6f, 3.0f}, {7.5f, 8.0f}, {9.7f, 10.0f}, {12.0f, 10.0f}};
    Engine engine;
    Scene scene(0);
    Slider* slider = scene.CreateObject("slider")->AddComponent<Slider>();
    slider->SetMinValue(0.0f);
    slider->SetMaxValue(10.0f);
    slider->SetWholeNumbers(true);
    for (const auto& c : cases) {
        slider->SetValue(c.set);
        EXPECT_EQ(slider->GetValue(), c.expected) << "set to " << c.set;
    }
}

TEST(ScriptContracts, ATapHoldsForOneFrameAndADragMovesOnlyTheFreePointer) {
    InputScript script = InputScript::Parse("0 drag 100 100\n0.05 tap 640 360\n0.1 press 10 10\n0.15 drag 20 30\n");
    // One state is carried through all the frames, so the press on frame 7, which no later line
    // releases, still holds on frame 12.
    InputState state;
    std::vector<bool> held;
    std::vector<Vector2> at;
    // Frame f starts at (f - 1) / 60 s, so 0.05 s is frame 4; its results sit at index f - 1,
    // which makes at[9] frame 10.
    for (int frame = 1; frame <= 12; ++frame) {
        script.Apply(frame, state);
        held.push_back(state.pointerHeld);
        at.push_back(state.pointerPosition);
    }
    // Frames start at 0, 1/60, ...: the tap lands on frame 4, the press on 7, the drag on 10.
    const std::vector<bool> expected = {false, false, false, true, false, false, true, true, true, true, true, true};
    EXPECT_EQ(held, expected) << "a tap is held one frame; a drag of the free pointer presses nothing";
    EXPECT_TRUE(at[0] == Vector2(100, 100)) << "the free pointer moved by the drag";
    EXPECT_TRUE(at[9] == Vector2(20, 30)) << "the held pointer dragged";
}
