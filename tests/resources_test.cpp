// Resources: the assets root, path refusal, WAV and Ogg decoding from files
// written into a temporary assets folder, damaged and missing files, clips
// still arriving, and the clip cache with unloading while a source still holds
// the clip.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The defaults describe one second of 16-bit mono PCM at 8000 Hz. Tests fill this with designated
// initializers, which must follow the order of the fields, so moving a field breaks the callers.
struct WavFormat {
    uint16_t format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint32_t frames = 8000;
    // Puts an unrelated chunk of odd size ahead of "fmt ", so a reader has to step over both the
    // chunk and its pad byte.
    bool junkChunkFirst = false;
    bool withData = true;
};

// Low byte first, as RIFF files need. Bits above the low 16 are dropped: 0x1234 is written as 34
// 12.
void PutU16(std::vector<uint8_t>& _out, uint32_t _v) {
    _out.push_back(static_cast<uint8_t>(_v));
    _out.push_back(static_cast<uint8_t>(_v >> 8));
}

void PutU32(std::vector<uint8_t>& _out, uint32_t _v) {
    PutU16(_out, _v & 0xFFFF);
    PutU16(_out, _v >> 16);
}

// Writes exactly four characters and no terminator, so a shorter tag needs its padding space, as
// in "fmt ".
void PutTag(std::vector<uint8_t>& _out, const char* _tag) {
    for (int i = 0; i < 4; ++i) _out.push_back(static_cast<uint8_t>(_tag[i]));
}

// Every sample of the data is the same byte pattern `_sample` (one sample's bytes).
std::vector<uint8_t> MakeWav(const WavFormat& _spec, const std::vector<uint8_t>& _sample) {
    // Without the junk chunk the "fmt " tag starts at offset 12 and its size field at offset 16,
    // which the damaged-file test overwrites. With zero frames the data size is the last four
    // bytes of the result, which the Ogg test relies on.
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The size is not known yet; it is patched in at the end.
    PutU32(out, 0);
    PutTag(out, "WAVE");
    if (_spec.junkChunkFirst) {
        PutTag(out, "LIST");
        PutU32(out, 3);  // odd size: a pad byte follows
        // The fourth byte is the padding and is not counted in the chunk size of 3.
        out.insert(out.end(), {'a', 'b', 'c', 0});
    }
    const bool extensible = _spec.format == 0xFFFE;
    PutTag(out, "fmt ");
    // The extensible form adds 24 bytes to the basic 16: a 2-byte extension size and the 22 bytes
    // it announces.
    PutU32(out, extensible ? 40 : 16);
    PutU16(out, _spec.format);
    PutU16(out, _spec.channels);
    PutU32(out, _spec.rate);
    // Bytes in one frame across all channels: stereo at 32 bits gives 2 * 32 / 8 = 8. The division
    // drops the remainder, so 12-bit mono gives 1, which is why that case passes a one-byte
    // sample.
    const uint32_t block = _spec.channels * _spec.bits / 8u;
    PutU32(out, _spec.rate * block);
    PutU16(out, block);
    PutU16(out, _spec.bits);
    if (extensible) {
        PutU16(out, 22);
        PutU16(out, _spec.bits);
        PutU32(out, 0);
        PutU16(out, 3);  // sub-format: float
        // Fills the 16-byte sub-format field; the format code in its first two bytes is the only
        // part that is set.
        out.insert(out.end(), 14, 0);
    }
    if (_spec.withData) {
        PutTag(out, "data");
        // The size comes from the format and not from `_sample`, so a caller that wants a
        // consistent file must pass bits / 8 bytes per sample.
        PutU32(out, _spec.frames * block);
        for (uint32_t i = 0; i < _spec.frames * _spec.channels; ++i) out.insert(out.end(), _sample.begin(), _sample.end());
    }
    // A RIFF size leaves out the tag and the size field themselves, hence the 8.
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riffSize, 4);
    return out;
}

std::vector<uint8_t> FloatBytes(float _f) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &_f, 4);
    return b;
}

