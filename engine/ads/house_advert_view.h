// The full-screen view of one house advert: a dark backdrop that takes every
// tap, the advert's art (made in code, owned here so it goes with the view),
// its headline and lines, an "Advert" badge ("TEST ADVERT" in test mode), and
// the close button, which appears once the countdown has run out. Waits count
// real time. Taps go back to the service that showed it.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {

class HouseAdvertising;
class Scene;
class Text;
class Texture;

// One advert of the house set.
struct HouseAdvert {
    enum class Art { PaintStripes, Horizon, CloudBands };
    const char* headline;
    const char* line;
    const char* action;
    Art art;
    Color top;
    Color bottom;
    Color accent;
};

class HouseAdvertView : public Component {
public:
    HouseAdvertView();
    ~HouseAdvertView() override;

    static constexpr int ADVERT_COUNT = 3;
    static const HouseAdvert ADVERTS[ADVERT_COUNT];
    static constexpr int CANVAS_ORDER = 1000;

    // Builds the view of `_advert` at the top of `_scene`, shown at once.
    static HouseAdvertView* Build(Scene& _scene, const HouseAdvert& _advert, bool _testMode, HouseAdvertising& _service);
    // The art of `_advert`, `_width` x `_height` pixels.
    static std::unique_ptr<Texture> MakeArt(const HouseAdvert& _advert, int _width, int _height);

    bool IsCloseShown() const;
    void Update() override;

private:
    void Refresh();

    HouseAdvertising* service_ = nullptr;
    std::unique_ptr<Texture> art_;
    Ref<GameObject> closeButton_;
    Ref<Text> countdown_;
    float shownFor_ = 0.0f;
};

}  // namespace engine
