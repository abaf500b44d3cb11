// The battle's view, built for a phone held in landscape: the chase camera with
// its rain and lens dirt, and the HUD on a canvas matched on height, so the
// read-outs keep their size on a 16:9 and a 20:9 screen alike and only the
// space between the corners grows.
//
// Screen plan: time and score top left with the health bar under them, the
// track name top centre, the pause button top right, the altimeter at the right
// edge, the sight in the middle, the joystick bottom left and the radio subtitle
// bottom centre. Over the flight HUD, in drawing order: the cinematic frame, the
// intro title, the subtitle, the results panel and the pause panel; the black
// overlay tops everything on a canvas of its own.
#include "game/scenes/battle_view.h"

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/game_manager.h"
#include "game/flight/player.h"
#include "game/frontend/black_screen.h"
#include "game/scenes/art/hud_art.h"
#include "game/view/camera_control.h"
#include "game/view/custom_cam_rain_effect.h"
#include "game/view/game_hud.h"
#include "game/view/typewriter.h"
#include "game/world/world_shaders.h"

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Scene;
using engine::Text;
using engine::TextAnchor;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// ---- Designer values -------------------------------------------------------------

struct CameraTuning {
    Vector3 playerPosOffset = {0.0f, 3.5f, -16.0f};
    // The aim is taken from the aircraft's own height, so in level flight the view
    // looks level: the screen centre, where auto-fire looks for enemies, lies on
    // the flight line the guns converge on.
    Vector3 camPosOffset = {0.0f, -3.5f, 0.0f};
    float nearClip = 0.3f;
    float farClip = 9000.0f;
    float rainSpeed = 1.0f;
    float rainDistortion = 0.6f;
    // The quality level's bloom takes the bright parts at an eighth of the
    // screen's size: the glow is soft anyway, and a software rasteriser
    // blurs a quarter of the pixels of a quarter-size take.
    int bloomDownsample = 3;
};

struct LensDirtTuning {
    float depth = 1.0f;
    float burst = 0.1f;
    float emissionRate = 150.0f;
    float lifetime = 1.2f;
    float speed = 0.02f;
    float size = 0.04f;
    float sizeRandom = 0.03f;
    float radius = 0.35f;
    float angle = 80.0f;
    Color colour = {0.25f, 0.2f, 0.15f, 0.7f};
    int maxParticles = 40;
};

struct CanvasTuning {
    // Canvas units: the height of a phone's landscape screen, whatever its width.
    Vector2 referenceResolution = {1280.0f, 720.0f};
    int hudSortingOrder = 10;
    int blackSortingOrder = 100;
    // The edge margin every corner read-out keeps.
    float margin = 24.0f;
};

struct TextStyle {
    float fontSize = 24.0f;
    Color colour = Color::white();
    bool bold = false;
    TextAnchor anchor = TextAnchor::UpperLeft;
};

struct MatchInfoLayout {
    // A faint dark backing keeps the white figures readable over bright cloud.
    Vector2 size = {236.0f, 70.0f};
    Vector2 padding = {12.0f, 6.0f};
    Color back = {0.0f, 0.0f, 0.0f, 0.28f};
    TextStyle style = {.fontSize = 24.0f, .colour = {1.0f, 1.0f, 1.0f, 0.95f}, .bold = true};
};

struct HealthBarLayout {
    float top = 106.0f;  // below the match information
    Vector2 barSize = {200.0f, 16.0f};
    float crossSize = 20.0f;
    float gap = 8.0f;
    Color back = {0.0f, 0.0f, 0.0f, 0.45f};
    Color cross = {1.0f, 1.0f, 1.0f, 0.9f};
};

struct AltimeterLayout {
    Vector2 size = {190.0f, 250.0f};
    float scaleWidth = 26.0f;
    float pointerSize = 16.0f;
    float counterWidth = 112.0f;
    Color scale = {1.0f, 1.0f, 1.0f, 0.8f};
    TextStyle counter = {.fontSize = 22.0f, .colour = {1.0f, 1.0f, 1.0f, 0.95f}, .bold = true,
                         .anchor = TextAnchor::MiddleRight};
};

