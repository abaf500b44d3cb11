// The physics world through the real engine: fixed 1/60 s frames, 0.02 s steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"

namespace engine {
namespace {

// One physics step. It is longer than a 1/60 s frame, so some frames run no step at all.
constexpr float DT = Time::FIXED_DELTA_TIME;

// Records every contact its object receives.
class ContactLog : public Component {
public:
    void OnCollisionEnter(const Collision& _c) override {
        // Stored before the callback runs, so a callback that looks at the hits already finds this
        // one.
        hits.push_back(_c);
        if (onHit) onHit(_c);
    }
    std::vector<Collision> hits;
    // Optional. It runs while the step's contacts are being delivered, so what it switches off can
    // affect the pairs still waiting.
    std::function<void(const Collision&)> onHit;
};

// Runs a callback in every FixedUpdate of its object.
class FixedHook : public Component {
public:
    void FixedUpdate() override {
        // An empty std::function throws when called, and the hook stays empty until a test sets
        // it.
        if (hook) hook();
    }
    std::function<void()> hook;
};

// Gives each test its own engine and physics world. A test describes its scene through Build,
// advances it with RunSteps, and reads the results through pointers it caught while building.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        engine_ = std::make_unique<Engine>();
        world_ = std::make_unique<PhysicsWorld>();
        // The engine is handed a plain pointer; the fixture keeps ownership of the world.
        engine_->AddSystem(world_.get());
    }
    void TearDown() override {
        // The scene goes first, while the world its bodies and colliders belong to still exists.
        engine_->UnloadScene();
        world_.reset();
        engine_.reset();
    }
    // Replaces scene 0 and loads it at once, so the caught pointers are set when this returns. A
    // second call drops the previous scene, and pointers into it must not be used again. The
    // builder usually refers to the test's locals, so it must not be run after the test has ended.
    void Build(const std::function<void(Scene&)>& _build) {
        engine_->RegisterScene(0, _build);
        engine_->LoadScene(0);
    }
    // Runs 1/60 s frames until `_steps` physics steps have run.
    void RunSteps(int _steps) {
        // Six frames of 1/60 s hold five steps of 0.02 s. As a frame is shorter than a step, it
        // adds at most one, and the count ends exactly on the number asked for.
        for (int done = 0; done < _steps;) {
            engine_->RunFrame(1.0 / 60.0);
            done += engine_->GetFixedStepsLastFrame();
        }
    }
    // Gravity is off unless asked for, so a body keeps the velocity a test gives it. Without a
    // collider added afterwards it takes part in no contact.
    static Rigidbody* MakeBody(Scene& _s, const std::string& _name, Vector3 _pos, bool _gravity = false) {
        GameObject* o = _s.CreateObject(_name);
        o->GetTransform().SetPosition(_pos);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetUseGravity(_gravity);
        return rb;
    }
    static SphereCollider* AddSphere(GameObject* _o, float _radius) {
        auto* c = _o->AddComponent<SphereCollider>();
        c->SetRadius(_radius);
        return c;
    }
    // The size is the full edge length, unlike WorldShape::MakeBox further down, which takes half
    // lengths.
    static BoxCollider* AddBox(GameObject* _o, Vector3 _size) {
        auto* c = _o->AddComponent<BoxCollider>();
        c->SetSize(_size);
        return c;
    }

    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PhysicsWorld> world_;
};

// ---- Forces ----------------------------------------------------------------

TEST_F(PhysicsTest, ForceModesScaleByMassAndTime) {
    struct Case {
        ForceMode mode;
        float expected;  // x velocity after one step, for 4 units on a mass of 2
    };
    // With a push of 4 on a mass of 2: Force gives 4 / 2 * 0.02 = 0.04, Acceleration ignores mass
    // and gives 0.08, Impulse ignores time and gives 2, and VelocityChange ignores both and gives
    // 4.
    const Case cases[] = {{ForceMode::Force, 2.0f * DT}, {ForceMode::Acceleration, 4.0f * DT},
                          {ForceMode::Impulse, 2.0f}, {ForceMode::VelocityChange, 4.0f}};
    for (const Case& c : cases) {
        // Declared inside the loop because each Build discards the body of the case before.
        Rigidbody* rb = nullptr;
        Build([&](Scene& s) {
            rb = MakeBody(s, "body", Vector3::zero());
            rb->SetMass(2.0f);
        });
        rb->AddForce(Vector3(4, 0, 0), c.mode);
        RunSteps(1);
        EXPECT_FLOAT_EQ(rb->GetVelocity().x, c.expected) << "mode " << static_cast<int>(c.mode);
        // For Impulse, a velocity of 2 over 0.02 s moves the body 0.04 in that same step; using
        // the old velocity would leave it at 0.
        EXPECT_FLOAT_EQ(rb->GetPosition().x, c.expected * DT) << "semi-implicit: the new velocity moves the body";
        RunSteps(1);
        EXPECT_FLOAT_EQ(rb->GetVelocity().x, c.expected) << "a force acts for one step only";
    }
}

