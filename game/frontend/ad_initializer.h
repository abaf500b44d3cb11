// AdInitializer: starts the advertising service with the game's id, each time
// its scene loads. The ids and the test flag are the scene's designer values,
// given at creation, since initialising happens then. Only the first id is
// used; the second is kept for another platform. Log lines carry "[Ads] ".
#pragma once

#include <string>

#include "engine/ads/advertising.h"
#include "engine/scene/object.h"

class AdInitializer : public engine::Component, public engine::AdsInitializationListener {
public:
    AdInitializer(std::string _androidGameId, std::string _iosGameId, bool _testMode)
        : _androidGameId(std::move(_androidGameId)), _iosGameId(std::move(_iosGameId)), _testMode(_testMode) {}

    void InitializeAds();

    void Awake() override { InitializeAds(); }

    void OnInitializationComplete() override;
    void OnInitializationFailed(engine::AdsInitializationError _error, const std::string& _message) override;

private:
    std::string _androidGameId;
    std::string _iosGameId;
    bool _testMode = false;
};
