/*
 * Queues scene loads and unloads, carries them out in a later frame, and owns the resulting
 * scenes. The request methods stamp a Request with the current frame and return a shared
 * operation; ProcessPending picks the due ones and Complete reads the file, builds the objects,
 * registers the scene, wakes its roots and fires sceneLoaded. LoadSceneFromText and CreateScene
 * skip the queue and do not fire that event. Objects parked while no scene existed join the next
 * scene made by any of these paths. Callbacks can re-enter the manager at many points, so lists
 * are detached or searched again around them.
 */
#include "platform/core/SceneManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace sd {

// One queued load or unload. A load uses name, file and mode; an unload uses target, held as a Ref
// because the scene may be gone by the time the request runs.
struct SceneManager::Request {
    enum class Kind { Load, Unload } kind = Kind::Load;
    std::string name;
    std::filesystem::path file;  // set for files outside the build list
    LoadSceneMode mode = LoadSceneMode::Single;
    std::int64_t frame = 0;
    Ref<Scene> target;
    std::shared_ptr<SceneOperation> op;
};

SceneManager::SceneManager() = default;
SceneManager::~SceneManager() {
    UnloadAll();
}

bool SceneManager::LoadBuildList(const std::filesystem::path& path) {
    SD_ASSERT_MAIN_THREAD();
    std::string text;
    if (!Assets::ReadText(path, text)) {
        log::Error("Build list '{}' could not be read", path.string());
        return false;
    }
    // With exceptions turned off, malformed text yields a discarded value, which the next check
    // rejects together with a wrong shape.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") ||
        !doc["scenes"].is_array()) {
        log::Error("Build list '{}': expected {{\"scenes\": [names]}}", path.string());
        return false;
    }
    // Names gather in a local list so that a bad entry halfway through leaves the current build
    // list as it was.
    std::vector<std::string> names;
    for (const Json& n : doc["scenes"]) {
        if (!n.is_string()) {
            log::Error("Build list '{}': scene names must be text", path.string());
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    buildList_ = std::move(names);
    return true;
}

void SceneManager::SetBuildList(std::vector<std::string> names) {
    SD_ASSERT_MAIN_THREAD();
    buildList_ = std::move(names);
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::filesystem::path SceneManager::ScenePathFor(std::string_view name) const {
    // The name "Intro" becomes "scenes/Intro.json". An unresolved name gives an empty path, which
    // Complete reports as not found.
    auto p = Assets::Resolve("scenes/" + std::string(name) + ".json");
    return p ? *p : std::filesystem::path();
}

std::shared_ptr<SceneOperation> SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    SD_ASSERT_MAIN_THREAD();
    auto op = std::make_shared<SceneOperation>();
    // A refused name never enters the queue, so its operation is already done and failed when the
    // caller receives it.
    if (BuildIndexOf(name) < 0) {
        log::Error("Scene '{}' is not in the build list; nothing loaded", name);
        op->isDone = true;
        op->failed = true;
        return op;
    }
    auto r = std::make_unique<Request>();
    r->kind = Request::Kind::Load;
    r->name = std::string(name);
    r->mode = mode;
    r->frame = Time::frameCount;
    r->op = op;
    pending_.push_back(std::move(r));
    return op;
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneFile(const std::filesystem::path& path,
                                                            LoadSceneMode mode) {
    SD_ASSERT_MAIN_THREAD();
    auto r = std::make_unique<Request>();
    r->kind = Request::Kind::Load;
    // The scene is named after the file without its extension, so "maps/Arena.json" loads as
    // "Arena". The build list is not consulted here; such a scene gets index -1 unless its name
    // happens to be listed.
    r->name = path.stem().string();
    r->file = path;
    r->mode = mode;
    r->frame = Time::frameCount;
    r->op = std::make_shared<SceneOperation>();
    auto op = r->op;
    pending_.push_back(std::move(r));
    return op;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    SD_ASSERT_MAIN_THREAD();
    auto op = std::make_shared<SceneOperation>();
    if (!scene || !scene->isLoaded()) {
        log::Error("UnloadSceneAsync: the scene is not loaded");
        op->isDone = true;
        op->failed = true;
        return op;
    }
    auto r = std::make_unique<Request>();
    r->kind = Request::Kind::Unload;
    r->name = scene->name;
    r->target = Ref<Scene>(scene);
    r->frame = Time::frameCount;
    r->op = op;
    pending_.push_back(std::move(r));
    return op;
}

void SceneManager::ProcessPending() {
    SD_ASSERT_MAIN_THREAD();
    if (pending_.empty())
        return;
    // Requests made while these complete (a load handler asking for the next scene) wait for
    // a later frame.
    std::vector<std::unique_ptr<Request>> due, later;
    for (auto& r : pending_) {
        // A request made in frame 10 is held back for the rest of frame 10 and is due from frame
        // 11 on.
        if (r->frame < Time::frameCount)
            due.push_back(std::move(r));
        else
            later.push_back(std::move(r));
    }
    // The queue is put back before the first Complete, because handlers may push new requests into
    // pending_ while the loop walks the separate due list.
    pending_ = std::move(later);
    for (auto& r : due) Complete(*r);
}

namespace {
Scene* Activate(Scene* scene, std::vector<std::unique_ptr<GameObject>> roots) {
    std::vector<GameObject*> placed;
    // All roots are placed before any is woken, so an Awake in the first root can already find the
    // last one in the scene.
    for (auto& r : roots) placed.push_back(scene->AddRoot(std::move(r), -1, false));
    World* w = World::Current();
    if (!w)
        return scene;
    // An Awake may destroy later roots (by unloading); they stay in memory until this ends.
    World::CallbackScope scope(*w);
    for (GameObject* go : placed)
        if (go->activeSelf())
            w->ActivateTree(go);
    return scene;
}
}  // namespace

void SceneManager::Complete(Request& r) {
    if (r.kind == Request::Kind::Unload) {
        // A scene that has gone in the meantime counts as a finished unload, not a failed one.
        if (Scene* s = r.target.Get())
            Unload(s);
        r.op->isDone = true;
        return;
    }
    std::filesystem::path file = r.file.empty() ? ScenePathFor(r.name) : r.file;
    std::string text;
    if (file.empty() || !Assets::ReadText(file, text)) {
        log::Error("Scene '{}': file {} not found; nothing loaded", r.name,
                   file.empty() ? "scenes/" + r.name + ".json" : file.string());
        r.op->isDone = true;
        r.op->failed = true;
        return;
    }
    // The file is read and parsed before anything is unloaded, so a missing or malformed file
    // leaves the loaded scenes untouched even in Single mode.
    auto built = ContentLoader::BuildFromText(text, file.filename().string());
    if (!built.parsed) {
        r.op->isDone = true;
        r.op->failed = true;
        return;
    }
    if (r.mode == LoadSceneMode::Single)
        UnloadScenes();
    auto scene = std::make_unique<Scene>(r.name, BuildIndexOf(r.name));
    Scene* s = scene.get();
    scenes_.push_back(std::move(scene));
    // The loaded flag and the active scene are set before the roots wake, so code in Awake sees a
    // loaded scene and GetActiveScene can already return it.
    s->loaded_ = true;
    if (r.mode == LoadSceneMode::Single || !active_)
        active_ = Ref<Scene>(s);
    Activate(s, std::move(built.roots));
    AdoptParked(s);
    r.op->isDone = true;
    log::Info("Scene '{}' loaded{}", s->name,
              r.mode == LoadSceneMode::Additive ? " beside the others" : "");
    // The operation is marked done first, so a handler that checks it sees a completed load.
    sceneLoaded.Invoke(s, r.mode);
}

Scene* SceneManager::LoadSceneFromText(std::string_view json, std::string_view sceneName) {
    SD_ASSERT_MAIN_THREAD();
    auto built = ContentLoader::BuildFromText(json, sceneName);
    if (!built.parsed)
        return nullptr;
    auto scene = std::make_unique<Scene>(std::string(sceneName), BuildIndexOf(sceneName));
    Scene* s = scene.get();
    scenes_.push_back(std::move(scene));
    s->loaded_ = true;
    // Unlike a Single load, this takes over as the active scene only when there is none.
    if (!active_)
        active_ = Ref<Scene>(s);
    Activate(s, std::move(built.roots));
    AdoptParked(s);
    return s;
}

Scene* SceneManager::CreateScene(std::string_view sceneName) {
    SD_ASSERT_MAIN_THREAD();
    auto scene = std::make_unique<Scene>(std::string(sceneName), BuildIndexOf(sceneName));
    Scene* s = scene.get();
    s->loaded_ = true;
    scenes_.push_back(std::move(scene));
    if (!active_)
        active_ = Ref<Scene>(s);
    // A scene made here can start with roots if objects were parked earlier; they wake during this
    // call.
    AdoptParked(s);
    return s;
}

void SceneManager::Park(std::unique_ptr<GameObject> object) {
    SD_ASSERT_MAIN_THREAD();
    if (object)
        parked_.push_back(std::move(object));
}

std::unique_ptr<GameObject> SceneManager::TakeParked(GameObject* object) {
    SD_ASSERT_MAIN_THREAD();
    auto it =
        std::find_if(parked_.begin(), parked_.end(), [&](auto& p) { return p.get() == object; });
    if (it == parked_.end())
        return nullptr;
    std::unique_ptr<GameObject> out = std::move(*it);
    parked_.erase(it);
    return out;
}

void SceneManager::AdoptParked(Scene* scene) {
    if (parked_.empty())
        return;
    // Taken out first: their Awake may park or load again.
    std::vector<std::unique_ptr<GameObject>> waiting = std::move(parked_);
    // A moved-from vector has no guaranteed content, so it is cleared before callbacks may park
    // into it again.
    parked_.clear();
    // Each object wakes as it is added, in the order they were parked, before the next one is in
    // the scene.
    for (auto& go : waiting) scene->AddRoot(std::move(go));
}

// Tears a scene down in a fixed order: announce, clear the loaded flag, destroy the roots, leave
// the list, choose a new active scene, release the memory. The pointer is compared with the list
// before it is used, so a scene that has already left is ignored.
void SceneManager::Unload(Scene* scene) {
    auto owns = [&](auto& p) { return p.get() == scene; };
    if (std::find_if(scenes_.begin(), scenes_.end(), owns) == scenes_.end())
        return;
    if (scene->unloading_)
        return;  // a callback of this very unload asked again; the unload goes on above
    scene->unloading_ = true;
    World* w = World::Current();
    std::optional<World::CallbackScope> scope;
    if (w)
        scope.emplace(*w);
    // Handlers run while the scene still counts as loaded and still has its roots.
    sceneUnloaded.Invoke(scene);
    scene->loaded_ = false;
    // The last root is read afresh on each pass, since destroying one may run code that adds or
    // removes others.
    while (!scene->roots_.empty()) {
        GameObject* root = scene->roots_.back().get();
        if (w)
            w->DestroyNow(root);
        // DestroyNow takes the root out of the scene; anything left is dropped here.
        if (!scene->roots_.empty() && scene->roots_.back().get() == root) {
            if (w)
                w->DeleteLater(std::move(scene->roots_.back()));
            // When a world took the pointer just above, this removes only the empty slot; without
            // a world it frees the object.
            scene->roots_.pop_back();
        }
    }
    // Found again: an OnDestroy above may have made a scene, moving the list.
    auto it = std::find_if(scenes_.begin(), scenes_.end(), owns);
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    // Only the loss of the active scene changes the choice, which then falls to the earliest
    // loaded scene left in the list.
    if (active_.Get() == scene) {
        active_.Reset();
        if (!scenes_.empty())
            active_ = Ref<Scene>(scenes_.front().get());
    }
    if (w)
        w->DeleteLater(std::move(owned));
}

void SceneManager::UnloadScenes() {
    // Last loaded first; a scene already unloading further up the stack finishes there.
    for (;;) {
        // The search restarts each round because Unload changes scenes_ and invalidates the
        // iterator. Skipping scenes marked as unloading also lets the loop end when called from
        // inside an unload.
        auto it =
            std::find_if(scenes_.rbegin(), scenes_.rend(), [](auto& s) { return !s->unloading_; });
        if (it == scenes_.rend())
            return;
        Unload(it->get());
    }
}

void SceneManager::UnloadAll() {
    SD_ASSERT_MAIN_THREAD();
    // Queued requests are dropped first so that none of them brings a scene back after the
    // shutdown.
    pending_.clear();
    UnloadScenes();
    World* w = World::Current();
    while (!parked_.empty()) {
        GameObject* go = parked_.back().get();
        if (w)
            w->DestroyNow(go);  // takes it out of the parked list
        // Without a world nothing has removed the object yet, so popping it here both frees it and
        // lets the loop advance.
        if (!parked_.empty() && parked_.back().get() == go)
            parked_.pop_back();
    }
}

Scene* SceneManager::GetActiveScene() const {
    SD_ASSERT_MAIN_THREAD();
    if (Scene* s = active_.Get())
        return s;
    // With no valid active reference the earliest loaded scene stands in; null means there are no
    // scenes at all.
    return scenes_.empty() ? nullptr : scenes_.front().get();
}

bool SceneManager::SetActiveScene(Scene* scene) {
    SD_ASSERT_MAIN_THREAD();
    if (!scene || !scene->isLoaded())
        return false;
    active_ = Ref<Scene>(scene);
    return true;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    // A scene in the middle of unloading is still listed, since it leaves scenes_ only after its
    // roots are gone.
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= static_cast<int>(scenes_.size()))
        return nullptr;
    return scenes_[static_cast<std::size_t>(index)].get();
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    // The same name can be loaded more than once; the earliest loaded match is returned.
    for (auto& s : scenes_)
        if (s->name == name)
            return s.get();
    return nullptr;
}

}  // namespace sd
