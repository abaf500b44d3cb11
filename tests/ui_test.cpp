// The UI toolkit and the overlay, driven headless through the real engine with
// scripted pointer frames.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// Checks layout, text, images, pointer handling and the immediate-mode overlay by reading back
// rectangles, draw lists and listener counters, with no window involved. The fixture registers
// both UI systems with an engine; Build loads a scene at a chosen screen size, and Step feeds one
// input state and runs one frame. Tests therefore change something, step, and then look at the
// result, while layout queries and setters can be checked without a frame. Screen size and pointer
// travel through the global Input state, so that state has to be set before a scene is built or
// measured. Pointer positions and canvas rectangles start at the bottom left, but overlay
// rectangles start at the top.
constexpr double FRAME = 1.0 / 60.0;

// Fixture for the tests that need frames. Its helpers share the screen size and the touch list,
// which Step sends again with each frame until a test changes them.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        engine_.AddSystem(&ui_);
        engine_.AddSystem(&overlay_);
    }

    // Builds scene 0 with `_builder` at the given screen size.
    void Build(std::function<void(Scene&)> _builder, int _width = 1920, int _height = 1080) {
        // The size is stored first because Step publishes it. On the first Build there is no scene
        // yet, so that Step sets the input state and runs no frame, and the builder then sees the
        // right screen. The scene exists when Build returns, so a test can use the pointers its
        // builder filled in.
        width_ = _width;
        height_ = _height;
        Step({0, 0}, false);
        engine_.RegisterScene(0, std::move(_builder));
        engine_.LoadScene(0);
    }

    void Step(Vector2 _pointer, bool _held) {
        InputState s;
        s.pointerHeld = _held;
        s.pointerPosition = _pointer;
        s.screenWidth = width_;
        s.screenHeight = height_;
        s.touches = touches_;
        Input::BeginFrame(s);
        // Before the first LoadScene there is nothing to run, and the call just publishes the
        // input.
        if (engine_.GetScene()) engine_.RunFrame(FRAME);
    }
    // A click takes two frames, a press and a release at the same point. Listeners have run by the
    // time this returns.
    void Tap(Vector2 _p) {
        Step(_p, true);
        Step(_p, false);
    }

    // The systems outlive the engine, which reports the scene unloading to them.
    UiSystem ui_;
    OverlaySystem overlay_;
    Engine engine_;
    int width_ = 1920, height_ = 1080;
    std::vector<Touch> touches_;
};

// Creates a root canvas. A higher _order puts it on top of other canvases, both in drawing and for
// the pointer, whatever the order of creation.
GameObject* MakeCanvas(Scene& _s, int _order = 0) {
    GameObject* o = _s.CreateObject("Canvas");
    o->AddComponent<RectTransform>();
    o->AddComponent<Canvas>()->SetSortingOrder(_order);
    return o;
}

// A rect at `_r` (canvas units from the parent's bottom-left corner).
RectTransform* MakeRect(Scene& _s, GameObject* _parent, Rect _r, const char* _name = "Rect") {
    GameObject* o = _s.CreateObject(_name, &_parent->GetTransform());
    auto* rt = o->AddComponent<RectTransform>();
    // With anchors and pivot all at the bottom-left, the anchored position is the corner's offset
    // and the size delta is the full size. Callers that want stretching or centring replace these
    // values afterwards.
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({_r.x, _r.y});
    rt->SetSizeDelta({_r.width, _r.height});
    return rt;
}

// Makes a button whose Image is both what the pointer hits and what the button tints; no target
// graphic is set by hand. The listener keeps the _clicks pointer, so the counter must outlive the
// last frame that can click.
Button* MakeButton(Scene& _s, GameObject* _parent, Rect _r, int* _clicks) {
    RectTransform* rt = MakeRect(_s, _parent, _r, "Button");
    rt->GetGameObject().AddComponent<Image>();
    auto* b = rt->GetGameObject().AddComponent<Button>();
    b->onClick.AddListener([_clicks] { ++*_clicks; });
    return b;
}

// Compares the four fields one by one, so a failure names the field as well as the case in _what.
void ExpectRect(const Rect& _expected, const Rect& _actual, const std::string& _what) {
    EXPECT_FLOAT_EQ(_expected.x, _actual.x) << _what << ": x";
    EXPECT_FLOAT_EQ(_expected.y, _actual.y) << _what << ": y";
    EXPECT_FLOAT_EQ(_expected.width, _actual.width) << _what << ": width";
    EXPECT_FLOAT_EQ(_expected.height, _actual.height) << _what << ": height";
}

// ---- Layout ------------------------------------------------------------------

TEST_F(UiTest, CanvasScalesFromTheReferenceHeight) {
    struct Case {
        int w, h;
        float scale;
    };
    // The scale is the screen height over 1080, whatever the width: 1280x1080 stays at 1 and
    // 2560x540 gives 0.5. At 3840x2160 the box of 100, 200, 400, 80 units becomes 200, 400, 800,
    // 160 pixels.
    for (const Case& c : {Case{1920, 1080, 1.0f}, Case{960, 540, 0.5f}, Case{3840, 2160, 2.0f}, Case{1280, 1080, 1.0f},
                          Case{2560, 540, 0.5f}}) {
        InputState s;
        s.screenWidth = c.w;
        s.screenHeight = c.h;
        // The canvas takes its size from the current input state, so this must come before the
        // scene is measured. The scene here stands alone and no frame is run.
        Input::BeginFrame(s);
        Scene scene(0);
        GameObject* canvas = MakeCanvas(scene);
        RectTransform* full = MakeRect(scene, canvas, Rect(0, 0, 0, 0));
        // This replaces the fixed corner anchors from MakeRect, so the rect follows the canvas and
        // its world rect should equal the whole screen.
        full->SetFillParent();
        RectTransform* box = MakeRect(scene, canvas, Rect(100, 200, 400, 80));
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_FLOAT_EQ(c.scale, canvas->GetComponent<Canvas>()->GetScaleFactor()) << what;
        ExpectRect(Rect(0, 0, static_cast<float>(c.w), static_cast<float>(c.h)), full->GetWorldRect(), what + " full");
        ExpectRect(Rect(100 * c.scale, 200 * c.scale, 400 * c.scale, 80 * c.scale), box->GetWorldRect(), what + " box");
    }
}

