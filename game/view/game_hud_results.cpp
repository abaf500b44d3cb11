// The HUD's two typed screens: the intro title that runs beside the intro
// camera, and the results that type the match's statistics, count up and pay
// its credits, then fade to black and return to the main menu. Every timed wait
// is on the game clock, so a pause freezes them; the waits for a tap are not.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/scene/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_manager.h"
#include "game/core/game_utility.h"
#include "game/frontend/black_screen.h"
#include "game/view/game_hud.h"
#include "game/view/typewriter.h"

namespace Mathf = engine::Mathf;
using engine::NextFrame;
using engine::WaitForSeconds;

namespace {

constexpr const char* INTRO_TITLE = "Battle of the Velmora";
constexpr float KEY_INTERVAL = 0.05f;
constexpr float LINE_INTERVAL = 0.25f;
constexpr float COUNT_UP_TIME = 3.0f;
constexpr float COUNT_UP_STEP = 0.1f;
constexpr float TEXT_FADE_RATE = 2.0f;
// The count-up keeps typing until its last second.
constexpr float COUNT_UP_QUIET = 1.0f;
const int CLOSING_SIZE_TAG_LENGTH = 7;  // "</size>"

void Key() {
    if (Typewriter::Instance) Typewriter::Instance->TypeKeypress();
}

void Backspace() {
    if (Typewriter::Instance) Typewriter::Instance->TypeBackspace();
}

}  // namespace

float GameHUD::EstimateCredits(int _score, int _kills, float _matchTime) {
    return static_cast<float>(_score / 5) + 5.0f * static_cast<float>(_kills) + _matchTime / 10.0f;
}

int GameHUD::RoundCredits(float _credits) {
    // Rounded in double and kept inside int's range, so an enormous match pays the
    // most a balance can hold instead of wrapping; a NaN estimate pays nothing.
    const double rounded = std::nearbyint(static_cast<double>(_credits));
    if (std::isnan(rounded)) return 0;
    constexpr double LOWEST = std::numeric_limits<int>::min();
    constexpr double HIGHEST = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(rounded, LOWEST, HIGHEST));
}

engine::Routine GameHUD::AnimateIntroText() {
    co_await WaitForSeconds(1.0f);
    const std::string_view theText = INTRO_TITLE;
    const int length = static_cast<int>(theText.size());
    for (int curIndex = 0; curIndex < length;) {
        introText->SetText(theText.substr(0, static_cast<size_t>(curIndex)));
        curIndex += 1;
        Key();
        co_await WaitForSeconds(KEY_INTERVAL);
        co_await NextFrame{};
    }
    introBuffer.assign(theText);
    introText->SetText(introBuffer);
    co_await WaitForSeconds(1.0f);
    introBuffer.append("\n<size=22>World War II</size>");
    introText->SetText(introBuffer);
    Key();
    co_await WaitForSeconds(1.0f);
    introBuffer.resize(introBuffer.size() - CLOSING_SIZE_TAG_LENGTH);
    introBuffer.append(", Pacific Theater 1942</size>");
    introText->SetText(introBuffer);
    Key();
    co_await WaitForSeconds(4.0f);
    // Each step writes a prefix of the title alone, so the second line goes with the first.
    for (int curIndex = length; curIndex > 0;) {
        curIndex -= 1;
        introText->SetText(theText.substr(0, static_cast<size_t>(curIndex)));
        Backspace();
        co_await WaitForSeconds(KEY_INTERVAL);
        co_await NextFrame{};
    }
}

// Scales the results panel horizontally towards `_target` (0 closed, 1 open).
engine::Routine GameHUD::OpenResultsPanel(float _target, float _rate) {
    engine::Transform& panel = *resultText->GetTransform().GetParent();
    float tempTimer = panel.GetLocalScale().x;
    while (tempTimer != _target) {
        tempTimer = Mathf::MoveTowards(tempTimer, _target, _rate * engine::Time::DeltaTime());
        panel.SetLocalScale(engine::Vector3(tempTimer, 1.0f, 1.0f));
        co_await NextFrame{};
    }
}

