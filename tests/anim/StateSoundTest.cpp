// The state behaviour that plays a clip each time its state is entered: one audio source of its
// own on the animator's object, routed through the mixer group it names.

#include <cstdint>
#include <fstream>
#include <vector>

#include "anim/AnimFixture.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Log.h"

namespace sd::test {
namespace {

// Writes a tone, a mixer and a controller to disk, so each test builds only its own Model. The
// bool Attack drives both directions: set, it takes Idle to Swing; cleared, it takes Swing back.
// Quiet has no transition in or out and its sound names no clip, so a test reaches it only through
// Play.
class StateSoundTest : public AnimTest {
protected:
    StateSoundTest() {
        RegisterAudioTypes();
        WriteTone("swing.wav");
        Write("mixer.json", R"({"type": "AudioMixer", "fields": {"groups": [
            {"name": "Master"}, {"name": "Other", "parent": "Master"}]}})");
        Write("still.anim.json", R"({"length": 0.2, "curves": []})");
        Write("swing.controller.json", R"({"type": "AnimatorController",
          "parameters": [{"name": "Attack", "type": "bool"}],
          "states": [
            {"name": "Idle", "clip": "still.anim.json",
             "transitions": [{"to": "Swing", "conditions": [{"parameter": "Attack", "mode": "if"}]}]},
            {"name": "Swing", "clip": "still.anim.json",
             "behaviours": [{"type": "StateSound", "fields": {"clip": "swing.wav", "volume": 0.7,
                             "mixer": "mixer.json", "outputGroup": "Other"}}],
             "transitions": [{"to": "Idle", "conditions": [{"parameter": "Attack", "mode": "ifNot"}]}]},
            {"name": "Quiet", "behaviours": [{"type": "StateSound"}]}]})");
    }
    // A tenth of a second of a quiet tone, 16-bit mono at 8 kHz.
    void WriteTone(const std::string& name) {
        // 800 samples at 8000 a second last 0.1 s. The sign flips every 8 samples, so one period
        // is 16 samples and the tone is a 500 Hz square wave.
        std::vector<std::int16_t> samples(800);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>((i % 16 < 8) ? 2000 : -2000);
        const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
        std::ofstream out(dir / name, std::ios::binary);
        // Both helpers write a value's bytes as they lie in memory. WAV fields are little-endian,
        // which is the order a little-endian host already has.
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // The RIFF size counts what follows its own 8 bytes: 36 bytes of remaining header plus the
        // samples, here 36 + 1600 = 1636.
        u32(36 + data);
        out.write("WAVEfmt ", 8);
        // The format chunk is 16 bytes: PCM, one channel, the sample rate, bytes per second (8000
        // * 2), bytes per sample frame and bits per sample. The byte rate and frame size must
        // change along with the others.
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(16000);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(data);
        out.write(reinterpret_cast<const char*>(samples.data()), data);
    }
    // Walks all components because GetComponent hands back a single one and could not reveal a
    // second source.
    static int Sources(GameObject* go) {
        int n = 0;
        for (const auto& c : go->Components())
            if (dynamic_cast<AudioSource*>(c.get()))
                ++n;
        return n;
    }
};

TEST_F(StateSoundTest, EachEntryPlaysFromOneSourceOfItsOwnOnTheMixerGroup) {
    // Opened before the assets load, so the last check also covers warnings logged while loading.
    log::Capture capture;
    GameObject* model = GameObject::Create("Model");
    auto* anim = model->AddComponent<Animator>();
    anim->controller = Assets::Load<RuntimeAnimatorController>("swing.controller.json");
    world.StepFrames(2);
    EXPECT_EQ(Sources(model), 0) << "nothing made before the state is entered";
    // Each pass enters Swing once and leaves it again. The asserts on the state matter: without
    // them a transition that never fired would leave fewer entries than the source count below is
    // meant to cover.
    for (int swing = 0; swing < 3; ++swing) {
        anim->SetBool("Attack", true);
        world.StepFrames(2);
        ASSERT_TRUE(anim->IsInState("Swing"));
        anim->SetBool("Attack", false);
        world.StepFrames(2);
        ASSERT_TRUE(anim->IsInState("Idle"));
    }
    ASSERT_EQ(Sources(model), 1) << "three entries, one source";
    auto* source = model->GetComponent<AudioSource>();
    EXPECT_EQ(source->outputGroup, "Other");
    ASSERT_NE(source->mixer, nullptr);
    // Compares pointers: the behaviour's mixer must be the very object that a load by name gives.
    EXPECT_EQ(source->mixer, Assets::Load<AudioMixer>("mixer.json"));
    EXPECT_FALSE(source->isPlaying()) << "a one-shot, not the source's own clip";
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Warning) << l.text;
}

TEST_F(StateSoundTest, AStateSoundWithoutAClipStaysSilentAndMakesNoSource) {
    GameObject* model = GameObject::Create("Model");
    auto* anim = model->AddComponent<Animator>();
    anim->controller = Assets::Load<RuntimeAnimatorController>("swing.controller.json");
    world.StepFrames(1);
    // No transition leads to Quiet, so the state is forced.
    anim->Play("Quiet");
    world.StepFrames(3);
    EXPECT_EQ(Sources(model), 0);
}

}  // namespace
}  // namespace sd::test