TEST_F(UiTest, AnchorsPivotAndScalePlaceRects) {
    InputState s;
    s.screenWidth = 960;
    s.screenHeight = 540;  // scale 0.5: canvas 1920 x 1080 units
    Input::BeginFrame(s);
    Scene scene(0);
    GameObject* canvas = MakeCanvas(scene);
    RectTransform* panel = MakeRect(scene, canvas, Rect(0, 0, 0, 0), "Panel");
    panel->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    panel->SetPivot({0.5f, 0.5f});
    panel->SetAnchoredPosition({0, 0});
    panel->SetSizeDelta({800, 400});

    // One child of the panel per case: inputs in canvas units, the expected rect in pixels at
    // scale 0.5. For the top-right case, the anchor is pixel (680, 370), the offset of (-20, -40)
    // units moves the pivot to (670, 350), and a 50-pixel square hanging from its top-right corner
    // starts at (620, 300). Where the anchors are apart, the size is added to the stretched span:
    // 400 - 20 = 380 pixels wide for the inset.
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect expected;  // world pixels
    };
    // Panel: canvas units (560, 340) to (1360, 740), pixels (280, 170) to (680, 370).
    const Case cases[] = {
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, Rect(285, 180, 50, 25)},
        {"top-right corner, pivot at its own top-right", {1, 1}, {1, 1}, {1, 1}, {-20, -40}, {100, 100},
         Rect(620, 300, 50, 50)},
        {"stretched with a 20-unit inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, Rect(290, 180, 380, 180)},
        {"centred, pivot at the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
         Rect(430, 245, 100, 50)},
        {"stretched across the top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, Rect(280, 330, 400, 40)},
    };
    for (const Case& c : cases) {
        GameObject* o = scene.CreateObject(c.what, &panel->GetTransform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.position);
        rt->SetSizeDelta(c.size);
        ExpectRect(c.expected, rt->GetWorldRect(), c.what);
    }

    // Placing a marker by its pixel position, as indicators follow a projected point.
    GameObject* marker = scene.CreateObject("marker", &panel->GetTransform());
    auto* mrt = marker->AddComponent<RectTransform>();
    // The anchor sits in another corner than the target on purpose: SetScreenPosition has to work
    // out the offset from the anchor and the canvas scale. The pivot is left at its default, the
    // centre, so 40 units make a 20-pixel square around (100, 500).
    mrt->SetAnchors({1, 0}, {1, 0});
    mrt->SetSizeDelta({40, 40});
    mrt->SetScreenPosition({100, 500});
    EXPECT_TRUE(mrt->GetScreenPosition() == Vector2(100, 500));
    ExpectRect(Rect(90, 490, 20, 20), mrt->GetWorldRect(), "marker centred on its pixel position");

    // The panel's local scale scales it about its pivot, children included.
    panel->GetTransform().SetLocalScale({0.5f, 2.0f, 1.0f});
    ExpectRect(Rect(380, 70, 200, 400), panel->GetWorldRect(), "scaled panel");
    GameObject* child = scene.CreateObject("child", &panel->GetTransform());
    auto* rt = child->AddComponent<RectTransform>();
    rt->SetFillParent();
    ExpectRect(Rect(380, 70, 200, 400), rt->GetWorldRect(), "child filling the scaled panel");
}

// ---- Rich text ---------------------------------------------------------------

TEST(RichText, ParsesTagsAndShowsUnknownOnesAsWritten) {
    // What a parse should give. Empty sizes and bold mean that just the text is compared.
    struct Expect {
        std::string text;  // the visible characters
        std::vector<float> sizes;
        std::vector<bool> bold;
    };
    struct Case {
        const char* input;
        Expect expect;
    };
    // Closing a tag returns to the enclosing style: in the third case, c goes back to size 30
    // after the inner 5, and d to the base size 10. Tags that are unknown, have a bad value, are
    // cut off or close nothing stay in the text as written.
    const Case cases[] = {
        {"<b>a</b>b", {"ab", {10, 10}, {true, false}}},
        {"x<size=22>yz</size>w", {"xyzw", {10, 22, 22, 10}, {false, false, false, false}}},
        {"<size=30><b>a<size=5>b</size>c</b></size>d", {"abcd", {30, 5, 30, 10}, {true, true, true, false}}},
        {"<i>a</i>", {"<i>a</i>", {}, {}}},
        {"a</b>", {"a</b>", {}, {}}},
        {"<size=big>a</size>", {"<size=big>a</size>", {}, {}}},
        {"a<b", {"a<b", {}, {}}},
        {"<color=nocolour>a", {"<color=nocolour>a", {}, {}}},
        {"\n<size=22>World War II</size>", {"\nWorld War II", {}, {}}},
    };
    std::vector<StyledChar> out;
    for (const Case& c : cases) {
        // The same vector serves all cases, because each parse replaces its contents. Untagged
        // characters get the base size 10 and are not bold.
        ParseRichText(c.input, 10.0f, false, true, out);
        std::string visible;
        // The cast suits these inputs because they are plain ASCII.
        for (const StyledChar& ch : out) visible += static_cast<char>(ch.codepoint);
        EXPECT_EQ(c.expect.text, visible) << "input " << c.input;
        // Stopping at the shorter list keeps the index in range when a parse gives too few
        // characters; the text comparison above has already reported that.
        for (size_t i = 0; i < c.expect.sizes.size() && i < out.size(); ++i) {
            EXPECT_EQ(c.expect.sizes[i], out[i].size) << "input " << c.input << " char " << i;
            EXPECT_EQ(c.expect.bold[i], out[i].bold) << "input " << c.input << " char " << i;
        }
    }
}