TEST_F(PhysicsTest, RelativeForceUsesTheBodysOwnAxes) {
    Rigidbody* rb = nullptr;
    Build([&](Scene& s) { rb = MakeBody(s, "body", Vector3::zero()); });
    // A quarter turn about y carries the body's own forward axis from world z to world x, so a
    // push along local z must appear as x velocity.
    rb->SetRotation(Quaternion::Euler(0, 90, 0));
    rb->AddRelativeForce(Vector3(0, 0, 10), ForceMode::VelocityChange);
    // Read without running a step: a VelocityChange shows in the velocity straight away.
    EXPECT_NEAR(rb->GetVelocity().x, 10.0f, 1e-4f);
    EXPECT_NEAR(rb->GetVelocity().z, 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, DragGravityAndTheirSwitches) {
    Rigidbody *dragged = nullptr, *falling = nullptr, *floating = nullptr;
    // None of the three has a collider, so drag and gravity alone can change their velocities.
    Build([&](Scene& s) {
        dragged = MakeBody(s, "dragged", Vector3(0, 0, 0));
        dragged->SetDrag(0.5f);
        dragged->SetVelocity(Vector3(10, 0, 0));
        falling = MakeBody(s, "falling", Vector3(100, 0, 0), true);
        floating = MakeBody(s, "floating", Vector3(200, 0, 0), false);
    });
    RunSteps(1);
    // Drag divides the velocity instead of subtracting from it: 10 / (1 + 0.5 * 0.02) = 10 / 1.01,
    // about 9.901. A large drag therefore cannot turn the motion round.
    EXPECT_FLOAT_EQ(dragged->GetVelocity().x, 10.0f / (1.0f + 0.5f * DT));
    EXPECT_FLOAT_EQ(falling->GetVelocity().y, -9.81f * DT);
    EXPECT_EQ(floating->GetVelocity(), Vector3::zero());
    // Together with the step above this makes 50 steps, 50 * 0.02 = 1 s of falling.
    RunSteps(49);
    EXPECT_NEAR(falling->GetVelocity().y, -9.81f, 1e-3f) << "one second of gravity";
    // The new gravity has no y part, so the z velocity after one step, 5 * 0.02 = 0.1, comes from
    // the change alone.
    Physics::SetGravity(Vector3(0, 0, 5));
    RunSteps(1);
    EXPECT_NEAR(falling->GetVelocity().z, 5.0f * DT, 1e-6f) << "gravity is set world-wide";
}

// Angular velocity is limited per body, and an impulse torque is divided by the inertia that the
// collider's shape and the mass give.
TEST_F(PhysicsTest, AngularSpeedIsClampedAndTorqueUsesInertia) {
    Rigidbody *spun = nullptr, *sphere = nullptr;
    Build([&](Scene& s) {
        spun = MakeBody(s, "spun", Vector3::zero());
        sphere = MakeBody(s, "sphere", Vector3(50, 0, 0));
        sphere->SetMass(2.0f);
        AddSphere(&sphere->GetGameObject(), 1.0f);
    });
    // Far above the limit, so the result shows the clamp and not the torque.
    spun->AddTorque(Vector3(0, 100, 0), ForceMode::VelocityChange);
    // A solid sphere of radius 1 and mass 2 has inertia 0.8: this impulse gives 1 rad/s.
    sphere->AddTorque(Vector3(0, 0.8f, 0), ForceMode::Impulse);
    RunSteps(1);
    EXPECT_FLOAT_EQ(spun->GetAngularVelocity().Magnitude(), 7.0f) << "default limit is 7 rad/s";
    // The clamped speed is also what turns the body: 7 * 0.02 = 0.14 rad, about 8.02 degrees.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), spun->GetRotation()), 7.0f * DT * Mathf::Rad2Deg, 1e-3f);
    // Angular drag divides just as linear drag does: 1 / (1 + 0.05 * 0.02) = 1 / 1.001.
    EXPECT_NEAR(sphere->GetAngularVelocity().y, 1.0f / (1.0f + 0.05f * DT), 1e-5f) << "angular drag 0.05";
    spun->SetMaxAngularVelocity(20.0f);
    // Without the higher limit this torque would again end at 7; the result of 20 shows that the
    // limit is read from the body.
    spun->AddTorque(Vector3(0, 100, 0), ForceMode::VelocityChange);
    RunSteps(1);
    EXPECT_FLOAT_EQ(spun->GetAngularVelocity().Magnitude(), 20.0f);
}

TEST_F(PhysicsTest, BadValuesAreRefusedOrRepairedWithALogLine) {
    Rigidbody *rb = nullptr, *other = nullptr;
    BoxCollider* broken = nullptr;
    Build([&](Scene& s) {
        rb = MakeBody(s, "body", Vector3::zero());
        AddSphere(&rb->GetGameObject(), 0.5f);
        other = MakeBody(s, "other", Vector3(0, 0, 5));
        AddSphere(&other->GetGameObject(), 0.5f);
        other->SetVelocity(Vector3(0, 0, 1));
        // A static box, to be given a NaN size below, in the same world as a healthy body whose
        // motion must not suffer.
        broken = AddBox(s.CreateObject("broken"), Vector3::one());
    });
    // The refused value leaves the mass of 1 in place, so nothing later divides by zero.
    rb->SetMass(0.0f);
    EXPECT_EQ(rb->GetMass(), 1.0f);
    EXPECT_TRUE(Log::Contains("[Physics] mass must be above 0"));
    rb->SetVelocity(Vector3(NAN, 0, 0));
    broken->SetSize(Vector3(NAN, 1, 1));
    RunSteps(2);
    // Counted after two steps: a bad velocity that was reported but left in place would be logged
    // a second time.
    EXPECT_EQ(Log::Count("[Physics] body 'body' had a non-finite velocity or force; stopped"), 1);
    EXPECT_EQ(rb->GetVelocity(), Vector3::zero());
    // At 1 unit per second, two steps of 0.02 s take the healthy body from 5 to 5.04.
    EXPECT_FLOAT_EQ(other->GetPosition().z, 5.0f + 2.0f * DT) << "a bad body upset the others";
}

// ---- Kinematic bodies ------------------------------------------------------

TEST_F(PhysicsTest, KinematicBodyIgnoresForcesButPushesAndReports) {
    Rigidbody *pusher = nullptr, *ball = nullptr;
    ContactLog *pusherLog = nullptr, *ballLog = nullptr;
    Build([&](Scene& s) {
        // Gravity is switched on here on purpose, so that staying still proves a kinematic body
        // ignores it.
        pusher = MakeBody(s, "pusher", Vector3(0, 0, 0), true);
        pusher->SetKinematic(true);
        AddBox(&pusher->GetGameObject(), Vector3(1, 1, 1));
        pusherLog = pusher->GetGameObject().AddComponent<ContactLog>();
        ball = MakeBody(s, "ball", Vector3(0, 0, 2));
        AddSphere(&ball->GetGameObject(), 0.5f);
        ballLog = ball->GetGameObject().AddComponent<ContactLog>();
    });
    pusher->AddForce(Vector3(0, 100, 0), ForceMode::Impulse);
    RunSteps(5);
    EXPECT_EQ(pusher->GetPosition(), Vector3::zero()) << "forces and gravity do not move a kinematic body";
    // The box's front face goes from z = 0.5 to z = 2, while the ball reaches back to z = 1.5.
    // They start 1 apart, which is why the five steps before this bring no contact, and the move
    // then drives the box into the ball.
    pusher->MovePosition(Vector3(0, 0, 1.5f));
    RunSteps(1);
    EXPECT_EQ(pusher->GetPosition(), Vector3(0, 0, 1.5f)) << "a kinematic body reaches its target";
    ASSERT_EQ(pusherLog->hits.size(), 1u);
    ASSERT_EQ(ballLog->hits.size(), 1u);
    // Each side is told about the other one: the ball's record names the pusher.
    EXPECT_EQ(ballLog->hits[0].rigidbody, pusher);
    EXPECT_GT(ball->GetVelocity().z, 0.0f) << "the kinematic body pushes the ball away";
}

// ---- Swept contacts --------------------------------------------------------

struct FastCase {
    const char* name;
    float speed;
    bool sphereTarget;  // else a box 0.2 thick
    // 0.97 is still inside the box's half width of 1. 0.14 is just under the two radii together,
    // 0.1 + 0.05 = 0.15, so that sphere is barely grazed.
    float offsetX;      // lateral offset of the path from the target's centre
};

TEST_F(PhysicsTest, FastSpheresNeverPassThrough) {
    const FastCase cases[] = {
        {"box 800", 800.0f, false, 0.0f},    {"box 2000", 2000.0f, false, 0.0f},
        {"box edge 2000", 2000.0f, false, 0.97f}, {"sphere 800", 800.0f, true, 0.0f},
        {"sphere 2000", 2000.0f, true, 0.0f}, {"sphere graze 2000", 2000.0f, true, 0.14f},
    };
    // At speed 2000 a step covers 40, so the bullet starts at z = -94.8 and stands at -14.8 after
    // two steps. The third would end at 25.2, far beyond a target 0.2 thick, and checking end
    // positions alone would see nothing.
    for (const FastCase& c : cases) {
        Rigidbody* bullet = nullptr;
        ContactLog* log = nullptr;
        Build([&](Scene& s) {
            // The start sits between two steps' worth of travel from the target.
            bullet = MakeBody(s, "bullet", Vector3(c.offsetX, 0, -c.speed * DT * 2.37f));
            AddSphere(&bullet->GetGameObject(), 0.05f);
            bullet->SetVelocity(Vector3(0, 0, c.speed));
            log = bullet->GetGameObject().AddComponent<ContactLog>();
            GameObject* target = s.CreateObject("target");
            target->SetTag("Target");
            if (c.sphereTarget) AddSphere(target, 0.1f);
            else AddBox(target, Vector3(2, 2, 0.2f));
        });
        // The bullet stays on the negative side when all is well, so the maximum has to start
        // below any position it can have.
        float farthest = -Mathf::Infinity;
        // Sampled after every step, because a bullet that crossed the target and came back would
        // look right at the end.
        for (int i = 0; i < 10; ++i) {
            RunSteps(1);
            farthest = std::max(farthest, bullet->GetPosition().z);
        }
        // Exactly one: none means the bullet tunnelled, and more means the same contact was
        // entered again.
        ASSERT_EQ(log->hits.size(), 1u) << c.name << ": one contact expected";
        EXPECT_EQ(log->hits[0].collider->GetGameObject().GetTag(), "Target") << c.name;
        // A grazing hit glances off and flies on; a head-on one stops short of the target.
        if (c.offsetX > 0.1f && c.sphereTarget) continue;
        // The box's near face is at z = -0.1 and the bullet's radius is 0.05, so its centre should
        // stop near -0.15.
        EXPECT_LT(farthest, 0.0f) << c.name << ": the bullet's centre crossed the target";
        EXPECT_LT(bullet->GetVelocity().z, c.speed * 0.5f) << c.name << ": the approaching velocity was not removed";
    }
}

// Bullets streaming along z through a slab thin in x: every body shares one x
// range, the layout that a sweep along x alone handles worst.
TEST_F(PhysicsTest, StreamInAThinSlabHitsTheWallEveryTime) {
    constexpr int ROUNDS = 240;
    std::vector<Rigidbody*> rounds;
    std::vector<ContactLog*> logs;
    Build([&](Scene& s) {
        // Three columns in x, 0.6 apart, and rows in y, 2 apart from -80 to 78. With a radius of
        // 0.25 the rounds cannot touch one another, so the wall is all they can hit. The z offsets
        // from 0 to -18 keep neighbours out of line.
        for (int i = 0; i < ROUNDS; ++i) {
            Vector3 start(static_cast<float>(i % 3) * 0.6f - 0.6f, static_cast<float>(i / 3) * 2.0f - 80.0f,
                          -static_cast<float>(i % 7) * 3.0f);
            Rigidbody* round = MakeBody(s, "round", start);
            AddSphere(&round->GetGameObject(), 0.25f);
            // 24 units a step. From z = 0 a round reaches 48 after two steps and meets the wall in
            // the third; from -18 it goes 6, 30 and would then be at 54.
            round->SetVelocity(Vector3(0, 0, 1200));
            logs.push_back(round->GetGameObject().AddComponent<ContactLog>());
            rounds.push_back(round);
        }
        GameObject* wall = s.CreateObject("wall");
        wall->GetTransform().SetPosition(Vector3(0, 0, 50));
        // Tall enough, from y = -100 to 100, to stand in front of every row.
        AddBox(wall, Vector3(4, 200, 0.2f));
    });
    RunSteps(10);
    for (int i = 0; i < ROUNDS; ++i) {
        ASSERT_EQ(logs[static_cast<size_t>(i)]->hits.size(), 1u) << "round " << i << ": one contact with the wall";
        EXPECT_EQ(logs[static_cast<size_t>(i)]->hits[0].gameObject->GetName(), "wall") << "round " << i;
        EXPECT_LT(rounds[static_cast<size_t>(i)]->GetPosition().z, 50.0f) << "round " << i << " went through";
    }
}

// Both bodies move 20 in a step. After the first they stand at z = -10 and 10, and in the second
// they would swap places, with neither end position overlapping. The contact is found only if the
// sweep uses their motion relative to each other.
TEST_F(PhysicsTest, TwoFastBodiesMeetHeadOn) {
    Rigidbody *a = nullptr, *b = nullptr;
    ContactLog* log = nullptr;
    Build([&](Scene& s) {
        a = MakeBody(s, "a", Vector3(0, 0, -30));
        AddSphere(&a->GetGameObject(), 0.05f);
        a->SetVelocity(Vector3(0, 0, 1000));
        log = a->GetGameObject().AddComponent<ContactLog>();
        b = MakeBody(s, "b", Vector3(0, 0, 30));
        AddBox(&b->GetGameObject(), Vector3(3, 1, 0.2f));
        b->SetVelocity(Vector3(0, 0, -1000));
    });
    RunSteps(3);
    // The count is asked for as well as the order, because two bodies could end up in the right
    // order without having been seen to touch.
    ASSERT_EQ(log->hits.size(), 1u);
    EXPECT_LT(a->GetPosition().z, b->GetPosition().z) << "the sphere ended up beyond the box";
}

// The crate's full path would carry it clear of the bullet's line, but a wall stops
// it right there: the bullet must still hit it.
TEST_F(PhysicsTest, BodyStoppedShortIsStillInTheWay) {
    ContactLog* log = nullptr;
    Build([&](Scene& s) {
        Rigidbody* crate = MakeBody(s, "crate", Vector3::zero());
        crate->GetGameObject().SetTag("Crate");
        AddBox(&crate->GetGameObject(), Vector3::one());
        // 10 units in the step. The crate's side starts at x = 0.5 and the wall's face is at 2.9,
        // so it stops after 2.4, about a quarter of the way through the step.
        crate->SetVelocity(Vector3(500, 0, 0));
        AddBox(s.CreateObject("wall"), Vector3(0.2f, 4, 4))->GetTransform().SetPosition(Vector3(3, 0, 0));
        // In line with the place where the crate stops, x = 2.4. The bullet travels 20 and reaches
        // the crate's face at z = -0.5 after 18.95, near the end of the step. A sweep that used
        // the crate's unstopped path would place it near x = 9.5 by then and miss.
        Rigidbody* bullet = MakeBody(s, "bullet", Vector3(2.4f, 0, -19.5f));
        AddSphere(&bullet->GetGameObject(), 0.05f);
        bullet->SetVelocity(Vector3(0, 0, 1000));
        log = bullet->GetGameObject().AddComponent<ContactLog>();
    });
    RunSteps(1);
    ASSERT_EQ(log->hits.size(), 1u) << "the bullet flew through the stopped crate";
    EXPECT_EQ(log->hits[0].collider->GetGameObject().GetTag(), "Crate");
}

TEST_F(PhysicsTest, TeleportIsNeverSwept) {
    Rigidbody* rb = nullptr;
    ContactLog* log = nullptr;
    FixedHook* hook = nullptr;
    Build([&](Scene& s) {
        rb = MakeBody(s, "body", Vector3(0, 0, -5));
        AddSphere(&rb->GetGameObject(), 0.5f);
        log = rb->GetGameObject().AddComponent<ContactLog>();
        hook = rb->GetGameObject().AddComponent<FixedHook>();
        AddBox(s.CreateObject("wall"), Vector3(10, 10, 0.2f));
    });
    // Lets the world take in the starting place first, so there is an old position from which a
    // wrong sweep could start.
    RunSteps(1);
    // Two ways of teleporting are tried: through the transform between frames, and below through
    // the body itself during a FixedUpdate. Both jump right over the wall at z = 0.
    rb->GetTransform().SetPosition(Vector3(0, 0, 5));
    RunSteps(2);
    // FixedUpdate runs on every step, so this jump is made afresh on each one; a single step is
    // run after it is set.
    hook->hook = [&] { rb->SetPosition(Vector3(0, 0, -5)); };
    RunSteps(1);
    EXPECT_TRUE(log->hits.empty()) << "a teleport across the wall reported a contact";
    EXPECT_EQ(rb->GetPosition(), Vector3(0, 0, -5));
}

TEST_F(PhysicsTest, ChildColliderReportsToTheRootWithTagAndRoot) {
    GameObject *plane = nullptr, *wing = nullptr, *fleet = nullptr;
    ContactLog *planeLog = nullptr, *wingLog = nullptr, *shipLog = nullptr, *disabledLog = nullptr;
    Build([&](Scene& s) {
        Rigidbody* rb = MakeBody(s, "plane", Vector3(0, 10, 0), true);
        plane = &rb->GetGameObject();
        planeLog = plane->AddComponent<ContactLog>();
        // A second listener on the same object, switched off, to show that delivery looks at the
        // component and not just at the object.
        disabledLog = plane->AddComponent<ContactLog>();
        disabledLog->SetEnabled(false);
        wing = s.CreateObject("wing", &plane->GetTransform());
        wing->SetTag("Wing");
        // The wing hangs at x = 3, straight above the ship. The plane has no collider of its own,
        // so whatever it hears comes from the child.
        wing->GetTransform().SetLocalPosition(Vector3(3, 0, 0));
        AddBox(wing, Vector3(4, 0.2f, 1));
        wingLog = wing->AddComponent<ContactLog>();
        // An empty parent, so that the root of the struck collider differs from the ship itself.
        fleet = s.CreateObject("fleet");
        GameObject* ship = s.CreateObject("ship", &fleet->GetTransform());
        ship->SetTag("Ship");
        ship->GetTransform().SetPosition(Vector3(3, 0, 0));
        AddBox(ship, Vector3(10, 2, 10));
        shipLog = ship->AddComponent<ContactLog>();
    });
    // Three seconds. The wing's underside falls from 9.9 to the deck at y = 1, which takes about
    // 1.35 s, and the rest is time to settle.
    RunSteps(150);
    ASSERT_EQ(planeLog->hits.size(), 1u) << "the root's components hear its child's contacts";
    EXPECT_EQ(planeLog->hits[0].collider->GetGameObject().GetTag(), "Ship");
    EXPECT_EQ(&planeLog->hits[0].collider->GetTransform().GetRoot(), &fleet->GetTransform());
    // The ship is static, so there is no body to name; a listener must expect null here.
    EXPECT_EQ(planeLog->hits[0].rigidbody, nullptr);
    EXPECT_GT(planeLog->hits[0].normal.y, 0.9f) << "the normal points from the ship up to the plane";
    ASSERT_EQ(shipLog->hits.size(), 1u) << "a static collider hears its own contacts";
    EXPECT_EQ(shipLog->hits[0].collider->GetGameObject().GetTag(), "Wing");
    EXPECT_EQ(&shipLog->hits[0].collider->GetTransform().GetRoot(), &plane->GetTransform());
    EXPECT_TRUE(wingLog->hits.empty()) << "the child holds no body, so it hears nothing";
    EXPECT_TRUE(disabledLog->hits.empty()) << "a disabled component heard a contact";
    // The deck at y = 1 plus half the wing's thickness, 0.1.
    EXPECT_NEAR(wing->GetTransform().GetPosition().y, 1.1f, 0.05f) << "the plane rests on the ship";
}

TEST_F(PhysicsTest, TriggerReportsButLetsBodiesFallThrough) {
    Rigidbody* rb = nullptr;
    ContactLog* log = nullptr;
    Build([&](Scene& s) {
        rb = MakeBody(s, "plane", Vector3(0, 5, 0), true);
        AddSphere(&rb->GetGameObject(), 0.5f);
        log = rb->GetGameObject().AddComponent<ContactLog>();
        GameObject* ship = s.CreateObject("ship");
        // The trigger spans y = -1 to 1, straight below the body.
        AddBox(ship, Vector3(10, 2, 10))->SetTrigger(true);
    });
    RunSteps(150);
    // The body stays inside the box for several steps, yet entering it counts once, and it arrives
    // through the same OnCollisionEnter as a solid hit.
    EXPECT_EQ(log->hits.size(), 1u);
    EXPECT_LT(rb->GetPosition().y, -5.0f) << "a trigger held the body up";
}

TEST_F(PhysicsTest, RestingContactEntersOnceUntilSeparated) {
    Rigidbody* rb = nullptr;
    ContactLog* log = nullptr;
    Build([&](Scene& s) {
        rb = MakeBody(s, "ball", Vector3(0, 1, 0), true);
        AddSphere(&rb->GetGameObject(), 0.5f);
        log = rb->GetGameObject().AddComponent<ContactLog>();
        // The floor's top is at y = 0.5, so a ball of radius 0.5 placed at y = 1 is touching from
        // the start.
        AddBox(s.CreateObject("floor"), Vector3(10, 1, 10));
    });
    RunSteps(100);
    EXPECT_EQ(log->hits.size(), 1u) << "a resting ball kept re-entering";
    EXPECT_NEAR(rb->GetPosition().y, 1.0f, 0.02f);
    // Lifting the ball clear ends the contact, so the next landing is a new one. The drop of 2
    // units takes about 0.64 s, well inside the 100 steps that follow.
    rb->SetPosition(Vector3(0, 3, 0));
    rb->SetVelocity(Vector3::zero());
    RunSteps(100);
    EXPECT_EQ(log->hits.size(), 2u) << "a second landing after lifting off";
}

TEST_F(PhysicsTest, StaticColliderFollowsItsTransform) {
    Rigidbody* rb = nullptr;
    GameObject* wall = nullptr;
    ContactLog* log = nullptr;
    Build([&](Scene& s) {
        rb = MakeBody(s, "ball", Vector3(0, 0, 0));
        AddSphere(&rb->GetGameObject(), 0.5f);
        rb->SetVelocity(Vector3(0, 0, 50));
        log = rb->GetGameObject().AddComponent<ContactLog>();
        wall = s.CreateObject("wall");
        wall->GetTransform().SetPosition(Vector3(0, 0, 1000));
        AddBox(wall, Vector3(4, 4, 0.2f));
    });
    // The world steps with the wall far away first, so a place remembered from loading would leave
    // it at z = 1000.
    RunSteps(2);
    wall->GetTransform().SetPosition(Vector3(0, 0, 10));
    // The ball is at z = 2 and moves 1 a step, so it needs about 7.4 more to touch the wall's face
    // at 9.9 with its radius of 0.5.
    RunSteps(20);
    ASSERT_EQ(log->hits.size(), 1u);
    EXPECT_NEAR(rb->GetPosition().z, 10.0f - 0.1f - 0.5f, 0.02f);
}

TEST_F(PhysicsTest, LayersDecideWhatTouches) {
    struct Case {
        int layerA, layerB;
        bool ignore;
        bool expectContact;
    };
    // Each pair of layers is tried ignored and then allowed, so the second row of a pair also
    // shows that ignoring can be taken back.
    const Case cases[] = {{8, 8, true, false}, {8, 8, false, true}, {8, 9, true, false}, {8, 9, false, true}};
    for (const Case& c : cases) {
        ContactLog* log = nullptr;
        Build([&](Scene& s) {
            Rigidbody* a = MakeBody(s, "a", Vector3(0, 0, -2));
            a->GetGameObject().SetLayer(c.layerA);
            AddSphere(&a->GetGameObject(), 0.5f);
            a->SetVelocity(Vector3(0, 0, 100));
            log = a->GetGameObject().AddComponent<ContactLog>();
            Rigidbody* b = MakeBody(s, "b", Vector3(0, 0, 2));
            b->GetGameObject().SetLayer(c.layerB);
            AddSphere(&b->GetGameObject(), 0.5f);
        });
        // Set for every case, the allowed ones included, since they have to undo what the case
        // before them set.
        Physics::IgnoreLayerCollision(c.layerA, c.layerB, c.ignore);
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(c.layerB, c.layerA), c.ignore) << "ignoring is symmetric";
        // The spheres start 4 apart and touch at 1, and the moving one covers 2 a step, so they
        // would meet in the second step.
        RunSteps(5);
        EXPECT_EQ(log->hits.size(), c.expectContact ? 1u : 0u) << "layers " << c.layerA << ", " << c.layerB;
    }
}

