/*
 * Hands the first id and the test flag to the advertising service with itself as listener; the
 * outcome comes back through one of two callbacks, which log it and do nothing more.
 */
#include "game/frontend/ad_initializer.h"

#include "engine/core/log.h"

namespace {
constexpr const char* TAG = "Ads";
}

void AdInitializer::InitializeAds() {
    engine::Log::Info(TAG, "Initializing ads.. " + _androidGameId);
    engine::Advertisement::Initialize(_androidGameId, _testMode, this);
}

void AdInitializer::OnInitializationComplete() {
    engine::Log::Info(TAG, "Initialization complete: " + _androidGameId);
}

void AdInitializer::OnInitializationFailed(engine::AdsInitializationError _error, const std::string& _message) {
    engine::Log::Info(TAG, std::string("Initialization failed: ") + engine::AdsErrorName(_error) + " - " + _message);
}