TEST(RichText, ReadsNamedAndHexColoursNested) {
    std::vector<StyledChar> out;
    // The characters land at fixed indices: 0 to 2 are [C], 3 is the line break, 4 is r in the hex
    // colour, 5 is g in lime, 6 is r again and 7 is the uncoloured n. The last hex pair is alpha,
    // 80 being 128 of 255.
    ParseRichText("<color=blue>[C]</color>\n<color=#FF000080>r<color=lime>g</color>r</color>n", 14.0f, false, true, out);
    ASSERT_EQ(8u, out.size()) << "[C], the line break and rgrn";
    EXPECT_TRUE(out[0].hasColor);
    EXPECT_TRUE(out[0].color == Color(0, 0, 1, 1)) << "blue came as " << out[0].color.r << "," << out[0].color.g << ","
                                                   << out[0].color.b;
    EXPECT_FALSE(out[3].hasColor) << "the line break follows the closed colour";
    EXPECT_FLOAT_EQ(1.0f, out[4].color.r);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, out[4].color.a);
    EXPECT_TRUE(out[5].color == Color(0, 1, 0, 1)) << "lime nested inside the hex colour";
    EXPECT_TRUE(out[6].color == out[4].color) << "closing lime goes back to the hex colour";
    EXPECT_FALSE(out[7].hasColor);

    // The tags count as 3 + 1 + 4 = 8 characters. The vector still held 8 from the parse before,
    // so the count also shows that nothing was appended.
    ParseRichText("<b>a</b>", 14.0f, false, false, out);
    EXPECT_EQ(8u, out.size()) << "rich text off keeps the tags as characters";
}

// ---- Text metrics ------------------------------------------------------------

TEST(TextMetrics, LatinAndJapaneseFindGlyphsAndMeasure) {
    Font& font = Font::GetDefault();
    // Stops the test when the fonts are absent, since each later check would fail for that one
    // reason.
    ASSERT_TRUE(font.IsLoaded()) << "fonts expected in " << Font::FindFontsFolder();
    struct Case {
        const char* text;
        bool bold;
    };
    for (const Case& c : {Case{"Battle of the Velmora", false}, Case{"Battle of the Velmora", true},
                          Case{"\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81\xE6\xAF\x8D"
                               "\xE8\x89\xA6\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A",
                               false},
                          Case{"\xE6\x95\xB5\xE6\xA9\x9F\xE6\x92\x83\xE5\xA2\x9C", true}}) {
        TextLayout layout;
        TextSettings s;
        s.fontSize = 32.0f;
        s.bold = c.bold;
        // The rect is far wider than the texts need, so wrapping cannot add a line and the line
        // count must be 1.
        layout.Build(font, c.text, s, {4000, 200});
        EXPECT_EQ(0, layout.GetMissingGlyphCount()) << c.text << (c.bold ? " bold" : "");
        EXPECT_GT(layout.GetPreferredWidth(), 32.0f) << c.text;
        EXPECT_EQ(1, layout.GetLineCount()) << c.text;
        EXPECT_GT(layout.GetGlyphs().size(), 3u) << c.text;
        for (const PlacedGlyph& g : layout.GetGlyphs()) {
            // The pixel size matches the layout's font size of 32. The assertion guards the
            // dereference below, and the ink check also covers the texts with spaces, so a space
            // must not appear among the placed glyphs.
            const AtlasGlyph* ag = font.GetAtlasGlyph(g.glyph, 32);
            ASSERT_NE(nullptr, ag) << "glyph of " << c.text << " did not rasterise";
            EXPECT_FALSE(ag->empty) << "glyph of " << c.text << " has no ink";
        }
    }
    TextLayout regular, bold;
    TextSettings s;
    s.fontSize = 20.0f;
    regular.Build(font, "Velmora", s, {1000, 100});
    s.bold = true;
    bold.Build(font, "Velmora", s, {1000, 100});
    EXPECT_GT(bold.GetPreferredWidth(), regular.GetPreferredWidth()) << "the bold face is wider";
}

TEST(TextMetrics, LineBreaksWrapAndAlignment) {
    Font& font = Font::GetDefault();
    TextSettings s;
    s.fontSize = 20.0f;
    TextLayout one, two, wrapped, japanese;
    one.Build(font, "TIME  00:01:05", s, {1000, 200});
    two.Build(font, "TIME  00:01:05\nSCORE  00042", s, {1000, 200});
    EXPECT_EQ(2, two.GetLineCount());
    // The height is exactly the line count times the height of one line, with no extra for the
    // first or last.
    EXPECT_FLOAT_EQ(2.0f * one.GetPreferredHeight(), two.GetPreferredHeight());

    wrapped.Build(font, "total kills: 7 rescue times: 2 sucessful escorts: 1", s, {150, 400});
    EXPECT_GE(wrapped.GetLineCount(), 3) << "a narrow rect wraps the sentence";
    // Glyph positions are relative to the rect's left edge, so the bound is the rect's width. The
    // check is on where a glyph starts, not where it ends.
    for (const PlacedGlyph& g : wrapped.GetGlyphs())
        EXPECT_LE(g.x, 150.0f) << "a wrapped glyph starts inside the rect";
    EXPECT_GT(wrapped.GetPreferredWidth(), 150.0f) << "the preferred width is the unwrapped line";

    // Japanese has no spaces: it breaks between characters.
    japanese.Build(font, "\xE6\x95\xB5\xE6\xA9\x9F\xE3\x82\x92\xE6\x92\x83\xE5\xA2\x9C\xE3\x81\x9B\xE3\x82\x88", s,
                   {50, 400});
    EXPECT_GE(japanese.GetLineCount(), 3);
    // Nor does a line open with a comma or a full stop.
    TextLayout kinsoku;
    const std::string line = "\xE6\x95\xB5\xE6\xA9\x9F\xE3\x80\x81\xE6\x92\x83\xE5\xA2\x9C\xE3\x80\x82";
    // Each width puts the natural break at a different place in the same line, so a break right
    // before a punctuation mark is likely to come up and has to be moved.
    for (float width : {30.0f, 45.0f, 50.0f, 70.0f}) {
        kinsoku.Build(font, line, s, {width, 400});
        for (const PlacedGlyph& g : kinsoku.GetGlyphs()) {
            // A glyph at x 0 opens its line, and the others do not matter here.
            if (g.x != 0.0f) continue;
            GlyphRef comma, stop;
            font.FindGlyph(0x3001, false, comma);
            font.FindGlyph(0x3002, false, stop);
            EXPECT_NE(comma.glyph, g.glyph.glyph) << "a line opens with a comma at width " << width;
            EXPECT_NE(stop.glyph, g.glyph.glyph) << "a line opens with a full stop at width " << width;
        }
    }

    // The same text is laid out three times in a 400 by 100 rect. Right alignment leaves the free
    // space on the left, so the first glyph starts at 400 minus the text's width. The y values
    // grow upwards, so the upper line has the largest.
    s.alignment = TextAnchor::UpperLeft;
    TextLayout left, right, lower;
    left.Build(font, "ALT 120", s, {400, 100});
    s.alignment = TextAnchor::MiddleRight;
    right.Build(font, "ALT 120", s, {400, 100});
    s.alignment = TextAnchor::LowerCenter;
    lower.Build(font, "ALT 120", s, {400, 100});
    EXPECT_FLOAT_EQ(0.0f, left.GetGlyphs().front().x);
    EXPECT_NEAR(400.0f - left.GetPreferredWidth(), right.GetGlyphs().front().x, 0.01f);
    EXPECT_GT(left.GetGlyphs().front().y, right.GetGlyphs().front().y);
    EXPECT_GT(right.GetGlyphs().front().y, lower.GetGlyphs().front().y);
    EXPECT_GT(lower.GetGlyphs().front().y, 0.0f) << "a lower line still sits inside the rect";
}

