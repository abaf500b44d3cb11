// The battle's simulation cost: one frame of the real battle scene with ten
// enemies in play, the escort flying and all 300 rounds of the ring sent out,
// headless (no rendering), after a warm-up that fills every pool and sees the
// first mission begin. Each frame one more round is fired into an enemy, taking
// turns, so contacts and their callbacks (damage, the hit mark, the round's
// removal) are part of the cost; the enemies are healed each frame so that none
// leaves the fight. Each second of the measured window the commander's radio is
// handed a call, as the mission director hands them (its routine, its voice and
// its log line). Reports the mean wall time of a frame and the heap
// allocations made per frame, counted by a replacement global operator new.
// Last line:
//   battle: frame_ms=<ms> allocs_per_frame=<n>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/storage/player_prefs.h"
#include "game/core/game_manager.h"
#include "game/flight/airplane.h"
#include "game/flight/bullet.h"
#include "game/flight/enemy_plane.h"
#include "game/flight/player.h"
#include "game/missions/game_missions.h"
#include "game/missions/radio_calls.h"
#include "game/scenes/scenes.h"

namespace {

std::atomic<long long> g_allocations{0};

void* CountedAlloc(std::size_t _size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(_size ? _size : 1)) return p;
    throw std::bad_alloc();
}

void* CountedAlignedAlloc(std::size_t _size, std::align_val_t _align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(_align);
    const std::size_t size = (_size + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
    throw std::bad_alloc();
}

// Long enough for the first mission to have begun and every pool to be warm.
constexpr int WARM_UP_FRAMES = 60 * 12;
constexpr int MEASURED_FRAMES = 60 * 6;
constexpr int RADIO_CALL_EVERY = 60;
// Far enough ahead of the target that the round's collider is on before it arrives.
constexpr float FIRING_RANGE = 150.0f;

// Sends every round of the ring out high above the fight, spread so that none
// meets another before it expires after 4 s.
void LaunchAllRounds(GameManager& _gm) {
    for (int i = 0; i < GameManager::BULLET_POOL_SIZE; ++i) {
        Bullet* round = _gm.GetBullet();
        const float angle = static_cast<float>(i) * 0.0209f;
        const engine::Vector3 dir(engine::Mathf::Sin(angle), 0.02f, engine::Mathf::Cos(angle));
        round->StartBullet(engine::Vector3(0, 3000.0f + static_cast<float>(i % 7) * 20.0f, 0), dir, engine::Vector3::zero(),
                           800.0f, i % 2 == 0);
    }
}

void KeepThePlayerFlying() {
    if (Player::Instance && Player::Instance->GetMyPlane()) Player::Instance->GetMyPlane()->health = 100.0f;
}

// Fires a player's round at the `_turn`-th enemy in play (counting round), from
// straight ahead of it.
void FireIntoAnEnemy(GameManager& _gm, int _turn) {
    const int inPlay = _gm.GetAirEnemyCount(false);
    if (inPlay == 0) return;
    int index = _turn % inPlay;
    for (EnemyPlane* enemy : engine::Live(_gm.enemyAirplaneCache)) {
        if (!enemy->GetGameObject().IsActiveSelf() || index-- > 0) continue;
        const engine::Transform& t = enemy->GetTransform();
        const engine::Vector3 muzzle = t.GetPosition() + t.Forward() * FIRING_RANGE;
        _gm.GetBullet()->StartBullet(muzzle, (t.GetPosition() - muzzle).Normalized(), engine::Vector3::zero(), 800.0f,
                                     true);
        return;
    }
}

// Heals the enemies in play; returns how many rounds had hit them since the last call.
int HealTheEnemies(GameManager& _gm) {
    int hits = 0;
    for (EnemyPlane* enemy : engine::Live(_gm.enemyAirplaneCache)) {
        if (!enemy->GetGameObject().IsActiveSelf()) continue;
        Airplane* plane = enemy->GetComponent<Airplane>();
        hits += static_cast<int>((Airplane::MAX_HEALTH - plane->health) / Bullet::DAMAGE + 0.5f);
        plane->health = Airplane::MAX_HEALTH;
    }
    return hits;
}

}  // namespace