TEST_F(PhysicsTest, IgnoredColliderPairDoesNotTouch) {
    ContactLog* log = nullptr;
    Collider *a = nullptr, *b = nullptr;
    Build([&](Scene& s) {
        Rigidbody* rb = MakeBody(s, "a", Vector3(0, 0, -2));
        a = AddSphere(&rb->GetGameObject(), 0.5f);
        rb->SetVelocity(Vector3(0, 0, 100));
        log = rb->GetGameObject().AddComponent<ContactLog>();
        b = AddSphere(s.CreateObject("b"), 0.5f);
    });
    // Both colliders have to exist before the pair can be named, so this comes after the build.
    // Their layers are left alone, which makes the pair the only thing that keeps them from
    // touching.
    Physics::IgnoreCollision(a, b);
    RunSteps(5);
    EXPECT_TRUE(log->hits.empty());
}

TEST_F(PhysicsTest, InactiveBodyKeepsWhatWasSetOnActivation) {
    Rigidbody* rb = nullptr;
    Build([&](Scene& s) {
        // The last argument creates the object inactive, so the body is set up before it has ever
        // been in the world.
        GameObject* o = s.CreateObject("pooled", nullptr, false);
        rb = o->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        AddSphere(o, 0.1f);
    });
    rb->SetVelocity(Vector3(0, 0, 100));
    rb->SetAngularVelocity(Vector3(0, 1, 0));
    rb->MoveRotation(Quaternion::Euler(0, 90, 0));
    // These steps must neither move the body nor use up the stored velocity, spin and target
    // rotation.
    RunSteps(3);
    EXPECT_EQ(rb->GetPosition(), Vector3::zero()) << "an inactive body moved";
    EXPECT_EQ(world_->GetBodyCount(), 0);
    rb->GetGameObject().SetActive(true);
    RunSteps(1);
    // One step's travel, 100 * 0.02 = 2; had the three inactive steps counted, it would be 8.
    EXPECT_FLOAT_EQ(rb->GetPosition().z, 100.0f * DT);
    // The stored target of 90 degrees plus one step of damped spin: 1 / 1.001 * 0.02 rad is about
    // 1.145 degrees, giving 91.145.
    EXPECT_NEAR(rb->GetRotation().EulerAngles().y, 90.0f + 1.0f / (1.0f + 0.05f * DT) * DT * Mathf::Rad2Deg, 1e-3f);
}