// Brightness and opacity together: the text darkens as it fades.
engine::Routine GameHUD::FadeResultText(float _from, float _target) {
    float fadeTimer = _from;
    while (resultText->GetColor().a != _target) {
        fadeTimer = Mathf::MoveTowards(fadeTimer, _target, TEXT_FADE_RATE * engine::Time::DeltaTime());
        const float f = Mathf::Clamp01(fadeTimer);
        resultText->SetColor(engine::Color(f, f, f, f));
        co_await NextFrame{};
    }
}

// Needs a press that begins after the wait has: a tap already down does not count.
engine::Routine GameHUD::WaitForTap() {
    do {
        co_await NextFrame{};
    } while (!engine::Input::GetMouseButtonDown(0));
}

void GameHUD::ShowCredits(float _credits) {
    resultBuffer.assign("<size=48>+").append(std::to_string(RoundCredits(_credits))).append("\xC2\xA5</size>");
    resultText->SetText(resultBuffer);
}

engine::Routine GameHUD::ShowGameResults() {
    co_await WaitForSeconds(RESULTS_DELAY);
    resultText->SetText("");
    resultText->SetAlignment(engine::TextAnchor::UpperLeft);
    resultText->GetTransform().GetParent()->SetLocalScale(engine::Vector3(0.0f, 1.0f, 1.0f));
    co_await OpenResultsPanel(1.0f, 1.0f);

    // Each line is appended in pieces to a buffer kept for the purpose.
    const GameManager* gm = GameManager::Instance;
    const auto line = [this](std::initializer_list<std::string_view> _pieces, bool _key) {
        for (std::string_view piece : _pieces) resultBuffer.append(piece);
        resultText->SetText(resultBuffer);
        if (_key) Key();
    };
    const auto number = [](int _value) { return std::to_string(_value); };
    const float typeSpeed = LINE_INTERVAL;
    resultBuffer.clear();
    line({"<size=32>", GameUtility::TellMeGoodJob(), "</size>\n \n"}, true);
    co_await WaitForSeconds(typeSpeed);
    line({"your score: ", number(gm->GetMatchScore()), "\n"}, true);
    co_await WaitForSeconds(typeSpeed);
    line({"highest score: ", number(gm->GetHighestScore()), "\n \n"}, true);
    co_await WaitForSeconds(typeSpeed);
    line({"total kills: ", number(gm->GetKillCount()), "\n"}, true);
    co_await WaitForSeconds(typeSpeed);
    line({"rescue times: ", number(gm->GetRescueCount()), "\n"}, false);
    co_await WaitForSeconds(typeSpeed);
    line({"sucessful escorts: ", number(gm->GetEscortCount()), "\n \n"}, true);
    co_await WaitForSeconds(3.0f * typeSpeed);
    line({"time played: ", GameUtility::GetFormattedTime(gm->GetMatchTime(), true)}, true);
    co_await WaitForTap();

    co_await FadeResultText(1.0f, 0.0f);
    resultText->SetText("");
    resultText->SetText("<size=48>0\xC2\xA5</size>");
    resultText->SetAlignment(engine::TextAnchor::MiddleCenter);
    co_await FadeResultText(0.0f, 1.0f);

    // The count-up eases towards the estimate and lands on it exactly at its last
    // step, so the credits shown are the credits paid.
    const float estimatedCredits = EstimateCredits(gm->GetMatchScore(), gm->GetKillCount(), gm->GetMatchTime());
    float tempCredits = 0.0f;
    float timeToFill = COUNT_UP_TIME;
    do {
        timeToFill = Mathf::MoveTowards(timeToFill, 0.0f, COUNT_UP_STEP);
        tempCredits += Mathf::Clamp01(1.0f - timeToFill / COUNT_UP_TIME) * (estimatedCredits - tempCredits);
        if (timeToFill == 0.0f) tempCredits = estimatedCredits;
        ShowCredits(tempCredits);
        if (timeToFill > COUNT_UP_QUIET) Key();
        co_await WaitForSeconds(COUNT_UP_STEP);
    } while (timeToFill != 0.0f);
    GameManager::Instance->SubmitCredits(RoundCredits(tempCredits));

    co_await WaitForTap();
    co_await FadeResultText(1.0f, 0.0f);
    if (BlackScreen::Instance) BlackScreen::Instance->showBlackScreen = true;
    co_await OpenResultsPanel(0.0f, 2.0f);
    GameUtility::SwitchScene(1);
}
