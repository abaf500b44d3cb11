// The one behaviour the battle's art carries itself: a splash removes itself
// once it has played.
#pragma once

#include "engine/scene/object.h"

namespace art {

// Removes its object a set time after it first runs (a template never runs,
// so only the clones go).
class SelfRemoval : public engine::Component {
public:
    explicit SelfRemoval(float _seconds) : seconds_(_seconds) {}
    void Start() override;

private:
    float seconds_;
};

}  // namespace art
