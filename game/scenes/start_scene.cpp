// The start screen (scene 0): the title over the sea, the privacy notice that
// fades in with its pulsing prompt, and the link to the privacy page shipped
// with the game in the bottom quarter, where a tap opens it. The designer
// values sit at the top, grouped per object.
#include <filesystem>
#include <string>

#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/frontend/game_initial.h"
#include "game/scenes/art/art.h"
#include "game/scenes/battle_world.h"
#include "game/scenes/frontend_parts.h"
#include "game/scenes/frontend_ui.h"
#include "game/scenes/scenes.h"

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using frontend_ui::Place;
using frontend_ui::TextStyle;

struct StartCameraLook {
    Vector3 position = {0.0f, 60.0f, 0.0f};
    Vector3 euler = {-6.0f, 30.0f, 0.0f};
    float fieldOfView = 60.0f;
};
constexpr StartCameraLook START_CAMERA{};

struct PrivacyPanelLook {
    Color backing = {0.03f, 0.05f, 0.09f, 0.55f};
    Place title{.anchor = {0.5f, 1.0f}, .position = {0.0f, -90.0f}, .size = {1200.0f, 110.0f}};
    TextStyle titleStyle{.fontSize = 76.0f, .color = {0.96f, 0.9f, 0.74f, 1.0f}, .bold = true};
    Place subtitle{.anchor = {0.5f, 1.0f}, .position = {0.0f, -190.0f}, .size = {1200.0f, 50.0f}};
    TextStyle subtitleStyle{.fontSize = 30.0f, .color = {0.8f, 0.84f, 0.9f, 1.0f}};
    Place prompt{.anchor = {0.5f, 0.5f}, .position = {0.0f, -10.0f}, .size = {900.0f, 80.0f}};
    TextStyle promptStyle{.fontSize = 48.0f, .bold = true};
    Place notice{.anchor = {0.5f, 0.0f}, .position = {0.0f, 196.0f}, .size = {1000.0f, 96.0f}};
    TextStyle noticeStyle{.fontSize = 24.0f, .color = {0.86f, 0.88f, 0.92f, 1.0f}};
    // The link fills most of the bottom quarter, the part of the screen whose taps open the page.
    Place link{.anchor = {0.5f, 0.0f}, .position = {0.0f, 40.0f}, .size = {620.0f, 96.0f}};
    Color linkBacking = {0.12f, 0.16f, 0.24f, 0.85f};
    TextStyle linkStyle{.fontSize = 32.0f, .color = {0.98f, 0.82f, 0.42f, 1.0f}, .bold = true};
};
const PrivacyPanelLook PRIVACY{};

constexpr const char* TITLE = "Battle of the Velmora";
constexpr const char* SUBTITLE = "Pacific, 1942";
constexpr const char* PROMPT = "TAP TO START";
constexpr const char* NOTICE =
    "Your settings and credits stay on this device. The adverts are the game's own and send nothing anywhere.";
constexpr const char* LINK = "Privacy policy";
constexpr const char* PRIVACY_PAGE = "privacy/index.html";

// The shipped privacy page as a file address, with every byte a browser could
// misread percent-encoded.
std::string PrivacyPageUrl() {
    std::error_code error;
    const std::filesystem::path page =
        std::filesystem::absolute(std::filesystem::path(engine::Resources::GetAssetsRoot()) / PRIVACY_PAGE, error);
    std::string url = "file://";
    constexpr const char* HEX = "0123456789ABCDEF";
    for (unsigned char c : page.generic_string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) url += static_cast<char>(c);
        else url += {'%', HEX[c >> 4], HEX[c & 15]};
    }
    return url;
}

void BuildStartCamera(engine::Scene& _scene) {
    engine::GameObject* camera = _scene.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->GetTransform().SetPosition(START_CAMERA.position);
    camera->GetTransform().SetEulerAngles(START_CAMERA.euler);
    camera->AddComponent<engine::Camera>()->SetFieldOfView(START_CAMERA.fieldOfView);
    BuildBattleWorld(_scene);
}

}  // namespace

void BuildStartScene(engine::Scene& _scene) {
    BuildStartCamera(_scene);
    engine::GameObject* canvas = _scene.CreateObject("Canvas");
    frontend_ui::AddCanvas(*canvas, 0);
    // The panel's backing dims the whole screen, however wide.
    engine::RectTransform* panelRect = frontend_ui::AddFill(_scene, "PrivacyPanel", canvas->GetTransform());
    frontend_ui::AddImage(*panelRect, PRIVACY.backing);
    engine::CanvasGroup* panel = panelRect->GetGameObject().AddComponent<engine::CanvasGroup>();
    panel->SetAlpha(0.0f);
    engine::Transform& p = panel->GetTransform();
    frontend_ui::AddTextAt(_scene, "Title", p, PRIVACY.title, TITLE, PRIVACY.titleStyle);
    frontend_ui::AddTextAt(_scene, "Subtitle", p, PRIVACY.subtitle, SUBTITLE, PRIVACY.subtitleStyle);
    engine::Text* prompt = frontend_ui::AddTextAt(_scene, "TapToGo", p, PRIVACY.prompt, PROMPT, PRIVACY.promptStyle);
    frontend_ui::AddTextAt(_scene, "Notice", p, PRIVACY.notice, NOTICE, PRIVACY.noticeStyle);
    engine::RectTransform* link = frontend_ui::AddRect(_scene, "PrivacyLink", p, PRIVACY.link);
    frontend_ui::AddImage(*link, PRIVACY.linkBacking)->SetRaycastTarget(false);
    frontend_ui::AddText(*frontend_ui::AddFill(_scene, "Label", link->GetTransform()), LINK, PRIVACY.linkStyle);

    GameInitial* initial = _scene.CreateObject("GameInitial")->AddComponent<GameInitial>();
    initial->privacyPanel = panel;
    initial->tapToGoText = prompt;
    initial->privacyUrl = PrivacyPageUrl();
    // The advert service starts here, so it is ready when the menu asks for an advert.
    BuildAdInitializer(_scene);
}
