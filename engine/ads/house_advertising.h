// Our own advert service: full-screen interstitials from a small set of house
// adverts shipped with the game, drawn with the engine's UI. No network: the
// adverts and their art are made in code.
//
// It answers like any advert service, on the main thread and in a later frame:
// initialising takes INIT_SECONDS, a load LOAD_SECONDS (so a load is always
// answered within a few seconds), a show starts in the next frame. The advert
// covers the screen and takes every tap; its close button appears after
// CLOSE_SECONDS, and closing it completes the show. Waits follow real time,
// so a paused game still gets its answers.
//
// The stored setting "ADS_FAILURE" (a string) makes a step fail, so that every
// branch of a caller can be tried: "initialize", "load" or "show".
// The advert's objects belong to the scene that was running when it was shown
// and go with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ads/advertising.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"

namespace engine {

class HouseAdvertView;

class HouseAdvertising : public AdvertisingService, public EngineSystem {
public:
    static constexpr const char* FAILURE_KEY = "ADS_FAILURE";
    static constexpr float INIT_SECONDS = 0.25f;
    static constexpr float LOAD_SECONDS = 0.75f;
    static constexpr float CLOSE_SECONDS = 3.0f;

    // Joins `_engine`'s systems, so its answers are delivered each frame.
    explicit HouseAdvertising(Engine& _engine);
    ~HouseAdvertising() override;
    HouseAdvertising(const HouseAdvertising&) = delete;
    HouseAdvertising& operator=(const HouseAdvertising&) = delete;

    void Initialize(std::string_view _gameId, bool _testMode, AdsInitializationListener* _listener) override;
    bool IsInitialized() const override { return initialized_; }
    void Load(std::string_view _adUnitId, AdsLoadListener* _listener) override;
    void Show(std::string_view _adUnitId, AdsShowListener* _listener) override;
    void Forget(const void* _listener) override;

    void BeginFrame() override;
    void SceneUnloading(Scene& _scene) override;

    bool IsShowing() const { return showing_; }
    int GetPendingAnswerCount() const { return static_cast<int>(answers_.size()); }
    // The view's side: a tap on the advert, and the close button.
    void OnViewClicked();
    void OnViewClosed();

private:
    struct Answer {
        double dueTime;
        int askedFrame;
        const void* listener;
        std::function<void()> deliver;
    };

    void Schedule(const void* _listener, float _delay, std::function<void()> _deliver);
    bool FailureAsked(std::string_view _step) const;
    bool IsLoaded(std::string_view _adUnitId) const;
    void ForgetLoaded(std::string_view _adUnitId);

    std::vector<Answer> answers_;
    std::vector<Answer> due_;
    std::vector<std::string> loaded_;
    bool initialized_ = false;
    bool testMode_ = false;
    bool showing_ = false;
    int nextAdvert_ = 0;
    Ref<GameObject> view_;
    std::string showingUnit_;
    AdsShowListener* showListener_ = nullptr;
};

}  // namespace engine
