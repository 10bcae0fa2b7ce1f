#include "flow/GameScript.h"

#include "flow/IntroScript.h"
#include "flow/LoadScreen.h"
#include "flow/MainScript.h"
#include "persistence/SLS.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace sd::flow {

GameScript::GameScript() {
    Instance = Ref<GameScript>(this);
}

void GameScript::Start() {
    MoneyReward = 0;
}

HubScript::HubScript() {
    Instance = Ref<HubScript>(this);
}

void HubScript::Start() {
    // Until the player figure exists, the hub only needs to know whether its tutorial runs.
    bool tutorialDone = persistence::SLS::Data().IsHubTutorDone.Value();
    log::Debug("Hub tutorial done: {}", tutorialDone);
}

void RegisterFlowTypes() {
    auto& r = TypeRegistry::Get();
    r.Add<MainScript, Behaviour>("MainScript")
        .Field("FirstInLvlLoop", &MainScript::FirstInLvlLoop)
        .Field("TutorBodyMaterial", &MainScript::TutorBodyMaterial)
        .Field("forceOnCut", &MainScript::forceOnCut)
        .Field("BotsPrefabs", &MainScript::BotsPrefabs)
        .Field("Mixer", &MainScript::Mixer)
        .Field("MainCanvas", &MainScript::MainCanvas)
        .Field("ExtraLevelsCount", &MainScript::ExtraLevelsCount);
    r.Add<LoadScreen, Behaviour>("LoadScreen")
        .Field("fakeLoadTime", &LoadScreen::fakeLoadTime)
        .Field("barFill", &LoadScreen::barFill)
        .Method("Hide", &LoadScreen::Hide);
    r.Add<GameScript, Behaviour>("GameScript")
        .Field("MoneyReward", &GameScript::MoneyReward)
        .Field("LevelBotsCount", &GameScript::LevelBotsCount);
    r.Add<HubScript, Behaviour>("HubScript");
    r.Add<IntroScript, Behaviour>("IntroScript")
        .Field("sceneLoadAfter", &IntroScript::sceneLoadAfter, [](const std::string& name) {
            // Checked against the game's scene list once one is loaded.
            World* w = World::Current();
            if (!w || w->Scenes().BuildList().empty() || w->Scenes().BuildIndexOf(name) >= 0)
                return std::string();
            return "no scene '" + name + "' in the build list";
        });
}

}  // namespace sd::flow