TEST_F(PhysicsTest, CallbackThatDeactivatesItsObjectStopsLaterPairs) {
    Rigidbody* bullet = nullptr;
    ContactLog *bulletLog = nullptr, *nearLog = nullptr, *farLog = nullptr;
    Build([&](Scene& s) {
        bullet = MakeBody(s, "bullet", Vector3(0, 0, -1));
        AddSphere(&bullet->GetGameObject(), 0.05f);
        // 16 units in one step, from z = -1 to 15, which passes both plates.
        bullet->SetVelocity(Vector3(0, 0, 800));
        bulletLog = bullet->GetGameObject().AddComponent<ContactLog>();
        // Two plates in one step's path: the bullet's sweep meets both.
        for (float z : {2.0f, 6.0f}) {
            Rigidbody* plate = MakeBody(s, z < 3 ? "near" : "far", Vector3(0, 0, z));
            plate->SetKinematic(true);
            // Triggers, so the first plate does not stop the bullet and both pairs come up in the
            // same step.
            AddBox(&plate->GetGameObject(), Vector3(2, 2, 0.2f))->SetTrigger(true);
            (z < 3 ? nearLog : farLog) = plate->GetGameObject().AddComponent<ContactLog>();
        }
    });
    // Runs inside the delivery of the nearer pair. The current pair must still reach its other
    // side, while the waiting pair with the far plate must be dropped for both.
    bulletLog->onHit = [&](const Collision&) { bullet->GetGameObject().SetActive(false); };
    RunSteps(1);
    EXPECT_EQ(bulletLog->hits.size(), 1u) << "the deactivated bullet heard a second contact";
    EXPECT_EQ(nearLog->hits.size(), 1u) << "the other side of the first pair still hears it";
    EXPECT_TRUE(farLog->hits.empty()) << "a pair of a deactivated collider was delivered";
    // The two plates remain; the bullet left the world when it was deactivated.
    EXPECT_EQ(world_->GetBodyCount(), 2);
}

