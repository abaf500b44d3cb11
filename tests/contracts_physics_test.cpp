// Contact events with several pairs touching at once: each pair enters once,
// however the pairs happen to be listed (also after a collider left the world
// and another took its place in the list); and each side of a contact is told
// the normal and the velocity as seen from its own side.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"

using namespace engine;

namespace {

class EnterCount : public Component {
public:
    int enters = 0;
    Collision last;
    void OnCollisionEnter(const Collision& _c) override {
        ++enters;
        last = _c;
    }
};

struct Rest {
    Engine engine;
    PhysicsWorld world;
    std::vector<EnterCount*> balls;

    Rest() {
        Log::SetEcho(false);
        engine.AddSystem(&world);
    }
    ~Rest() { engine.UnloadScene(); }

    static void AddFloor(Scene& _s, float _x) {
        GameObject* floor = _s.CreateObject("floor");
        floor->GetTransform().SetPosition(Vector3(_x, 0, 0));
        floor->AddComponent<BoxCollider>()->SetSize(Vector3(8, 1, 8));
    }
    void Steps(int _frames) {
        for (int i = 0; i < _frames; ++i) engine.RunFrame(1.0 / 60.0);
    }
    void AddBall(Scene& _s, float _x) {
        GameObject* ball = _s.CreateObject("ball");
        ball->GetTransform().SetPosition(Vector3(_x, 1.0f, 0));
        ball->AddComponent<Rigidbody>();
        ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
        balls.push_back(ball->AddComponent<EnterCount>());
    }
};

}  // namespace

TEST(ContactContracts, TwoRestingContactsEachEnterOnce) {
    // The floors and balls are made in different orders, so the touching pairs
    // come out of the sweep in different orders too.
    const struct {
        const char* name;
        std::vector<const char*> build;  // "F<x>" a floor at x, "B<x>" a ball at x
    } cases[] = {
        {"floor first, one floor", {"F0", "B-2", "B2"}},
        {"balls first, one floor", {"B2", "B-2", "F0"}},
        {"two floors, crossed", {"F20", "F0", "B0", "B20"}},
        {"two floors, balls between", {"B20", "F0", "F20", "B0"}},
    };
    for (const auto& c : cases) {
        Rest r;
        r.engine.RegisterScene(0, [&](Scene& _s) {
            for (const char* item : c.build) {
                const float x = std::stof(item + 1);
                if (item[0] == 'F') Rest::AddFloor(_s, x);
                else r.AddBall(_s, x);
            }
        });
        r.engine.LoadScene(0);
        for (int i = 0; i < 120; ++i) r.engine.RunFrame(1.0 / 60.0);
        for (size_t b = 0; b < r.balls.size(); ++b)
            EXPECT_EQ(r.balls[b]->enters, 1) << c.name << ": ball " << b << " should land once and rest";
    }
}

TEST(ContactContracts, RestingContactsEnterOnceAfterAColliderLeftTheList) {
    Rest r;
    Collider* first = nullptr;
    r.engine.RegisterScene(0, [&](Scene& _s) {
        first = _s.CreateObject("marker")->AddComponent<SphereCollider>();
        first->GetTransform().SetPosition(Vector3(100, 0, 0));
        Rest::AddFloor(_s, 0);
        r.AddBall(_s, -2);
        r.AddBall(_s, 2);
    });
    r.engine.LoadScene(0);
    r.Steps(3);
    // The last collider moves into the freed place, ahead of the floor's other pair.
    first->SetEnabled(false);
    r.Steps(120);
    for (size_t b = 0; b < r.balls.size(); ++b) EXPECT_EQ(r.balls[b]->enters, 1) << "ball " << b;
}

TEST(ContactContracts, EachSideSeesTheNormalAndVelocityFromItsOwnSide) {
    Rest r;
    EnterCount* floor = nullptr;
    r.engine.RegisterScene(0, [&](Scene& _s) {
        Rest::AddFloor(_s, 0);
        floor = _s.Find("floor")->AddComponent<EnterCount>();
        r.AddBall(_s, 0);
        r.balls[0]->GetTransform().SetPosition(Vector3(0, 3, 0));
    });
    r.engine.LoadScene(0);
    r.Steps(60);
    ASSERT_EQ(r.balls[0]->enters, 1);
    ASSERT_EQ(floor->enters, 1);
    const Collision& ball = r.balls[0]->last;
    const Collision& ground = floor->last;
    EXPECT_GT(ball.normal.y, 0.9f) << "the ball's normal points from the floor up to it";
    EXPECT_LT(ground.normal.y, -0.9f) << "the floor's normal points from the ball down to it";
    EXPECT_LT(ball.relativeVelocity.y, 0.0f) << "the ball was falling onto the floor";
    EXPECT_GT(ground.relativeVelocity.y, 0.0f) << "seen from the floor, the ball came at it";
}