void* operator new(std::size_t _size) { return CountedAlloc(_size); }
void* operator new[](std::size_t _size) { return CountedAlloc(_size); }
void* operator new(std::size_t _size, std::align_val_t _align) { return CountedAlignedAlloc(_size, _align); }
void* operator new[](std::size_t _size, std::align_val_t _align) { return CountedAlignedAlloc(_size, _align); }
void operator delete(void* _p) noexcept { std::free(_p); }
void operator delete[](void* _p) noexcept { std::free(_p); }
void operator delete(void* _p, std::size_t) noexcept { std::free(_p); }
void operator delete[](void* _p, std::size_t) noexcept { std::free(_p); }
void operator delete(void* _p, std::align_val_t) noexcept { std::free(_p); }
void operator delete[](void* _p, std::align_val_t) noexcept { std::free(_p); }
void operator delete(void* _p, std::size_t, std::align_val_t) noexcept { std::free(_p); }
void operator delete[](void* _p, std::size_t, std::align_val_t) noexcept { std::free(_p); }

int main() {
    using namespace engine;
    Log::SetEcho(false);
    Engine engine;
    Random::InitState(1);
    PlayerPrefs::UseMemory();
    PhysicsWorld physics;
    AudioSystem audio;
    PrefsSystem prefs;
    engine.AddSystem(&physics);
    engine.AddSystem(&audio);
    engine.AddSystem(&prefs);
    RegisterGameScenes(engine);
    InputState input;
    Input::BeginFrame(input);
    engine.LoadScene(2);

    GameManager* battle = nullptr;
    int fired = 0, hits = 0;
    auto frame = [&] {
        KeepThePlayerFlying();
        if (battle) {
            hits += HealTheEnemies(*battle);
            FireIntoAnEnemy(*battle, fired++);
        }
        Input::BeginFrame(input);
        engine.RunFrame(1.0 / 60.0);
    };
    frame();
    GameManager& gm = *GameManager::Instance;
    gm.SummonAirEnemy(GameManager::ENEMY_POOL_SIZE);
    gm.SummonEscortPlane();
    battle = &gm;
    // The warm-up flies a full ring once too, so the physics world has seen its
    // busiest sky before anything is counted.
    for (int i = 0; i < WARM_UP_FRAMES; ++i) frame();
    LaunchAllRounds(gm);
    for (int i = 0; i < 60; ++i) frame();
    LaunchAllRounds(gm);
    frame();

    HealTheEnemies(gm);
    fired = hits = 0;
    const int radioBefore = engine::Log::Count("[Radio] playing queue for fight");
    const long long allocationsBefore = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < MEASURED_FRAMES; ++i) {
        if (i % RADIO_CALL_EVERY == 0 && RadioCalls::Instance)
            RadioCalls::Instance->QueueRadioCall(GameMissions::MissionType::fight, (i / RADIO_CALL_EVERY) % 2 == 1, 0);
        frame();
    }
    const auto end = std::chrono::steady_clock::now();
    const long long allocations = g_allocations.load() - allocationsBefore;
    hits += HealTheEnemies(gm);

    int inPlay = 0, flying = 0;
    for (const Bullet* round : engine::Live(gm.bulletCache)) flying += round->GetGameObject().IsActiveSelf() ? 1 : 0;
    inPlay = gm.GetAirEnemyCount(false);
    const double frameMs = std::chrono::duration<double, std::milli>(end - start).count() / MEASURED_FRAMES;
    std::printf("enemies in play %d, rounds in flight at the end %d, fired into enemies %d, hits %d\n", inPlay, flying,
                fired, hits);
    std::printf("radio calls played in the window %d\n", engine::Log::Count("[Radio] playing queue for fight") - radioBefore);
    std::printf("battle: frame_ms=%.4f allocs_per_frame=%g\n", frameMs,
                static_cast<double>(allocations) / MEASURED_FRAMES);
    engine.UnloadScene();
    return 0;
}
