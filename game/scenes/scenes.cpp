// Registers the three scenes and answers the program's closing summary.
#include "game/scenes/scenes.h"

#include <memory>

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

// Kills and score of the matches of a run that have already ended.
struct RunTotals {
    int kills = 0;
    int score = 0;
};

// The totals of the run whose engine registered the game's scenes last. They
// belong to that engine's battle builder, so they go with the engine: a later
// engine, registered or not, never reads an earlier run's matches.
std::weak_ptr<RunTotals>& CurrentTotals() {
    static std::weak_ptr<RunTotals> totals;
    return totals;
}

// Adds the match's kills and score to the run's totals when the battle scene
// goes, so a long run that plays several matches reports all of them.
class MatchTally : public engine::Component {
public:
    std::shared_ptr<RunTotals> totals;

    void Start() override { match = GameManager::Instance; }
    void OnDestroy() override {
        if (!match || !totals) return;
        totals->kills += match->GetKillCount();
        totals->score += match->GetMatchScore();
    }

private:
    const GameManager* match = nullptr;
};

}  // namespace

void SetRunFlags(const RunFlags& _flags) { Flags() = _flags; }
const RunFlags& GetRunFlags() { return Flags(); }

void RegisterGameScenes(engine::Engine& _engine) {
    auto totals = std::make_shared<RunTotals>();
    CurrentTotals() = totals;
    _engine.RegisterScene(0, BuildStartScene);
    _engine.RegisterScene(1, BuildMenuScene);
    _engine.RegisterScene(2, [totals](engine::Scene& _scene) {
        BuildBattleScene(_scene);
        _scene.CreateObject("MatchTally")->AddComponent<MatchTally>()->totals = totals;
    });
}

RunSummary GetRunSummary() {
    RunSummary summary;
    if (const std::shared_ptr<RunTotals> totals = CurrentTotals().lock()) {
        summary.kills = totals->kills;
        summary.score = totals->score;
    }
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