TEST_F(PhysicsTest, CallbackThatDisablesAnotherColliderSkipsItsPairs) {
    ContactLog* firstLog = nullptr;
    Collider* second = nullptr;
    ContactLog* secondLog = nullptr;
    Build([&](Scene& s) {
        for (float x : {0.0f, 10.0f}) {
            Rigidbody* rb = MakeBody(s, "ball", Vector3(x, 0, -1));
            Collider* c = AddSphere(&rb->GetGameObject(), 0.5f);
            // Both balls travel 2 and touch the wall after 0.4, so their contacts wait in the same
            // step's delivery.
            rb->SetVelocity(Vector3(0, 0, 100));
            (x == 0.0f ? firstLog : secondLog) = rb->GetGameObject().AddComponent<ContactLog>();
            if (x != 0.0f) second = c;
        }
        AddBox(s.CreateObject("wall"), Vector3(40, 2, 0.2f));
    });
    // The first ball's callback switches off a collider that has no part in its own contact. The
    // second pair was already found, so it has to be checked again just before it is delivered.
    firstLog->onHit = [&](const Collision&) { second->SetEnabled(false); };
    RunSteps(1);
    EXPECT_EQ(firstLog->hits.size(), 1u);
    EXPECT_TRUE(secondLog->hits.empty());
}