struct SightLayout {
    float crosshairSize = 64.0f;
    Color crosshair = {1.0f, 1.0f, 1.0f, 0.85f};
    // Round the sight, outside its ticks, while the guns are on auto-fire.
    float autoFireRingSize = 96.0f;
    Color autoFireRing = {1.0f, 0.86f, 0.4f, 0.8f};
    float hitmarkSize = 52.0f;
    Color hitmark = {1.0f, 0.3f, 0.2f, 0.0f};
};

struct TrackLayout {
    Vector2 size = {600.0f, 30.0f};
    TextStyle style = {.fontSize = 20.0f, .colour = Color::clear(), .anchor = TextAnchor::UpperCenter};
};

struct PauseButtonLayout {
    float size = 52.0f;
    Color back = {0.0f, 0.0f, 0.0f, 0.35f};
    Color bars = {1.0f, 1.0f, 1.0f, 0.9f};
};

struct JoystickLayout {
    Vector2 centre = {150.0f, 150.0f};
    float baseSize = 170.0f;
    float knobSize = 72.0f;
    Color base = {1.0f, 1.0f, 1.0f, 0.25f};
    Color knob = {1.0f, 1.0f, 1.0f, 0.6f};
};

struct SubtitleLayout {
    // The height is the plate's least; a longer line makes it taller.
    Vector2 size = {760.0f, 76.0f};
    float bottom = 14.0f;
    Vector2 padding = {18.0f, 8.0f};
    // A pale message slip: the speaker's blue tag and the dark line read on it over sea and sky.
    Color plate = {0.94f, 0.91f, 0.82f, 0.88f};
    TextStyle style = {.fontSize = 24.0f, .colour = {0.08f, 0.08f, 0.1f, 1.0f}, .anchor = TextAnchor::UpperLeft};
    // The player's choice of a dark plate: near-black, its line near-white.
    Color darkPlate = {0.03f, 0.04f, 0.06f, 0.86f};
    Color darkText = {0.97f, 0.97f, 0.95f, 1.0f};
};

struct CinematicLayout {
    // Fully off screen at the flight scale of 1.25: 360 ≤ 1.25 · (360 − barHeight).
    float barHeight = 72.0f;
    Color bars = Color::black();
};

struct IntroLayout {
    Vector2 size = {1100.0f, 140.0f};
    float top = 120.0f;
    // Deep navy: it reads on the pale afternoon sky the intro shots look into.
    TextStyle style = {.fontSize = 56.0f, .colour = {0.08f, 0.12f, 0.24f, 1.0f}, .bold = true,
                       .anchor = TextAnchor::UpperCenter};
};

struct ResultsLayout {
    Vector2 size = {580.0f, 460.0f};
    Vector2 padding = {36.0f, 28.0f};
    Color panel = {0.05f, 0.07f, 0.1f, 0.82f};
    Color border = {0.85f, 0.75f, 0.45f, 0.9f};
    float borderWidth = 3.0f;
    TextStyle style = {.fontSize = 24.0f, .colour = Color::white()};
};

