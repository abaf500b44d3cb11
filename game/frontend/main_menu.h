// MainMenu: the main-menu scene (scene 1), one per menu visit (Instance).
//
// Shows one page of `menus` at a time and cross-fades between them; holds the
// settings controls and writes every choice to the stored settings the moment
// it changes (the battle reads them back); opens the confirmation panel for the
// paint shop; and starts a battle by fading to black and loading scene 2.
// While the confirmation panel or an advert is up, every page fades out.
// Stored values are shown as found, except a language or graphics level
// outside its range, which shows the default; the steppers clamp what they write.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "game/core/game_manager.h"
#include "game/flight/player.h"

namespace engine {
class AudioMixer;
class Button;
class CanvasGroup;
class Slider;
class Text;
class Toggle;
}  // namespace engine

class MainMenu : public engine::Component {
public:
    using Language = GameManager::Language;
    using ControlType = Player::ControlType;

    static constexpr int MAIN_PAGE = 0;
    static constexpr int CONTROL_TYPE_PAGE = 2;
    static constexpr int BATTLE_SCENE = 2;
    static constexpr float START_DELAY = 0.5f;
    // Multiplier of the lit control-type button's tint.
    static constexpr float SELECTED_TINT = 5.0f;
    // Every paint item id carries it; other confirmations buy nothing.
    static constexpr const char* PAINT_CONTENT = "paint";

    static MainMenu* Instance;

    int currentMenu = 0;
    std::vector<engine::Ref<engine::CanvasGroup>> menus;
    engine::Ref<engine::Slider> musicVol;
    engine::Ref<engine::Slider> gameVol;
    engine::AudioMixer* audioMixer = nullptr;  // the audio system's, outlives the scene
    engine::Ref<engine::Text> selectedRadioText;
    engine::Ref<engine::Text> selectedSubText;
    Language selectedRadio = Language::japanese;
    Language selectedSubtitle = Language::english;
    engine::Ref<engine::Text> selectedGraphicsText;
    int selectedGraphics = 0;
    engine::Ref<engine::Toggle> autoFireToggle;
    std::vector<engine::Ref<engine::Button>> controlTypeButtons;
    ControlType selectedControlType = ControlType::tilt;
    engine::Ref<engine::CanvasGroup> confirmPanel;
    engine::Ref<engine::Text> confirmText;
    std::vector<engine::Ref<engine::Button>> confirmButtons;  // [0] confirm, [1] cancel
    bool showConfirm = false;

    // OFF, ENGLISH or JAPANESE.
    static const char* LanguageName(Language _language);

    int GetCurMenu() const { return currentMenu; }
    bool ShowingConfirm() const { return showConfirm; }
    void OpenMenu(int _menuId) { currentMenu = _menuId; }
    void SelectRadio(int _next);
    void SelectSubtitle(int _next);
    void SelectGraphics(int _next);
    void SetConfirmPanel(const std::string& _content, const std::string& _confirmText, bool _canConfirm);
    void StartGame();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RegisterInputs();
    void CheckSliders();
    void CheckSelections();
    void LightControlTypeButtons();
    void FadePages();
    void FadeConfirmPanel();
    engine::Routine StartTheGame();
};
