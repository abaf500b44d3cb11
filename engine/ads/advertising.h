// Interstitial adverts, a platform service: initialise with a game id and a
// test flag, load an ad unit, show it full screen, each answered through a
// listener. The game reaches the service only through Advertisement (below).
//
// Rules every service keeps: answers come on the main thread, in a frame after
// the call that asked (never inside it), so a caller's state is settled before
// its listener runs; a listener that goes before its answer is never called
// (each listener base forgets itself when destroyed). Error kinds are the
// service's own; AdsErrorName gives the names the game writes into its log.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class AdsInitializationError { Unknown, InternalError, InvalidArgument };
enum class AdsLoadError { Unknown, NotInitialized, InternalError, InvalidArgument, NoFill };
enum class AdsShowError { Unknown, NotInitialized, NotReady, AlreadyShowing, InternalError, InvalidArgument };
enum class AdsShowCompletionState { Skipped, Completed, Unknown };

const char* AdsErrorName(AdsInitializationError _error);
const char* AdsErrorName(AdsLoadError _error);
const char* AdsErrorName(AdsShowError _error);
const char* AdsCompletionName(AdsShowCompletionState _state);

class AdsInitializationListener {
public:
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(AdsInitializationError _error, const std::string& _message) = 0;

protected:
    ~AdsInitializationListener();
};

class AdsLoadListener {
public:
    virtual void OnAdLoaded(const std::string& _adUnitId) = 0;
    virtual void OnAdFailedToLoad(const std::string& _adUnitId, AdsLoadError _error, const std::string& _message) = 0;

protected:
    ~AdsLoadListener();
};

class AdsShowListener {
public:
    virtual void OnShowFailure(const std::string& _adUnitId, AdsShowError _error, const std::string& _message) = 0;
    virtual void OnShowStart(const std::string& _adUnitId) = 0;
    virtual void OnShowClick(const std::string& _adUnitId) = 0;
    virtual void OnShowComplete(const std::string& _adUnitId, AdsShowCompletionState _state) = 0;

protected:
    ~AdsShowListener();
};

// What a platform's advert service provides.
class AdvertisingService {
public:
    virtual ~AdvertisingService() = default;
    virtual void Initialize(std::string_view _gameId, bool _testMode, AdsInitializationListener* _listener) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void Load(std::string_view _adUnitId, AdsLoadListener* _listener) = 0;
    virtual void Show(std::string_view _adUnitId, AdsShowListener* _listener) = 0;
    // Drops every answer still owed to `_listener`.
    virtual void Forget(const void* _listener) = 0;
};

// The service in use: the one installed (SetService), else our house adverts,
// made on first use for the running engine.
class Advertisement {
public:
    static void Initialize(std::string_view _gameId, bool _testMode, AdsInitializationListener* _listener);
    static bool IsInitialized();
    static void Load(std::string_view _adUnitId, AdsLoadListener* _listener);
    static void Show(std::string_view _adUnitId, AdsShowListener* _listener);

    // nullptr returns to the house adverts.
    static void SetService(AdvertisingService* _service);
    static AdvertisingService& GetService();
    // The installed service, if any; listeners use it to forget themselves.
    static AdvertisingService* GetInstalledService();
};

}  // namespace engine
