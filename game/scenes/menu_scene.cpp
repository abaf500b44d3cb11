// The main menu (scene 1): the player's Zero turning slowly in its equipped
// paint over the sea, and over it the menu's pages (0 main, 1 settings,
// 2 control type), the paint shop, the credit balance, the confirmation panel
// and the black overlay. Every designer value sits at the top, grouped per
// object; sizes are canvas units of the 1280 x 720 reference, and every
// control is at least 64 units tall so a thumb finds it on a phone.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/shop_manager.h"
#include "game/frontend/turntable.h"
#include "game/scenes/art/art.h"
#include "game/scenes/battle_view.h"
#include "game/scenes/battle_world.h"
#include "game/scenes/frontend_parts.h"
#include "game/scenes/frontend_ui.h"
#include "game/scenes/menu_comfort.h"
#include "game/scenes/menu_look.h"
#include "game/scenes/scenes.h"

namespace {

using engine::Color;
using engine::TextAnchor;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using frontend_ui::ButtonStyle;
using frontend_ui::Place;
using frontend_ui::TextStyle;

// ---- the backdrop -------------------------------------------------------------

struct MenuCameraLook {
    // Chosen together with the aircraft's position: the aircraft stands 6.7 along x, 3.4 along y
    // and 20 along z from the camera. Moving one without the other shifts it in the picture.
    Vector3 position = {0.0f, 52.0f, -17.0f};
    Vector3 euler = {4.0f, 0.0f, 0.0f};
    float fieldOfView = 50.0f;
};
constexpr MenuCameraLook MENU_CAMERA{};

struct BackdropAircraftLook {
    Vector3 position = {6.7f, 55.4f, 3.0f};
    Vector3 euler = {-8.0f, 150.0f, 12.0f};
    // At 14 degrees a second a full turn takes about 26 seconds.
    float turnDegreesPerSecond = 14.0f;
};
constexpr BackdropAircraftLook BACKDROP_AIRCRAFT{};

// ---- shared looks -------------------------------------------------------------

using menu_look::GOLD;
using menu_look::HEADING_LEFT;
using menu_look::INK;
using menu_look::PANEL;
using menu_look::PLAIN_BUTTON;
using menu_look::ROW_LABEL;
using menu_look::Row;
const ButtonStyle START_BUTTON{.face = {0.78f, 0.3f, 0.06f, 1.0f}, .label = {.fontSize = 44.0f, .color = INK, .bold = true}};
const TextStyle HEADING{.fontSize = 40.0f, .color = GOLD, .bold = true};

// The two plates hang from opposite top corners. On the 1280 unit reference the title ends at 668
// and the credits begin at 912; a wider screen only widens the gap.
struct TopBarLook {
    Place title{.anchor = {0.0f, 1.0f}, .position = {48.0f, -28.0f}, .size = {620.0f, 70.0f}};
    TextStyle titleStyle{.fontSize = 44.0f, .color = GOLD, .bold = true};
    Place credits{.anchor = {1.0f, 1.0f}, .position = {-48.0f, -28.0f}, .size = {320.0f, 70.0f}};
    Color backing = {0.04f, 0.06f, 0.1f, 0.7f};
    TextStyle creditsStyle{.fontSize = 40.0f, .color = GOLD, .bold = true};
};
const TopBarLook TOP_BAR{};

// ---- page 0: the main page ------------------------------------------------------

struct MainPageLook {
    Place page{.anchor = {0.0f, 0.5f}, .position = {48.0f, -30.0f}, .size = {420.0f, 480.0f}};
    Place start{.anchor = {0.5f, 1.0f}, .position = {0.0f, 0.0f}, .size = {420.0f, 120.0f}};
    Vector2 buttonSize = {420.0f, 88.0f};
    float firstButtonY = -150.0f;
    float buttonSpacing = 108.0f;
};
const MainPageLook MAIN_PAGE{};

// ---- page 1: settings -----------------------------------------------------------

// The rows themselves are the settings look every settings page shares (menu_look.h).
struct SettingsPageLook {
    float firstRowY = 170.0f;  // row centres, from the page's centre
    float rowSpacing = 78.0f;
    float musicVolume = 0.8f;
    float gameVolume = 1.0f;
    bool autoFire = true;
    // Sits to the left of the Back button with a gap of 16 units: Back spans 564 to 784 on the 800
    // unit page, this one 328 to 548.
    Place comfort{.anchor = {1.0f, 1.0f}, .position = {-252.0f, -12.0f}, .size = {220.0f, 68.0f}};
};
const SettingsPageLook SETTINGS{};

// ---- page 2: control type --------------------------------------------------------

struct ControlPageLook {
    Place page{.anchor = {0.5f, 0.5f}, .position = {0.0f, -30.0f}, .size = {1180.0f, 500.0f}};
    Place heading{.anchor = {0.5f, 1.0f}, .position = {0.0f, -20.0f}, .size = {1100.0f, 60.0f}};
    Vector2 buttonSize = {350.0f, 300.0f};
    float buttonSpacing = 380.0f;
    float buttonY = -30.0f;
    // Dim enough that the lit button, five times brighter, reads as amber.
    ButtonStyle button{.face = {0.16f, 0.1f, 0.03f, 0.95f}, .label = {.fontSize = 30.0f, .color = INK}};
};
const ControlPageLook CONTROLS{};

struct ControlChoice {
    const char* name;
    const char* how;
};
// The order matters: the buttons reach the menu as a plain list in this order, with nothing else
// to tell which choice is which.
const ControlChoice CONTROL_CHOICES[] = {
    {"JOYSTICK", "drag the stick at the lower left"},
    {"TILT", "tilt the phone\n(the mouse on a desktop)"},
    {"TAP", "hold the left or right edge of the screen"},
};

// ---- the paint shop --------------------------------------------------------------

struct PaintShopLook {
    Place panel{.anchor = {1.0f, 0.0f}, .position = {-40.0f, 32.0f}, .size = {660.0f, 460.0f}};
    Place heading{.anchor = {0.0f, 1.0f}, .position = {28.0f, -14.0f}, .size = {400.0f, 60.0f}};
    Place close{.anchor = {1.0f, 1.0f}, .position = {-14.0f, -10.0f}, .size = {72.0f, 68.0f}};
    Vector2 itemSize = {612.0f, 66.0f};
    float firstItemY = -86.0f;
    float itemSpacing = 74.0f;
    Color forSale = {0.2f, 0.26f, 0.34f, 1.0f};
    TextStyle itemName{.fontSize = 30.0f, .color = INK, .bold = true, .alignment = TextAnchor::MiddleLeft};
    TextStyle itemStatus{.fontSize = 30.0f, .color = GOLD, .bold = true, .alignment = TextAnchor::MiddleRight};
    float textInset = 24.0f;
};
const PaintShopLook SHOP{};

// The catalogue, in display order; item 0 is the default paint. Each id is the
// name of one of the Zero's paint textures.
struct CatalogueEntry {
    const char* id;
    const char* name;
    int price;
};
// An entry becomes an item when a paint texture carries its id as name, so a new paint needs both
// the texture and a line here. Reordering the lines changes the item indices, and with them which
// paint is item 0.
const CatalogueEntry CATALOGUE[] = {
    {"paint_standard", "Standard Issue", 0},
    {"paint_carrier_green", "Carrier Green", 800},
    {"paint_mottled", "Field Mottle", 1500},
    {"paint_racer", "Red Racer", 2500},
    {"paint_navy", "Midnight Navy", 4000},
};

// ---- the confirmation panel -------------------------------------------------------

struct ConfirmPanelLook {
    // Above the menu canvas, which uses 0, so the question covers the pages and the shop; below
    // the advert loading panel at 900.
    int sortingOrder = 10;
    Place panel{.anchor = {0.5f, 0.5f}, .position = {0.0f, 0.0f}, .size = {720.0f, 330.0f}};
    Color backing = {0.05f, 0.07f, 0.12f, 0.96f};
    Place question{.anchor = {0.5f, 1.0f}, .position = {0.0f, -40.0f}, .size = {660.0f, 130.0f}};
    TextStyle questionStyle{.fontSize = 40.0f, .color = INK, .bold = true};
    Vector2 buttonSize = {280.0f, 88.0f};
    // Distance of each button's centre from the middle. At 280 wide they span 20 to 300 on either
    // side, leaving 40 units between BUY and CANCEL.
    float buttonX = 160.0f;
    float buttonY = 36.0f;
    ButtonStyle confirm{.face = {0.2f, 0.55f, 0.25f, 1.0f}, .label = {.fontSize = 36.0f, .color = INK, .bold = true}};
    ButtonStyle cancel{.face = {0.35f, 0.16f, 0.14f, 1.0f}, .label = {.fontSize = 36.0f, .color = INK, .bold = true}};
};
const ConfirmPanelLook CONFIRM{};

constexpr const char* TITLE = "Battle of the Velmora";

// ---- builders ----------------------------------------------------------------------

std::shared_ptr<engine::Material> BuildBackdrop(engine::Scene& _scene, const std::vector<std::shared_ptr<engine::Texture>>& _paints) {
    // The name has to be exactly this, and the camera has to exist before BuildBattleWorld runs:
    // that function looks the camera up by name and skips its image effects when it finds none.
    engine::GameObject* camera = _scene.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->GetTransform().SetPosition(MENU_CAMERA.position);
    camera->GetTransform().SetEulerAngles(MENU_CAMERA.euler);
    camera->AddComponent<engine::Camera>()->SetFieldOfView(MENU_CAMERA.fieldOfView);
    BuildBattleWorld(_scene);

    auto paintMaterial = art::BuildZeroPaintMaterial(_paints);
    engine::GameObject* aircraft = _scene.CreateObject("BackdropZero");
    aircraft->GetTransform().SetPosition(BACKDROP_AIRCRAFT.position);
    aircraft->GetTransform().SetEulerAngles(BACKDROP_AIRCRAFT.euler);
    // The parts are built under this object's transform, so the turntable added to it below turns
    // the aircraft as a whole.
    art::BuildAircraft(_scene, aircraft->GetTransform(), art::AircraftModel::Zero, paintMaterial);
    aircraft->AddComponent<Turntable>()->degreesPerSecond = BACKDROP_AIRCRAFT.turnDegreesPerSecond;
    return paintMaterial;
}

// A page starts hidden: the menu fades in the one it opens on.
engine::CanvasGroup* AddPage(engine::Scene& _scene, const char* _name, Transform& _canvas, const Place& _place,
                             Color _backing = PANEL) {
    engine::CanvasGroup* page = frontend_ui::AddGroup(_scene, _name, _canvas, _place, _backing);
    // Hidden in two ways, transparent and inactive, so whatever shows the page has to undo both.
    // The paint shop and the confirmation panel start out the same way.
    page->SetAlpha(0.0f);
    page->GetGameObject().SetActive(false);
    return page;
}

// The menu and the shop are captured by reference in the buttons' actions, so both components must
// exist before this page is built and outlive it.
engine::CanvasGroup* BuildMainPage(engine::Scene& _scene, Transform& _canvas, MainMenu& _menu, ShopManager& _shop) {
    // Alpha 0 makes AddGroup leave out the backing image, so the sky and sea show between the
    // buttons.
    engine::CanvasGroup* page = AddPage(_scene, "Page0_Main", _canvas, MAIN_PAGE.page, Color(0, 0, 0, 0));
    Transform& p = page->GetTransform();
    frontend_ui::AddButton(_scene, "Start", p, MAIN_PAGE.start, "START", START_BUTTON)->onClick.AddListener([&_menu] {
        _menu.StartGame();
    });
    // std::function gives the differing lambdas one type, so they can share an array and a loop.
    struct Entry {
        const char* name;
        const char* label;
        std::function<void()> action;
    };
    const Entry entries[] = {
        {"PaintShop", "PAINT SHOP", [&_shop] { _shop.TogglePaintMenu(); }},
        {"Settings", "SETTINGS", [&_menu] { _menu.OpenMenu(1); }},
        {"Controls", "CONTROLS", [&_menu] { _menu.OpenMenu(MainMenu::CONTROL_TYPE_PAGE); }},
    };
    float y = MAIN_PAGE.firstButtonY;
    for (const Entry& entry : entries) {
        const Place place{.anchor = {0.5f, 1.0f}, .position = {0.0f, y}, .size = MAIN_PAGE.buttonSize};
        // Copies the action into the button, because `entries` is gone when this function returns.
        frontend_ui::AddButton(_scene, entry.name, p, place, entry.label, PLAIN_BUTTON)->onClick.AddListener(entry.action);
        y -= MAIN_PAGE.buttonSpacing;
    }
    return page;
}

// A row of "<  VALUE  >": returns the value's text; the arrows step by -1 and +1.
engine::Text* AddStepper(engine::Scene& _scene, Transform& _page, const char* _name, float _y,
                         std::function<void(int)> _step) {
    const menu_look::SettingsRowsLook& r = menu_look::SETTINGS_ROWS;
    const Place left = Row(r.controlX, r.arrowWidth, _y, r.rowHeight);
    const Place right = Row(r.controlX + r.controlWidth - r.arrowWidth, r.arrowWidth, _y, r.rowHeight);
    const Place value = Row(r.controlX + r.arrowWidth, r.controlWidth - 2.0f * r.arrowWidth, _y, r.rowHeight);
    // Both arrows hold their own copy of the step function, since the parameter ends with this
    // call.
    frontend_ui::AddButton(_scene, "Previous", _page, left, "<", PLAIN_BUTTON)->onClick.AddListener([_step] { _step(-1); });
    frontend_ui::AddButton(_scene, "Next", _page, right, ">", PLAIN_BUTTON)->onClick.AddListener([_step] { _step(1); });
    return frontend_ui::AddTextAt(_scene, _name, _page, value, "", r.value);
}

// Lays out the labels first and remembers the height of each row, then places one control per row.
// The sliders, the toggle and the value texts are stored on the menu, through which it reads and
// updates them.
engine::CanvasGroup* BuildSettingsPage(engine::Scene& _scene, Transform& _canvas, MainMenu& _menu) {
    const SettingsPageLook& s = SETTINGS;
    const menu_look::SettingsRowsLook& r = menu_look::SETTINGS_ROWS;
    engine::CanvasGroup* page = AddPage(_scene, "Page1_Settings", _canvas, r.page);
    Transform& p = page->GetTransform();
    frontend_ui::AddTextAt(_scene, "Heading", p, r.heading, "SETTINGS", HEADING_LEFT);
    // The controls below pick their row by index into this list: "MUSIC" is rows[0] at 170,
    // "GRAPHICS" is rows[5] at -220. A label inserted in the middle shifts the later ones, so the
    // indices have to be changed with it.
    const char* labels[] = {"MUSIC", "SOUND", "AUTO-FIRE", "RADIO", "SUBTITLES", "GRAPHICS"};
    float y = s.firstRowY;
    std::vector<float> rows;
    for (const char* label : labels) {
        frontend_ui::AddTextAt(_scene, label, p, Row(r.labelX, r.labelWidth, y, r.rowHeight), label, ROW_LABEL);
        rows.push_back(y);
        y -= s.rowSpacing;
    }
    // The slider is 28 units tall but shares its centre with the 64 unit label, so the two line
    // up.
    const Place music = Row(r.controlX, r.controlWidth, rows[0], r.sliderHeight);
    const Place game = Row(r.controlX, r.controlWidth, rows[1], r.sliderHeight);
    _menu.musicVol = frontend_ui::AddSlider(_scene, "MusicVol", p, music, r.track, r.fill, r.handle, s.musicVolume);
    _menu.gameVol = frontend_ui::AddSlider(_scene, "GameVol", p, game, r.track, r.fill, r.handle, s.gameVolume);
    // The row height serves as the width too, which makes the box square.
    const Place toggle = Row(r.controlX, r.rowHeight, rows[2], r.rowHeight);
    _menu.autoFireToggle = frontend_ui::AddToggle(_scene, "AutoFire", p, toggle, r.toggleBox, r.toggleMark, s.autoFire);
    _menu.selectedRadioText = AddStepper(_scene, p, "Radio", rows[3], [&_menu](int _d) { _menu.SelectRadio(_d); });
    _menu.selectedSubText = AddStepper(_scene, p, "Subtitles", rows[4], [&_menu](int _d) { _menu.SelectSubtitle(_d); });
    _menu.selectedGraphicsText = AddStepper(_scene, p, "Graphics", rows[5], [&_menu](int _d) { _menu.SelectGraphics(_d); });
    frontend_ui::AddButton(_scene, "Back", p, r.back, "BACK", PLAIN_BUTTON)->onClick.AddListener([&_menu] {
        _menu.OpenMenu(MainMenu::MAIN_PAGE);
    });
    frontend_ui::AddButton(_scene, "Comfort", p, s.comfort, "COMFORT", PLAIN_BUTTON)->onClick.AddListener([&_menu] {
        // Opens the page by its number, which has to match its place in the menu's list.
        _menu.OpenMenu(COMFORT_PAGE);
    });
    return page;
}

// These buttons get no listener here. They go to the menu through `controlTypeButtons`, in the
// order of the choices, and the page has no Back button of its own.
engine::CanvasGroup* BuildControlPage(engine::Scene& _scene, Transform& _canvas, MainMenu& _menu) {
    const ControlPageLook& c = CONTROLS;
    engine::CanvasGroup* page = AddPage(_scene, "Page2_ControlType", _canvas, c.page);
    Transform& p = page->GetTransform();
    frontend_ui::AddTextAt(_scene, "Heading", p, c.heading, "HOW DO YOU WANT TO STEER?", HEADING);
    // Starting one step left of the centre puts three buttons at -380, 0 and 380. The row is
    // centred for exactly three choices; another count needs another start.
    float x = -c.buttonSpacing;
    for (const ControlChoice& choice : CONTROL_CHOICES) {
        const Place place{.anchor = {0.5f, 0.5f}, .position = {x, c.buttonY}, .size = c.buttonSize};
        // One text holds both sizes: the tags set the name large and bold, and the explanation
        // after them falls back to the button style's 30 units.
        const std::string label = std::string("<size=44><b>") + choice.name + "</b></size>\n\n" + choice.how;
        _menu.controlTypeButtons.push_back(frontend_ui::AddButton(_scene, choice.name, p, place, label, c.button));
        x += c.buttonSpacing;
    }
    return page;
}

// Builds one row of the shop, a button with the name at its left and a status at its right, and
// adds it to the shop's list. The button gets no listener here and the status starts empty; the
// shop receives both in the item.
void AddPaintItem(engine::Scene& _scene, Transform& _panel, ShopManager& _shop, const CatalogueEntry& _entry,
                  const std::shared_ptr<engine::Texture>& _texture, float _y) {
    const PaintShopLook& s = SHOP;
    const Place place{.anchor = {0.5f, 1.0f}, .position = {0.0f, _y}, .size = s.itemSize};
    ButtonStyle style{.face = s.forSale, .label = s.itemName};
    engine::Button* button = frontend_ui::AddButton(_scene, _entry.id, _panel, place, _entry.name, style);
    // Reaches the label that AddButton made, by its child name. The result is used at once, so the
    // name here and the one in AddButton must stay the same.
    engine::RectTransform* label = button->GetTransform().Find("Label")->GetGameObject().GetComponent<engine::RectTransform>();
    // The label fills its parent, so a negative size delta shrinks it: 612 - 48 = 564 units, which
    // leaves 24 free at both ends.
    label->SetSizeDelta({-2.0f * s.textInset, 0.0f});
    // Covers the same area as the label. The two stay apart only through their left and right
    // alignment, so a long name beside a long status would run into each other.
    engine::RectTransform* status = frontend_ui::AddFill(_scene, "Status", button->GetTransform());
    status->SetSizeDelta({-2.0f * s.textInset, 0.0f});
    ShopManager::PaintItem item;
    item.name = _entry.name;
    item.price = _entry.price;
    item.value = _texture;
    item.interactButton = button;
    item.status = frontend_ui::AddText(*status, "", s.itemStatus);
    // The list takes a copy, so the item has to be complete before this line.
    _shop.paintItems.push_back(item);
}

// Walks the catalogue rather than the textures, so the display order is the catalogue's, whatever
// order the paints come in.
void BuildPaintShop(engine::Scene& _scene, Transform& _canvas, ShopManager& _shop,
                    const std::vector<std::shared_ptr<engine::Texture>>& _paints) {
    const PaintShopLook& s = SHOP;
    engine::CanvasGroup* panel = AddPage(_scene, "PaintShop", _canvas, s.panel);
    _shop.paintMenu = panel;
    Transform& p = panel->GetTransform();
    frontend_ui::AddTextAt(_scene, "Heading", p, s.heading, "PAINT SHOP", HEADING_LEFT);
    frontend_ui::AddButton(_scene, "Close", p, s.close, "X", PLAIN_BUTTON)->onClick.AddListener([&_shop] {
        // The same call as the main page's PAINT SHOP button: one toggle both opens and closes the
        // panel.
        _shop.TogglePaintMenu();
    });
    float y = s.firstItemY;
    for (const CatalogueEntry& entry : CATALOGUE) {
        for (const auto& texture : _paints)
            if (texture->GetName() == entry.id) AddPaintItem(_scene, p, _shop, entry, texture, y);
        // Moves down for an entry without a matching texture as well, so such an entry leaves an
        // empty row and the others keep their places.
        y -= s.itemSpacing;
    }
}

// The panel gets a canvas of its own, since the sorting order belongs to a canvas and the question
// has to lie above the whole menu. The question text starts empty, and the menu receives the
// panel, the text and the buttons.
void BuildConfirmPanel(engine::Scene& _scene, MainMenu& _menu) {
    const ConfirmPanelLook& c = CONFIRM;
    engine::GameObject* canvas = _scene.CreateObject("ConfirmCanvas");
    frontend_ui::AddCanvas(*canvas, c.sortingOrder);
    engine::CanvasGroup* panel = AddPage(_scene, "ConfirmPanel", canvas->GetTransform(), c.panel);
    _menu.confirmPanel = panel;
    Transform& p = panel->GetTransform();
    _menu.confirmText = frontend_ui::AddTextAt(_scene, "Question", p, c.question, "", c.questionStyle);
    // Anchored to the panel's lower edge: the buttons reach from 36 to 124 units above it, and the
    // question ends at 160, so the two do not touch.
    const Place confirm{.anchor = {0.5f, 0.0f}, .position = {-c.buttonX, c.buttonY}, .size = c.buttonSize};
    const Place cancel{.anchor = {0.5f, 0.0f}, .position = {c.buttonX, c.buttonY}, .size = c.buttonSize};
    // The order is part of the meaning: confirm first, cancel second. The list is what the menu
    // gets to tell them apart.
    _menu.confirmButtons = {frontend_ui::AddButton(_scene, "Confirm", p, confirm, "BUY", c.confirm),
                            frontend_ui::AddButton(_scene, "Cancel", p, cancel, "CANCEL", c.cancel)};
}

void BuildTopBar(engine::Scene& _scene, Transform& _canvas, ShopManager& _shop) {
    const TopBarLook& t = TOP_BAR;
    engine::RectTransform* title = frontend_ui::AddRect(_scene, "Title", _canvas, t.title);
    // The plate is there to be looked at and takes no part in finding what a touch hits.
    frontend_ui::AddImage(*title, t.backing)->SetRaycastTarget(false);
    frontend_ui::AddText(*frontend_ui::AddFill(_scene, "Text", title->GetTransform()), TITLE, t.titleStyle);
    engine::RectTransform* credits = frontend_ui::AddRect(_scene, "Credits", _canvas, t.credits);
    frontend_ui::AddImage(*credits, t.backing)->SetRaycastTarget(false);
    // Kept by the shop, which has the balance to show; the text is empty until it is filled.
    _shop.creditText = frontend_ui::AddText(*frontend_ui::AddFill(_scene, "Balance", credits->GetTransform()), "",
                                            t.creditsStyle);
}

}  // namespace