TEST(TextMetrics, MissingFontLogsAndLaysOutNothing) {
    Log::SetEcho(false);
    // The log is shared by the whole process, so lines left by other tests would spoil the count
    // below.
    Log::Clear();
    Font font("/nonexistent/fonts");
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(3, Log::Count("[Font] missing font")) << "one line per missing face file";
    TextLayout layout;
    layout.Build(font, "Mission: fight", TextSettings{}, {200, 50});
    EXPECT_TRUE(layout.GetGlyphs().empty());
    // The text has 14 characters, and the space is not counted as a missing glyph.
    EXPECT_EQ(13, layout.GetMissingGlyphCount());
    GlyphRef none;
    // A reference that was not filled in by FindGlyph yields null instead of an atlas entry.
    EXPECT_EQ(nullptr, font.GetAtlasGlyph(none, 16));
}

TEST(TextMetrics, FullAtlasStartsOverAtTheNextFrame) {
    // The test fills an atlas to the brim, so it uses a font of its own and leaves the shared
    // default font as it was.
    Font font(Font::FindFontsFolder());
    GlyphRef w;
    ASSERT_TRUE(font.FindGlyph('W', true, w));
    const uint32_t generation = font.GetAtlasGeneration();
    int size = 40;
    while (size <= Font::MAX_PIXEL_SIZE && font.GetAtlasGlyph(w, size)) ++size;
    ASSERT_LE(size, Font::MAX_PIXEL_SIZE) << "a 1024-pixel atlas cannot hold W at every size from 40 to 256";
    // Size 40 was handed out at the start of the loop, yet it is refused too once the atlas is
    // full. A caller must therefore accept null even for a glyph it had before.
    EXPECT_EQ(nullptr, font.GetAtlasGlyph(w, 40)) << "nothing is handed out until the atlas starts over";
    EXPECT_EQ(generation, font.GetAtlasGeneration());
    // The restart happens here and not at the failed request, and the generation number rises by
    // one. Coordinates taken under the old generation no longer describe the atlas.
    font.BeginFrame();
    EXPECT_EQ(generation + 1, font.GetAtlasGeneration());
    const AtlasGlyph* again = font.GetAtlasGlyph(w, size);
    ASSERT_NE(nullptr, again);
    EXPECT_FLOAT_EQ(0.0f, again->u0) << "the atlas is packed again from its corner";
    EXPECT_FLOAT_EQ(0.0f, again->v0);
}

TEST_F(UiTest, TextDrawsGlyphQuadsAndRelayoutsOnChange) {
    Text* text = nullptr;
    // Builders capture locals by reference to hand their components to the test. That works
    // because the scene is built inside Build, while the locals are alive.
    Build([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        RectTransform* rt = MakeRect(s, canvas, Rect(100, 100, 600, 200));
        text = rt->GetGameObject().AddComponent<Text>();
        text->SetFontSize(40);
        text->SetText("<color=red>SCORE</color> 42");
    });
    Step({0, 0}, false);
    // The list is one object that each frame refills, so a reference to it stays good across
    // steps.
    const UiDrawList& list = ui_.GetDrawList();
    ASSERT_FALSE(list.batches.empty());
    EXPECT_EQ(&Font::GetDefault().GetAtlas(), list.batches.back().texture);
    EXPECT_TRUE(list.batches.back().alphaMask);
    // The tags and the space add no quads: 5 letters and 2 digits at 4 vertices each make 28.
    EXPECT_EQ(7u * 4u, list.vertices.size()) << "one quad per visible glyph of SCORE42";
    EXPECT_FLOAT_EQ(1.0f, list.vertices.front().r);
    EXPECT_FLOAT_EQ(0.0f, list.vertices.front().g) << "SCORE is red";
    EXPECT_FLOAT_EQ(1.0f, list.vertices.back().g) << "42 takes the text's white";
    // At scale 1 the rect spans 100 to 700 across and 100 to 300 up, so no vertex may lie left of
    // it or above it.
    for (const UiVertex& v : list.vertices) {
        EXPECT_GE(v.x, 100.0f);
        EXPECT_LE(v.y, 300.0f);
    }
    // The preferred width follows SetText at once, while the draw list changes with the next
    // frame: 5 letters and 6 digits then make 44 vertices.
    const float width = text->GetPreferredWidth();
    text->SetText("<color=red>SCORE</color> 123456");
    EXPECT_GT(text->GetPreferredWidth(), width);
    Step({0, 0}, false);
    EXPECT_EQ(11u * 4u, ui_.GetDrawList().vertices.size());
}

// ---- Images ------------------------------------------------------------------