struct PausePanelLayout {
    Color dim = {0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 size = {420.0f, 400.0f};
    // Button centres from the box's centre, one under another.
    float firstButton = 25.0f;
    float buttonStep = 80.0f;
    Color panel = {0.05f, 0.07f, 0.1f, 0.9f};
    Color border = {0.85f, 0.75f, 0.45f, 0.9f};
    TextStyle title = {.fontSize = 40.0f, .colour = Color::white(), .bold = true, .anchor = TextAnchor::MiddleCenter};
    Vector2 buttonSize = {300.0f, 62.0f};
    Color button = {0.85f, 0.75f, 0.45f, 1.0f};
    TextStyle label = {.fontSize = 26.0f, .colour = {0.06f, 0.07f, 0.1f, 1.0f}, .bold = true,
                       .anchor = TextAnchor::MiddleCenter};
};

struct TargetLayout {
    float shapeSize = 44.0f;
    Vector2 textSize = {160.0f, 30.0f};
    TextStyle enemyText = {.fontSize = 18.0f, .colour = {1.0f, 0.3f, 0.22f, 0.95f}, .anchor = TextAnchor::UpperCenter};
    Color enemyShape = {1.0f, 0.3f, 0.22f, 0.95f};
};

struct TypewriterTuning {
    // Keys come faster than a click dies away: up to five sound at once, and
    // the title's erasing runs under the commander's first call.
    float volume = 0.4f;
    const char* backspace = "sounds/typewriter_backspace";
    const char* keys[4] = {"sounds/typewriter_key", "sounds/typewriter_key_1", "sounds/typewriter_key_2",
                           "sounds/typewriter_key_3"};
};

constexpr CameraTuning CHASE_CAMERA{};
constexpr LensDirtTuning LENS_DIRT{};
constexpr CanvasTuning CANVAS{};
constexpr MatchInfoLayout MATCH_INFO{};
constexpr HealthBarLayout HEALTH_BAR{};
constexpr AltimeterLayout ALTIMETER{};
constexpr SightLayout SIGHT{};
constexpr TrackLayout TRACK{};
constexpr PauseButtonLayout PAUSE_BUTTON{};
constexpr JoystickLayout JOYSTICK{};
constexpr SubtitleLayout SUBTITLE{};
constexpr CinematicLayout CINEMATIC{};
constexpr IntroLayout INTRO{};
constexpr ResultsLayout RESULTS{};
constexpr PausePanelLayout PAUSE_PANEL{};
constexpr TargetLayout TARGETS{};
constexpr TypewriterTuning TYPEWRITER{};

// ---- UI helpers ------------------------------------------------------------------

// An element anchored at `_anchor` of its parent, its pivot on the same point.
RectTransform* Place(GameObject& _object, Vector2 _anchor, Vector2 _position, Vector2 _size) {
    RectTransform* rect = _object.AddComponent<RectTransform>();
    rect->SetAnchors(_anchor, _anchor);
    rect->SetPivot(_anchor);
    rect->SetAnchoredPosition(_position);
    rect->SetSizeDelta(_size);
    return rect;
}

GameObject* Element(Scene& _scene, const char* _name, Transform& _parent, Vector2 _anchor, Vector2 _position,
                    Vector2 _size) {
    GameObject* object = _scene.CreateObject(_name, &_parent);
    Place(*object, _anchor, _position, _size);
    return object;
}

GameObject* Filling(Scene& _scene, const char* _name, Transform& _parent) {
    GameObject* object = _scene.CreateObject(_name, &_parent);
    object->AddComponent<RectTransform>()->SetFillParent();
    return object;
}

Image* AddImage(GameObject& _object, Color _colour, engine::Texture* _sprite = nullptr, bool _raycast = false) {
    Image* image = _object.AddComponent<Image>();
    image->SetColor(_colour);
    image->SetSprite(_sprite);
    image->SetRaycastTarget(_raycast);
    return image;
}

Text* AddText(GameObject& _object, const TextStyle& _style, const char* _content = "") {
    Text* text = _object.AddComponent<Text>();
    text->SetFontSize(_style.fontSize);
    text->SetColor(_style.colour);
    text->SetBold(_style.bold);
    text->SetAlignment(_style.anchor);
    text->SetText(_content);
    return text;
}

engine::CanvasGroup* AddGroup(GameObject& _object, float _alpha) {
    engine::CanvasGroup* group = _object.AddComponent<engine::CanvasGroup>();
    group->SetAlpha(_alpha);
    _object.SetActive(_alpha > 0.0f);
    return group;
}

// A thin frame just inside a panel's edge.
void AddBorder(Scene& _scene, Transform& _panel, Color _colour, float _width) {
    struct Edge {
        const char* name;
        Vector2 anchorMin, anchorMax, size;
    };
    const Edge edges[] = {{"Top", {0, 1}, {1, 1}, {0, _width}},
                          {"Bottom", {0, 0}, {1, 0}, {0, _width}},
                          {"Left", {0, 0}, {0, 1}, {_width, 0}},
                          {"Right", {1, 0}, {1, 1}, {_width, 0}}};
    for (const Edge& e : edges) {
        GameObject* edge = _scene.CreateObject(e.name, &_panel);
        RectTransform* rect = edge->AddComponent<RectTransform>();
        rect->SetAnchors(e.anchorMin, e.anchorMax);
        rect->SetPivot({e.anchorMin.x, e.anchorMin.y});
        rect->SetSizeDelta(e.size);
        AddImage(*edge, _colour);
    }
}

template <class Action>
engine::Button* AddButton(Scene& _scene, const char* _name, Transform& _parent, Vector2 _position, const char* _label,
                          Action _onClick) {
    GameObject* object = Element(_scene, _name, _parent, {0.5f, 0.5f}, _position, PAUSE_PANEL.buttonSize);
    AddImage(*object, PAUSE_PANEL.button, nullptr, true);
    engine::Button* button = object->AddComponent<engine::Button>();
    button->onClick.AddListener(_onClick);
    AddText(*Filling(_scene, "Label", object->GetTransform()), PAUSE_PANEL.label, _label);
    return button;
}

// ---- Camera ----------------------------------------------------------------------

engine::ParticleSystem* BuildLensDirt(Scene& _scene, Transform& _camera) {
    GameObject* dirt = _scene.CreateObject("LensDirt", &_camera);
    dirt->GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, LENS_DIRT.depth));
    engine::ParticleSystem* drops = dirt->AddComponent<engine::ParticleSystem>();
    drops->playOnAwake = false;
    drops->looping = false;
    drops->duration = LENS_DIRT.burst;
    drops->emissionRate = LENS_DIRT.emissionRate;
    drops->startLifetime = LENS_DIRT.lifetime;
    drops->startSpeed = LENS_DIRT.speed;
    drops->startSize = LENS_DIRT.size;
    drops->startSizeRandom = LENS_DIRT.sizeRandom;
    drops->shapeRadius = LENS_DIRT.radius;
    drops->shapeAngle = LENS_DIRT.angle;
    drops->simulationSpace = engine::SimulationSpace::Local;
    drops->startColor = LENS_DIRT.colour;
    drops->colorOverLifetime.keys = {{0.0f, Color(1, 1, 1, 1)}, {1.0f, Color(1, 1, 1, 0)}};
    drops->maxParticles = LENS_DIRT.maxParticles;
    drops->material = engine::Material::Create("Transparent");
    return drops;
}

