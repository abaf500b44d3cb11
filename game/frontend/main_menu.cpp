/*
 * Drives the main menu from a few fields that handlers set and Update turns into fades:
 * `currentMenu` picks the page and `showConfirm` brings up the question panel. Stored settings are
 * the source of truth for the choices: a stepper or control-type button writes its key, then
 * CheckSelections reads everything back and redraws the labels. Sliders and the auto-fire toggle
 * work the other way, with CheckSliders copying the controls into storage and the mixer.
 */
#include "game/frontend/main_menu.h"

#include <algorithm>

#include "engine/audio/audio_mixer.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/game_utility.h"
#include "game/frontend/advertising_manager.h"
#include "game/frontend/black_screen.h"
#include "game/frontend/shop_manager.h"

using engine::PlayerPrefs;

MainMenu* MainMenu::Instance = nullptr;

namespace {

// Indexed by the Language value, so the order must follow that enum; entry 0 is also the fallback
// for a value out of range.
constexpr const char* LANGUAGE_NAMES[GameUtility::LANGUAGE_COUNT] = {"OFF", "ENGLISH", "JAPANESE"};
constexpr int LANGUAGE_COUNT = GameUtility::LANGUAGE_COUNT;
constexpr int GRAPHICS_LEVELS = GameUtility::GRAPHICS_LEVELS;

float FadeTowards(float _alpha, bool _shown) {
    return engine::Mathf::MoveTowards(_alpha, _shown ? 1.0f : 0.0f,
                                      GameUtility::MENU_TRANSITION_SPEED * engine::Time::DeltaTime());
}

}  // namespace

const char* MainMenu::LanguageName(Language _language) {
    const int index = static_cast<int>(_language);
    return index >= 0 && index < LANGUAGE_COUNT ? LANGUAGE_NAMES[index] : LANGUAGE_NAMES[0];
}

void MainMenu::Awake() {
    Instance = this;
    engine::Time::SetTimeScale(1.0f);
}

void MainMenu::OnDestroy() {
    // Clears the pointer only if it still names this menu, so a newer one that has already
    // registered stays reachable.
    if (Instance == this) Instance = nullptr;
}

void MainMenu::Start() {
    // With no control type stored, the menu opens on the page that asks for it; a button there
    // stores the choice and returns to the main page.
    if (!PlayerPrefs::HasKey(GameUtility::CONTROL_TYPE)) currentMenu = CONTROL_TYPE_PAGE;
    RegisterInputs();
    CheckSelections();
}

void MainMenu::RegisterInputs() {
    // Each stored value goes in before its control's action is attached, so
    // restoring a value never writes it back.
    if (PlayerPrefs::HasKey(GameUtility::MUSIC_VOL)) musicVol->SetValue(PlayerPrefs::GetFloat(GameUtility::MUSIC_VOL));
    musicVol->onValueChanged.AddListener([this](float) { CheckSliders(); });
    if (PlayerPrefs::HasKey(GameUtility::GAME_VOL)) gameVol->SetValue(PlayerPrefs::GetFloat(GameUtility::GAME_VOL));
    gameVol->onValueChanged.AddListener([this](float) { CheckSliders(); });
    if (PlayerPrefs::HasKey(GameUtility::AUTO_FIRE_KEY))
        autoFireToggle->SetIsOn(PlayerPrefs::GetInt(GameUtility::AUTO_FIRE_KEY) == 1);
    autoFireToggle->onValueChanged.AddListener([this](bool) { CheckSliders(); });
    for (size_t i = 0; i < controlTypeButtons.size(); ++i) {
        // The button's position is the number stored as the control type, so the list must follow
        // the order of that enum. The listener keeps its own copy, since `i` ends with the loop.
        const int type = static_cast<int>(i);
        controlTypeButtons[i]->onClick.AddListener([this, type] {
            PlayerPrefs::SetInt(GameUtility::CONTROL_TYPE, type);
            CheckSelections();
            currentMenu = MAIN_PAGE;
        });
    }
    // Sends the restored volumes to the mixer, which the listeners did not see, and stores the
    // controls' initial values where no key existed yet.
    CheckSliders();
}

// One listener body serves all three controls, so a change to any of them rewrites all three keys.
// Without a mixer the volumes are still stored.
void MainMenu::CheckSliders() {
    PlayerPrefs::SetFloat(GameUtility::MUSIC_VOL, musicVol->GetValue());
    if (audioMixer) audioMixer->SetFloat("MusicVol", GameUtility::VolumeToDecibels(musicVol->GetValue()));
    PlayerPrefs::SetFloat(GameUtility::GAME_VOL, gameVol->GetValue());
    if (audioMixer) audioMixer->SetFloat("GameVol", GameUtility::VolumeToDecibels(gameVol->GetValue()));
    PlayerPrefs::SetInt(GameUtility::AUTO_FIRE_KEY, autoFireToggle->IsOn() ? 1 : 0);
}