TEST_F(UiTest, ImageFillAndViewScale) {
    Image* bar = nullptr;
    Build(
        [&](Scene& s) {
            GameObject* canvas = MakeCanvas(s);
            bar = MakeRect(s, canvas, Rect(0, 0, 1920, 1080))->GetGameObject().AddComponent<Image>();
        },
        1280, 720);
    // The view size is separate from the input's screen size. Layout and pointer stay at 1280 by
    // 720, and drawing is scaled by 2 to fill the view.
    ui_.SetViewSize(2560, 1440);
    Step({0, 0}, false);
    const UiDrawList& list = ui_.GetDrawList();
    ASSERT_EQ(4u, list.vertices.size());
    EXPECT_FLOAT_EQ(2560.0f, list.vertices[1].x) << "drawn at the view's size";
    EXPECT_FLOAT_EQ(1440.0f, list.vertices[2].y);

    // 0.25 of 2560 is 640. The texture coordinate stops at 0.25 too, so the image is cropped and
    // not squeezed.
    bar->SetFillAmount(0.25f);
    Step({0, 0}, false);
    ASSERT_EQ(4u, list.vertices.size());
    EXPECT_FLOAT_EQ(640.0f, list.vertices[1].x) << "a quarter of the width";
    EXPECT_FLOAT_EQ(0.25f, list.vertices[1].u);

    bar->SetFillMethod(FillMethod::Vertical);
    // Origin 1 is the top for a vertical fill. A quarter of 1440 is 360, which puts the lower edge
    // at 1080, and vertex 0 is on that edge.
    bar->SetFillOrigin(1);
    Step({0, 0}, false);
    EXPECT_FLOAT_EQ(1080.0f, list.vertices[0].y) << "filled from the top";

    bar->SetFillMethod(FillMethod::Radial360);
    bar->SetFillOrigin(0);
    // A radial fill is a fan around the centre. From the bottom middle, a quarter turn runs over
    // one corner to the middle of a side, which takes two triangles; each further corner adds
    // points to the fan.
    bar->SetFillAmount(0.25f);
    Step({0, 0}, false);
    EXPECT_EQ(6u, list.indices.size()) << "a quarter sweep from the bottom reaches one corner: two triangles";
    bar->SetFillAmount(0.75f);
    Step({0, 0}, false);
    EXPECT_EQ(12u, list.indices.size()) << "three quarters pass three corners";
    // An empty fill must add no geometry at all, not a quad of zero width.
    bar->SetFillAmount(0.0f);
    Step({0, 0}, false);
    EXPECT_TRUE(list.indices.empty());
}

// ---- Pointer routing ---------------------------------------------------------

TEST_F(UiTest, ClickReachesOnlyTheTopmostButton) {
    int below = 0, above = 0, otherCanvas = 0, textButton = 0;
    Build([&](Scene& s) {
        // This canvas is created first but has the higher order, so it shows that sorting order
        // outranks creation order.
        GameObject* top = MakeCanvas(s, 5);
        MakeButton(s, top, Rect(1500, 0, 200, 200), &otherCanvas);
        GameObject* canvas = MakeCanvas(s, 0);
        // Three buttons share the below counter, so one number tells whether any covered button
        // fired. This one spans x 100 to 400 and the next 200 to 500, so x 300 is in both, 150 is
        // in this one alone and 450 in the other alone.
        MakeButton(s, canvas, Rect(100, 100, 300, 100), &below);
        MakeButton(s, canvas, Rect(200, 100, 300, 100), &above);  // later sibling: on top
        MakeButton(s, canvas, Rect(1500, 0, 200, 200), &below);   // under the higher canvas
        // A caption over the top button lets taps through; a plain image takes them.
        MakeRect(s, canvas, Rect(200, 100, 300, 100), "Caption")->GetGameObject().AddComponent<Text>()->SetText("GO");
        MakeButton(s, canvas, Rect(800, 800, 100, 100), &below);
        MakeRect(s, canvas, Rect(800, 800, 400, 200), "Black screen")->GetGameObject().AddComponent<Image>();
        GameObject* label = &MakeRect(s, canvas, Rect(1200, 600, 200, 60), "Text button")->GetGameObject();
        label->AddComponent<Text>()->SetText("START");
        label->AddComponent<Button>()->onClick.AddListener([&] { ++textButton; });
    });
    Tap({300, 150});
    EXPECT_EQ(1, above);
    EXPECT_EQ(0, below) << "the button beneath the overlap must not fire";
    Tap({150, 150});
    EXPECT_EQ(1, below) << "the lower button's uncovered part";
    Tap({1600, 100});
    EXPECT_EQ(1, otherCanvas) << "the canvas with the higher sort order is on top";
    EXPECT_EQ(1, below);

    Tap({850, 850});
    EXPECT_EQ(1, below) << "a plain image on top swallows the tap";
    EXPECT_TRUE(ui_.IsPointerOverElement());
    Step({1000, 300}, false);
    EXPECT_FALSE(ui_.IsPointerOverElement());
    Tap({1300, 630});
    EXPECT_EQ(1, textButton) << "a button drawn by its text alone takes the tap on its rect";

    // A press on one button and a release on another is no click.
    Step({150, 150}, true);
    Step({450, 150}, false);
    EXPECT_EQ(1, below);
    EXPECT_EQ(1, above);
    // Nor is a press that began elsewhere.
    Step({900, 900}, true);
    Step({300, 150}, false);
    EXPECT_EQ(1, above);
}