// Builds the scene from back to front: the world and aircraft, then the menu and shop components,
// then the UI that refers to them, and the black overlay at the end. The components come before
// the pages because the buttons capture references to them.
void BuildMenuScene(engine::Scene& _scene) {
    // Loaded once and used twice: for the aircraft's material and for the shop's items.
    const auto paints = art::BuildZeroPaints();
    const auto paintMaterial = BuildBackdrop(_scene, paints);

    MainMenu* menu = _scene.CreateObject("MainMenu")->AddComponent<MainMenu>();
    // Without an audio system the menu's mixer pointer is left as the component set it up.
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) menu->audioMixer = &audio->GetMixer();
    ShopManager* shop = _scene.CreateObject("ShopManager")->AddComponent<ShopManager>();
    // The very material the aircraft was built with, so a change to it shows on the aircraft; a
    // copy would not.
    shop->paintMaterial = paintMaterial;

    engine::GameObject* canvas = _scene.CreateObject("MenuCanvas");
    frontend_ui::AddCanvas(*canvas, 0);
    Transform& c = canvas->GetTransform();
    BuildTopBar(_scene, c, *shop);
    // The positions in this list are the page numbers that the buttons pass to OpenMenu: 0 main, 1
    // settings, 2 control type, 3 comfort (COMFORT_PAGE). Entries in braces are evaluated from
    // left to right, so the pages are also created in this order. The 1 given to the comfort page
    // sends its Back button to the settings.
    menu->menus = {BuildMainPage(_scene, c, *menu, *shop), BuildSettingsPage(_scene, c, *menu),
                   BuildControlPage(_scene, c, *menu), BuildComfortPage(_scene, c, *menu, 1)};
    // Built after the pages on the same canvas. It is not in the menu's list: it opens through the
    // shop's toggle, not by a page number.
    BuildPaintShop(_scene, c, *shop, paints);
    BuildConfirmPanel(_scene, *menu);
    BuildMusicPlayer(_scene);
    // Makes the manager and its loading panel; starting the advert service is the work of
    // BuildAdInitializer, which is not called here.
    BuildAdvertisingManager(_scene);
    BuildBlackScreen(_scene);
}
