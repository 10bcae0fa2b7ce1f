#pragma once
/// SceneManager: the build list, the loaded scenes in load order, the active scene, and
/// single, additive and unload requests. Requests complete in a later frame (stage 7 of the
/// next frame), and every completed load is reported through `sceneLoaded`.
/// Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace sd {

class Scene;
class GameObject;

/// How a scene load treats the scenes already loaded.
enum class LoadSceneMode { Single = 0, Additive = 1 };

/// A request in flight; `isDone` turns true when it has completed.
struct SceneOperation {
    bool isDone = false;
    bool failed = false;
};

class SceneManager {
public:
    SceneManager();
    ~SceneManager();

    /// Reads the build list ({"scenes": ["Intro", ...]}); false with one error line when the
    /// file cannot be read. Scene files are looked up as scenes/<name>.json in the asset roots.
    [[nodiscard]] bool LoadBuildList(const std::filesystem::path& path);
    /// Replaces the build list with names (tests).
    void SetBuildList(std::vector<std::string> names);
    /// Number of scenes in the build list.
    int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
    const std::vector<std::string>& BuildList() const { return buildList_; }
    /// Position of a scene name in the build list, or -1.
    int BuildIndexOf(std::string_view name) const;

    /// Asks for a scene of the build list to load. A name outside the build list logs one
    /// error line and nothing else happens (the operation reports failed).
    std::shared_ptr<SceneOperation> LoadScene(std::string_view name, LoadSceneMode mode);
    /// Asks for a scene file outside the build list (test scenes) to load.
    std::shared_ptr<SceneOperation> LoadSceneFile(const std::filesystem::path& path,
                                                  LoadSceneMode mode);
    /// Asks for a loaded scene to unload; its objects are destroyed in a later frame.
    std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene* scene);

    /// Loads a scene from JSON text at once, additively, outside the frame loop (tests and
    /// tools). Returns the scene or null after logging the error.
    Scene* LoadSceneFromText(std::string_view json, std::string_view sceneName = "Test");
    /// Makes an empty scene at once (additive) and returns it.
    Scene* CreateScene(std::string_view sceneName);

    /// The scene new objects go to.
    Scene* GetActiveScene() const;
    /// Makes a loaded scene the active one; false when it is not loaded.
    bool SetActiveScene(Scene* scene);
    /// Loaded scenes in load order.
    std::vector<Scene*> LoadedScenes() const;
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    Scene* GetSceneAt(int index) const;
    /// The loaded scene of that name, or null.
    Scene* GetSceneByName(std::string_view name) const;

    /// Fired after every completed load with the scene and the mode.
    Event<Scene*, LoadSceneMode> sceneLoaded;
    /// Fired just before a scene's objects are destroyed by an unload.
    Event<Scene*> sceneUnloaded;

    /// Keeps a dormant root that has no scene to go to (made a root while none is loaded);
    /// it becomes a root of the next scene created or loaded. Engine use.
    void Park(std::unique_ptr<GameObject> object);
    /// Gives a parked object back (to destroy it), or null when it is not parked.
    std::unique_ptr<GameObject> TakeParked(GameObject* object);
    /// Number of parked objects.
    int parkedCount() const { return static_cast<int>(parked_.size()); }

    /// Runs the requests that are due (the world calls this at stage 7).
    void ProcessPending();
    /// Unloads every scene at once (world shutdown, quitting to the menu). Safe from inside a
    /// callback of an object it destroys.
    void UnloadAll();

private:
    struct Request;
    std::filesystem::path ScenePathFor(std::string_view name) const;
    void Complete(Request& r);
    void Unload(Scene* scene);
    void UnloadScenes();
    void AdoptParked(Scene* scene);

    std::vector<std::string> buildList_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Ref<Scene> active_;
    std::vector<std::unique_ptr<Request>> pending_;
    std::vector<std::unique_ptr<GameObject>> parked_;
};

}  // namespace sd
