// The stand-in sea's one piece of behaviour: it keeps itself under the main
// camera. It moves in whole tiles of its texture, so the waves stay put in the
// world and the player sees the sea slide past.
#pragma once

#include "engine/scene/object.h"

namespace art {

class SeaFollower : public engine::Component {
public:
    explicit SeaFollower(float _tileSize) : tileSize_(_tileSize) {}
    void LateUpdate() override;

private:
    float tileSize_;
};

}  // namespace art