// Each test gets its own engine and its own folder on disk, so clips and files of one test are not
// seen by the next.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // The process id keeps parallel runs apart, and the test name keeps tests of one run
        // apart.
        root_ = fs::temp_directory_path() / ("velmora_resources_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Opening an output stream does not create folders, so `sfx` must exist before the first
        // Write.
        fs::create_directories(root_ / "sfx");
        Resources::SetAssetsRoot(root_.string());
    }
    void TearDown() override {
        // Done here so that the flag is cleared even when a test stops at a failed assertion.
        Resources::SetAssetsArriving(false);
        // With an error code, a cleanup that fails does not throw out of the teardown.
        std::error_code error;
        fs::remove_all(root_, error);
    }

    // The stream is closed on return, so the bytes are in the file before the load that follows.
    void Write(const std::string& _relative, const std::vector<uint8_t>& _bytes) {
        std::ofstream file(root_ / _relative, std::ios::binary);
        file.write(reinterpret_cast<const char*>(_bytes.data()), static_cast<std::streamsize>(_bytes.size()));
    }

    Engine engine_;  // fresh resources for each test
    fs::path root_;
};

TEST_F(ResourcesTest, LoadsWavFormats) {
    // `sample` holds the file's bytes for one sample, `expected` the 16-bit value it must become,
    // and `length` is frames divided by rate.
    struct Case {
        const char* name;
        WavFormat format;
        std::vector<uint8_t> sample;
        int16_t expected;
        double length;
    };
    // Expected values: D2 04 is 0x04D2 = 1234; 0.5 * 32767 = 16383.5 is cut to 16383; -3.0 is
    // clipped to -1, giving -32767; unsigned 8-bit 192 is (192 - 128) * 256 = 16384; 24-bit
    // 0x123456 keeps its top 16 bits, 0x1234.
    const std::vector<Case> cases = {
        {"mono16", {.frames = 8000}, {0xD2, 0x04}, 1234, 1.0},
        {"stereo_float", {.format = 3, .channels = 2, .rate = 44100, .bits = 32, .frames = 22050}, FloatBytes(0.5f),
         16383, 0.5},
        {"float_clipped", {.format = 3, .bits = 32, .frames = 100}, FloatBytes(-3.0f), -32767, 0.0125},
        {"extensible_float", {.format = 0xFFFE, .channels = 2, .bits = 32, .frames = 4000}, FloatBytes(-0.5f), -16383,
         0.5},
        {"mono8", {.bits = 8, .frames = 2000, .junkChunkFirst = true}, {192}, 16384, 0.25},
        {"mono24", {.rate = 48000, .bits = 24, .frames = 12000}, {0x56, 0x34, 0x12}, 0x1234, 0.25},
        {"mono32", {.rate = 16000, .bits = 32, .frames = 64000}, {0, 0, 0x00, 0x80}, -32768, 4.0},
    };
    for (const Case& c : cases) {
        Write(std::string("sfx/") + c.name + ".wav", MakeWav(c.format, c.sample));
        const AudioClipPtr clip = Resources::LoadAudioClip(std::string("sfx/") + c.name);
        ASSERT_TRUE(clip);
        ASSERT_FALSE(clip->IsEmpty()) << c.name;
        // The clip is named after the last part of the path, without the folder.
        EXPECT_EQ(clip->GetName(), c.name);
        EXPECT_EQ(clip->GetChannels(), c.format.channels) << c.name;
        EXPECT_EQ(clip->GetFrequency(), static_cast<int>(c.format.rate)) << c.name;
        EXPECT_DOUBLE_EQ(clip->GetLengthPrecise(), c.length) << c.name;
        // All samples are equal, so the first and last together show that the conversion kept its
        // stride to the end of the data.
        EXPECT_EQ(clip->GetData().front(), c.expected) << c.name;
        EXPECT_EQ(clip->GetData().back(), c.expected) << c.name;
    }
    // Extra chunks and clipped floats are ordinary input and must not be logged.
    EXPECT_EQ(Log::Count("[Resources]"), 0);
}