// Starts where its first chase pass will put it: behind the player at `_flightHeight`.
void BuildCamera(Scene& _scene, float _flightHeight) {
    GameObject* object = _scene.CreateObject("Main Camera");
    object->SetTag("MainCamera");
    object->GetTransform().SetPosition(Vector3(0.0f, _flightHeight + CHASE_CAMERA.playerPosOffset.y,
                                               CHASE_CAMERA.playerPosOffset.z));
    engine::Camera* camera = object->AddComponent<engine::Camera>();
    camera->SetNearClipPlane(CHASE_CAMERA.nearClip);
    camera->SetFarClipPlane(CHASE_CAMERA.farClip);
    CustomCamRainEffect* rain = object->AddComponent<CustomCamRainEffect>();
    world::RegisterWorldShaders();
    rain->material = engine::Material::Create(world::LENS_RAIN_SHADER);
    rain->speed = CHASE_CAMERA.rainSpeed;
    rain->distortion = CHASE_CAMERA.rainDistortion;
    rain->SetEnabled(false);
    engine::Bloom* bloom = object->AddComponent<engine::Bloom>();
    bloom->downsample = CHASE_CAMERA.bloomDownsample;
    bloom->SetEnabled(false);
    CameraControl* control = object->AddComponent<CameraControl>();
    control->playerPosOffset = CHASE_CAMERA.playerPosOffset;
    control->camPosOffset = CHASE_CAMERA.camPosOffset;
    object->AddComponent<engine::AudioListener>();
    control->lensDirtParticle = BuildLensDirt(_scene, object->GetTransform());
}

// ---- Flight HUD ------------------------------------------------------------------