// Overwrites the selected fields from storage, so a caller must store its new choice first or the
// change is lost.
void MainMenu::CheckSelections() {
    selectedRadio = static_cast<Language>(
        GameUtility::GetStoredChoice(GameUtility::LANG_RADIO, LANGUAGE_COUNT, int(Language::japanese)));
    selectedSubtitle = static_cast<Language>(
        GameUtility::GetStoredChoice(GameUtility::LANG_SUBTITLE, LANGUAGE_COUNT, int(Language::english)));
    selectedGraphics = GameUtility::GetStoredChoice(GameUtility::GRAPHICS_KEY, GRAPHICS_LEVELS, 0);
    if (PlayerPrefs::HasKey(GameUtility::CONTROL_TYPE))
        selectedControlType = static_cast<ControlType>(PlayerPrefs::GetInt(GameUtility::CONTROL_TYPE));
    selectedRadioText->SetText(LanguageName(selectedRadio));
    selectedSubText->SetText(LanguageName(selectedSubtitle));
    selectedGraphicsText->SetText(selectedGraphics == 0 ? "PERFORMANCE" : "QUALITY");
    LightControlTypeButtons();
}

// Sets the others back to 1 as it lights the chosen one, so an earlier choice does not stay lit.
// The colours are edited in a local copy and take effect through SetColors.
void MainMenu::LightControlTypeButtons() {
    for (size_t i = 0; i < controlTypeButtons.size(); ++i) {
        engine::ColorBlock colors = controlTypeButtons[i]->GetColors();
        colors.colorMultiplier = static_cast<int>(i) == static_cast<int>(selectedControlType) ? SELECTED_TINT : 1.0f;
        controlTypeButtons[i]->SetColors(colors);
    }
}

// `_next` is a relative step, held at both ends without wrapping: from index 2, JAPANESE, a step
// of 1 stays at 2.
void MainMenu::SelectRadio(int _next) {
    selectedRadio = static_cast<Language>(std::clamp(static_cast<int>(selectedRadio) + _next, 0, LANGUAGE_COUNT - 1));
    PlayerPrefs::SetInt(GameUtility::LANG_RADIO, static_cast<int>(selectedRadio));
    CheckSelections();
}

void MainMenu::SelectSubtitle(int _next) {
    selectedSubtitle =
        static_cast<Language>(std::clamp(static_cast<int>(selectedSubtitle) + _next, 0, LANGUAGE_COUNT - 1));
    PlayerPrefs::SetInt(GameUtility::LANG_SUBTITLE, static_cast<int>(selectedSubtitle));
    CheckSelections();
}

void MainMenu::SelectGraphics(int _next) {
    selectedGraphics = std::clamp(selectedGraphics + _next, 0, GRAPHICS_LEVELS - 1);
    PlayerPrefs::SetInt(GameUtility::GRAPHICS_KEY, selectedGraphics);
    CheckSelections();
}

void MainMenu::SetConfirmPanel(const std::string& _content, const std::string& _confirmText, bool _canConfirm) {
    showConfirm = true;
    confirmText->SetText(_confirmText);
    engine::Button& confirm = *confirmButtons[0];
    engine::Button& cancel = *confirmButtons[1];
    // The same two buttons serve every question, so the old listeners must go first; otherwise a
    // confirm would also buy the item asked about before.
    confirm.onClick.RemoveAllListeners();
    cancel.onClick.RemoveAllListeners();
    // Cancel always closes the panel, so a question that buys nothing cannot
    // leave the menu stuck behind it.
    cancel.onClick.AddListener([this] { showConfirm = false; });
    // An id without the paint marker gets a disabled confirm button and no purchase listener,
    // leaving cancel as the way out.
    if (_content.find(PAINT_CONTENT) == std::string::npos) {
        confirm.SetInteractable(false);
        return;
    }
    // When the player cannot pay, the question still opens, but with confirm disabled.
    confirm.SetInteractable(_canConfirm);
    // The id is captured by value because the caller's string may be gone by the time the button
    // is pressed.
    confirm.onClick.AddListener([this, _content] {
        ShopManager::Instance->BuyPaintItem(_content);
        showConfirm = false;
    });
}

void MainMenu::StartGame() { StartRoutine(StartTheGame()); }

engine::Routine MainMenu::StartTheGame() {
    // Needs a live BlackScreen in the scene. From clear, its 2 alpha a second takes 1 / 2 = 0.5 s
    // to reach black, which is START_DELAY, so the flag must be set before the wait.
    BlackScreen::Instance->showBlackScreen = true;
    co_await engine::WaitForSeconds(START_DELAY);
    GameUtility::SwitchScene(BATTLE_SCENE);
}

void MainMenu::Update() {
    FadePages();
    FadeConfirmPanel();
}

void MainMenu::FadePages() {
    for (size_t i = 0; i < menus.size(); ++i) {
        engine::CanvasGroup& page = *menus[i];
        engine::GameObject& object = page.GetGameObject();
        const bool wanted =
            static_cast<int>(i) == currentMenu && !showConfirm && !AdvertisingManager::Instance->IsShowingAd();
        // The outgoing page falls while the incoming one rises, so both are active during a
        // change.
        page.SetAlpha(FadeTowards(page.GetAlpha(), wanted));
        if (wanted && !object.IsActiveSelf()) object.SetActive(true);
        // A page is switched off only once its alpha is exactly 0; doing so as soon as it is
        // unwanted would cut its fade short.
        if (!wanted && page.GetAlpha() == 0.0f && object.IsActiveSelf()) object.SetActive(false);
    }
}

void MainMenu::FadeConfirmPanel() {
    confirmPanel->SetAlpha(FadeTowards(confirmPanel->GetAlpha(), showConfirm));
    // Follows the alpha just computed, so the panel becomes active in the frame its fade-in begins
    // and stays active until its fade-out ends.
    confirmPanel->GetGameObject().SetActive(confirmPanel->GetAlpha() > 0.0f);
}