// ---- Shapes ----------------------------------------------------------------

WorldShape Bullet(Vector3 _c, Vector3 _axis) { return WorldShape::MakeCapsule(_c, _axis, 0.5f, 0.05f); }
WorldShape Plate(Vector3 _c, Quaternion _q = Quaternion::identity()) {
    return WorldShape::MakeBox(_c, _q, Vector3(2, 2, 0.1f));
}

TEST(PhysicsShapes, SweptShapesMeetWhereExpected) {
    struct Case {
        const char* name;
        WorldShape a, b;
        Vector3 motion;
        bool hit;
        // A negative value marks a hit whose moment is not compared with a number, though the
        // separation at that moment still is.
        float time;  // expected step fraction when hit
    };
    const Vector3 z = Vector3::forward(), x = Vector3::right();
    // Nose first, the gap is 20 - 0.1 - 0.55 = 19.35 of a 40 unit path, a fraction of 0.48375. The
    // near misses are clear by little: the sphere passes the capsule at 0.16, where the radii add
    // up to 0.15.
    const Case cases[] = {
        {"capsule nose first", Bullet(Vector3(0, 0, -20), z), Plate(Vector3::zero()), z * 40, true, (20 - 0.1f - 0.55f) / 40},
        {"capsule side first", Bullet(Vector3(0, 0, -20), x), Plate(Vector3::zero()), z * 40, true, (20 - 0.1f - 0.05f) / 40},
        {"capsule past the edge", Bullet(Vector3(2.6f, 0, -20), z), Plate(Vector3::zero()), z * 40, false, 0},
        {"box into turned plate", WorldShape::MakeBox(Vector3(0, 0, -30), Quaternion::identity(), Vector3(2, 0.5f, 3)),
         Plate(Vector3::zero(), Quaternion::Euler(0, 45, 0)), z * 60, true, -1},
        {"box beside box", WorldShape::MakeBox(Vector3(5, 0, -30), Quaternion::identity(), Vector3(1, 1, 1)),
         WorldShape::MakeBox(Vector3::zero(), Quaternion::identity(), Vector3(1, 1, 1)), z * 60, false, 0},
        {"crossing capsules", Bullet(Vector3(0, 0, -10), x), WorldShape::MakeCapsule(Vector3::zero(), Vector3::up(), 2, 0.1f),
         z * 20, true, (10 - 0.15f) / 20},
        {"sphere misses capsule", WorldShape::MakeSphere(Vector3(0.16f, 0, -10), 0.05f),
         WorldShape::MakeCapsule(Vector3::zero(), Vector3::up(), 2, 0.1f), z * 20, false, 0},
        {"sphere moving away", WorldShape::MakeSphere(Vector3(0, 0, -1), 0.5f), WorldShape::MakeSphere(Vector3::zero(), 0.2f),
         -z * 20, false, 0},
    };
    for (const Case& c : cases) {
        SweepHit hit;
        bool found = SweepShapes(c.a, c.b, c.motion, PhysicsWorld::CONTACT_OFFSET, hit);
        ASSERT_EQ(found, c.hit) << c.name;
        // An expected miss is done here, since there is no hit to read a time from.
        if (!found) continue;
        if (c.time >= 0.0f) {
            EXPECT_NEAR(hit.time, c.time, 0.001f) << c.name;
        }
        // Moves a copy of the first shape to the reported moment and measures again, so the sweep
        // is checked against a separate distance test. The gap may be as wide as the contact
        // offset, but the shapes must not have sunk in by 0.01.
        WorldShape at = c.a;
        at.center += c.motion * hit.time;
        float sep = MeasureShapes(at, c.b).separation;
        EXPECT_LE(sep, PhysicsWorld::CONTACT_OFFSET + 1e-4f) << c.name << ": not touching at the reported time";
        EXPECT_GT(sep, -0.01f) << c.name << ": reported only after sinking in";
    }
}