void BuildMatchInfo(Scene& _scene, GameHUD& _hud, Transform& _flight) {
    GameObject* back = Element(_scene, "MatchInfo", _flight, {0, 1}, {CANVAS.margin, -CANVAS.margin}, MATCH_INFO.size);
    AddImage(*back, MATCH_INFO.back);
    GameObject* info = Filling(_scene, "Text", back->GetTransform());
    info->GetComponent<RectTransform>()->SetSizeDelta(MATCH_INFO.padding * -2.0f);
    _hud.matchInfoText = AddText(*info, MATCH_INFO.style);
}

// The first child is the fill the HUD drives; the dark bar behind it is the group's own image.
void BuildHealthBar(Scene& _scene, GameHUD& _hud, Transform& _flight, const art::HudSprites& _art) {
    const float left = CANVAS.margin + HEALTH_BAR.crossSize + HEALTH_BAR.gap;
    GameObject* bar = Element(_scene, "HealthBar", _flight, {0, 1}, {left, -HEALTH_BAR.top}, HEALTH_BAR.barSize);
    _hud.healthBarCanvas = AddGroup(*bar, 0.0f);
    AddImage(*bar, HEALTH_BAR.back, _art.bar.get());
    Image* fill = AddImage(*Filling(_scene, "Fill", bar->GetTransform()), Color::green(), _art.bar.get());
    fill->SetFillMethod(engine::FillMethod::Horizontal);
    const float crossY = (HEALTH_BAR.crossSize - HEALTH_BAR.barSize.y) * 0.5f;
    GameObject* cross = Element(_scene, "Cross", bar->GetTransform(), {0, 1}, {-HEALTH_BAR.crossSize - HEALTH_BAR.gap, crossY},
                                {HEALTH_BAR.crossSize, HEALTH_BAR.crossSize});
    AddImage(*cross, HEALTH_BAR.cross, _art.healthCross.get());
}

// The scale scrolls inside the altimeter's window; the pointer marks the reading.
void BuildAltimeter(Scene& _scene, GameHUD& _hud, Transform& _flight, const art::HudSprites& _art) {
    GameObject* alt = Element(_scene, "Altimeter", _flight, {1, 0.5f}, {-CANVAS.margin, 0}, ALTIMETER.size);
    _hud.altCanvas = AddGroup(*alt, 0.0f);
    const float scaleHeight = GameHUD::ALT_SCALE_STEP * art::HudSprites::SCALE_STEPS;
    GameObject* window = Element(_scene, "Window", alt->GetTransform(), {1, 0.5f}, {0, 0},
                                 {ALTIMETER.scaleWidth, ALTIMETER.size.y});
    GameObject* axis = _scene.CreateObject("Axis", &window->GetTransform());
    _hud.altAxis = axis->AddComponent<RectTransform>();
    _hud.altAxis->SetSizeDelta({ALTIMETER.scaleWidth, scaleHeight});
    AddImage(*axis, ALTIMETER.scale, _art.altScale.get());
    GameObject* pointer = Element(_scene, "Pointer", alt->GetTransform(), {1, 0.5f}, {-ALTIMETER.scaleWidth - 4.0f, 0},
                                  {ALTIMETER.pointerSize, ALTIMETER.pointerSize});
    AddImage(*pointer, Color::white(), _art.altPointer.get());
    const float counterRight = -ALTIMETER.scaleWidth - ALTIMETER.pointerSize - 10.0f;
    GameObject* back = Element(_scene, "CounterBack", alt->GetTransform(), {1, 0.5f}, {counterRight + 6.0f, 0},
                               {ALTIMETER.counterWidth + 12.0f, 34.0f});
    AddImage(*back, MATCH_INFO.back);
    GameObject* counter =
        Element(_scene, "Counter", alt->GetTransform(), {1, 0.5f}, {counterRight, 0}, {ALTIMETER.counterWidth, 32.0f});
    _hud.altCounter = AddText(*counter, ALTIMETER.counter, "ALT 0");
}

