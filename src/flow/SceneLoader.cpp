#include "flow/SceneLoader.h"

#include <charconv>

#include "flow/LoadScreen.h"
#include "flow/MainScript.h"
#include "persistence/SLS.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace sd::flow {
namespace {
using persistence::SLS;

SceneManager* Scenes() {
    World* w = World::Current();
    return w ? &w->Scenes() : nullptr;
}

ListenerId gHandler = 0;
// From the load screen's show to the scene-loaded report a scene change is under way; a
// second request then (play or restart tapped twice before the bar fills) is dropped, or the
// level would load twice.
bool gChanging = false;

bool Busy(std::string_view what) {
    if (!gChanging)
        return false;
    log::Warning("SceneLoader: a scene change is already under way; {} is dropped", what);
    return true;
}
}  // namespace

void SceneLoader::GameStart() {
    SceneManager* scenes = Scenes();
    if (!scenes)
        return;
    gChanging = false;
    // A second bootstrap in the same world replaces the first handler rather than doubling it.
    if (gHandler)
        scenes->sceneLoaded.RemoveListener(gHandler);
    gHandler = scenes->sceneLoaded.AddListener(&SceneLoader::SceneLoaded);
    LoadFirstLevel();
}

void SceneLoader::LoadFirstLevel() {
    if (!StartScene) {
        LoadExtraLevel(ExtraLevel::HUB, true);
        return;
    }
    const std::string& name = *StartScene;
    if (name.empty())
        return;
    // "Level_7" starts as the flow starts level 7, so the save record names it.
    if (name.starts_with(LevelPrefix)) {
        const std::string_view digits = std::string_view(name).substr(LevelPrefix.size());
        int n = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) {
            LoadLevel(n, true);
            return;
        }
    }
    LoadLevel(name, true);
}

void SceneLoader::SceneLoaded(Scene* scene, LoadSceneMode) {
    gChanging = false;
    if (SceneManager* scenes = Scenes())
        scenes->SetActiveScene(scene);
    if (LoadScreen* screen = LoadScreen::Instance.Get())
        screen->Hide();
}

void SceneLoader::LoadLevel(std::string_view sceneName, bool init) {
    SceneManager* scenes = Scenes();
    if (!scenes)
        return;
    if (!init) {
        if (Scene* content = scenes->GetSceneAt(1))
            scenes->UnloadSceneAsync(content);
    }
    scenes->LoadScene(sceneName, LoadSceneMode::Additive);
}

void SceneLoader::LoadLevel(int levelNumber, bool init) {
    SLS::Data().Level.Value(levelNumber);
    // Level 0 is the tutorial level: a store whose tutorial is done before its first win
    // still plays it, rather than asking for a "Level_0" the build does not have.
    if (levelNumber == 0) {
        LoadLevel(SceneName(ExtraLevel::TutorLevel), init);
        return;
    }
    LoadLevel(std::string(LevelPrefix) + std::to_string(levelNumber), init);
}

void SceneLoader::LoadExtraLevel(ExtraLevel level, bool init) {
    std::string name = SceneName(level);
    if (init) {
        LoadLevel(name, true);
        return;
    }
    if (Busy("loading " + name))
        return;
    gChanging = true;
    if (LoadScreen* screen = LoadScreen::Instance.Get()) {
        screen->Show([name] { LoadLevel(name, false); });
    } else {
        LoadLevel(name, false);
    }
}

namespace {
void BehindLoadScreen(std::string_view what, std::function<void()> action) {
    if (Busy(what))
        return;
    gChanging = true;
    if (LoadScreen* screen = LoadScreen::Instance.Get()) {
        screen->Show(std::move(action));
    } else {
        action();
    }
}
}  // namespace

void SceneLoader::LoadCurrentLevel() {
    if (!SLS::Data().IsGameTutorDone.Value()) {
        LoadExtraLevel(ExtraLevel::TutorLevel, false);
        return;
    }
    BehindLoadScreen("play", [] { LoadLevel(SLS::Data().Level.Value(), false); });
}

void SceneLoader::RestartLevel() {
    BehindLoadScreen("restart", [] { LoadLevel(SLS::Data().Level.Value(), false); });
}

void SceneLoader::LevelEnd() {
    SLS::Data().LevelsPassed.Value(SLS::Data().LevelsPassed.Value() + 1);
}

// With 20 scenes, 1 extra and a loop start of 11, the last numbered level is 19: level 18 leads to
// 19, while 19 and a stored 25 both lead to 11.
int SceneLoader::NextLevel(int level, int sceneCount, int extraCount, int firstInLoop) {
    // Greater-or-equal: the last numbered level, and any stored level beyond it after the
    // build shrank, go back to the start of the loop.
    return level >= sceneCount - extraCount ? firstInLoop : level + 1;
}

void SceneLoader::WinLevel() {
    SceneManager* scenes = Scenes();
    MainScript* main = MainScript::Instance.Get();
    if (!scenes || !main) {
        log::Warning("WinLevel: no main scene is loaded; the level number stays");
        return;
    }
    int next = NextLevel(SLS::Data().Level.Value(), scenes->sceneCountInBuildSettings(),
                         main->ExtraLevelsCount, main->FirstInLvlLoop);
    SLS::Data().Level.Value(next);
}

}  // namespace sd::flow