// Random shapes and motions: whenever sampling the path finds the shapes
// overlapping, the sweep must have reported a contact no later than that.
TEST(PhysicsShapes, SweepNeverMissesAnOverlapOnThePath) {
    // A fixed seed, so a failing case comes up again on the next run.
    Random::InitState(11);
    auto randomShape = [](Vector3 _c) {
        // The range splits into three equal parts, one each for sphere, capsule and box.
        float kind = Random::Range(0.0f, 3.0f);
        Quaternion q = Quaternion::Euler(Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f));
        if (kind < 1.0f) return WorldShape::MakeSphere(_c, Random::Range(0.02f, 1.0f));
        if (kind < 2.0f)
            return WorldShape::MakeCapsule(_c, q * Vector3::up(), Random::Range(0.0f, 2.0f), Random::Range(0.02f, 0.5f));
        return WorldShape::MakeBox(_c, q, Vector3(Random::Range(0.05f, 3.0f), Random::Range(0.05f, 3.0f), Random::Range(0.05f, 3.0f)));
    };
    int missed = 0, overlappingPaths = 0, falseHits = 0;
    for (int i = 0; i < 2000; ++i) {
        WorldShape a = randomShape(Vector3(Random::Range(-20.0f, 20.0f), Random::Range(-3.0f, 3.0f), -30.0f));
        WorldShape b = randomShape(Vector3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)));
        // Aims at a random point near the origin and goes as far again beyond it. From z = -30 the
        // path ends at z = 30, with the aimed point at fraction 0.5.
        Vector3 motion = (Vector3(Random::Range(-2.0f, 2.0f), Random::Range(-2.0f, 2.0f), 0.0f) - a.center) * 2.0f;
        SweepHit hit;
        bool found = SweepShapes(a, b, motion, PhysicsWorld::CONTACT_OFFSET, hit);
        if (found) {
            WorldShape at = a;
            at.center += motion * hit.time;
            // The opposite fault to a miss: a hit reported while the shapes are still further
            // apart than the contact offset.
            if (MeasureShapes(at, b).separation > PhysicsWorld::CONTACT_OFFSET + 1e-3f) ++falseHits;
        }
        // A path is about 60 to 75 units long, so samples lie 0.04 to 0.05 apart. An overlap
        // shorter than that can slip between two samples, which lowers the number of paths counted
        // but never adds a miss.
        const int samples = 1500;
        for (int k = 0; k <= samples; ++k) {
            float t = static_cast<float>(k) / samples;
            WorldShape at = a;
            at.center += motion * t;
            // Overlaps shallower than 0.001 are passed over, so rounding in the measurement does
            // not count as one.
            if (MeasureShapes(at, b).separation >= -0.001f) continue;
            ++overlappingPaths;
            // Being late is as bad as finding nothing: by the first overlapping sample the sweep
            // must already have reported its hit.
            if (!found || hit.time > t) ++missed;
            break;
        }
    }
    // Guards the two checks below, which would also pass if hardly any path met a shape.
    EXPECT_GT(overlappingPaths, 300) << "too few paths crossed a shape to tell";
    EXPECT_EQ(missed, 0) << "of " << overlappingPaths << " paths through a shape";
    EXPECT_EQ(falseHits, 0) << "contacts reported while the shapes were apart";
}

TEST_F(PhysicsTest, ColliderSizesFollowTheLossyScale) {
    struct Case {
        const char* name;
        std::function<Collider*(GameObject*)> make;
        Vector3 scale;
        Vector3 center, extents;  // expected world bounds, object at (10, 0, 0)
    };
    // Sphere: radius 0.5 times the largest scale 3 is 1.5, and its centre offset of 1 is doubled
    // by the x scale, giving 12. Box: half of (1, 2, 3) times (2, 1, 0.5). Capsule along z: the
    // radius takes the larger cross scale, 0.5 * 2 = 1, and half the height is 4 * 3 / 2 = 6.
    const Case cases[] = {
        {"sphere takes the largest axis",
         [](GameObject* _o) {
             auto* c = AddSphere(_o, 0.5f);
             c->SetCenter(Vector3(1, 0, 0));
             return c;
         },
         Vector3(2, 3, 1), Vector3(12, 0, 0), Vector3(1.5f, 1.5f, 1.5f)},
        {"box scales per axis", [](GameObject* _o) { return AddBox(_o, Vector3(1, 2, 3)); }, Vector3(2, 1, 0.5f),
         Vector3(10, 0, 0), Vector3(1, 1, 0.75f)},
        {"capsule along z",
         [](GameObject* _o) {
             auto* c = _o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(4.0f);
             c->SetDirection(2);
             return c;
         },
         Vector3(2, 1, 3), Vector3(10, 0, 0), Vector3(1, 1, 6)},
    };
    for (const Case& c : cases) {
        Collider* collider = nullptr;
        Build([&](Scene& s) {
            GameObject* parent = s.CreateObject("parent");
            parent->GetTransform().SetLocalScale(Vector3(2, 2, 2));
            GameObject* o = s.CreateObject("shape", &parent->GetTransform());
            o->GetTransform().SetPosition(Vector3(10, 0, 0));
            // The parent's scale of 2 times this half gives the case's scale again, so a collider
            // that read the local scale alone would come out half as big.
            o->GetTransform().SetLocalScale(c.scale * 0.5f);
            collider = c.make(o);
        });
        // Read with no step run, so the bounds must follow the transform without the world's help.
        Bounds b = collider->GetBounds();
        EXPECT_EQ(b.GetCenter(), c.center) << c.name;
        EXPECT_EQ(b.GetExtents(), c.extents) << c.name << ": got " << b.GetExtents().x << ", " << b.GetExtents().y
                                             << ", " << b.GetExtents().z;
    }
}

// ---- World bookkeeping -----------------------------------------------------

TEST_F(PhysicsTest, SceneChangeEmptiesTheWorld) {
    Build([&](Scene& s) {
        Rigidbody* rb = MakeBody(s, "body", Vector3::zero());
        AddSphere(&rb->GetGameObject(), 1.0f);
        AddBox(s.CreateObject("static"), Vector3::one());
    });
    EXPECT_EQ(world_->GetBodyCount(), 1);
    // One collider belongs to the body and one is static; both kinds have to go with their scene.
    EXPECT_EQ(world_->GetColliderCount(), 2);
    engine_->RegisterScene(1, [](Scene& s) { s.CreateObject("empty"); });
    engine_->LoadScene(1);
    EXPECT_EQ(world_->GetBodyCount(), 0);
    EXPECT_EQ(world_->GetColliderCount(), 0);
    // Steps the emptied world, which would stumble over anything it still held from the old scene.
    RunSteps(2);
}

// ---- Broad phase -----------------------------------------------------------

std::vector<BroadPhase::Pair> BruteForcePairs(const std::vector<Bounds>& _boxes) {
    // The plain answer to compare with: each pair once, smaller index first, in rising order. The
    // comparison is between whole lists, so the broad phase must give that same order.
    std::vector<BroadPhase::Pair> out;
    for (size_t i = 0; i < _boxes.size(); ++i)
        for (size_t j = i + 1; j < _boxes.size(); ++j)
            if (_boxes[i].Intersects(_boxes[j])) out.emplace_back(static_cast<int>(i), static_cast<int>(j));
    return out;
}