void BuildSight(Scene& _scene, GameHUD& _hud, Transform& _flight, const art::HudSprites& _art) {
    const Vector2 centre{0.5f, 0.5f};
    GameObject* sight = Element(_scene, "Crosshair", _flight, centre, {0, 0}, {SIGHT.crosshairSize, SIGHT.crosshairSize});
    _hud.crosshair = AddImage(*sight, SIGHT.crosshair, _art.crosshair.get());
    // The heat ring empties clockwise from the top as the gun cools.
    _hud.crosshair->SetFillMethod(engine::FillMethod::Radial360);
    _hud.crosshair->SetFillOrigin(2);
    _hud.crosshairSprites = {_art.crosshair.get(), _art.crosshairHot.get()};
    const float ring = SIGHT.autoFireRingSize;
    _hud.autoFireRing = AddImage(*Element(_scene, "AutoFireRing", _flight, centre, {0, 0}, {ring, ring}), SIGHT.autoFireRing,
                                 _art.autoFireRing.get());
    GameObject* mark = Element(_scene, "Hitmark", _flight, centre, {0, 0}, {SIGHT.hitmarkSize, SIGHT.hitmarkSize});
    _hud.hitmark = AddImage(*mark, SIGHT.hitmark, _art.hitmark.get());
}

void BuildTrackName(Scene& _scene, GameHUD& _hud, Transform& _flight) {
    GameObject* track = Element(_scene, "TrackName", _flight, {0.5f, 1}, {0, -CANVAS.margin}, TRACK.size);
    _hud.musicInfoText = AddText(*track, TRACK.style);
}

void BuildPauseButton(Scene& _scene, Transform& _flight) {
    const float s = PAUSE_BUTTON.size;
    GameObject* object = Element(_scene, "PauseButton", _flight, {1, 1}, {-CANVAS.margin, -CANVAS.margin}, {s, s});
    AddImage(*object, PAUSE_BUTTON.back, nullptr, true);
    object->AddComponent<engine::Button>()->onClick.AddListener([] {
        if (GameManager::Instance) GameManager::Instance->TogglePause();
    });
    for (float x : {-0.14f * s, 0.14f * s})
        AddImage(*Element(_scene, "Bar", object->GetTransform(), {0.5f, 0.5f}, {x, 0}, {0.12f * s, 0.5f * s}),
                 PAUSE_BUTTON.bars);
}

// Bottom left, switched on by the player pilot only for the joystick controls.
GameObject* BuildJoystick(Scene& _scene, Transform& _flight) {
    GameObject* stick = _scene.CreateObject("Joystick", &_flight, false);
    Place(*stick, {0, 0}, JOYSTICK.centre, {JOYSTICK.baseSize, JOYSTICK.baseSize})->SetPivot({0.5f, 0.5f});
    AddImage(*stick, JOYSTICK.base, nullptr, true);
    GameObject* knob = _scene.CreateObject("Knob", &stick->GetTransform());
    RectTransform* knobRect = knob->AddComponent<RectTransform>();
    knobRect->SetSizeDelta({JOYSTICK.knobSize, JOYSTICK.knobSize});
    AddImage(*knob, JOYSTICK.knob);
    stick->AddComponent<engine::Joystick>()->SetKnob(knobRect);
    return stick;
}

// Root: the rect at the marked point; child 0: the distance under the shape; child 1: the shape.
GameObject* BuildTargetTemplate(Scene& _scene) {
    GameObject* root = _scene.CreateTemplate("TargetUI");
    RectTransform* rect = root->AddComponent<RectTransform>();
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetSizeDelta({TARGETS.shapeSize, TARGETS.shapeSize});
    GameObject* text = Element(_scene, "Distance", root->GetTransform(), {0.5f, 0}, {0, -2.0f}, TARGETS.textSize);
    text->GetComponent<RectTransform>()->SetPivot({0.5f, 1.0f});
    AddText(*text, TARGETS.enemyText);
    AddImage(*Filling(_scene, "Shape", root->GetTransform()), TARGETS.enemyShape);
    return root;
}