TEST_F(UiTest, CanvasGroupsAndInteractableStopClicks) {
    int below = 0, above = 0;
    CanvasGroup* group = nullptr;
    Button* top = nullptr;
    Build([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        MakeButton(s, canvas, Rect(100, 100, 300, 100), &below);
        // The panel covers the canvas but has no graphic of its own, so just the button inside it
        // can stop the pointer. Both buttons have the same rect, and the tap at (200, 150) tells
        // which of them is reachable.
        RectTransform* panel = MakeRect(s, canvas, Rect(0, 0, 1920, 1080), "Panel");
        group = panel->GetGameObject().AddComponent<CanvasGroup>();
        top = MakeButton(s, &panel->GetGameObject(), Rect(100, 100, 300, 100), &above);
    });
    Tap({200, 150});
    EXPECT_EQ(1, above);
    EXPECT_EQ(0, below);

    // Blocking and interactable are separate switches: with blocking off the pointer passes to
    // what lies beneath, while with interactable off the buttons still catch the pointer but do
    // nothing with it.
    group->SetBlocksRaycasts(false);
    Tap({200, 150});
    EXPECT_EQ(1, above) << "a group that does not block raycasts lets the pointer through";
    EXPECT_EQ(1, below);

    group->SetBlocksRaycasts(true);
    group->SetInteractable(false);
    Tap({200, 150});
    EXPECT_EQ(1, above) << "a non-interactable group keeps its buttons from firing";
    EXPECT_EQ(1, below) << "and still blocks the pointer";
    // The button's own flag is still on here; the state also takes the group into account.
    EXPECT_EQ(SelectionState::Disabled, top->GetSelectionState());

    group->SetInteractable(true);
    // The group is interactable again at this point, so the button's own flag is what disables it.
    top->SetInteractable(false);
    Tap({200, 150});
    EXPECT_EQ(1, above) << "a non-interactable button does not fire";
    EXPECT_EQ(1, below);
    const Color tint = top->GetTargetGraphic()->GetTint();
    EXPECT_FLOAT_EQ(0.5f, tint.a) << "disabled tint";
    EXPECT_TRUE(top->GetTargetGraphic()->GetColor() == Color::white()) << "the tint never touches the colour";

    top->SetInteractable(true);
    // Unlike a disabled button, an inactive one is out of pointer handling, so the tap reaches the
    // button beneath.
    top->GetGameObject().SetActive(false);
    Tap({200, 150});
    EXPECT_EQ(2, below) << "an inactive button takes nothing";
}

TEST_F(UiTest, ColourMultiplierTintsTheTargetGraphic) {
    Button* button = nullptr;
    int clicks = 0;
    Build([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        button = MakeButton(s, canvas, Rect(100, 100, 300, 100), &clicks);
        button->GetGameObject().GetComponent<Image>()->SetColor({0.1f, 0.1f, 0.1f, 1.0f});
    });
    ColorBlock colors = button->GetColors();
    colors.colorMultiplier = 5.0f;
    button->SetColors(colors);
    // The pointer is put well outside the button so that the normal tint applies, and the frame is
    // needed for the new colours to reach the tint and the draw list.
    Step({1000, 1000}, false);
    EXPECT_FLOAT_EQ(5.0f, button->GetTargetGraphic()->GetTint().r);
    ASSERT_EQ(4u, ui_.GetDrawList().vertices.size());
    EXPECT_FLOAT_EQ(0.5f, ui_.GetDrawList().vertices[0].r) << "colour 0.1 times normal tint 1 times multiplier 5";
    // Over the button and not held gives Highlighted; holding at the same spot gives Pressed.
    Step({200, 150}, false);
    EXPECT_EQ(SelectionState::Highlighted, button->GetSelectionState());
    Step({200, 150}, true);
    EXPECT_EQ(SelectionState::Pressed, button->GetSelectionState());
}

TEST_F(UiTest, RemoveAllListenersAndRewiringFromInsideAClick) {
    int first = 0, second = 0;
    Button* button = nullptr;
    Build([&](Scene& s) { button = MakeButton(s, MakeCanvas(s), Rect(100, 100, 300, 100), &first); });
    // This also drops the counting listener that MakeButton added, so first stays at 0 until the
    // next listener is set.
    button->onClick.RemoveAllListeners();
    Tap({200, 150});
    EXPECT_EQ(0, first) << "no click action is left";

    // The shop's pattern: an action that removes all actions of its own button and adds another.
    button->onClick.AddListener([&] {
        ++first;
        // The running listener removes itself and goes on using its captures, so the event must
        // keep it alive until it returns. The inner lambda refers to the test's locals and not to
        // this closure, so it stays valid afterwards.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([&] { ++second; });
    });
    Tap({200, 150});
    EXPECT_EQ(1, first);
    EXPECT_EQ(0, second) << "a listener added during the click waits for the next one";
    EXPECT_EQ(1, button->onClick.GetListenerCount());
    Tap({200, 150});
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, second);
}

TEST_F(UiTest, ClickThatDestroysItsButtonAndAClonedTemplate) {
    int clicks = 0;
    Button* button = nullptr;
    GameObject* clone = nullptr;
    Build([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        GameObject* tmpl = s.CreateTemplate("Item");
        auto* rt = tmpl->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({200, 100});
        Image* image = tmpl->AddComponent<Image>();
        auto* b = tmpl->AddComponent<Button>();
        // The target is set to the template's own image on purpose: Instantiate has to turn that
        // reference into the clone's image, or clicks on a clone would tint the template.
        b->SetTargetGraphic(image);
        clone = s.Instantiate(*tmpl, &canvas->GetTransform());
        button = clone->GetComponent<Button>();
    });
    EXPECT_EQ(clone->GetComponent<Image>(), button->GetTargetGraphic()) << "the clone tints its own image";
    button->onClick.AddListener([&] {
        ++clicks;
        // The button's object is destroyed while its own click is being delivered. From then on
        // the clone and button pointers must not be used, and the second tap checks the counter
        // alone.
        engine_.GetScene()->Destroy(clone);
    });
    Tap({50, 50});
    EXPECT_EQ(1, clicks);
    Tap({50, 50});
    EXPECT_EQ(1, clicks) << "the destroyed button is gone";
}

// ---- Slider, toggle, joystick ------------------------------------------------