TEST_F(ResourcesTest, LoadsOggVorbisMadeByOggenc) {
    // The encoder is an outside program, so the test is skipped where the shell cannot find it.
    if (std::system("command -v oggenc > /dev/null 2>&1") != 0) GTEST_SKIP() << "oggenc is not installed";
    std::vector<uint8_t> tone;
    // Zero frames gives a bare header; the samples are appended by hand because MakeWav can only
    // repeat one value.
    WavFormat format{.rate = 22050, .frames = 0};
    std::vector<uint8_t> wav = MakeWav(format, {});
    for (int i = 0; i < 22050; ++i) {
        const auto s = static_cast<int16_t>(10000.0 * std::sin(i * 0.1));
        wav.push_back(static_cast<uint8_t>(s));
        wav.push_back(static_cast<uint8_t>(s >> 8));
    }
    const uint32_t dataSize = 22050 * 2;
    // The data size sits directly before the samples, at 44144 - 44100 - 4 = 40, and still holds
    // the zero written for an empty chunk.
    std::memcpy(wav.data() + wav.size() - dataSize - 4, &dataSize, 4);
    const fs::path source = root_ / "tone_source.wav";
    Write("tone_source.wav", wav);
    const std::string command = "oggenc -Q -o '" + (root_ / "sfx/tone.ogg").string() + "' '" + source.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const AudioClipPtr clip = Resources::LoadAudioClip("sfx/tone");
    ASSERT_FALSE(clip->IsEmpty());
    EXPECT_EQ(clip->GetChannels(), 1);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    // The tolerance of 0.01 s is about 220 frames at this rate.
    EXPECT_NEAR(clip->GetLength(), 1.0f, 0.01f);

    // Both present: the WAV wins.
    Write("sfx/both.wav", MakeWav({.frames = 800}, {1, 0}));
    // The two files differ in rate, 8000 against 22050, so the frequency tells which one was
    // loaded.
    fs::copy_file(root_ / "sfx/tone.ogg", root_ / "sfx/both.ogg");
    EXPECT_EQ(Resources::LoadAudioClip("sfx/both")->GetFrequency(), 8000);

    // A cut-off Ogg stream is damaged, not a crash.
    std::ifstream in(root_ / "sfx/tone.ogg", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> flipped = bytes;
    // Ogg pages carry a checksum, so a single wrong bit in the middle can be noticed although the
    // headers are intact.
    flipped[flipped.size() / 2] ^= 0x40;
    Write("sfx/flipped.ogg", flipped);
    // The first page of a Vorbis stream takes 58 bytes, so 60 leaves the identification header and
    // almost nothing after it.
    bytes.resize(bytes.size() > 60 ? 60 : bytes.size() / 2);
    Write("sfx/cut.ogg", bytes);
    for (const char* name : {"cut", "flipped"}) {
        Log::Clear();
        EXPECT_TRUE(Resources::LoadAudioClip(std::string("sfx/") + name)->IsEmpty()) << name;
        EXPECT_EQ(Log::Count(std::string("[Resources] damaged audio file sfx/") + name + ".ogg"), 1) << name;
    }
}

TEST_F(ResourcesTest, DamagedFilesGiveAnEmptyClipAndOneLine) {
    std::vector<uint8_t> badFmtSize = MakeWav({}, {0, 0});
    // The two bytes make the size 65535, while the whole file has 44 + 16000 bytes.
    badFmtSize[16] = 0xFF;  // fmt chunk claims to run far past the end
    badFmtSize[17] = 0xFF;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The first rows break the container itself; the last four are well-formed chunks with a
    // channel count, bit depth or rate that the loader must turn down.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"garbage", std::vector<uint8_t>(300, 0x5A)},
        {"riff_only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"fmt_past_end", badFmtSize},
        {"no_data", MakeWav({.withData = false}, {})},
        {"three_channels", MakeWav({.channels = 3, .frames = 10}, {0, 0})},
        {"twelve_bits", MakeWav({.bits = 12, .frames = 10}, {0})},
        {"zero_rate", MakeWav({.rate = 0, .frames = 10}, {0, 0})},
        {"float64", MakeWav({.format = 3, .bits = 64, .frames = 10}, std::vector<uint8_t>(8, 0))},
    };
    for (const Case& c : cases) {
        Write(std::string("sfx/") + c.name + ".wav", c.bytes);
        Log::Clear();
        const AudioClipPtr clip = Resources::LoadAudioClip(std::string("sfx/") + c.name);
        // A failed load still returns a clip object, so callers can use the result without a null
        // check.
        ASSERT_TRUE(clip) << c.name;
        EXPECT_TRUE(clip->IsEmpty()) << c.name;
        EXPECT_EQ(clip->GetLength(), 0.0f) << c.name;
        EXPECT_EQ(Log::Count("[Resources] damaged audio file sfx/" + std::string(c.name) + ".wav"), 1) << c.name;
        // Counts every line in the log, so a second message about the same file would fail here.
        EXPECT_EQ(Log::Lines().size(), 1u) << c.name;
    }

    // A data chunk cut short keeps the whole frames that are there.
    std::vector<uint8_t> cut = MakeWav({.frames = 100}, {1, 0});
    // Of 200 data bytes 149 are left: 74 whole samples and one odd byte, which is dropped. The
    // chunk header still claims 200.
    cut.resize(cut.size() - 51);
    Write("sfx/cut.wav", cut);
    EXPECT_EQ(Resources::LoadAudioClip("sfx/cut")->GetSampleCount(), 74);
}

TEST_F(ResourcesTest, MissingAndRefusedPaths) {
    EXPECT_TRUE(Resources::LoadAudioClip("voice-acts/en/radio_call_fight_9")->IsEmpty());
    EXPECT_EQ(Log::Count("[Resources] audio clip not found: voice-acts/en/radio_call_fight_9"), 1);

    // A real file just outside the root must stay out of reach.
    Write("sfx/inside.wav", MakeWav({.frames = 80}, {0, 0}));
    // The file really exists and is a valid WAV, so a path check that let it through would yield a
    // clip with samples and fail the test.
    const fs::path outside = root_.parent_path() / (root_.filename().string() + "_secret.wav");
    fs::copy_file(root_ / "sfx/inside.wav", outside, fs::copy_options::overwrite_existing);
    const std::string escape = "../" + root_.filename().string() + "_secret";
    // The forms are a leading parent step, one parent step too many after a real folder, an
    // absolute path, backslashes as separators, and an empty path.
    for (const std::string& path : {escape, "sfx/../../" + root_.filename().string() + "_secret",
                                    std::string("/etc/passwd"), std::string("sfx\\..\\..\\x"), std::string()}) {
        Log::Clear();
        EXPECT_TRUE(Resources::LoadAudioClip(path)->IsEmpty()) << path;
        EXPECT_EQ(Log::Count("[Resources] refused a path outside the assets folder"), 1) << path;
        EXPECT_EQ(Log::Lines().size(), 1u) << path;
        EXPECT_EQ(Resources::ResolvePath(path), "") << path;
    }
    // It lies beside the root, where the teardown does not clean up.
    fs::remove(outside);
    EXPECT_FALSE(Resources::LoadAudioClip("sfx/./inside")->IsEmpty()) << "a harmless dot component is fine";
    // Two dots inside a name are not a parent step. The file does not exist, so resolving a path
    // does not depend on it being there.
    EXPECT_EQ(Resources::ResolvePath("fonts/a..b.ttf"), root_.string() + "/fonts/a..b.ttf");
}

// While the late files are on their way a clip not found is only late: no
// line, and the same path is found once its file is there; after they have
// all arrived, a clip not found is missing again.
TEST_F(ResourcesTest, AClipStillArrivingIsNotMissing) {
    EXPECT_FALSE(Resources::AreAssetsArriving()) << "a program starts with every asset in place";
    Resources::SetAssetsArriving(true);
    EXPECT_TRUE(Resources::LoadAudioClip("sfx/late")->IsEmpty());
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front();

    Write("sfx/late.wav", MakeWav({.frames = 800}, {0, 0}));
    // The same path now loads, so the empty result given before must not have been kept in the
    // cache.
    EXPECT_FLOAT_EQ(Resources::LoadAudioClip("sfx/late")->GetLength(), 0.1f);

    // The plain function with 0 must clear the same flag that SetAssetsArriving set.
    velmora_set_assets_arriving(0);
    EXPECT_FALSE(Resources::AreAssetsArriving());
    EXPECT_EQ(Log::Count("[Resources] no more assets are on their way"), 1);
    EXPECT_TRUE(Resources::LoadAudioClip("sfx/never")->IsEmpty());
    EXPECT_EQ(Log::Count("[Resources] audio clip not found: sfx/never"), 1);
}

TEST_F(ResourcesTest, AssetsRootDefaults) {
    // An empty root drops the one from SetUp and brings the default lookup back.
    Resources::SetAssetsRoot("");
    const char* saved = std::getenv("VELMORA_ASSETS");
    // Copied because changing the environment may invalidate the pointer; afterwards `saved`
    // serves only as a was-it-set flag.
    const std::string savedValue = saved ? saved : "";
    setenv("VELMORA_ASSETS", "/tmp/velmora-elsewhere", 1);
    EXPECT_EQ(Resources::GetAssetsRoot(), "/tmp/velmora-elsewhere");

    unsetenv("VELMORA_ASSETS");
    Resources::SetAssetsRoot("");
    // On Linux this link names the running program, and the last default is the `assets` folder
    // beside it.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(Resources::GetAssetsRoot(), (exe.parent_path() / "assets").string());
    if (saved) setenv("VELMORA_ASSETS", savedValue.c_str(), 1);

    Resources::SetAssetsRoot("/opt/game/assets");
    EXPECT_EQ(Resources::GetAssetsRoot(), "/opt/game/assets") << "an explicit root wins";
    EXPECT_EQ(Resources::ResolvePath("fonts/a.ttf"), "/opt/game/assets/fonts/a.ttf");
}

TEST_F(ResourcesTest, UnloadWhileASourceHoldsTheClip) {
    Engine& engine = engine_;
    // A local, so it is destroyed before the fixture's engine.
    AudioSystem audio;
    engine.AddSystem(&audio);
    // Two seconds of sound, so playback cannot end by itself during the few frames run here.
    Write("sfx/engine.wav", MakeWav({.frames = 16000}, {0x10, 0}));
    // Later counts are compared with this one, so clips that were already loaded do not matter.
    const int loadedBefore = Resources::GetLoadedClipCount();
    const AudioClipPtr first = Resources::LoadAudioClip("sfx/engine");
    EXPECT_EQ(Resources::LoadAudioClip("sfx/engine"), first) << "a loaded path gives the same clip";
    EXPECT_EQ(Resources::GetLoadedClipCount(), loadedBefore + 1);

    AudioSource* source = nullptr;
    engine.RegisterScene(0, [&](Scene& _scene) { source = _scene.CreateObject("Music")->AddComponent<AudioSource>(); });
    engine.LoadScene(0);
    source->SetClip(first);
    // The clip is held both as the main clip and as a one-shot, so the unload has to deal with
    // both uses.
    source->PlayOneShot(first);
    source->Play();
    engine.RunFrame(1.0 / 60.0);
    ASSERT_TRUE(source->IsPlaying());

    Resources::UnloadAudioClip(first);
    EXPECT_TRUE(first->IsEmpty()) << "unloading frees the samples";
    EXPECT_EQ(Resources::GetLoadedClipCount(), loadedBefore);
    // Checked before another frame runs: the source must fall silent at once, while its one-shot
    // is only checked after the next frame.
    EXPECT_FALSE(source->IsPlaying()) << "a source holding an unloaded clip is silent";
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(source->GetOneShotCount(), 0);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetClip(), first) << "the source still holds a valid, empty clip";

    // A new object is made because the old clip was emptied and is still held by the source and by
    // this test.
    const AudioClipPtr second = Resources::LoadAudioClip("sfx/engine");
    EXPECT_NE(second, first) << "loading after an unload reads the file again";
    EXPECT_EQ(second->GetLength(), 2.0f);
    source->SetClip(second);
    source->Play();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(source->IsPlaying());
    Resources::UnloadAudioClip(second);
}

}  // namespace
