/*
 * Acts as an advert service that queues its answers rather than calling listeners on the spot.
 * Initialize, Load and Show check the request and hand a callback to Schedule, and BeginFrame runs
 * it once it is due. A unit has to be loaded after initialisation and before it is shown, and
 * showing it uses up that load. The view reports back through OnViewClicked and OnViewClosed,
 * which queue answers for the listener remembered by Show. Listeners are kept as raw pointers, so
 * one has to be passed to Forget before it is destroyed.
 */
#include "engine/ads/house_advertising.h"

#include <algorithm>
#include <utility>

#include "engine/ads/house_advert_view.h"
#include "engine/core/log.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"

namespace engine {

HouseAdvertising::HouseAdvertising(Engine& _engine) { _engine.AddSystem(this); }

HouseAdvertising::~HouseAdvertising() {
    // Another service may have been installed since, so only this one is taken out.
    if (Advertisement::GetInstalledService() == this) Advertisement::SetService(nullptr);
}

bool HouseAdvertising::FailureAsked(std::string_view _step) const {
    return PlayerPrefs::HasKey(FAILURE_KEY) && PlayerPrefs::GetString(FAILURE_KEY) == _step;
}

void HouseAdvertising::Schedule(const void* _listener, float _delay, std::function<void()> _deliver) {
    // Without a listener nothing is queued, which is why the callbacks can use the pointer
    // unchecked.
    if (!_listener) return;
    answers_.push_back({Time::GetUnscaledTime() + _delay, Time::FrameCount(), _listener, std::move(_deliver)});
}

void HouseAdvertising::Initialize(std::string_view _gameId, bool _testMode, AdsInitializationListener* _listener) {
    testMode_ = _testMode;
    if (FailureAsked("initialize") || _gameId.empty()) {
        const AdsInitializationError error =
            _gameId.empty() ? AdsInitializationError::InvalidArgument : AdsInitializationError::InternalError;
        const std::string message = _gameId.empty() ? "no game id" : "initialisation switched off by ADS_FAILURE";
        Schedule(_listener, INIT_SECONDS, [=] { _listener->OnInitializationFailed(error, message); });
        return;
    }
    // A repeated call after success waits only for the next frame. The flag is set just before the
    // callback, so a Load made from inside OnInitializationComplete is accepted.
    Schedule(_listener, initialized_ ? 0.0f : INIT_SECONDS, [this, _listener] {
        initialized_ = true;
        _listener->OnInitializationComplete();
    });
    // Schedule dropped the callback that would have set the flag, so it is set here at once.
    if (!_listener) initialized_ = true;
}

void HouseAdvertising::Load(std::string_view _adUnitId, AdsLoadListener* _listener) {
    // Copied because the answer runs in a later frame, when the caller's text may be gone.
    const std::string unit(_adUnitId);
    if (!initialized_) {
        Schedule(_listener, 0.0f,
                 [=] { _listener->OnAdFailedToLoad(unit, AdsLoadError::NotInitialized, "the service is not initialised"); });
        return;
    }
    if (FailureAsked("load") || unit.empty()) {
        const AdsLoadError error = unit.empty() ? AdsLoadError::InvalidArgument : AdsLoadError::NoFill;
        const std::string message = unit.empty() ? "no ad unit id" : "no advert to serve";
        Schedule(_listener, LOAD_SECONDS, [=] { _listener->OnAdFailedToLoad(unit, error, message); });
        return;
    }
    Schedule(_listener, LOAD_SECONDS, [this, unit, _listener] {
        if (!IsLoaded(unit)) loaded_.push_back(unit);
        _listener->OnAdLoaded(unit);
    });
}

void HouseAdvertising::Show(std::string_view _adUnitId, AdsShowListener* _listener) {
    const std::string unit(_adUnitId);
    // The inner lambda outlives this call and so copies what it uses, but `_message` is copied as
    // a pointer: pass string literals only.
    auto fail = [&](AdsShowError _error, const char* _message) {
        Schedule(_listener, 0.0f, [=] { _listener->OnShowFailure(unit, _error, _message); });
    };
    if (!initialized_) return fail(AdsShowError::NotInitialized, "the service is not initialised");
    if (showing_) return fail(AdsShowError::AlreadyShowing, "an advert is already on screen");
    if (!IsLoaded(unit)) return fail(AdsShowError::NotReady, "the ad unit has not been loaded");
    // The load is used up from here on, while the three refusals above leave it in place.
    ForgetLoaded(unit);
    Scene* scene = Engine::Exists() ? Engine::Get().GetScene() : nullptr;
    if (FailureAsked("show") || !scene) return fail(AdsShowError::InternalError, "showing switched off by ADS_FAILURE");
    const HouseAdvert& advert = HouseAdvertView::ADVERTS[nextAdvert_];
    nextAdvert_ = (nextAdvert_ + 1) % HouseAdvertView::ADVERT_COUNT;
    view_ = &HouseAdvertView::Build(*scene, advert, testMode_, *this)->GetGameObject();
    showing_ = true;
    showingUnit_ = unit;
    showListener_ = _listener;
    Log::Info("HouseAds", std::string("showing \"") + advert.headline + "\"");
    Schedule(_listener, 0.0f, [=] { _listener->OnShowStart(unit); });
}

void HouseAdvertising::OnViewClicked() {
    if (!showing_) return;
    // Listener and unit are copied into the answer, since closing the view or showing another
    // advert may change the members before it runs.
    Schedule(showListener_, 0.0f, [listener = showListener_, unit = showingUnit_] { listener->OnShowClick(unit); });
}

void HouseAdvertising::OnViewClosed() {
    if (!showing_) return;
    if (GameObject* view = view_.Get()) view->GetScene().Destroy(view);
    view_ = nullptr;
    // Cleared before the answer is delivered, so a listener can show the next advert from
    // OnShowComplete.
    showing_ = false;
    Schedule(showListener_, 0.0f, [listener = showListener_, unit = showingUnit_] {
        listener->OnShowComplete(unit, AdsShowCompletionState::Completed);
    });
    showListener_ = nullptr;
}

bool HouseAdvertising::IsLoaded(std::string_view _adUnitId) const {
    return std::find(loaded_.begin(), loaded_.end(), _adUnitId) != loaded_.end();
}

void HouseAdvertising::ForgetLoaded(std::string_view _adUnitId) {
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), _adUnitId), loaded_.end());
}

