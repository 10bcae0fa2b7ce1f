/*
 * Holds the controllers of a level and of the hub, and the table that makes the flow's components
 * known to the type registry. Both controllers publish themselves through a static `Instance` and
 * reach the player only through `PlayerHooks`. A level hides the placeholder player in `Awake`,
 * then rebuilds the player and reports the level start in `Start`; the hub chooses between
 * rebuilding and hiding by the saved tutorial flag. `RegisterFlowTypes` ties text names to members
 * and touches no live component.
 */
#include "flow/GameScript.h"

#include "flow/AnalyticsHelper.h"
#include "flow/AudioHelper.h"
#include "flow/FPS.h"
#include "flow/IntroScript.h"
#include "flow/LoadScreen.h"
#include "flow/MainScript.h"
#include "flow/SettingsUI.h"
#include "persistence/SLS.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace sd::flow {

// Publishing from the constructor makes the level findable before its own `Awake` runs. A second
// controller would take over `Instance` from the first.
GameScript::GameScript() {
    Instance = Ref<GameScript>(this);
}

void GameScript::Awake() {
    // Calling an empty `std::function` throws, so each hook is tested first; without a player
    // there is nothing to hide.
    if (PlayerHooks::Hide)
        PlayerHooks::Hide();
}

void GameScript::Start() {
    // Only the money is reset, overriding any value set through its registered field.
    // `LevelBotsCount` must be left alone: bots add themselves on creation, and clearing it here
    // would lose those created before this `Start`.
    MoneyReward = 0;
    if (PlayerHooks::Rebuild)
        PlayerHooks::Rebuild();
    // The play is timed from this call, after the player's rebuild, so time spent before it is not
    // counted.
    AnalyticsHelper::LevelStart();
}

HubScript::HubScript() {
    Instance = Ref<HubScript>(this);
}

void HubScript::Start() {
    // Until the player figure exists, the hub only needs to know whether its tutorial runs.
    bool tutorialDone = persistence::SLS::Data().IsHubTutorDone.Value();
    log::Debug("Hub tutorial done: {}", tutorialDone);
    // During the hub tutorial the player figure is hidden; the tutorial shows it when its turn
    // comes. Otherwise the hub shows the equipped body.
    if (tutorialDone) {
        if (PlayerHooks::Rebuild)
            PlayerHooks::Rebuild();
    } else if (PlayerHooks::Hide) {
        PlayerHooks::Hide();
    }
}

void RegisterFlowTypes() {
    auto& r = TypeRegistry::Get();
    // The quoted names are separate strings: renaming a C++ member does not change the name it is
    // registered under, and the two must be kept paired by hand.
    r.Add<MainScript, Behaviour>("MainScript")
        .Field("Weapons", &MainScript::Weapons)
        .Field("Colors", &MainScript::Colors)
        .Field("Bodies", &MainScript::Bodies)
        .Field("FirstInLvlLoop", &MainScript::FirstInLvlLoop)
        .Field("TutorBodyMaterial", &MainScript::TutorBodyMaterial)
        .Field("forceOnCut", &MainScript::forceOnCut)
        .Field("BotsPrefabs", &MainScript::BotsPrefabs)
        .Field("Mixer", &MainScript::Mixer)
        .Field("MainCanvas", &MainScript::MainCanvas)
        .Field("ExtraLevelsCount", &MainScript::ExtraLevelsCount)
        .LiveInstance(&MainScript::Instance)
        .Method("SetMusicActive", &MainScript::SetMusicActive)
        .Method("SetOtherSoundActive", &MainScript::SetOtherSoundActive)
        .Method("SetAllSoundActive", &MainScript::SetAllSoundActive)
        .Method("SetVibroActive", &MainScript::SetVibroActive);
    // The numbers repeat the values of `ClipsCycleType` and have to change together with them.
    r.AddEnum<ClipsCycleType>("ClipsCycleType", {{"Order", 0}, {"Random", 1}});
    // `audioSource` and `currentIndex` are left out because they are running state: `Awake` finds
    // the one and `NextClip` moves the other.
    r.Add<AudioHelper, Behaviour>("AudioHelper")
        .Field("audioClips", &AudioHelper::audioClips)
        .Field("clipsCycleType", &AudioHelper::clipsCycleType)
        .Field("loop", &AudioHelper::loop)
        .Method("Play", &AudioHelper::Play)
        .Method("NextClip", &AudioHelper::NextClip);
    // The counters `frames`, `minDelta` and `maxDelta` are not registered, as `Update` and `Timer`
    // maintain them.
    r.Add<FPS, Behaviour>("FPS")
        .Field("showDetail", &FPS::showDetail)
        .Field("detailsText", &FPS::detailsText)
        .Field("everyFrameText", &FPS::everyFrameText)
        .Field("everySecondText", &FPS::everySecondText);
    r.Add<SettingsUI, Behaviour>("SettingsUI")
        .Field("OnMusicChange", &SettingsUI::OnMusicChange)
        .Field("OnOtherSoundChange", &SettingsUI::OnOtherSoundChange)
        .Field("OnVibroChange", &SettingsUI::OnVibroChange)
        .Field("backGround", &SettingsUI::backGround)
        .Field("musicRoot", &SettingsUI::musicRoot)
        .Field("otherSoundRoot", &SettingsUI::otherSoundRoot)
        .Field("vibroRoot", &SettingsUI::vibroRoot)
        .Field("Music", &SettingsUI::Music)
        .Field("OtherSound", &SettingsUI::OtherSound)
        .Field("Vibro", &SettingsUI::Vibro)
        .Field("settingsActive", &SettingsUI::settingsActive)
        .Method("SetMusic", &SettingsUI::SetMusic)
        .Method("SetOtherSound", &SettingsUI::SetOtherSound)
        .Method("SetVibro", &SettingsUI::SetVibro)
        .Method("SetActiveSettings", &SettingsUI::SetActiveSettings)
        .Method("ToggleSettings", &SettingsUI::ToggleSettings)
        .Method("VibroExample", &SettingsUI::VibroExample);
    // A `fakeLoadTime` of zero or less is tolerated: `C_FillBar` swaps in 1e-6 s, so the bar fills
    // on the first frame with a normal duration.
    r.Add<LoadScreen, Behaviour>("LoadScreen")
        .Field("fakeLoadTime", &LoadScreen::fakeLoadTime)
        .Field("barFill", &LoadScreen::barFill)
        .Method("Hide", &LoadScreen::Hide);
    r.Add<GameScript, Behaviour>("GameScript")
        .Field("MoneyReward", &GameScript::MoneyReward)
        .Field("LevelBotsCount", &GameScript::LevelBotsCount);
    r.Add<HubScript, Behaviour>("HubScript");
    // The third argument checks a proposed scene name and answers with text: empty when there is
    // no objection, otherwise the complaint.
    r.Add<IntroScript, Behaviour>("IntroScript")
        .Field("sceneLoadAfter", &IntroScript::sceneLoadAfter, [](const std::string& name) {
            // Checked against the game's scene list once one is loaded.
            World* w = World::Current();
            // The order matters: the null test guards the two calls after it. With no world or an
            // empty build list the name cannot be judged, so it passes; otherwise it needs an
            // index of 0 or more.
            if (!w || w->Scenes().BuildList().empty() || w->Scenes().BuildIndexOf(name) >= 0)
                return std::string();
            return "no scene '" + name + "' in the build list";
        });
}

}  // namespace sd::flow
