/*
 * Runs an advert request as a chain of steps. Start or ShowAd launches the routine, which raises
 * the panel, waits and asks for the load; OnAdLoaded then asks for the show, and the remaining
 * callbacks lower the panel. This object is the listener for both requests, so it must still exist
 * when the service answers.
 */
#include "game/frontend/advertising_manager.h"

#include "engine/core/log.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_utility.h"

using engine::Advertisement;
using engine::Log;

AdvertisingManager* AdvertisingManager::Instance = nullptr;

namespace {
constexpr const char* TAG = "ShowAdverts";
}

void AdvertisingManager::Awake() {
    Instance = this;
    _adUnitId = AD_UNIT_ID;
}

void AdvertisingManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// The flag is consumed whether or not an advert can be shown.
void AdvertisingManager::Start() {
    // The key's presence alone is the signal; its value is not read.
    if (!engine::PlayerPrefs::HasKey(GameUtility::SHOW_AD)) return;
    engine::PlayerPrefs::DeleteKey(GameUtility::SHOW_AD);
    StartRoutine(StartLoadingAdvertisement());
}

bool AdvertisingManager::IsShowingAd() const {
    const engine::CanvasGroup* panel = adLoadingPanel.Get();
    // Without a panel the answer is false even while a request is under way.
    return panel && panel->GetGameObject().IsActiveSelf();
}

void AdvertisingManager::ShowAd() { StartRoutine(StartLoadingAdvertisement()); }

void AdvertisingManager::SetPanelActive(bool _active) {
    if (engine::CanvasGroup* panel = adLoadingPanel.Get()) panel->GetGameObject().SetActive(_active);
}

engine::Routine AdvertisingManager::StartLoadingAdvertisement() {
    // Leaves before the panel goes up, since no callback would follow to take it down.
    if (!Advertisement::IsInitialized()) {
        Log::Info(TAG, "Ads not initialized.");
        co_return;
    }
    Log::Info(TAG, "Ads called..");
    SetPanelActive(true);
    co_await engine::WaitForSeconds(LOAD_DELAY);
    Advertisement::Load(_adUnitId, this);
}

void AdvertisingManager::OnAdLoaded(const std::string& _adUnitId) {
    Log::Info(TAG, "Ad Loaded: " + _adUnitId);
    SetPanelActive(false);
    // The parameter hides the member of the same name, hence this->. The panel comes down for any
    // unit, but the show is requested for this one alone. As the panel is already down by then,
    // IsShowingAd covers the loading phase, not the advert on screen.
    if (_adUnitId == this->_adUnitId) Advertisement::Show(this->_adUnitId, this);
}

void AdvertisingManager::OnAdFailedToLoad(const std::string& _adUnitId, engine::AdsLoadError _error,
                                          const std::string& _message) {
    Log::Raw("Error loading Ad Unit " + _adUnitId + ": " + engine::AdsErrorName(_error) + " - " + _message);
    // Lowered without comparing the unit id, so a failure cannot leave the menu behind the panel.
    SetPanelActive(false);
}

void AdvertisingManager::OnShowFailure(const std::string& _adUnitId, engine::AdsShowError _error,
                                       const std::string& _message) {
    Log::Raw("Error showing Ad Unit " + _adUnitId + ": " + engine::AdsErrorName(_error) + " - " + _message);
    SetPanelActive(false);
}

void AdvertisingManager::OnShowStart(const std::string&) { SetPanelActive(false); }

void AdvertisingManager::OnShowClick(const std::string&) { SetPanelActive(false); }

// A skipped or undetermined show does nothing.
void AdvertisingManager::OnShowComplete(const std::string& _adUnitId, engine::AdsShowCompletionState _state) {
    if (_adUnitId != this->_adUnitId || _state != engine::AdsShowCompletionState::Completed) return;
    Log::Info(TAG, "Ad completed: " + _adUnitId);
    SetPanelActive(false);
}
