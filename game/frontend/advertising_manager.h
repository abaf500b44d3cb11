// AdvertisingManager: the main menu's interstitial advert, one per menu scene (Instance).
//
// When a battle has left the stored flag "SHOW_AD", the menu's start deletes
// it and asks the advertising service for one advert: the loading panel goes
// up, the ad unit is loaded and, once loaded, shown; the panel comes down when
// the service answers. The panel's active flag is the advert-in-progress state
// that the menu and the paint shop read. Every failure ends with the panel
// down and a log line; nothing is retried. The service answers on the main
// thread. Log lines carry the "[ShowAdverts] " tag; the error lines have none.
#pragma once

#include <string>

#include "engine/ads/advertising.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class CanvasGroup;
}

class AdvertisingManager : public engine::Component, public engine::AdsLoadListener, public engine::AdsShowListener {
public:
    static constexpr const char* AD_UNIT_ID = "Interstitial_Android";
    // On the scaled clock, between the panel going up and the load request.
    static constexpr float LOAD_DELAY = 0.1f;

    static AdvertisingManager* Instance;

    engine::Ref<engine::CanvasGroup> adLoadingPanel;

    bool IsShowingAd() const;
    void ShowAd();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnAdLoaded(const std::string& _adUnitId) override;
    void OnAdFailedToLoad(const std::string& _adUnitId, engine::AdsLoadError _error,
                          const std::string& _message) override;
    void OnShowFailure(const std::string& _adUnitId, engine::AdsShowError _error, const std::string& _message) override;
    void OnShowStart(const std::string& _adUnitId) override;
    void OnShowClick(const std::string& _adUnitId) override;
    void OnShowComplete(const std::string& _adUnitId, engine::AdsShowCompletionState _state) override;

private:
    engine::Routine StartLoadingAdvertisement();
    void SetPanelActive(bool _active);

    std::string _adUnitId;
};
