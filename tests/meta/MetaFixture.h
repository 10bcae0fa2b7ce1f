#pragma once
// A headless world for the hub and level screens: a main scene holding a small fixture
// catalogue (four weapons, eight colours, five bodies: the shipped reward steps fit it), a quick
// load screen, a fresh in-memory store, the shipped content and fonts, and the player hooks set to
// recording lambdas.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/GameScript.h"
#include "flow/LoadScreen.h"
#include "flow/MainScript.h"
#include "flow/SceneLoader.h"
#include "meta/MetaTypes.h"
#include "meta/catalogue/CatalogueTypes.h"
#include "meta/catalogue/Catalogues.h"
#include "persistence/SLS.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingBackend.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace sd::meta::test {

/// How many pulses of one kind the recording back end felt.
inline int PulseCount(const RecordingBackend& b, HapticPulse p) {
    int n = 0;
    for (HapticPulse q : b.Pulses()) n += q == p ? 1 : 0;
    return n;
}

class MetaWorld : public ::testing::Test {
protected:
    explicit MetaWorld(bool realHub = false) : world(WorldSettings{.fixedFrameTime = 0.02f}) {
        // One screen pixel per canvas unit of the 1080x1920 layout.
        Screen::width = 1080;
        Screen::height = 1920;
        RegisterCoreTypes();
        RegisterRenderTypes();
        RegisterUiTypes();
        RegisterAnimTypes();
        RegisterAudioTypes();
        flow::RegisterFlowTypes();
        RegisterCatalogueTypes();
        RegisterMetaTypes();
        PrefStore::SetCurrent(PrefStore::CreateInMemory());
        persistence::SLS::ResetForTests();
        Haptics::Instance().SetBackend(haptics);
        Haptics::Instance().SetEnabled(true);
        flow::PlayerHooks::Rebuild = [this] { ++rebuilds; };
        flow::PlayerHooks::Rearm = [this](std::int32_t id) { rearms.push_back(id); };
        dir = std::filesystem::temp_directory_path() /
              ("sd-meta-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "scenes");
        Write("MainScene", R"({"objects": [
            {"name": "Main", "components": [{"type": "MainScript", "fields": {"ExtraLevelsCount": 4, "FirstInLvlLoop": 2}}]},
            {"name": "LoadScreen", "active": false, "components": [
                {"type": "LoadScreen", "fields": {"fakeLoadTime": 0.1}}]}]})");
        if (!realHub)
            Write("HUB",
                  R"({"objects": [{"name": "Hub", "components": [{"type": "HubScript"}]}]})");
        for (const char* level : {"TutorLevel", "Level_1", "Level_2", "Level_3"})
            Write(level,
                  R"({"objects": [{"name": "Level", "components": [{"type": "GameScript"}]}]})");
        Assets::SetRoots({dir, std::filesystem::path(SD_SOURCE_DIR) / "content",
                          std::filesystem::path(SD_BINARY_DIR) / "content"});
        world.AddSystem(input.get());
        world.AddSystem(&ui);
        world.Scenes().SetBuildList(
            {"Intro", "MainScene", "HUB", "TutorLevel", "Level_1", "Level_2", "Level_3"});
        world.Scenes().LoadScene("MainScene", LoadSceneMode::Single);
    }
    /// Loads the main scene, gives it the fixture catalogue and loads the hub. The store may
    /// be prepared through PrefStore before.
    void Boot() {
        world.Step();  // the main scene loads and asks for the hub
        flow::MainScript* main = flow::MainScript::Instance.Get();
        auto weapons = std::make_shared<WeaponsScrObj>();
        weapons->WeaponsData.resize(4);
        for (int i = 0; i < 4; ++i)
            weapons->WeaponsData[static_cast<std::size_t>(i)].Price = 200 * (i + 1);
        auto colors = std::make_shared<ColorsScrObj>();
        colors->ColorsData.resize(8);
        auto bodies = std::make_shared<BodiesScrObj>();
        bodies->BodiesData.resize(5);
        main->Weapons = weapons;
        main->Colors = colors;
        main->Bodies = bodies;
        world.Step();  // the hub loads
        world.Step();  // and starts
    }
    ~MetaWorld() override {
        world.RemoveSystem(&ui);
        world.RemoveSystem(input.get());
        Input::Reset();
        Screen::width = 540;
        Screen::height = 960;
        flow::PlayerHooks::Rebuild = nullptr;
        flow::PlayerHooks::Rearm = nullptr;
        Haptics::Instance().SetBackend(nullptr);
        Assets::ClearCache();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& scene, const std::string& json) {
        std::ofstream(dir / "scenes" / (scene + ".json")) << json;
    }
    std::string Content() {
        Scene* s = world.Scenes().GetSceneAt(1);
        return s ? s->name : "";
    }
    /// Frames of the fixed frame time covering `seconds`.
    void Run(double seconds) { world.StepFrames(static_cast<int>(seconds / 0.02 + 0.5)); }
    /// The first object of that name in any loaded scene.
    static GameObject* Find(std::string_view name) { return GameObject::Find(name); }

    World world;
    std::unique_ptr<InputSystem> input = InputSystem::Create(false);
    UiSystem ui;
    std::filesystem::path dir;
    std::shared_ptr<RecordingBackend> haptics = std::make_shared<RecordingBackend>();
    int rebuilds = 0;
    std::vector<std::int32_t> rearms;
};

}  // namespace sd::meta::test
