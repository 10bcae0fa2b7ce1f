/*
 * Checks clip loading, mixer levels and playback timing against sound files and a mixer
 * description that are written to a temporary folder for each test. The fixture points the asset
 * roots at that folder and adds the audio system to a world with a fixed step of 0.02 s, so play
 * positions can be worked out from the number of frames. Tests build sources through the fixture,
 * change a mixer level or start a sound, step the world, and then read the volume or time back
 * from the source. A level change is followed by a step before the volume is read.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "support/MediaWriter.h"

namespace sd::test {
namespace {

/// A mono 16-bit sine tone as a WAV file.
void WriteSineWav(const std::filesystem::path& file, float seconds, int rate = 22050,
                  float hz = 440.0f) {
    // Half a second at 22050 Hz gives 11025 frames, and so 22050 bytes of 16-bit data.
    auto frames = static_cast<std::uint32_t>(seconds * static_cast<float>(rate));
    std::uint32_t dataBytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    // The integers go out in the machine's own byte order, which matches the little-endian WAV
    // format only on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header make 36, plus the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second: one mono frame is 2 bytes, the same 2 that follows as the block size.
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(8000.0 * std::sin(2.0 * M_PI * hz * i / rate))));
}

/// A mono sine tone as an Ogg Vorbis file, through FFmpeg's Vorbis encoder. False when this
/// FFmpeg has none.
bool WriteSineOgg(const std::filesystem::path& file, float seconds, int rate = 22050) {
    // libvorbis is preferred; any other Vorbis encoder found by id is treated as the native one,
    // which FFmpeg opens only with experimental compliance allowed.
    const AVCodec* codec = avcodec_find_encoder_by_name("libvorbis");
    bool native = codec == nullptr;
    if (native)
        codec = avcodec_find_encoder(AV_CODEC_ID_VORBIS);
    MediaWriter w;
    bool ok = w.Open(file, "ogg", codec, [&](AVCodecContext* c) {
        c->sample_rate = rate;
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&c->ch_layout, 1);
        c->bit_rate = 64000;
        c->time_base = AVRational{1, rate};
        if (native)
            c->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    });
    AVFrame* frame = w.Frame();
    // The frame is touched only after a successful open; otherwise the size stays 0 and the loop
    // below never runs.
    const int frameSize = ok ? frame->nb_samples : 0;
    int total = static_cast<int>(seconds * static_cast<float>(rate));
    for (int at = 0; ok && at < total; at += frameSize) {
        // The encoder may still hold a reference to the buffer sent last, so it must be made
        // writable before new samples go in.
        ok = av_frame_make_writable(frame) >= 0;
        // The last frame is cut to what is left: with 11025 samples and frames of 1024, ten full
        // ones are followed by one of 785.
        frame->nb_samples = std::min(frameSize, total - at);
        auto* samples = reinterpret_cast<float*>(frame->data[0]);
        for (int i = 0; i < frame->nb_samples; ++i)
            samples[i] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * (at + i) / rate));
        // The time base is one sample, so the timestamp is simply the index of the frame's first
        // sample.
        frame->pts = at;
        ok = ok && w.Send(frame);
    }
    return ok && w.Finish();
}

const char* kMixer = R"({"type": "AudioMixer", "fields": {"groups": [
    {"name": "Master"},
    {"name": "Music", "parent": "Master", "volume": 0, "exposedAs": "Music"},
    {"name": "Other", "parent": "Master", "volume": -6, "exposedAs": "Other"}]}})";

class AudioTest : public ::testing::Test {
protected:
    // The dummy SDL driver lets the tests run without a sound device; the final 0 of setenv keeps
    // a driver already chosen in the environment.
    AudioTest() : world(WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f}) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        RegisterCoreTypes();
        RegisterAudioTypes();
        world.Scenes().CreateScene("Test");
        world.AddSystem(&audio);
        // The process id separates test processes running side by side, and the counter separates
        // fixtures within one process.
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("sd-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        WriteSineWav(dir / "tone.wav", 0.5f);
        std::ofstream(dir / "game.mixer.json") << kMixer;
        // Every test uses the same asset names in a different folder, so clips cached under those
        // names must not carry over.
        Assets::ClearCache();
        Assets::SetRoots({dir});
    }
    ~AudioTest() override {
        // The world holds a pointer to the audio member, which is destroyed before the world
        // because it is declared after it; it has to be taken out first.
        world.RemoveSystem(&audio);
        Assets::ClearCache();
        // With an error code, a failed cleanup does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    AudioSource* MakeSource(const std::string& group) {
        auto* s = GameObject::Create("Sound")->AddComponent<AudioSource>();
        s->clip = Assets::Load<AudioClip>("tone.wav");
        s->mixer = Assets::Load<AudioMixer>("game.mixer.json");
        s->outputGroup = group;
        return s;
    }

    World world;
    AudioSystem audio;
    std::filesystem::path dir;
};

TEST_F(AudioTest, WavAndOggClipsReportTheirLength) {
    auto wav = Assets::Load<AudioClip>("tone.wav");
    ASSERT_NE(wav, nullptr);
    EXPECT_NEAR(wav->length, 0.5f, 0.005f);
    if (!WriteSineOgg(dir / "tone.ogg", 0.5f))
        GTEST_SKIP() << "this FFmpeg has no Vorbis encoder";
    auto ogg = Assets::Load<AudioClip>("tone.ogg");
    ASSERT_NE(ogg, nullptr);
    EXPECT_NEAR(ogg->length, 0.5f, 0.03f);
}

TEST_F(AudioTest, GroupAtMinus80IsSilentAndRestoringTheLevelRestoresTheVolume) {
    auto mixer = Assets::Load<AudioMixer>("game.mixer.json");
    ASSERT_NE(mixer, nullptr);
    float designed = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("Other", designed));
    EXPECT_FLOAT_EQ(designed, -6.0f);

    AudioSource* other = MakeSource("Other");
    AudioSource* music = MakeSource("Music");
    for (AudioSource* s : {other, music}) {
        s->loop = true;
        s->volume = 0.5f;
        s->Play();
    }
    // -6 dB is a factor of about 0.501, so the source's 0.5 comes out near 0.251.
    const float expected = 0.5f * std::pow(10.0f, -6.0f / 20.0f);
    world.StepFrames(1);
    EXPECT_NEAR(other->OutputVolume(), expected, 1.0f / 128.0f);

    // By the formula above -80 dB would still leave a factor of 0.0001; the test wants exactly 0.
    EXPECT_TRUE(mixer->SetFloat("Other", AudioMixer::kSilentDb));
    world.StepFrames(1);
    EXPECT_EQ(other->OutputVolume(), 0.0f);
    EXPECT_TRUE(other->isPlaying());  // silenced, not stopped
    EXPECT_NEAR(music->OutputVolume(), 0.5f, 1.0f / 128.0f);

    EXPECT_TRUE(mixer->SetFloat("Other", designed));
    world.StepFrames(1);
    EXPECT_NEAR(other->OutputVolume(), expected, 1.0f / 128.0f);

    log::Capture cap;
    // A failed read must leave the caller's value alone, and the two failed calls together may log
    // only one warning.
    float untouched = 3.0f;
    EXPECT_FALSE(mixer->GetFloat("Voice", untouched));
    EXPECT_FALSE(mixer->SetFloat("Voice", 0.0f));
    EXPECT_EQ(untouched, 3.0f);
    EXPECT_EQ(cap.Count(log::Level::Warning, "'Voice'"), 1);
}

TEST_F(AudioTest, TheDesignedLevelStaysBesideTheOneSetAndSetsAreLogged) {
    auto mixer = Assets::Load<AudioMixer>("game.mixer.json");
    ASSERT_NE(mixer, nullptr);
    log::Level before = log::GetLevel();
    log::SetLevel(log::Level::Debug);
    log::Capture cap;
    EXPECT_TRUE(mixer->SetFloat("Other", AudioMixer::kSilentDb));
    // The level is put back before the assertions, since a failing ASSERT leaves the test at once.
    log::SetLevel(before);
    EXPECT_EQ(cap.Count(log::Level::Debug, "Mixer game.mixer: Other = -80 dB"), 1);
    float now = 0.0f, designed = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("Other", now));
    ASSERT_TRUE(mixer->GetDesignedFloat("Other", designed));
    EXPECT_EQ(now, -80.0f);
    EXPECT_EQ(designed, -6.0f);
    EXPECT_EQ(mixer->Gain("Other"), 0.0f);
}

TEST_F(AudioTest, PlayPositionAdvancesAndReachesTheClipLength) {
    struct Case {
        float pitch;
        bool loop;
        int framesToEnd;  // 0.5 s of clip at 0.02 s per frame
    };
    // 0.5 s at 0.02 s a frame takes 25 frames; at double pitch each frame plays 0.04 s, so 12.5 is
    // rounded up to 13.
    for (Case c : {Case{1.0f, false, 25}, Case{2.0f, false, 13}, Case{1.0f, true, 25}}) {
        AudioSource* s = MakeSource("Other");
        s->pitch = c.pitch;
        s->loop = c.loop;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->time(), 0.0f);
        world.StepFrames(5);
        EXPECT_NEAR(s->time(), 0.1f * c.pitch, 1e-4f) << c.pitch;
        world.StepFrames(c.framesToEnd - 5);
        if (c.loop) {
            EXPECT_TRUE(s->isPlaying());
            EXPECT_LT(s->time(), 0.05f);  // wrapped round to the start
        } else {
            EXPECT_FALSE(s->isPlaying()) << c.pitch;
            // A clip that ran out keeps its time at the end; only the Stop below sets it back to
            // 0.
            EXPECT_FLOAT_EQ(s->time(), s->clip->length) << c.pitch;
        }
        s->Stop();
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->time(), 0.0f);
    }
}

TEST_F(AudioTest, OneShotPlaysOverTheClipWithoutStoppingIt) {
    AudioSource* s = MakeSource("Other");
    s->loop = true;
    s->Play();
    world.StepFrames(3);
    s->PlayOneShot(Assets::Load<AudioClip>("tone.wav"));
    world.StepFrames(3);
    EXPECT_TRUE(s->isPlaying());
    // Three frames before the one-shot and three after make 6 * 0.02 = 0.12 s, so the looping clip
    // was not restarted.
    EXPECT_NEAR(s->time(), 0.12f, 1e-4f);
}

TEST_F(AudioTest, UnreadableClipIsLoggedWithItsPathAndTheSourceStaysSilent) {
    std::ofstream(dir / "broken.wav") << "not a sound at all";
    // One file exists but holds no sound, the other does not exist; both must fail in the same
    // way.
    for (const char* path : {"broken.wav", "missing.ogg"}) {
        log::Capture cap;
        EXPECT_EQ(Assets::Load<AudioClip>(path), nullptr);
        EXPECT_EQ(cap.Count(log::Level::Error, path), 1) << path;
        AudioSource* s = MakeSource("Other");
        s->clip = Assets::Load<AudioClip>(path);
        s->Play();
        world.StepFrames(3);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->time(), 0.0f);
    }
}

}  // namespace
}  // namespace sd::test