void BuildFlightHud(Scene& _scene, GameHUD& _hud, Transform& _root, const art::HudSprites& _art) {
    GameObject* flight = Filling(_scene, "Flight", _root);
    _hud.hudCanvas = AddGroup(*flight, 0.0f);
    Transform& f = flight->GetTransform();
    // First, so that every read-out draws over the markers.
    _hud.targetUIParent = &Filling(_scene, "Targets", f)->GetTransform();
    _hud.targetUITemplate = BuildTargetTemplate(_scene);
    _hud.targetShapes = {_art.enemyMarker.get(), _art.escortMarker.get(), _art.rescueMarker.get()};
    BuildMatchInfo(_scene, _hud, f);
    BuildHealthBar(_scene, _hud, f, _art);
    BuildAltimeter(_scene, _hud, f, _art);
    BuildSight(_scene, _hud, f, _art);
    BuildTrackName(_scene, _hud, f);
    BuildPauseButton(_scene, f);
    _hud.joystick = BuildJoystick(_scene, f);
}

// ---- Over the flight HUD -----------------------------------------------------------

void BuildCinematicFrame(Scene& _scene, GameHUD& _hud, Transform& _root) {
    GameObject* frame = Filling(_scene, "CinematicFrame", _root);
    _hud.cinematicRect = frame->GetComponent<RectTransform>();
    frame->GetTransform().SetLocalScale(Vector3(1.0f, 1.25f, 1.0f));
    for (const float edge : {0.0f, 1.0f}) {
        GameObject* bar = _scene.CreateObject(edge > 0.0f ? "Top" : "Bottom", &frame->GetTransform());
        RectTransform* rect = bar->AddComponent<RectTransform>();
        rect->SetAnchors({0, edge}, {1, edge});
        rect->SetPivot({0.5f, edge});
        rect->SetSizeDelta({0, CINEMATIC.barHeight});
        AddImage(*bar, CINEMATIC.bars);
    }
}

void BuildIntroTitle(Scene& _scene, GameHUD& _hud, Transform& _root) {
    GameObject* intro = Element(_scene, "IntroTitle", _root, {0.5f, 1}, {0, -INTRO.top}, INTRO.size);
    _hud.introText = AddText(*intro, INTRO.style);
}

// The plate grows upwards from the bottom edge to fit the line; the text sits inside its padding.
void BuildSubtitle(Scene& _scene, GameHUD& _hud, Transform& _root) {
    GameObject* plate = Element(_scene, "SubtitlePlate", _root, {0.5f, 0}, {0, SUBTITLE.bottom}, SUBTITLE.size);
    AddImage(*plate, SUBTITLE.plate);
    plate->SetActive(false);
    _hud.subtitlePlate = plate;
    GameObject* line = Filling(_scene, "Subtitle", plate->GetTransform());
    line->GetComponent<RectTransform>()->SetSizeDelta(SUBTITLE.padding * -2.0f);
    _hud.subtitle = AddText(*line, SUBTITLE.style);
    _hud.subtitleDarkPlateCol = SUBTITLE.darkPlate;
    _hud.subtitleDarkTextCol = SUBTITLE.darkText;
}

// Closed (scaled to nothing across) until the results open it.
void BuildResultsPanel(Scene& _scene, GameHUD& _hud, Transform& _root) {
    GameObject* panel = Element(_scene, "ResultsPanel", _root, {0.5f, 0.5f}, {0, 0}, RESULTS.size);
    panel->GetTransform().SetLocalScale(Vector3(0.0f, 1.0f, 1.0f));
    AddImage(*panel, RESULTS.panel);
    AddBorder(_scene, panel->GetTransform(), RESULTS.border, RESULTS.borderWidth);
    GameObject* text = Filling(_scene, "ResultText", panel->GetTransform());
    text->GetComponent<RectTransform>()->SetSizeDelta(RESULTS.padding * -2.0f);
    _hud.resultText = AddText(*text, RESULTS.style);
}

