/*
 * Scales the turn by frame time, so frame rate does not change its speed.
 */
#include "game/frontend/turntable.h"

#include "engine/scene/time.h"

void Turntable::Update() {
    GetTransform().Rotate(engine::Vector3::up(), degreesPerSecond * engine::Time::DeltaTime(), true);
}
