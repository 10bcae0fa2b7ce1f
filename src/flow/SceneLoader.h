#pragma once
/// SceneLoader: decides which content scene comes next from the save record and swaps it in
/// beside the main scene behind the load screen. The main scene stays at position 0 of the
/// loaded scenes; the content scene (hub, tutorial or a numbered level) sits at position 1.
/// Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "flow/ExtraLevel.h"
#include "platform/core/SceneManager.h"

namespace sd::flow {

class SceneLoader {
public:
    /// A numbered level n is the scene "Level_" + n.
    static constexpr std::string_view LevelPrefix = "Level_";

    /// Registers SceneLoaded as the handler of every scene load, then loads the first level.
    static void GameStart();
    /// The content scene the run starts in instead of the hub (`--scene`): a numbered level
    /// goes through LoadLevel(n); empty loads none (a test scene that is its own main scene).
    static inline std::optional<std::string> StartScene;

    /// The hub (or StartScene), at once and without the load screen.
    static void LoadFirstLevel();
    /// Makes the newly loaded scene the active one and hides the load screen.
    static void SceneLoaded(Scene* scene, LoadSceneMode mode);
    /// Unless `init`, starts unloading the content scene (position 1) without waiting; then
    /// asks for `sceneName` additively.
    static void LoadLevel(std::string_view sceneName, bool init);
    /// Writes the level number to the save record (always, also when unchanged), then loads
    /// "Level_" + number.
    static void LoadLevel(int levelNumber, bool init);
    /// With `init`, at once; otherwise behind the load screen.
    static void LoadExtraLevel(ExtraLevel level, bool init);
    /// The tutorial level until the tutorial is done, then the current numbered level.
    static void LoadCurrentLevel();
    /// The current numbered level again, behind the load screen, without the tutorial test.
    static void RestartLevel();
    /// Counts one finished play, won or lost.
    static void LevelEnd();
    /// Advances the level number by the loop rule: after the last numbered level, play
    /// goes on from MainScript's FirstInLvlLoop.
    static void WinLevel();

    /// The level number that follows `level` for a build list of `sceneCount` scenes of which
    /// `extraCount` are not numbered levels.
    static int NextLevel(int level, int sceneCount, int extraCount, int firstInLoop);
};

}  // namespace sd::flow