void BuildPausePanel(Scene& _scene, GameHUD& _hud, Transform& _root) {
    GameObject* pause = Filling(_scene, "PausePanel", _root);
    _hud.pausePanel = AddGroup(*pause, 0.0f);
    AddImage(*pause, PAUSE_PANEL.dim, nullptr, true);
    GameObject* box = Element(_scene, "Box", pause->GetTransform(), {0.5f, 0.5f}, {0, 0}, PAUSE_PANEL.size);
    AddImage(*box, PAUSE_PANEL.panel);
    AddBorder(_scene, box->GetTransform(), PAUSE_PANEL.border, RESULTS.borderWidth);
    Transform& b = box->GetTransform();
    AddText(*Element(_scene, "Title", b, {0.5f, 1}, {0, -22.0f}, {PAUSE_PANEL.size.x, 60.0f}), PAUSE_PANEL.title,
            "PAUSED");
    const auto row = [](int _i) { return Vector2(0, PAUSE_PANEL.firstButton - PAUSE_PANEL.buttonStep * _i); };
    AddButton(_scene, "Resume", b, row(0), "RESUME", [] {
        if (GameManager::Instance) GameManager::Instance->TogglePause();
    });
    // A player who holds the phone at a slant takes that slant as level, mid-match.
    AddButton(_scene, "Recenter", b, row(1), "RECENTER TILT", [] {
        if (Player::Instance) Player::Instance->RecenterTilt();
    });
    AddButton(_scene, "Quit", b, row(2), "QUIT", [] {
        if (GameManager::Instance) GameManager::Instance->QuitGame();
    });
}

engine::Canvas* AddCanvas(GameObject& _object, int _sortingOrder) {
    _object.AddComponent<RectTransform>();
    engine::Canvas* canvas = _object.AddComponent<engine::Canvas>();
    canvas->SetReferenceResolution(CANVAS.referenceResolution);
    canvas->SetMatchWidthOrHeight(1.0f);
    canvas->SetSortingOrder(_sortingOrder);
    return canvas;
}

void BuildTypewriter(Scene& _scene) {
    GameObject* object = _scene.CreateObject("Typewriter");
    Typewriter* typewriter = object->AddComponent<Typewriter>();
    typewriter->typeWriterSound = object->AddComponent<engine::AudioSource>();
    typewriter->typeWriterSound->SetVolume(TYPEWRITER.volume);
    std::vector<engine::AudioClipPtr>& clips = typewriter->typeWriterClips;
    clips.push_back(engine::Resources::LoadAudioClip(TYPEWRITER.backspace));
    // Only the key sounds that exist, so that no key press falls silent; one at least.
    engine::AudioClipPtr firstKey;
    for (const char* key : TYPEWRITER.keys) {
        engine::AudioClipPtr clip = engine::Resources::LoadAudioClip(key);
        if (!firstKey) firstKey = clip;
        if (!clip->IsEmpty()) clips.push_back(clip);
    }
    if (clips.size() < 2) clips.push_back(firstKey);
}

}  // namespace

void BuildBlackScreen(Scene& _scene) {
    GameObject* object = _scene.CreateObject("BlackScreen");
    AddCanvas(*object, CANVAS.blackSortingOrder);
    GameObject* overlay = Filling(_scene, "Overlay", object->GetTransform());
    AddImage(*overlay, Color::black(), nullptr, true);
    BlackScreen* black = overlay->AddComponent<BlackScreen>();
    black->canvasGroup = overlay->AddComponent<engine::CanvasGroup>();
    black->showBlackScreen = false;
}

GameHUD* BuildBattleHud(Scene& _scene) {
    const art::HudSprites& sprites = art::GetHudSprites(_scene);
    GameObject* root = _scene.CreateObject("HUD");
    AddCanvas(*root, CANVAS.hudSortingOrder);
    GameHUD* hud = root->AddComponent<GameHUD>();
    Transform& r = root->GetTransform();
    BuildFlightHud(_scene, *hud, r, sprites);
    BuildCinematicFrame(_scene, *hud, r);
    BuildIntroTitle(_scene, *hud, r);
    BuildSubtitle(_scene, *hud, r);
    BuildResultsPanel(_scene, *hud, r);
    BuildPausePanel(_scene, *hud, r);
    BuildTypewriter(_scene);
    BuildBlackScreen(_scene);
    return hud;
}

void BuildBattleView(Scene& _scene, float _flightHeight) {
    BuildCamera(_scene, _flightHeight);
    BuildBattleHud(_scene);
}
