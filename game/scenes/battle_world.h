// The battle's world and its camera's image effects: the sky, the sea and the
// cloud layer with the environment component that moves them, and the grading,
// radial blur and brightness passes on the main camera, built with their
// designer values. Called once by the battle's builder, after the camera exists.
#pragma once

namespace engine {
class Scene;
}  // namespace engine

void BuildBattleWorld(engine::Scene& _scene);
