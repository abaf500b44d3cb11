// Registers the three scenes and answers the program's closing summary.
// Scenes 0 and 1 are stand-ins until the front end lands: the start screen
// goes straight to the battle; the main menu shows a camera and a line of text
// and returns to the battle after a tap or 3 s.
#include "game/scenes/scenes.h"

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_manager.h"
#include "game/core/game_utility.h"
#include "game/flight/airplane.h"
#include "game/flight/player.h"

namespace {

RunFlags& Flags() {
    static RunFlags flags;
    return flags;
}

// Kills and score of the matches of this run that have already ended.
struct RunTotals {
    int kills = 0;
    int score = 0;
};

RunTotals& Totals() {
    static RunTotals totals;
    return totals;
}

// Adds the match's kills and score to the run's totals when the battle scene
// goes, so a long run that plays several matches reports all of them.
class MatchTally : public engine::Component {
public:
    void Start() override { match = GameManager::Instance; }
    void OnDestroy() override {
        if (!match) return;
        Totals().kills += match->GetKillCount();
        Totals().score += match->GetMatchScore();
    }

private:
    const GameManager* match = nullptr;
};

void BuildBattleSceneWithTally(engine::Scene& _scene) {
    BuildBattleScene(_scene);
    _scene.CreateObject("MatchTally")->AddComponent<MatchTally>();
}

// Loads a scene after a tap or once its time is up (at once with a wait of 0).
class SceneAdvance : public engine::Component {
public:
    int nextScene = 2;
    float waitSeconds = 0.0f;
    bool onTap = false;

    void Start() override { engine::Time::SetTimeScale(1.0f); }
    void Update() override {
        waited += engine::Time::UnscaledDeltaTime();
        const bool tapped = onTap && engine::Input::GetMouseButtonDown(0);
        if (asked || (!tapped && waited < waitSeconds)) return;
        asked = true;
        GameUtility::SwitchScene(nextScene);
    }

private:
    float waited = 0.0f;
    bool asked = false;
};

void BuildStartScreen(engine::Scene& _scene) {
    SceneAdvance* advance = _scene.CreateObject("StartScreen")->AddComponent<SceneAdvance>();
    advance->nextScene = 2;
}

void BuildMainMenu(engine::Scene& _scene) {
    engine::GameObject* camera = _scene.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    engine::Camera* cam = camera->AddComponent<engine::Camera>();
    cam->SetClearFlags(engine::CameraClear::SolidColor);
    cam->SetBackgroundColor(engine::Color(0.08f, 0.12f, 0.2f, 1.0f));
    engine::GameObject* canvas = _scene.CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* line = _scene.CreateObject("Text", &canvas->GetTransform());
    line->AddComponent<engine::RectTransform>()->SetFillParent();
    engine::Text* text = line->AddComponent<engine::Text>();
    text->SetText("Battle of the Velmora\n<size=28>tap to fly again</size>");
    SceneAdvance* advance = _scene.CreateObject("MainMenu")->AddComponent<SceneAdvance>();
    advance->nextScene = 2;
    advance->waitSeconds = 3.0f;
    advance->onTap = true;
}

}  // namespace

void SetRunFlags(const RunFlags& _flags) { Flags() = _flags; }
const RunFlags& GetRunFlags() { return Flags(); }

void RegisterGameScenes(engine::Engine& _engine) {
    _engine.RegisterScene(0, BuildStartScreen);
    _engine.RegisterScene(1, BuildMainMenu);
    _engine.RegisterScene(2, BuildBattleSceneWithTally);
}

RunSummary GetRunSummary() {
    RunSummary summary;
    summary.kills = Totals().kills;
    summary.score = Totals().score;
    if (const GameManager* gm = GameManager::Instance) {
        summary.kills += gm->GetKillCount();
        summary.score += gm->GetMatchScore();
    }
    const Airplane* plane = Player::Instance ? Player::Instance->GetMyPlane() : nullptr;
    if (plane) summary.health = static_cast<int>(plane->Health());
    if (engine::PlayerPrefs::HasKey(GameUtility::CREDITS_KEY))
        summary.credits = engine::PlayerPrefs::GetInt(GameUtility::CREDITS_KEY);
    return summary;
}
