// Particle emitters on objects that a pool switches off and on: a disabled
// emitter stops and forgets its particles, so what comes back starts clean. In
// the game: an enemy shot down, removed and summoned again carries no smoke of
// its last death, and its next death whistles again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/game_fixture.h"

using namespace gametest;

namespace {

struct Switch {
    const char* name;
    std::function<void(ParticleSystem&, bool)> set;  // enables or disables the emitter one way
};

const Switch SWITCHES[] = {
    {"the component", [](ParticleSystem& _p, bool _on) { _p.SetEnabled(_on); }},
    {"its object", [](ParticleSystem& _p, bool _on) { _p.GetGameObject().SetActive(_on); }},
    {"its parent", [](ParticleSystem& _p, bool _on) { _p.GetTransform().GetParent()->GetGameObject().SetActive(_on); }},
};

}  // namespace

TEST(PooledEmitter, DisablingStopsAndClearsAndPlayOnAwakeStartsAgain) {
    Log::SetEcho(false);
    for (const Switch& way : SWITCHES)
        for (bool playOnAwake : {false, true}) {
            const std::string name = std::string(way.name) + (playOnAwake ? ", plays on awake" : ", played by hand");
            Engine engine;
            ParticleSystem* smoke = nullptr;
            engine.RegisterScene(0, [&](Scene& _s) {
                GameObject* parent = _s.CreateObject("Aircraft");
                smoke = _s.CreateObject("Smoke", &parent->GetTransform())->AddComponent<ParticleSystem>();
                smoke->playOnAwake = playOnAwake;
                smoke->emissionRate = 60.0f;
                smoke->startLifetime = 10.0f;
            });
            engine.LoadScene(0);
            smoke->Play();
            for (int i = 0; i < 30; ++i) engine.RunFrame(1.0 / 60.0);
            ASSERT_GT(smoke->GetParticleCount(), 0) << name;

            way.set(*smoke, false);
            EXPECT_FALSE(smoke->IsPlaying()) << name << ": a disabled emitter stops";
            EXPECT_EQ(smoke->GetParticleCount(), 0) << name << ": and drops its particles";

            way.set(*smoke, true);
            EXPECT_EQ(smoke->GetParticleCount(), 0) << name << ": it comes back with none of its old particles";
            EXPECT_EQ(smoke->IsPlaying(), playOnAwake) << name;
            engine.RunFrame(1.0 / 60.0);
            EXPECT_EQ(smoke->GetParticleCount() > 0, playOnAwake) << name << ": only playOnAwake starts it again";
            engine.UnloadScene();
        }
}

namespace {

// Brings one idle enemy into play and flies it for a frame.
EnemyPlane* SummonOne(TinyBattle& _b) {
    _b.Gm().SummonAirEnemy(1);
    _b.Frame();
    for (EnemyPlane* e : Live(_b.Gm().enemyAirplaneCache))
        if (e->GetGameObject().IsActiveSelf()) return e;
    return nullptr;
}

struct Death {
    bool whistled = false;
    bool smoked = false;
    bool removed = false;
};

// Shoots the aircraft down through the damage path and follows it until it is
// taken out of play (or a minute has passed).
Death ShootDown(TinyBattle& _b, Airplane& _plane) {
    while (_plane.health > 0.0f) _plane.ApplyDamage(25);
    Death d;
    AirplaneGraphics& graphics = *_plane.GetGraphics();
    for (int i = 0; i < 60 * 60 && !d.removed; ++i) {
        _b.Frame();
        d.whistled = d.whistled || graphics.whistleSound->IsPlaying();
        d.smoked = d.smoked || graphics.smokeParticle->IsPlaying();
        d.removed = !_plane.GetGameObject().IsActiveSelf();
    }
    return d;
}

}  // namespace

TEST(PooledEmitter, AnEnemySummonedAgainFliesCleanAndWhistlesAtItsNextDeath) {
    TinyBattle b;
    b.Start();
    EnemyPlane* enemy = SummonOne(b);
    ASSERT_NE(enemy, nullptr);
    Airplane& plane = *enemy->GetComponent<Airplane>();
    AirplaneGraphics& graphics = *plane.GetGraphics();

    const Death first = ShootDown(b, plane);
    ASSERT_TRUE(first.removed) << "the enemy fell, came to rest and left play";
    EXPECT_TRUE(first.whistled && first.smoked) << "a death whistles and smokes";

    ASSERT_EQ(SummonOne(b), enemy) << "the pool sends the same aircraft back";
    EXPECT_FALSE(graphics.smokeParticle->IsPlaying()) << "a fresh enemy trails no smoke";
    EXPECT_EQ(graphics.smokeParticle->GetParticleCount(), 0) << "nor any left over from its last death";

    const Death second = ShootDown(b, plane);
    EXPECT_TRUE(second.whistled) << "its next death plays the whistle";
    EXPECT_TRUE(second.smoked) << "and the smoke";
}