// An advert on screen stays there and can still be closed, but its taps and its closing then
// answer nobody.
void HouseAdvertising::Forget(const void* _listener) {
    std::erase_if(answers_, [_listener](const Answer& _a) { return _a.listener == _listener; });
    std::erase_if(due_, [_listener](const Answer& _a) { return _a.listener == _listener; });
    if (showListener_ == _listener) showListener_ = nullptr;
}

// Answers due are taken out before any runs: a listener may ask again, and
// what it asks is answered in a later frame. One that forgets another listener
// while answers run removes that listener's answers from the due list too.
void HouseAdvertising::BeginFrame() {
    const double now = Time::GetUnscaledTime();
    const int frame = Time::FrameCount();
    due_.clear();
    for (size_t i = 0; i < answers_.size();) {
        // The frame test keeps a zero delay from being answered in the frame it was asked: asked
        // in frame 10, it runs in frame 11 at the earliest. Erasing in place keeps answers in the
        // order they were asked.
        if (answers_[i].dueTime <= now && answers_[i].askedFrame < frame) {
            due_.push_back(std::move(answers_[i]));
            answers_.erase(answers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    while (!due_.empty()) {
        // Moved out and erased before it runs, because the callback may call Forget, which erases
        // from due_ and could otherwise destroy the function being run.
        Answer answer = std::move(due_.front());
        due_.erase(due_.begin());
        answer.deliver();
    }
}

// The view goes with its scene; the show is over for the service too.
void HouseAdvertising::SceneUnloading(Scene&) {
    view_ = nullptr;
    showing_ = false;
    showListener_ = nullptr;
}

}  // namespace engine
