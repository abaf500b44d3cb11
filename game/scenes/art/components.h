// The few behaviours the battle's art carries itself: the stand-in sea keeps
// under the main camera, and a splash removes itself once it has played.
#pragma once

#include "engine/scene/object.h"

namespace art {

// Moves the sea under the main camera in whole tiles of its texture, so the
// waves stay put in the world and the player sees the sea slide past.
class SeaFollower : public engine::Component {
public:
    explicit SeaFollower(float _tileSize) : tileSize_(_tileSize) {}
    void LateUpdate() override;

private:
    float tileSize_;
};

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
