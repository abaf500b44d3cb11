// Registers the three scenes and answers the program's closing summary.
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

// Kills and score of the matches of this run that have already ended; reset
// when a run's engine registers the scenes.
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

}  // namespace

void SetRunFlags(const RunFlags& _flags) { Flags() = _flags; }
const RunFlags& GetRunFlags() { return Flags(); }

void RegisterGameScenes(engine::Engine& _engine) {
    // A new engine is a new run: matches of an earlier engine in this process
    // (tests) do not count towards its summary.
    Totals() = {};
    _engine.RegisterScene(0, BuildStartScene);
    _engine.RegisterScene(1, BuildMenuScene);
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
