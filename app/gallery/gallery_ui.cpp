/*
 * Builds the gallery's canvas with its text panel and on-screen joystick, and a separate overlay
 * of renderer statistics. BuildGalleryUi creates the canvas and the panel, then passes their
 * transforms to the helpers, which hang their own rectangles below them. The slider and the toggle
 * act directly on the camera's effects through pointers captured in their listeners, so those
 * effects must live as long as the controls. The statistics stand apart from the canvas and are
 * read from the current renderer whenever OnGUI runs.
 */
#include "app/gallery/gallery_ui.h"

#include <string>

#include "app/gallery/gallery.h"
#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/render/image_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/ui.h"

namespace velmora {

using namespace engine;

namespace {

// Canvas units per pixel at the 1280 x 720 reference of the gallery's layout.
constexpr float UNITS = 1080.0f / 720.0f;

// Both anchors are the same point, so _size is the real size and _position is the distance from
// that anchor to the pivot. Callers that want a stretched rectangle pass zeros and call
// SetFillParent afterwards.
RectTransform* AddRect(Scene& _scene, const char* _name, Transform* _parent, Vector2 _anchor, Vector2 _pivot,
                       Vector2 _position, Vector2 _size) {
    GameObject* o = _scene.CreateObject(_name, _parent);
    RectTransform* r = o->AddComponent<RectTransform>();
    r->SetAnchors(_anchor, _anchor);
    r->SetPivot(_pivot);
    r->SetSizeDelta(_size);
    r->SetAnchoredPosition(_position);
    return r;
}

Image* AddImage(RectTransform* _rect, Color _color) {
    Image* i = _rect->GetGameObject().AddComponent<Image>();
    i->SetColor(_color);
    return i;
}

// Anchor and pivot are the parent's top-left corner, so a line further down has a more negative y.
Text* AddText(Scene& _scene, Transform* _parent, const char* _name, Vector2 _position, Vector2 _size,
              const std::string& _text, float _fontSize, Color _color) {
    RectTransform* r = AddRect(_scene, _name, _parent, {0, 1}, {0, 1}, _position, _size);
    Text* t = r->GetGameObject().AddComponent<Text>();
    t->SetText(_text);
    t->SetFontSize(_fontSize);
    t->SetColor(_color);
    return t;
}

void BuildSlider(Scene& _scene, Transform* _panel, Bloom* _bloom) {
    const Color track = {0.35f, 0.33f, 0.3f, 1.0f};
    RectTransform* base = AddRect(_scene, "Bloom Slider", _panel, {0, 1}, {0, 1}, {30, -250}, {320, 36});
    AddImage(base, track * 0.6f);
    RectTransform* fill = AddRect(_scene, "Fill", &base->GetTransform(), {0, 0}, {0, 0}, {0, 0}, {0, 0});
    fill->SetFillParent();
    AddImage(fill, Color(0.85f, 0.45f, 0.15f, 1.0f));
    RectTransform* area = AddRect(_scene, "Handle Area", &base->GetTransform(), {0, 0}, {0, 0}, {0, 0}, {0, 0});
    area->SetFillParent();
    // Centred on the bar's height; at 52 against 36 the knob stands out 8 units above and below.
    RectTransform* handle = AddRect(_scene, "Handle", &area->GetTransform(), {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {22, 52});
    Image* knob = AddImage(handle, Color(0.98f, 0.96f, 0.9f, 1.0f));
    Slider* s = base->GetGameObject().AddComponent<Slider>();
    s->SetFillRect(fill);
    s->SetHandleRect(handle);
    s->SetTargetGraphic(knob);
    // The range is set before the value, so that the value is judged against 0 to 2 and not
    // against the slider's default limits.
    s->SetMinValue(0.0f);
    s->SetMaxValue(2.0f);
    // Starts where the effect stands, so building the UI does not alter the picture: an intensity
    // of 0.9 puts the slider at 45 % of its range. Without a bloom effect it rests in the middle.
    s->SetValueWithoutNotify(_bloom ? _bloom->intensity : 1.0f);
    // The lambda copies the pointer, which may be null; the slider then still moves but changes
    // nothing.
    s->onValueChanged.AddListener([_bloom](float _v) {
        if (_bloom) _bloom->intensity = _v;
    });
}

void BuildToggle(Scene& _scene, Transform* _panel, ImageEffectBase* _vignette) {
    RectTransform* base = AddRect(_scene, "Vignette Toggle", _panel, {0, 1}, {0, 1}, {30, -310}, {44, 44});
    Image* box = AddImage(base, Color(0.3f, 0.28f, 0.25f, 1.0f));
    RectTransform* mark = AddRect(_scene, "Checkmark", &base->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {28, 28});
    Image* check = AddImage(mark, Color(0.95f, 0.75f, 0.2f, 1.0f));
    Toggle* t = base->GetGameObject().AddComponent<Toggle>();
    t->SetTargetGraphic(box);
    t->SetGraphic(check);
    // Sets the tick without raising the event, so the vignette keeps the state it was built with
    // until the user clicks.
    t->SetIsOnWithoutNotify(true);
    t->onValueChanged.AddListener([_vignette](bool _on) {
        if (_vignette) _vignette->SetEnabled(_on);
    });
    // The label belongs to the panel, not to the toggle. The box ends at 30 + 44 = 74, which
    // leaves a gap of 16 before the text.
    AddText(_scene, _panel, "Toggle Label", {90, -312}, {400, 48}, "Vignette  <size=26>ビネット</size>", 28,
            Color(0.15f, 0.13f, 0.1f, 1.0f));
}

// A white disc with a soft rim, for the round parts of the joystick.
Texture* DiscSprite() {
    // Created and filled on the first call, then kept for the rest of the program, so the
    // joystick's base and knob share one texture.
    static Texture disc("Disc", 64, 64);
    static bool made = false;
    if (!made) {
        made = true;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // 31.5 is the middle of pixels 0 to 63, which keeps the disc symmetrical; dividing
                // by 32 makes the rim 1.
                const float r = Vector2(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f).Magnitude() / 32.0f;
                // Opaque up to 30 pixels from the centre, then fading to nothing at 32. Pixel (0,
                // 31) is 31.5 away, r is 0.984 and its alpha about 0.25; in the corners the value
                // is negative and the clamp makes it 0.
                disc.SetPixel(x, y, Color(1, 1, 1, Mathf::Clamp01((1.0f - r) * 16.0f)));
            }
        disc.Apply();
    }
    return &disc;
}

void BuildJoystick(Scene& _scene, Transform* _canvas) {
    // Anchor and pivot are both the canvas's bottom-right corner, so the joystick keeps its
    // 60-unit margin at any canvas size.
    RectTransform* base = AddRect(_scene, "Joystick", _canvas, {1, 0}, {1, 0}, {-60, 60}, {240, 240});
    AddImage(base, Color(1, 1, 1, 0.25f))->SetSprite(DiscSprite());
    RectTransform* knob = AddRect(_scene, "Knob", &base->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {110, 110});
    AddImage(knob, Color(1, 1, 1, 0.7f))->SetSprite(DiscSprite());
    Joystick* j = base->GetGameObject().AddComponent<Joystick>();
    j->SetKnob(knob);
}

// The overlay: frame statistics in the top-right corner.
class StatsOverlay : public Component {
public:
    void OnGUI() override {
        const Renderer* r = Renderer::Current();
        // Leaves before BeginArea, so that no area is opened without its EndArea when there is no
        // renderer.
        if (!r) return;
        const RenderStats& s = r->GetStats();
        // Measured from the right edge: a screen 1280 wide puts the area at 1080, and its width of
        // 180 leaves a margin of 20.
        GUI::BeginArea(Rect(static_cast<float>(Screen::GetWidth()) - 200.0f, 15.0f, 180.0f, 200.0f));
        GUI::SetColor(Color(0.2f, 0.9f, 0.3f, 1.0f));
        GUI::Box("Draw calls: " + std::to_string(s.drawCalls));
        GUI::Box("Triangles: " + std::to_string(s.triangles));
        GUI::EndArea();
    }
};

}  // namespace

void BuildGalleryUi(Scene& _scene, Bloom* _bloom, ImageEffectBase* _vignette) {
    GameObject* canvasObject = _scene.CreateObject("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    Transform* canvas = &canvasObject->GetTransform();

    // The header gives the panel in pixels, so it is scaled by 1.5 here: 360 by 250 becomes 540 by
    // 375 canvas units. The offsets of its children are already in canvas units and must not be
    // scaled again.
    RectTransform* panel = AddRect(_scene, "Panel", canvas, {0, 1}, {0, 1},
                                   {GALLERY_PANEL_LEFT * UNITS, -GALLERY_PANEL_TOP_MARGIN * UNITS},
                                   {GALLERY_PANEL_WIDTH * UNITS, GALLERY_PANEL_HEIGHT * UNITS});
    AddImage(panel, GALLERY_PANEL_COLOR);
    Transform* p = &panel->GetTransform();
    const Color ink = {0.15f, 0.13f, 0.1f, 1.0f};
    AddText(_scene, p, "Title", {30, -24}, {500, 60}, "<b>Battle of the Velmora</b>", 40, ink);
    AddText(_scene, p, "Subtitle", {30, -82}, {500, 110},
            "<color=#a02010>太平洋</color>の空、1942年\n<size=26>Engine gallery: <b>lit</b>, <color=#1060c0>fog</color>, "
            "particles</size>",
            30, ink);
    // The rows are placed by hand: this label ends at -244, the slider covers -250 to -286 and the
    // toggle ends at -354, inside the panel's 375. A taller row means moving those below it.
    AddText(_scene, p, "Slider Label", {30, -204}, {500, 40}, "Bloom  <size=24>ブルーム</size>", 28, ink);
    BuildSlider(_scene, p, _bloom);
    BuildToggle(_scene, p, _vignette);
    BuildJoystick(_scene, canvas);
    // Drawn through OnGUI, so it needs neither the canvas nor a RectTransform.
    _scene.CreateObject("Stats Overlay")->AddComponent<StatsOverlay>();
}

}  // namespace velmora