TEST_F(UiTest, SliderFollowsTheDragAndFiresItsAction) {
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    std::vector<float> values;
    Build([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        RectTransform* rt = MakeRect(s, canvas, Rect(100, 100, 400, 40), "Slider");
        rt->GetGameObject().AddComponent<Image>();
        RectTransform* fillArea = MakeRect(s, &rt->GetGameObject(), Rect(0, 0, 0, 0), "Fill Area");
        fillArea->SetFillParent();
        fill = MakeRect(s, &fillArea->GetGameObject(), Rect(0, 0, 0, 0), "Fill");
        // The fill is stretched over its area with no extra size, so its extent comes from the
        // anchors, which the slider moves with the value.
        fill->SetAnchors({0, 0}, {1, 1});
        fill->SetSizeDelta({0, 0});
        fill->GetGameObject().AddComponent<Image>();
        RectTransform* handleArea = MakeRect(s, &rt->GetGameObject(), Rect(0, 0, 0, 0), "Handle Slide Area");
        handleArea->SetFillParent();
        RectTransform* handle = MakeRect(s, &handleArea->GetGameObject(), Rect(0, 0, 20, 0), "Handle");
        // The handle is pinned to one x and stretched vertically, with its pivot in the middle, so
        // its centre marks the value.
        handle->SetAnchors({0, 0}, {0, 1});
        handle->SetPivot({0.5f, 0.5f});
        handle->GetGameObject().AddComponent<Image>();
        slider = rt->GetGameObject().AddComponent<Slider>();
        slider->SetFillRect(fill);
        slider->SetHandleRect(handle);
        // The value is set before the listener is added, so this change is missing from the
        // recorded list. A full slider also has its fill over the whole track, so the first press
        // lands on a child image and must still reach the slider.
        slider->SetValue(1.0f);
        slider->onValueChanged.AddListener([&](float _v) { values.push_back(_v); });
    });
    // The track runs from 100 to 500 pixels: (400 - 100) / 400 = 0.75, and 200 gives 0.25.
    Step({400, 120}, true);
    EXPECT_FLOAT_EQ(0.75f, slider->GetValue()) << "a press on the track jumps there";
    Step({200, 120}, true);
    EXPECT_FLOAT_EQ(0.25f, slider->GetValue());
    ExpectRect(Rect(100, 100, 100, 40), fill->GetWorldRect(), "fill at a quarter");
    // This point is outside the track both ways. The slider keeps following because the press
    // began on it, and the value is held at the minimum.
    Step({50, 500}, true);
    EXPECT_FLOAT_EQ(0.0f, slider->GetValue()) << "dragging past the end clamps";
    Step({50, 500}, false);
    Step({300, 120}, false);
    EXPECT_FLOAT_EQ(0.0f, slider->GetValue()) << "a free pointer moves nothing";
    EXPECT_EQ((std::vector<float>{0.75f, 0.25f, 0.0f}), values);

    slider->SetMaxValue(10.0f);
    slider->SetWholeNumbers(true);
    // (233 - 100) / 400 of a range of 10 is 3.325, which rounds to 3. This is the fourth recorded
    // change; the new maximum and the whole-number setting added none, the value being 0.
    Step({233, 120}, true);
    EXPECT_FLOAT_EQ(3.0f, slider->GetValue()) << "whole numbers round the dragged value";
    Step({233, 120}, false);
    slider->SetValueWithoutNotify(5.0f);
    EXPECT_EQ(4u, values.size()) << "set without notifying fires nothing";
}

TEST_F(UiTest, ToggleFlipsOnClickAndShowsItsCheckmark) {
    Toggle* toggle = nullptr;
    Image* check = nullptr;
    std::vector<bool> changes;
    Build([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        RectTransform* rt = MakeRect(s, canvas, Rect(100, 100, 60, 60), "Toggle");
        rt->GetGameObject().AddComponent<Image>();
        check = MakeRect(s, &rt->GetGameObject(), Rect(10, 10, 40, 40), "Checkmark")->GetGameObject().AddComponent<Image>();
        // The tap point lies under the checkmark as well, so the mark is made transparent to the
        // pointer and the toggle's own image takes the tap.
        check->SetRaycastTarget(false);
        toggle = rt->GetGameObject().AddComponent<Toggle>();
        toggle->SetGraphic(check);
        toggle->onValueChanged.AddListener([&](bool _on) { changes.push_back(_on); });
    });
    // A toggle starts switched on, so the first tap turns it off.
    EXPECT_TRUE(toggle->IsOn());
    Tap({130, 130});
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(check->IsEnabled()) << "the checkmark hides while off";
    Tap({130, 130});
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(check->IsEnabled());
    toggle->SetIsOn(true);
    EXPECT_EQ((std::vector<bool>{false, true}), changes) << "setting the same value fires nothing";
}

TEST_F(UiTest, JoystickPublishesHorizontalAndSpringsBack) {
    Joystick* stick = nullptr;
    RectTransform* knob = nullptr;
    Build(
        [&](Scene& s) {
            GameObject* canvas = MakeCanvas(s);
            RectTransform* base = MakeRect(s, canvas, Rect(200, 200, 200, 200), "Joystick");  // centre (300, 300)
            base->GetGameObject().AddComponent<Image>();
            knob = MakeRect(s, &base->GetGameObject(), Rect(0, 0, 0, 0), "Knob");
            knob->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            knob->SetPivot({0.5f, 0.5f});
            knob->SetSizeDelta({80, 80});
            // The knob lies over the centre where the press begins, so it must not take the
            // pointer from the base.
            knob->GetGameObject().AddComponent<Image>()->SetRaycastTarget(false);
            stick = base->GetGameObject().AddComponent<Joystick>();
            stick->SetKnob(knob);
        },
        960, 540);  // scale 0.5: the base's centre is at pixel (150, 150), the range 50 pixels
    Step({150, 150}, true);
    EXPECT_TRUE(stick->IsHeld());
    EXPECT_FLOAT_EQ(0.0f, Input::GetAxis("Horizontal"));
    // 25 pixels from the centre over a range of 50 gives 0.5, and at scale 0.5 those 25 pixels are
    // 50 canvas units for the knob.
    Step({175, 150}, true);
    EXPECT_FLOAT_EQ(0.5f, Input::GetAxis("Horizontal"));
    EXPECT_FLOAT_EQ(50.0f, knob->GetAnchoredPosition().x) << "the knob follows, in canvas units";
    Step({100, 150}, true);
    EXPECT_FLOAT_EQ(-1.0f, Input::GetAxis("Horizontal"));
    Step({500, 150}, true);
    EXPECT_FLOAT_EQ(1.0f, Input::GetAxis("Horizontal")) << "dragged far outside the base, still held";
    EXPECT_FLOAT_EQ(100.0f, knob->GetAnchoredPosition().x) << "the knob stays within the radius";
    Step({500, 150}, false);
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_FLOAT_EQ(0.0f, Input::GetAxis("Horizontal")) << "released, it springs back";
    EXPECT_FLOAT_EQ(0.0f, knob->GetAnchoredPosition().x);

    // A touch drives it too, and switching it off while held releases it.
    touches_ = {Touch{3, {150, 150}, {}, TouchPhase::Began}};
    // The mouse pointer is up and far away in these frames, so the movement can come from the
    // touch alone. At x 140 the touch is 10 pixels left of the centre: -10 / 50 = -0.2, and its
    // vertical offset does not matter.
    Step({0, 0}, false);
    touches_ = {Touch{3, {140, 160}, {-10, 10}, TouchPhase::Moved}};
    Step({0, 0}, false);
    EXPECT_FLOAT_EQ(-0.2f, Input::GetAxis("Horizontal"));
    // The axis is read with no frame in between, so deactivating the stick must clear it at once;
    // otherwise the last value would go on steering.
    stick->GetGameObject().SetActive(false);
    EXPECT_FLOAT_EQ(0.0f, Input::GetAxis("Horizontal"));
    touches_.clear();
    Step({0, 0}, false);
}

