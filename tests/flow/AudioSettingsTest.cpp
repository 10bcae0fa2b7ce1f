/*
 * Checks how sound objects choose and play clips, and how the music, sound and vibration settings
 * travel through the main script to the mixer, the haptics and the stored preferences. The fixture
 * steps a world with an audio system and builds sounds from scene text, so their fields are filled
 * by the scene loader. Tests change a setting on the main script or on the panel bound to it, then
 * read it back from the mixer level, the save data or the preference keys. A channel that is off
 * sits at -80 dB; one that is on sits at its designed level.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/AudioHelper.h"
#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "flow/SettingsUI.h"
#include "persistence/SLS.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/haptics/Haptics.h"
#include "platform/math/Math.h"
#include "platform/prefs/PrefStore.h"

namespace sd::flow {
namespace {

using persistence::SLS;

class Pulses final : public HapticsBackend {
public:
    // Counts only what reaches the backend, so a pulse dropped before it leaves the count as it
    // was.
    void Play(HapticPulse) override { ++count; }
    int count = 0;
};

// A world stepping 1/32 s frames (sums stay exact), three silent clips of 0.25 s as assets,
// a main script holding a mixer with "Music" designed at -6 dB and "Other" at 0 dB.
class AudioSettingsTest : public ::testing::Test {
protected:
    AudioSettingsTest()
        : world(WorldSettings{.fixedFrameTime = 0.03125f, .fixedDeltaTime = 0.03125f}) {
        // Registration comes before any scene text is loaded, because the text names its
        // components by type.
        RegisterCoreTypes();
        RegisterAudioTypes();
        RegisterFlowTypes();
        PrefStore::SetCurrent(PrefStore::CreateInMemory());
        SLS::ResetForTests();
        world.AddSystem(&audio);
        // Putting the clips in the asset cache under these paths lets scene text find them without
        // files on disk. It finds these same objects, so tests can compare the pointers.
        for (int i = 0; i < 3; ++i) {
            auto clip = std::make_shared<AudioClip>();
            clip->length = 0.25f;
            clip->name = "clip" + std::to_string(i);
            clips.push_back(clip);
            Assets::Put("sfx/clip" + std::to_string(i) + ".wav", clip);
        }
        mixer->name = "GameMixer";
        mixer->groups = {{"Master", "", 0.0f, ""},
                         {"Music", "Master", -6.0f, "Music"},
                         {"Other", "Master", 0.0f, "Other"}};
        // The script works on the same mixer object, so Level() reads back what the script has
        // set.
        main->Mixer = mixer;
        Haptics::Instance().SetBackend(pulses);
    }
    ~AudioSettingsTest() override {
        Haptics::Instance().SetBackend(nullptr);
        // A test may have switched vibration off, and the haptics object outlives the fixture.
        Haptics::Instance().SetEnabled(true);
        // audio is declared after world and so destroyed before it. Left registered, it would
        // leave the world holding a pointer to a dead system.
        world.RemoveSystem(&audio);
        Assets::ClearCache();
        SLS::ResetForTests();
        PrefStore::SetCurrent(nullptr);
    }
    float Level(const char* channel) {
        // 1 is a level that no test expects, so a failed lookup cannot pass for a real one.
        float db = 1.0f;
        EXPECT_TRUE(mixer->GetFloat(channel, db));
        return db;
    }
    // One sound object: its source fields and its helper fields as scene data.
    AudioHelper* MakeSound(const std::string& source, const std::string& helper) {
        // Both arguments are pasted in as raw JSON members, so a caller joining several must add
        // the commas. An empty argument leaves the component's fields at their defaults.
        Scene* s = world.Scenes().LoadSceneFromText(
            R"({"objects": [{"name": "Sound", "components": [{"type": "AudioSource", "fields": {)" +
            source + R"(}}, {"type": "AudioHelper", "fields": {)" + helper + "}}]}]}");
        // The scene owns the component; the pointer is good only while that scene stays loaded.
        return s ? s->GetRootGameObjects().at(0)->GetComponent<AudioHelper>() : nullptr;
    }

    World world;
    AudioSystem audio;
    std::vector<std::shared_ptr<AudioClip>> clips;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
    // Created directly and not by a scene, so a test decides when Start() runs and can change
    // settings before it.
    std::unique_ptr<MainScript> main = std::make_unique<MainScript>();
    std::shared_ptr<Pulses> pulses = std::make_shared<Pulses>();
};

constexpr const char* kThreeClips =
    R"("audioClips": ["sfx/clip0.wav", "sfx/clip1.wav", "sfx/clip2.wav"])";

TEST_F(AudioSettingsTest, OrderPlaysFromClipOneAndWrapsRandomStaysInRange) {
    AudioHelper* order = MakeSound("", kThreeClips);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->audioSource->clip, clips[0]);  // the source starts with clip 0
    // Play() steps to the next clip before it plays: from 0 to 1, then 2, round to 0, then 1
    // again.
    std::vector<int> played;
    for (int i = 0; i < 4; ++i) {
        order->Play();
        played.push_back(order->currentIndex);
        EXPECT_EQ(order->audioSource->clip, clips[order->currentIndex]);
        EXPECT_TRUE(order->audioSource->isPlaying());
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 0, 1}));

    // With a single clip the next index wraps straight back to 0.
    AudioHelper* single = MakeSound("", R"("audioClips": ["sfx/clip2.wav"])");
    single->Play();
    EXPECT_EQ(single->currentIndex, 0);

    // A fixed seed makes the draws the same on each run.
    Random::Seed(7);
    AudioHelper* random =
        MakeSound("", std::string(kThreeClips) + R"(, "clipsCycleType": "Random")");
    bool repeated = false;
    for (int i = 0, last = -1; i < 40; ++i) {
        random->NextClip();
        ASSERT_GE(random->currentIndex, 0);
        ASSERT_LT(random->currentIndex, 3);
        // Random choice may give the same clip twice in a row, and 40 draws must show it. last
        // begins at -1, so the first draw cannot count as a repeat.
        repeated = repeated || random->currentIndex == last;
        last = random->currentIndex;
    }
    EXPECT_TRUE(repeated);
}

TEST_F(AudioSettingsTest, WithoutClipsOrASourceASoundLogsOnceAndStaysSilent) {
    // Opened before the load, because the error is logged while the object is being set up.
    log::Capture capture;
    AudioHelper* none = MakeSound("", "");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(capture.Count(log::Level::Error, "No audio clips in AudioHelper and AudioSource!"),
              1);
    none->Play();
    none->NextClip();
    EXPECT_FALSE(none->audioSource->isPlaying());
    EXPECT_EQ(none->currentIndex, 0);

    // A helper without clips of its own takes the one on its source as its whole list.
    AudioHelper* fromSource = MakeSound(R"("clip": "sfx/clip1.wav")", "");
    ASSERT_EQ(fromSource->audioClips.size(), 1u);
    EXPECT_EQ(fromSource->audioClips[0], clips[1]);

    // Written out here because MakeSound always adds an AudioSource.
    Scene* s = world.Scenes().LoadSceneFromText(
        R"({"objects": [{"name": "Lonely", "components": [{"type": "AudioHelper", "fields": {)" +
        std::string(kThreeClips) + "}}]}]}");
    AudioHelper* lonely = s->GetRootGameObjects().at(0)->GetComponent<AudioHelper>();
    EXPECT_EQ(capture.Count(log::Level::Error, "AudioHelper on 'Lonely' has no AudioSource"), 1);
    lonely->Play();
    // One error for each of the two faulty objects, so the Play() and NextClip() calls added none.
    EXPECT_EQ(capture.CountLevel(log::Level::Error), 2);
}

TEST_F(AudioSettingsTest, ALoopingSoundStartsOnCreationAndFollowsAFinishedClipWithTheNext) {
    AudioHelper* music =
        MakeSound(R"("playOnAwake": true)", std::string(kThreeClips) + R"(, "loop": true)");
    ASSERT_NE(music, nullptr);
    world.StepFrames(1);
    EXPECT_TRUE(music->audioSource->isPlaying());
    EXPECT_EQ(music->audioSource->clip, clips[0]);
    // Eleven frames have now run. Clip 0 lasts 8 of them and clip 1 would end at about 16, so clip
    // 1 is still playing.
    world.StepFrames(10);  // 0.34 s: clip 0 ended and clip 1 began
    EXPECT_EQ(music->audioSource->clip, clips[1]);
    EXPECT_TRUE(music->audioSource->isPlaying());
    // The position has started again with the new clip; carried on from the old one it would be
    // about 0.34.
    EXPECT_LT(music->audioSource->time(), 0.25f);
}

TEST_F(AudioSettingsTest, StartUpUsesTheDesignedLevelsEvenAfterAnEarlierSet) {
    // Music was saved off and a setting reached the mixer before start-up.
    SLS::Data().MusicActive.Value(false);
    // Puts the channel at -80 dB before Start() has looked at the mixer.
    main->SetMusicActive(false);
    EXPECT_EQ(Level("Music"), -80.0f);
    main->Start();
    // The level for "on" must come from the design, not from the -80 dB in force by now. Taken
    // from the latter, switching music on would leave it silent.
    EXPECT_EQ(AudioHelper::MaxMusicVolume, -6.0f);
    EXPECT_EQ(Level("Music"), -80.0f);
    EXPECT_EQ(Level("Other"), 0.0f);
    main->SetMusicActive(true);
    EXPECT_EQ(Level("Music"), -6.0f);
    // Key "10" holds the music setting and "11" the other sounds, as 1 or 0. The fallback of -1
    // shows up a key that was never written.
    EXPECT_EQ(PrefStore::Current().GetInt("10", -1), 1);

    main->SetAllSoundActive(false);
    EXPECT_EQ(Level("Music"), -80.0f);
    EXPECT_EQ(Level("Other"), -80.0f);
    EXPECT_EQ(PrefStore::Current().GetInt("10", -1), 0);
    EXPECT_EQ(PrefStore::Current().GetInt("11", -1), 0);
}

TEST_F(AudioSettingsTest, AMixerWithoutAChannelIsOneErrorLineAndTheSettingIsStillStored) {
    mixer->groups.pop_back();  // no "Other"
    log::Capture capture;
    main->Start();
    main->SetOtherSoundActive(false);
    // The count spans both start-up and the change, so the missing channel may be reported only
    // once between them.
    EXPECT_EQ(capture.CountLevel(log::Level::Error), 1);
    EXPECT_EQ(capture.Count("Mixer GameMixer has no exposed level \"Other\""), 1);
    EXPECT_FALSE(SLS::Data().OtherSoundActive.Value());
    main->Mixer.reset();
    main->SetMusicActive(false);  // no mixer at all: stored, nothing else
    EXPECT_FALSE(SLS::Data().MusicActive.Value());
}

// The panel in its own scene reaches the main script through "instanceOf" bindings.
TEST_F(AudioSettingsTest, ThePanelShowsAndAppliesTheSavedSettingsAndItsToggles) {
    // Saved as off before both Start() and the panel's load, since each has to pick the state up
    // by itself.
    SLS::Data().MusicActive.Value(false);
    SLS::Data().VibroActive.Value(false);
    main->Start();
    // In the "Music" list the first object is shown while music is off and the second while it is
    // on.
    Scene* s = world.Scenes().LoadSceneFromText(R"({"objects": [
        {"name": "Settings", "components": [{"type": "SettingsUI", "fields": {
            "OnMusicChange": [{"instanceOf": "MainScript", "method": "SetMusicActive"}],
            "OnOtherSoundChange": [{"instanceOf": "MainScript", "method": "SetOtherSoundActive"}],
            "OnVibroChange": [{"instanceOf": "MainScript", "method": "SetVibroActive"}],
            "backGround": {"ref": "back"}, "musicRoot": {"ref": "row"},
            "Music": [{"ref": "off"}, {"ref": "on"}]}}]},
        {"id": "back", "name": "Backdrop"},
        {"id": "row", "name": "MusicRow"},
        {"id": "off", "name": "MusicOff"},
        {"id": "on", "name": "MusicOn"}]})",
                                                "HUB");
    ASSERT_NE(s, nullptr);
    // Roots come in the order of the text: settings, backdrop, row, off, on are 0 to 4.
    auto roots = s->GetRootGameObjects();
    SettingsUI* ui = roots.at(0)->GetComponent<SettingsUI>();
    GameObject* back = roots.at(1);
    GameObject* off = roots.at(3);
    GameObject* on = roots.at(4);
    // The panel begins closed, yet its on and off objects already match the saved setting.
    EXPECT_FALSE(ui->settingsActive);
    EXPECT_FALSE(back->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    EXPECT_FALSE(on->activeSelf());
    EXPECT_EQ(Level("Music"), -80.0f);

    ui->ToggleSettings();
    EXPECT_TRUE(back->activeSelf());
    EXPECT_TRUE(roots.at(2)->activeSelf());
    ui->ToggleSettings();
    EXPECT_FALSE(back->activeSelf());
    EXPECT_FALSE(ui->settingsActive);

    // One call has to change the panel's own objects and also, through the OnMusicChange binding,
    // the mixer and the save data.
    ui->SetMusic(true);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    EXPECT_EQ(Level("Music"), -6.0f);
    EXPECT_TRUE(SLS::Data().MusicActive.Value());

    // Vibration off: the example pulse is dropped; on again, it is felt.
    ui->VibroExample();
    EXPECT_EQ(pulses->count, 0);
    ui->SetVibro(true);
    EXPECT_EQ(PrefStore::Current().GetInt("12", -1), 1);
    ui->VibroExample();
    EXPECT_EQ(pulses->count, 1);
}

}  // namespace
}  // namespace sd::flow