std::vector<BroadPhase::Pair> BroadPhasePairs(BroadPhase& _phase, const std::vector<Bounds>& _boxes,
                                              const std::vector<int>& _order) {
    // The phase is used again for each layout, so leftovers from the last one would show up as
    // extra pairs.
    _phase.Clear();
    // A box is added under its own index, not its place in the order, so shuffled input still
    // yields comparable pairs.
    for (int i : _order) _phase.Add(i, _boxes[static_cast<size_t>(i)]);
    std::vector<BroadPhase::Pair> pairs;
    _phase.FindPairs(pairs);
    return pairs;
}

Bounds BoxAt(Vector3 _centre, Vector3 _half) { return {_centre - _half, _centre + _half}; }

struct Layout {
    const char* name;
    std::function<Bounds(int)> box;  // the i-th of `count` boxes
    int count;
};

TEST(PhysicsBroadPhase, FindsExactlyTheOverlappingPairsInAnyLayout) {
    // A hash of the index and not a running generator, so box i is the same however often and in
    // whatever order it is asked for.
    auto r = [](int _i, int _salt) {  // a repeatable value in [-1, 1)
        uint32_t h = static_cast<uint32_t>(_i) * 2654435761u ^ static_cast<uint32_t>(_salt) * 40503u;
        h ^= h >> 15;
        h *= 2246822519u;
        h ^= h >> 13;
        // The shift leaves 24 bits, which a float holds exactly; dividing by 2 to the 23rd gives 0
        // up to just under 2, and taking 1 away centres it.
        return static_cast<float>(h >> 8) / 8388608.0f - 1.0f;
    };
    // A different salt for each axis, so the three coordinates do not move together.
    auto spot = [&](int _i, Vector3 _half) { return Vector3(r(_i, 1) * _half.x, r(_i, 2) * _half.y, r(_i, 3) * _half.z); };
    // The empty layout has no box function, which is fine because a count of 0 never calls it. The
    // concentric boxes all overlap, 60 * 59 / 2 = 1770 pairs. The huge coordinates reach 4e37,
    // which a float still holds, though a product of two of them would overflow.
    const Layout layouts[] = {
        {"empty", nullptr, 0},
        {"one box", [](int) { return BoxAt(Vector3::zero(), Vector3::one()); }, 1},
        {"sparse cube", [&](int i) { return BoxAt(spot(i, Vector3(200, 200, 200)), Vector3(8, 8, 8)); }, 300},
        {"thin slab", [&](int i) { return BoxAt(spot(i, Vector3(1, 300, 300)), Vector3(0.3f, 0.3f, 9)); }, 400},
        {"all on one spot", [](int i) { return BoxAt(Vector3(5, 5, 5), Vector3::one() * (1.0f + i % 3)); }, 60},
        {"one huge among tiny", [&](int i) {
             return i == 17 ? BoxAt(Vector3::zero(), Vector3(500, 500, 500)) : BoxAt(spot(i, Vector3(600, 600, 600)), Vector3(0.5f, 0.5f, 0.5f));
         }, 300},
        // The outlier squeezes the cluster into one cell of the Morton grid.
        {"tight cluster and a far outlier", [&](int i) {
             return i == 0 ? BoxAt(Vector3(1e7f, 0, 0), Vector3::one()) : BoxAt(spot(i, Vector3(20, 20, 20)), Vector3(1, 1, 1));
         }, 200},
        {"faces that just touch", [](int i) { return Bounds{Vector3(static_cast<float>(i), 0, 0), Vector3(static_cast<float>(i + 1), 1, 1)}; }, 50},
        {"huge coordinates", [&](int i) { return BoxAt(spot(i, Vector3(3e37f, 3e37f, 3e37f)), Vector3(1e37f, 1e37f, 1e37f)); }, 100},
    };
    BroadPhase phase;
    for (const Layout& layout : layouts) {
        std::vector<Bounds> boxes;
        std::vector<int> order;
        for (int i = 0; i < layout.count; ++i) {
            boxes.push_back(layout.box(i));
            order.push_back(i);
        }
        const std::vector<BroadPhase::Pair> expected = BruteForcePairs(boxes);
        EXPECT_EQ(BroadPhasePairs(phase, boxes, order), expected) << layout.name;
        // The pairs never depend on the order the boxes came in, so neither does
        // anything the world does with them.
        std::reverse(order.begin(), order.end());
        // For 300 boxes the order becomes 199 down to 0, then 299 down to 200, so it is neither
        // the first order nor its plain reverse.
        std::rotate(order.begin(), order.begin() + layout.count / 3, order.end());
        EXPECT_EQ(BroadPhasePairs(phase, boxes, order), expected) << layout.name << ", boxes added in another order";
    }
}

// Positions of a busy little scene after a number of steps, for bit comparison.
std::vector<Vector3> RunBusyScene() {
    // Everything is built anew on each call, so the second run can inherit nothing from the first
    // through the engine or the world.
    Engine engine;
    PhysicsWorld world;
    engine.AddSystem(&world);
    std::vector<Rigidbody*> bodies;
    engine.RegisterScene(0, [&](Scene& s) {
        // Seeded inside the builder, just before the draws, so both runs place and launch their
        // bodies alike.
        Random::InitState(7);
        for (int i = 0; i < 40; ++i) {
            GameObject* o = s.CreateObject("b");
            o->GetTransform().SetPosition(Vector3(Random::Range(-20.0f, 20.0f), Random::Range(-20.0f, 20.0f),
                                                  Random::Range(-20.0f, 20.0f)));
            auto* rb = o->AddComponent<Rigidbody>();
            rb->SetUseGravity(false);
            // Up to 300 on an axis, 6 units a step, fast enough in this crowded space for swept
            // contacts to matter.
            rb->SetVelocity(Vector3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)) * 300.0f);
            if (i % 3 == 0) o->AddComponent<BoxCollider>()->SetSize(Vector3(4, 1, 2));
            else o->AddComponent<SphereCollider>()->SetRadius(0.5f);
            bodies.push_back(rb);
        }
    });
    engine.LoadScene(0);
    // Two seconds of frames, about 100 physics steps.
    for (int i = 0; i < 120; ++i) engine.RunFrame(1.0 / 60.0);
    std::vector<Vector3> out;
    // Copied out while the scene is alive; the bodies go when the engine does at the end of this
    // function.
    for (Rigidbody* rb : bodies) out.push_back(rb->GetPosition());
    return out;
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameBits) {
    Log::SetEcho(false);
    std::vector<Vector3> a = RunBusyScene();
    std::vector<Vector3> b = RunBusyScene();
    // Must hold before the bytes are compared, because the comparison reads the first list's
    // length from both.
    ASSERT_EQ(a.size(), b.size());
    // Compares bits and not values, so even 0 against -0 counts as a difference and no tolerance
    // can hide a drift.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3)), 0);
}

}  // namespace
}  // namespace engine