// ---- Overlay -----------------------------------------------------------------

struct DebugColumn : Component {
    // Rectangles as reported while drawing, kept so that the test can compare them and aim the
    // pointer at the buttons.
    Rect boxRect, skyRect, cloudRect;
    int skyClicks = 0;
    // Frame numbers instead of a count: a button that reported true in two passes of one frame, or
    // again in a later frame, would leave an extra entry.
    std::vector<int> cloudClickFrames;
    void OnGUI() override {
        // The area is measured from the top-left corner, and at a width of 1920 it starts at x
        // 1720. Controls stack downwards inside it.
        GUI::BeginArea(Rect(static_cast<float>(Screen::GetWidth()) - 200.0f, 15.0f, 180.0f, 1024.0f));
        GUI::SetColor(Color(0, 0, 1, 1));
        GUI::Box("Mission: fight");
        // The last rect has to be read before the next control replaces it. It is in screen
        // coordinates and includes the area's offset.
        boxRect = GUI::GetLastRect();
        GUI::SetColor(Color(0, 1, 0, 1));
        if (GUI::Button("Sky")) ++skyClicks;
        skyRect = GUI::GetLastRect();
        if (GUI::Button("Cloud")) cloudClickFrames.push_back(Time::FrameCount());
        cloudRect = GUI::GetLastRect();
        GUI::EndArea();
    }
};

TEST_F(UiTest, OverlayColumnLayoutAndButtonTrueOnlyInTheClickPass) {
    DebugColumn* panel = nullptr;
    Build([&](Scene& s) { panel = s.CreateObject("GameManager")->AddComponent<DebugColumn>(); });
    // A frame has to run first, because the rects are filled in while the column draws itself.
    Step({0, 0}, false);
    const float pitch = GUI::ROW_HEIGHT + GUI::ROW_SPACING;
    ExpectRect(Rect(1720, 15, 180, GUI::ROW_HEIGHT), panel->boxRect, "box");
    ExpectRect(Rect(1720, 15 + pitch, 180, GUI::ROW_HEIGHT), panel->skyRect, "Sky button");
    ExpectRect(Rect(1720, 15 + 2 * pitch, 180, GUI::ROW_HEIGHT), panel->cloudRect, "Cloud button");

    const UiDrawList& list = overlay_.GetDrawList();
    // One box and two buttons need at least three quads, or 12 vertices, and the indices below
    // rely on that.
    ASSERT_GE(list.vertices.size(), 12u);
    EXPECT_FLOAT_EQ(0.0f, list.vertices[0].r) << "the box is tinted blue";
    EXPECT_GT(list.vertices[0].b, 0.0f);
    EXPECT_FLOAT_EQ(1080.0f - 15.0f, list.vertices[2].y) << "the box's top edge, 15 pixels below the screen's top";

    // The Cloud button's centre, in the pointer's bottom-left space.
    const Vector2 cloud{1810.0f, 1080.0f - (panel->cloudRect.y + GUI::ROW_HEIGHT * 0.5f)};
    Step(cloud, true);
    EXPECT_TRUE(panel->cloudClickFrames.empty()) << "a press alone is no click";
    Step(cloud, false);
    // Read right after the release step, this is the number of the frame in which the click was
    // seen. The two idle frames that follow would show a button that stays true.
    const int releaseFrame = Time::FrameCount();
    Step(cloud, false);
    Step(cloud, false);
    EXPECT_EQ(std::vector<int>{releaseFrame}, panel->cloudClickFrames) << "true in the release pass only";
    EXPECT_EQ(0, panel->skyClicks);

    // Pressed on Cloud, released on Sky: neither.
    const Vector2 sky{1810.0f, 1080.0f - (panel->skyRect.y + GUI::ROW_HEIGHT * 0.5f)};
    Step(cloud, true);
    Step(sky, false);
    EXPECT_EQ(0, panel->skyClicks);
    EXPECT_EQ(1u, panel->cloudClickFrames.size());

    // An inactive component draws nothing and cannot be clicked.
    panel->GetGameObject().SetActive(false);
    Step(sky, true);
    // A full press and release on the spot where Sky was, so a button remembered from an earlier
    // frame would be caught as well.
    Step(sky, false);
    EXPECT_EQ(0, panel->skyClicks);
    EXPECT_TRUE(overlay_.GetDrawList().vertices.empty());
}

}  // namespace

TEST(UiSystems, SystemsThatGoFirstLeaveTheEngine) {
    Log::SetEcho(false);
    // Declared after the engine, as a program would: they go before it does.
    Engine engine;
    // Held by pointers so that the test can end their lives at a chosen moment while the engine
    // lives on, the opposite of the fixture's order.
    auto ui = std::make_unique<UiSystem>();
    auto overlay = std::make_unique<OverlaySystem>();
    engine.AddSystem(ui.get());
    engine.AddSystem(overlay.get());
    engine.RegisterScene(0, [](Scene& _s) { _s.CreateObject("Canvas")->AddComponent<Canvas>(); });
    engine.LoadScene(0);
    // One normal frame first, so that both systems have been in use with a canvas before they go.
    engine.RunFrame(FRAME);
    // The engine holds plain pointers to the systems, so each destructor has to take its system
    // off the engine's list.
    ui.reset();
    overlay.reset();
    // Neither a frame nor the unload may reach them now.
    engine.RunFrame(FRAME);
    engine.UnloadScene();
    // The current UI system is global state, and it must be cleared when that system is destroyed.
    EXPECT_EQ(UiSystem::GetCurrent(), nullptr);
}
