#pragma once
/// World: the one frame loop of the application. It owns the scene manager and runs every
/// moment in a fixed order (docs/frame.md):
///   1 input and pointer events, 2 Start, 3 physics steps (FixedUpdate, simulate, contact
///   events, routines waiting for a step), 4 Update, 5 routines waiting for a frame or time,
///   6 animation then LateUpdate, 7 scene loads and unloads, 8 render, 9 destruction.
/// Engine services (physics, rendering, UI, animation) plug in as WorldSystems.
/// Exactly one World exists at a time; main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace sd {

class SceneManager;
class Scene;
class GameObject;
struct RoutineEntry;

/// A service driven by the frame loop. Every hook is optional.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    /// Stage 1: read devices, send pointer events.
    virtual void OnInput() {}
    /// Stage 3, once per physics step after FixedUpdate: simulate `dt` seconds and send
    /// contact and trigger events.
    virtual void OnPhysicsStep(float /*dt*/) {}
    /// Stage 6, before LateUpdate.
    virtual void OnAnimate() {}
    /// Stage 6, after LateUpdate (late UI layout and the like).
    virtual void OnAfterLateUpdate() {}
    /// Stage 8.
    virtual void OnRender() {}
    /// Stage 9, after destruction: the frame is over.
    virtual void OnEndFrame() {}
};

/// How the world is started; designated initialisers keep call sites readable.
struct WorldSettings {
    /// Fixed frame time in seconds for stepped runs (0 = real clock). A stepped run's real
    /// time (`Time::realtimeSinceStartup`) is counted by frames too.
    float fixedFrameTime = 0.0f;
    /// Seconds of game time per physics step.
    float fixedDeltaTime = 0.02f;
    /// Sets `Time::lockstep`: worker results are applied at fixed frames so that a seeded
    /// run repeats exactly (`--fixed-dt` runs). Independent of the fixed frame time, so a
    /// stepped test can still drive a manual pool by hand.
    bool lockstep = false;
};

class World {
public:
    explicit World(WorldSettings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The live world, or null (assert-free: code outside a world simply skips).
    static World* Current();

    /// Runs one whole frame of `frameSeconds` (real seconds; with a fixed frame time set,
    /// pass nothing and it is used).
    void Step(float frameSeconds = -1.0f);
    /// Runs `count` frames with the fixed frame time (or 1/60 s when none is set).
    void StepFrames(int count);

    SceneManager& Scenes() { return *scenes_; }

    /// Adds a service to the frame loop; borrowed, must outlive its registration.
    /// Services run in the order they were added.
    void AddSystem(WorldSystem* system);
    void RemoveSystem(WorldSystem* system);

    /// Destroys an object or component at the end of this frame (Object::Destroy does this;
    /// game code has no other way).
    void RequestDestroy(Object* object, float delaySeconds = 0.0f);

    /// Engine use: while one lives, objects destroyed at once (by a scene unload) stay in
    /// memory, detached and with every Ref to them empty; they are deleted when the
    /// outermost scope ends. The world holds one around every callback it runs, so code
    /// that unloads the scene it runs in returns safely; hold one across any loop that
    /// keeps raw pointers while it runs callbacks.
    class CallbackScope {
    public:
        explicit CallbackScope(World& world);
        ~CallbackScope();
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;

    private:
        World& world_;
    };

    // Called by the object model; not for game code.
    void ActivateTree(GameObject* go);    // the subtree just became active in the hierarchy
    void DeactivateTree(GameObject* go);  // the subtree just became inactive
    void ComponentAdded(Component* c);
    void ComponentEnabledChanged(Component* c);
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(Component* owner, RoutineHandle handle);
    void StopAllRoutines(Component* owner);
    /// Number of live routines (tests).
    int RoutineCount() const;

private:
    friend class SceneManager;
    /// Destroys at once, running OnDisable and OnDestroy (scene unloads); the memory goes
    /// when no callback is running.
    void DestroyNow(Object* object);
    /// Deletes `dead` once no callback is running.
    void DeleteLater(std::unique_ptr<Object> dead);
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void ResumeRoutines(bool physicsStep);
    void RunDestruction();
    void Enable(Component* c);
    void Disable(Component* c);
    void DestroyComponentNow(Component* c);
    void DestroyObjectNow(GameObject* go);
    void Detach(GameObject* go);
    void StopRoutinesOfInactive();
    void ResumeEntry(RoutineEntry* e);
    void FreeEntry(RoutineEntry* e);
    void CompactRoutines();

    WorldSettings settings_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<WorldSystem*> systems_;
    std::vector<Component*> updateList_;
    bool updateListHoles_ = false;
    std::vector<Ref<Component>> startQueue_;
    // Snapshots of the activation walks, one range per nested level.
    std::vector<GameObject*> walkObjects_;
    std::vector<Component*> walkComponents_;
    struct PendingDestroy {
        std::shared_ptr<ObjectHandle> handle;
        double atTime;
    };
    std::vector<PendingDestroy> destroyQueue_;
    int callbackDepth_ = 0;
    std::vector<std::unique_ptr<Object>> graveyard_;  // destroyed while a callback ran
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::uint64_t nextRoutineId_ = 0;
    int liveRoutines_ = 0;
    int deadRoutines_ = 0;  // freed entries not yet taken out of routines_
    double accumulator_ = 0.0;
    int routineLoopDepth_ = 0;
    std::int64_t startNs_ = 0;
    std::int64_t lastFrameNs_ = 0;  // when the last real-clock frame began
};

}  // namespace sd
