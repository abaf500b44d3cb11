// Animation curves and the animator's speed parameter.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/animation.h"
#include "engine/scene/engine.h"

using namespace engine;

TEST(AnimationCurve, EvaluatesKeysAndHoldsOutside) {
    // The line climbs 2 per unit of time, so time 1 gives 2, and times outside 0 to 2 hold the end
    // values 0 and 4.
    AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(line.Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(5.0f), 4.0f);
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    EXPECT_LT(ease.Evaluate(0.25f), 0.25f) << "ease-in starts slow";
    line.postWrapMode = WrapMode::Loop;
    // Time 3 is one past the end of this curve of length 2, so it wraps to 1.
    EXPECT_FLOAT_EQ(line.Evaluate(3.0f), 2.0f);
    // PingPong mirrors 3 to 1, the same as Loop; 3.5 tells them apart, mirroring to 0.5 where Loop
    // would give 1.5.
    line.postWrapMode = WrapMode::PingPong;
    EXPECT_FLOAT_EQ(line.Evaluate(3.0f), 2.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(3.5f), 1.0f);
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
}

TEST(Animator, SpeedParameterScalesPlayback) {
    Log::SetEcho(false);
    Engine engine;
    Animator* anim = nullptr;
    Transform* wing = nullptr;
    engine.RegisterScene(0, [&](Scene& _s) {
        GameObject* root = _s.CreateObject("graphicsParent");
        wing = &_s.CreateObject("wing", &root->GetTransform())->GetTransform();
        anim = root->AddComponent<Animator>();
        anim->speedParameter = "Speed";
        AnimationClip clip{"bob", 4.0f, true, {}};
        // On this track the value equals the clip time, so the wing's height shows how far
        // playback has got.
        clip.tracks.push_back({"wing", AnimatedProperty::LocalPositionY, AnimationCurve::Linear(0, 0, 4, 4)});
        anim->clips.push_back(clip);
    });
    engine.LoadScene(0);
    anim->SetFloat("Speed", 0.2f);
    for (int i = 0; i < 60; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_NEAR(wing->GetLocalPosition().y, 0.2f, 1e-4f) << "one second at speed 0.2 is 0.2 s of clip";
    // The new speed carries on from the time reached: 0.2 plus one second makes 1.2.
    anim->SetFloat("Speed", 1.0f);
    for (int i = 0; i < 60; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_NEAR(wing->GetLocalPosition().y, 1.2f, 1e-4f);
}
