/*
 * Routes the game's calls to initialise, load and show adverts to the installed service, or else
 * to a HouseAdvertising kept for the running Engine. GetService may build that fallback;
 * GetInstalledService only looks, because listener destructors call it and must not start a
 * service just to be forgotten by it.
 */
#include "engine/ads/advertising.h"

#include <memory>

#include "engine/ads/house_advertising.h"
#include "engine/scene/engine.h"

namespace engine {

namespace {

// Not owned: SetService stores the pointer and nothing here deletes it, so call
// SetService(nullptr) before destroying the service.
AdvertisingService* g_installed = nullptr;

// Our house adverts, when no service is installed: one for the running engine,
// made again when the program runs another.
struct HouseFallback {
    const Engine* engine = nullptr;
    std::unique_ptr<HouseAdvertising> service;
};

HouseFallback& Fallback() {
    static HouseFallback fallback;
    return fallback;
}

}  // namespace

const char* AdsErrorName(AdsInitializationError _error) {
    switch (_error) {
        case AdsInitializationError::InternalError: return "INTERNAL_ERROR";
        case AdsInitializationError::InvalidArgument: return "INVALID_ARGUMENT";
        case AdsInitializationError::Unknown: break;
    }
    return "UNKNOWN";
}

const char* AdsErrorName(AdsLoadError _error) {
    switch (_error) {
        // Loading reports this kind as INITIALIZE_FAILED where showing says NOT_INITIALIZED, so
        // the two tables can't share one mapping.
        case AdsLoadError::NotInitialized: return "INITIALIZE_FAILED";
        case AdsLoadError::InternalError: return "INTERNAL_ERROR";
        case AdsLoadError::InvalidArgument: return "INVALID_ARGUMENT";
        case AdsLoadError::NoFill: return "NO_FILL";
        case AdsLoadError::Unknown: break;
    }
    return "UNKNOWN";
}

const char* AdsErrorName(AdsShowError _error) {
    switch (_error) {
        case AdsShowError::NotInitialized: return "NOT_INITIALIZED";
        case AdsShowError::NotReady: return "NOT_READY";
        case AdsShowError::AlreadyShowing: return "ALREADY_SHOWING";
        case AdsShowError::InternalError: return "INTERNAL_ERROR";
        case AdsShowError::InvalidArgument: return "INVALID_ARGUMENT";
        case AdsShowError::Unknown: break;
    }
    return "UNKNOWN";
}

const char* AdsCompletionName(AdsShowCompletionState _state) {
    switch (_state) {
        case AdsShowCompletionState::Skipped: return "SKIPPED";
        case AdsShowCompletionState::Completed: return "COMPLETED";
        case AdsShowCompletionState::Unknown: break;
    }
    return "UNKNOWN";
}

AdsInitializationListener::~AdsInitializationListener() {
    // The derived object is already gone here, so a later answer would call into a dead listener.
    // An object with several listener bases has a separate address for each, and each base forgets
    // its own.
    if (AdvertisingService* service = Advertisement::GetInstalledService()) service->Forget(this);
}

AdsLoadListener::~AdsLoadListener() {
    if (AdvertisingService* service = Advertisement::GetInstalledService()) service->Forget(this);
}

AdsShowListener::~AdsShowListener() {
    if (AdvertisingService* service = Advertisement::GetInstalledService()) service->Forget(this);
}

void Advertisement::Initialize(std::string_view _gameId, bool _testMode, AdsInitializationListener* _listener) {
    GetService().Initialize(_gameId, _testMode, _listener);
}

bool Advertisement::IsInitialized() { return GetService().IsInitialized(); }

void Advertisement::Load(std::string_view _adUnitId, AdsLoadListener* _listener) {
    GetService().Load(_adUnitId, _listener);
}

void Advertisement::Show(std::string_view _adUnitId, AdsShowListener* _listener) {
    GetService().Show(_adUnitId, _listener);
}

void Advertisement::SetService(AdvertisingService* _service) { g_installed = _service; }

AdvertisingService& Advertisement::GetService() {
    if (g_installed) return *g_installed;
    HouseFallback& fallback = Fallback();
    Engine& engine = Engine::Get();
    // The old engine's service goes before the new one is built, and the engine is recorded last:
    // if construction throws, service stays null and the next call tries again.
    if (!fallback.service || fallback.engine != &engine) {
        fallback.service.reset();
        fallback.service = std::make_unique<HouseAdvertising>(engine);
        fallback.engine = &engine;
    }
    return *fallback.service;
}

AdvertisingService* Advertisement::GetInstalledService() {
    if (g_installed) return g_installed;
    const HouseFallback& fallback = Fallback();
    // A house service made for an earlier engine counts as none. Exists is asked before Get, so a
    // listener may be destroyed after the engine.
    if (!fallback.service || !Engine::Exists() || fallback.engine != &Engine::Get()) return nullptr;
    return fallback.service.get();
}

}  // namespace engine
