// Work a scene's load does so that the frames of play need not: every shader
// compiled on the GPU device, every loaded clip copied to the sound device
// before it is first played.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/audio_device.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/resources/resources.h"
#include "tests/game_fixture.h"

using namespace gametest;

namespace {

// Remembers which clips it was given ahead of play, and which ones it was
// asked to start without having them.
class RecordingAudioDevice : public NullAudioDevice {
public:
    std::set<uint64_t>* prepared = nullptr;
    int* startedUnprepared = nullptr;
    void PrepareClip(const AudioClip& _clip) override { prepared->insert(_clip.GetId()); }
    VoiceId StartVoice(const AudioClip& _clip, double, const VoiceParams&) override {
        if (!prepared->count(_clip.GetId())) ++*startedUnprepared;
        return 1;
    }
};

}  // namespace

TEST(WarmUp, ASceneLoadCompilesEveryShaderBeforeItsFirstFrame) {
    Log::SetEcho(false);
    Engine engine;
    Renderer renderer;
    engine.AddSystem(&renderer);
    engine.RegisterScene(0, [](Scene& _s) {
        ShaderDesc late;
        late.name = "Test/RegisteredByTheScene";
        late.fragmentSource = "out vec4 color; void main() { color = vec4(1.0); }";
        Shader::Register(late);
        _s.CreateObject("Camera")->AddComponent<Camera>();
    });
    engine.LoadScene(0);
    const std::vector<std::string> names = Shader::GetNames();
    ASSERT_GT(names.size(), 1u);
    for (const std::string& name : names)
        EXPECT_TRUE(Shader::FindRegistered(name)->gpuTried) << name << " was left to compile at its first use";
}

TEST(WarmUp, ClipsLoadedWithTheSceneReachTheSoundDeviceBeforeTheyPlay) {
    Log::SetEcho(false);
    AssetsFolder assets("warm_up", {"sounds"});
    assets.Write("sounds/splash.wav", SilentWav(0.5));
    std::set<uint64_t> prepared;
    int startedUnprepared = 0;
    auto device = std::make_unique<RecordingAudioDevice>();
    device->prepared = &prepared;
    device->startedUnprepared = &startedUnprepared;
    Engine engine;
    AudioSystem audio(std::move(device));
    engine.AddSystem(&audio);
    Resources::SetAssetsRoot(assets.Path());
    AudioSource* source = nullptr;
    engine.RegisterScene(0, [&source](Scene& _s) {
        source = _s.CreateObject("Splash")->AddComponent<AudioSource>();
        source->SetClip(Resources::LoadAudioClip("sounds/splash"));
    });
    engine.LoadScene(0);
    engine.RunFrame(1.0 / 60.0);
    ASSERT_FALSE(source->GetClip()->IsEmpty());
    EXPECT_EQ(prepared.count(source->GetClip()->GetId()), 1u);
    source->PlayOneShot(source->GetClip());
    source->Play();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(startedUnprepared, 0);
    EXPECT_TRUE(source->IsPlaying());
}
