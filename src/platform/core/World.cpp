/*
 * Advances the shared clock and calls components, systems and coroutines once per frame from Step.
 * Components come in through ActivateTree, ComponentAdded or ComponentEnabledChanged, which lead
 * to Awake and then Enable; Enable hands out an update slot and queues Start. Callbacks may change
 * the lists being walked, so loops go by index, removals leave holes or dead entries, and
 * compaction waits for a quiet moment. CallbackScope does the same for memory: what is destroyed
 * under it sits in the graveyard until the outermost scope ends. Routine waits are recorded in a
 * RoutineEntry, which ResumeRoutines polls and ResumeEntry continues.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace sd {

/// One started routine: its outermost frame, the innermost frame now waiting, and the wait.
struct RoutineEntry {
    // None is the state while the routine executes; ResumeEntry sets it before resuming, and the
    // next wait replaces it.
    enum class Wait { None, Frame, Step, GameTime, RealTime, Until };
    std::uint64_t id = 0;
    Component* owner = nullptr;  // routines are stopped before their owner is deleted
    // The owner's live routines, linked through the entries, so stopping them costs what
    // the owner has, not what the world has.
    RoutineEntry* prevOfOwner = nullptr;
    RoutineEntry* nextOfOwner = nullptr;
    Routine::Handle top;
    std::coroutine_handle<> leaf;
    Wait wait = Wait::None;
    std::int64_t frame = 0;
    std::int64_t step = 0;
    double time = 0.0;
    std::function<bool()> predicate;
    bool running = false;
    bool stopRequested = false;
    bool dead = false;
};

namespace {
World* gWorld = nullptr;

// The steady clock never goes backwards, so a difference between two readings cannot be negative
// when the system time is changed.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Routine plumbing

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    // A nested routine that finishes passes control straight to the routine awaiting it. The
    // outermost one has no continuation; the no-op handle then returns control to the resume()
    // call in ResumeEntry.
    if (auto cont = h.promise().continuation)
        return cont;
    return std::noop_coroutine();
}

// Awaiting a routine starts it at once. It shares the parent's entry, so a wait at whatever depth
// is recorded in the one entry the world polls, with the inner frame as the leaf to resume.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    handle_.promise().entry = parent.promise().entry;
    handle_.promise().continuation = parent;
    return handle_;
}

// Returning from here lets the coroutine go on to its final suspend point, so the exception does
// not spread: a parent awaiting this routine carries on as if it had finished.
void Routine::promise_type::unhandled_exception() {
    log::Error("A routine threw an exception; it ends here");
}

namespace detail {
// The frame and step counts are stamped when the wait begins. ResumeRoutines asks for a later
// count, so a wait cannot end in the frame or step in which it was made.
static void Prepare(RoutineEntry* e, std::coroutine_handle<> leaf, RoutineEntry::Wait w) {
    SD_ASSERT(e != nullptr, "a routine waits but was not started with StartRoutine");
    e->leaf = leaf;
    e->wait = w;
    e->frame = Time::frameCount;
    e->step = Time::fixedStepCount;
}
void WaitFrame(RoutineEntry* e, std::coroutine_handle<> leaf) {
    Prepare(e, leaf, RoutineEntry::Wait::Frame);
}
void WaitPhysicsStep(RoutineEntry* e, std::coroutine_handle<> leaf) {
    Prepare(e, leaf, RoutineEntry::Wait::Step);
}
// The deadline is in game time, so it comes later when the time scale is below 1 and does not come
// closer while the scale is 0.
void WaitGameTime(RoutineEntry* e, std::coroutine_handle<> leaf, double seconds) {
    Prepare(e, leaf, RoutineEntry::Wait::GameTime);
    e->time = Time::time + seconds;
}
void WaitRealTime(RoutineEntry* e, std::coroutine_handle<> leaf, double seconds) {
    Prepare(e, leaf, RoutineEntry::Wait::RealTime);
    e->time = Time::realtimeSinceStartup + seconds;
}
// The condition is not tested here; ResumeRoutines calls it for the first time in the next frame,
// even if it already holds.
void WaitUntil(RoutineEntry* e, std::coroutine_handle<> leaf, std::function<bool()> pred) {
    Prepare(e, leaf, RoutineEntry::Wait::Until);
    e->predicate = std::move(pred);
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Time

bool Time::SetTimeScale(float scale) {
    SD_ASSERT_MAIN_THREAD();
    // The finite check is needed for NaN, which would pass the comparison because NaN < 0 is
    // false, and would then spread into the game time.
    if (!std::isfinite(scale) || scale < 0.0f) {
        log::Error("Time scale {} refused (it must be 0 or more); it stays {}", scale, timeScale_);
        return false;
    }
    timeScale_ = scale;
    return true;
}

// ---------------------------------------------------------------------------------------------
// World

World::World(WorldSettings settings) : settings_(settings) {
    SD_ASSERT(gWorld == nullptr, "only one World may exist at a time");
    gWorld = this;
    detail::SetMainThread();
    // The reset comes before the settings are written, so it cannot undo them.
    Time::Reset();
    Time::fixedDeltaTime = settings.fixedDeltaTime;
    Time::lockstep = settings.lockstep;
    startNs_ = NowNs();
    scenes_ = std::make_unique<SceneManager>();
}

// Scenes unload first, while the routine and update lists that DestroyNow works on still exist.
// Routines left after that are freed before their entries go, and gWorld is cleared last so that
// World::Current() still answers during the teardown.
World::~World() {
    scenes_->UnloadAll();
    graveyard_.clear();
    for (auto& e : routines_) FreeEntry(e.get());
    routines_.clear();
    scenes_.reset();
    gWorld = nullptr;
}

World* World::Current() {
    return gWorld;
}

// Adding a system twice has no effect, so its hooks run once per stage.
void World::AddSystem(WorldSystem* system) {
    SD_ASSERT_MAIN_THREAD();
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
        systems_.push_back(system);
}

void World::RemoveSystem(WorldSystem* system) {
    SD_ASSERT_MAIN_THREAD();
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void World::StepFrames(int count) {
    SD_ASSERT_MAIN_THREAD();
    float dt = settings_.fixedFrameTime > 0.0f ? settings_.fixedFrameTime : 1.0f / 60.0f;
    for (int i = 0; i < count; ++i) Step(dt);
}

void World::Step(float frameSeconds) {
    SD_ASSERT_MAIN_THREAD();
    float dt = frameSeconds;
    // A negative value means no time was given. The fixed frame time is used if set; otherwise the
    // real time since the last measured frame, and 1/60 s for the first, which has nothing to
    // measure from.
    if (dt < 0.0f) {
        if (settings_.fixedFrameTime > 0.0f) {
            dt = settings_.fixedFrameTime;
        } else {
            std::int64_t now = NowNs();
            dt = lastFrameNs_ == 0 ? 1.0f / 60.0f : static_cast<float>((now - lastFrameNs_) * 1e-9);
            lastFrameNs_ = now;
        }
    }
    // Counting comes first, so a routine that began to wait in the previous frame is due in this
    // one, while one that begins in this frame's Update is not.
    ++Time::frameCount;
    Time::unscaledDeltaTime = dt;
    Time::unscaledTime += dt;
    Time::realtimeSinceStartup =
        settings_.fixedFrameTime > 0.0f ? Time::unscaledTime : (NowNs() - startNs_) * 1e-9;
    // The cap limits how many physics steps one long frame can cause. With a cap of 0.1, a frame
    // of 0.5 s at time scale 0.5 gives a deltaTime of 0.05, while unscaledDeltaTime keeps the full
    // 0.5.
    float capped = std::min(dt, Time::maximumDeltaTime);
    Time::deltaTime = capped * Time::timeScale();
    Time::time += Time::deltaTime;

    // Each stage holds a callback scope: what a stage destroys at once is deleted when the
    // stage is over, never under a callback or a loop of it.
    auto each = [this](void (WorldSystem::*hook)()) {
        CallbackScope scope(*this);
        for (std::size_t i = 0; i < systems_.size(); ++i) (systems_[i]->*hook)();
    };
    // 1. input and pointer events
    each(&WorldSystem::OnInput);
    // 2. Start
    RunStarts();
    // 3. physics steps
    accumulator_ += Time::deltaTime;
    const float fixed = Time::fixedDeltaTime;
    // A step length of zero would never use up the accumulator, so the loop is entered only for a
    // positive one.
    if (fixed > 0.0f) {
        // Time left over carries to the next frame: with steps of 0.02, a frame of 0.05 runs two
        // steps and keeps 0.01, and a following 0.05 makes 0.06 and runs three. The small
        // tolerance keeps rounding from delaying a step that is due, and can leave the accumulator
        // a hair below zero.
        while (accumulator_ + 1e-7 >= fixed) {
            CallbackScope scope(*this);
            accumulator_ -= fixed;
            // Code run inside the step reads the step length from Time::deltaTime; the frame's own
            // value is put back afterwards for Update and the later stages.
            float frameDelta = Time::deltaTime;
            Time::deltaTime = fixed;
            Time::inFixedStep = true;
            RunFixedUpdate();
            for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnPhysicsStep(fixed);
            // The count rises before routines resume, so one that started waiting in this step's
            // FixedUpdate continues at the end of the same step. If it waits again there, it is
            // stamped with the new count and continues after the next step.
            ++Time::fixedStepCount;
            Time::fixedTime += fixed;
            ResumeRoutines(true);
            Time::inFixedStep = false;
            Time::deltaTime = frameDelta;
        }
    }
    // 4. Update
    RunUpdate();
    // 5. routines waiting for a frame or for time
    ResumeRoutines(false);
    // 6. animation, then LateUpdate
    each(&WorldSystem::OnAnimate);
    RunLateUpdate();
    each(&WorldSystem::OnAfterLateUpdate);
    // 7. scene loads and unloads
    {
        CallbackScope scope(*this);
        scenes_->ProcessPending();
    }
    // 8. render
    each(&WorldSystem::OnRender);
    // 9. deferred destruction
    RunDestruction();
    each(&WorldSystem::OnEndFrame);
}

// Scopes nest by counting; only the one that brings the depth back to zero empties the graveyard.
World::CallbackScope::CallbackScope(World& world) : world_(world) {
    ++world_.callbackDepth_;
}

World::CallbackScope::~CallbackScope() {
    // Deleting runs destructors only, no callbacks, so nothing joins the list meanwhile.
    if (--world_.callbackDepth_ == 0)
        world_.graveyard_.clear();
}

// Takes ownership in every case. With no scope open the object is deleted before this returns, so
// the caller must not use a raw pointer to it afterwards.
void World::DeleteLater(std::unique_ptr<Object> dead) {
    if (!dead)
        return;
    dead->handle_->object = nullptr;  // Refs read empty from now on
    graveyard_.push_back(std::move(dead));
    if (callbackDepth_ == 0)
        graveyard_.clear();
}

// ---------------------------------------------------------------------------------------------
// Per-frame calls

void World::RunStarts() {
    CallbackScope scope(*this);
    // Components enabled by a Start also start in this frame, before any Update.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        // The queue holds Refs, so a component destroyed since it was queued reads empty here.
        Component* c = startQueue_[i].Get();
        if (!c)
            continue;
        // Cleared even when the component is skipped below: one that was switched off before its
        // turn leaves the queue, and Enable can queue it again later.
        c->startQueued_ = false;
        if (!c->on_ || c->started_)
            continue;
        // Set before the call, so a Start that switches its own component off and on does not
        // queue a second Start.
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

void World::RunFixedUpdate() {
    CallbackScope scope(*this);
    // The length is taken once, so components enabled during this pass wait for the next one.
    // Access is by index because Enable may grow the list and move its storage.
    std::size_t n = updateList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        // Null marks a slot given up by Disable. A component enabled after this frame's Start
        // stage is in the list but is passed over until its Start has run.
        if (c && c->started_)
            c->FixedUpdate();
    }
}

void World::RunUpdate() {
    CallbackScope scope(*this);
    std::size_t n = updateList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        if (c && c->started_)
            c->Update();
    }
}

void World::RunLateUpdate() {
    CallbackScope scope(*this);
    std::size_t n = updateList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        if (c && c->started_)
            c->LateUpdate();
    }
    // Compaction waits until the loop above is over, since it changes slot numbers. For example,
    // A, null, B becomes A, B, and B's updateSlot_ goes from 2 to 1.
    if (updateListHoles_) {
        // Close the holes left by disabled components, keeping the order of the rest.
        std::size_t w = 0;
        for (std::size_t i = 0; i < updateList_.size(); ++i) {
            if (Component* c = updateList_[i]) {
                c->updateSlot_ = static_cast<std::int32_t>(w);
                updateList_[w++] = c;
            }
        }
        updateList_.resize(w);
        updateListHoles_ = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Activation

void World::Enable(Component* c) {
    if (c->on_)
        return;
    c->on_ = true;
    // The Transform takes no slot and so gets no per-frame calls, but it is still queued for Start
    // below.
    if (c != c->gameObject_->transform()) {
        c->updateSlot_ = static_cast<std::int32_t>(updateList_.size());
        updateList_.push_back(c);
    }
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        startQueue_.push_back(Ref<Component>(c));
    }
    // Called last, when the flag, slot and queue are all set, so an OnEnable that switches the
    // component off again finds a complete state for Disable to undo.
    c->OnEnable();
}

void World::Disable(Component* c) {
    if (!c->on_)
        return;
    c->on_ = false;
    if (c->updateSlot_ >= 0) {
        // The slot is emptied, not erased: erasing would shift the components behind it, making
        // their updateSlot_ wrong and upsetting a loop in progress.
        updateList_[static_cast<std::size_t>(c->updateSlot_)] = nullptr;
        c->updateSlot_ = -1;
        updateListHoles_ = true;
    }
    c->OnDisable();
}

// The walks below run callbacks that may re-parent, add, deactivate or destroy anything in
// the subtree. Each level walks a snapshot of the components and children it had when it
// was reached (kept on a stack shared by the nested levels, so a walk allocates nothing
// once the stack has grown), and skips what has left it since: every object present when
// a walk starts gets its moments once, and objects added meanwhile follow their own rules.

void World::ActivateTree(GameObject* go) {
    SD_ASSERT_MAIN_THREAD();
    // An object under an inactive parent must not be passed in, as the parent is not checked here.
    // An object already active returns at once, which also stops a callback from starting the same
    // walk twice.
    if (!go->activeSelf_ || go->activeInHierarchy_ || !go->scene_)
        return;
    CallbackScope scope(*this);
    go->activeInHierarchy_ = true;
    // Per component in order: Awake, then OnEnable. A component added meanwhile has already
    // been handled by AddComponent; the flags keep anything from running twice.
    const std::size_t firstComponent = walkComponents_.size();
    for (auto& c : go->components_) walkComponents_.push_back(c.get());
    const std::size_t endComponent = walkComponents_.size();
    // Nested walks push above endComponent and cut the stack back when they finish, so this range
    // stays intact. The stack may still move in memory, hence indexes and not iterators.
    for (std::size_t i = firstComponent; i < endComponent && go->activeInHierarchy_; ++i) {
        Component* c = walkComponents_[i];
        if (c->destroyed_)
            continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
            if (!go->activeInHierarchy_)
                break;  // the Awake switched its own object off
        }
        // Read after Awake, which may have changed the component's own enabled state or already
        // caused it to be enabled.
        if (c->IsEnabledSelf() && !c->on_)
            Enable(c);
    }
    walkComponents_.resize(firstComponent);
    if (!go->activeInHierarchy_)
        return;
    const std::size_t firstChild = walkObjects_.size();
    for (auto& child : go->transform_->children_) walkObjects_.push_back(child.get());
    const std::size_t endChild = walkObjects_.size();
    for (std::size_t i = firstChild; i < endChild && go->activeInHierarchy_; ++i) {
        GameObject* child = walkObjects_[i];
        // A child moved elsewhere by a callback has another parent, and one destroyed has none, so
        // both are passed over. The pointer can still be read because the scope above delays
        // deletion.
        if (child->transform_->parent_ == go->transform_)
            ActivateTree(child);
    }
    walkObjects_.resize(firstChild);
}

void World::DeactivateTree(GameObject* go) {
    SD_ASSERT_MAIN_THREAD();
    if (!go->activeInHierarchy_)
        return;
    CallbackScope scope(*this);
    go->activeInHierarchy_ = false;
    // A callback that wakes this object again (by moving it under an active parent) hands
    // the rest of it to that walk: what it has not reached yet is still on.
    const std::size_t firstComponent = walkComponents_.size();
    for (auto& c : go->components_) walkComponents_.push_back(c.get());
    const std::size_t endComponent = walkComponents_.size();
    for (std::size_t i = firstComponent; i < endComponent && !go->activeInHierarchy_; ++i) {
        Component* c = walkComponents_[i];
        // Routines end when the object goes inactive, even those of a component that is already
        // off. Switching off just the component goes through Disable, which leaves its routines
        // running.
        StopAllRoutines(c);
        if (c->on_)
            Disable(c);
    }
    walkComponents_.resize(firstComponent);
    if (go->activeInHierarchy_)
        return;
    const std::size_t firstChild = walkObjects_.size();
    for (auto& child : go->transform_->children_) walkObjects_.push_back(child.get());
    const std::size_t endChild = walkObjects_.size();
    for (std::size_t i = firstChild; i < endChild && !go->activeInHierarchy_; ++i) {
        GameObject* child = walkObjects_[i];
        if (child->transform_->parent_ == go->transform_)
            DeactivateTree(child);
    }
    walkObjects_.resize(firstChild);
}

void World::ComponentAdded(Component* c) {
    SD_ASSERT_MAIN_THREAD();
    CallbackScope scope(*this);
    GameObject* go = c->gameObject_;
    // On an inactive object nothing runs yet; ActivateTree calls Awake when the object becomes
    // active.
    if (!go->activeInHierarchy_)
        return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    // Checked again because Awake may have deactivated the object, or disabled, enabled or
    // destroyed the component.
    if (go->activeInHierarchy_ && c->IsEnabledSelf() && !c->on_ && !c->destroyed_)
        Enable(c);
}

void World::ComponentEnabledChanged(Component* c) {
    SD_ASSERT_MAIN_THREAD();
    CallbackScope scope(*this);
    GameObject* go = c->gameObject_;
    // A change made while the object is inactive needs no work here, as ActivateTree reads the
    // enabled state when it reaches the component.
    if (!go || !go->activeInHierarchy_ || c->destroyed_)
        return;
    if (c->IsEnabledSelf() && !c->on_) {
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        Enable(c);
    } else if (!c->IsEnabledSelf() && c->on_) {
        Disable(c);
    }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::RequestDestroy(Object* object, float delaySeconds) {
    SD_ASSERT_MAIN_THREAD();
    if (!object)
        return;
    // Only immediate requests set the mark, so repeats are dropped, while an object with a delayed
    // request can still be destroyed sooner.
    if (delaySeconds <= 0.0f) {
        if (object->destroyRequested_)
            return;
        object->destroyRequested_ = true;
    }
    // The shared handle outlives the object, so a request whose object has gone in the meantime is
    // recognised by its empty pointer. The due time is game time: a delay of 2 asked for at 10 is
    // due at 12, and does not come while time is stopped.
    destroyQueue_.push_back({object->Handle(), Time::time + std::max(0.0f, delaySeconds)});
}

void World::RunDestruction() {
    if (destroyQueue_.empty())
        return;
    CallbackScope scope(*this);
    // OnDestroy may ask for more destruction; that joins the queue and runs in this pass.
    // Requests not yet due move to the front, in order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* object = destroyQueue_[i].handle->object;
        if (!object)
            continue;
        // Requests not yet due are packed towards the front: with waiting, due, waiting, the third
        // moves to index 1 and kept ends at 2. The size is read anew each round, so requests added
        // by OnDestroy are seen too.
        if (destroyQueue_[i].atTime > Time::time + 1e-6) {
            if (kept != i)
                destroyQueue_[kept] = std::move(destroyQueue_[i]);
            ++kept;
            continue;
        }
        DestroyNow(object);
    }
    destroyQueue_.resize(kept);
}

void World::DestroyNow(Object* object) {
    SD_ASSERT_MAIN_THREAD();
    if (!object || !object->handle_->object)
        return;  // already destroyed by a callback further up the stack
    CallbackScope scope(*this);
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        DestroyComponentNow(c);
    } else {
        log::Error("Destroy: '{}' is neither a game object nor a component", object->name);
    }
}

namespace {
// Parents come before children, so OnDestroy runs from the top of the subtree down.
void CollectComponents(GameObject* go, std::vector<Component*>& out) {
    for (auto& c : go->Components()) out.push_back(c.get());
    for (auto& child : go->transform()->ChildObjects()) CollectComponents(child.get(), out);
}
}  // namespace

void World::DestroyObjectNow(GameObject* go) {
    if (go->activeInHierarchy_)
        DeactivateTree(go);
    // The subtree's components, on the walk stack (an OnDestroy may destroy more).
    const std::size_t first = walkComponents_.size();
    CollectComponents(go, walkComponents_);
    const std::size_t end = walkComponents_.size();
    for (std::size_t i = first; i < end; ++i) {
        Component* c = walkComponents_[i];
        // DeactivateTree has already stopped the routines of an active object, but a callback
        // since then may have started new ones, and none may outlive its owner.
        StopAllRoutines(c);
        // OnDestroy is paired with Awake: a component that never woke gets neither. The flag is
        // set before the call, so a nested destroy of the same component does not call it again.
        if (c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            c->OnDestroy();
        }
        c->destroyed_ = true;
    }
    for (std::size_t i = first; i < end; ++i) {
        Component* c = walkComponents_[i];
        // An OnDisable or OnDestroy may have enabled a component again. The update list holds raw
        // pointers, so slots still held must be emptied before the memory goes.
        if (c->updateSlot_ >= 0) {
            updateList_[static_cast<std::size_t>(c->updateSlot_)] = nullptr;
            c->updateSlot_ = -1;
            updateListHoles_ = true;
        }
    }
    walkComponents_.resize(first);
    if (!go->handle_->object)
        return;  // an OnDestroy unloaded the scene, and this object with it
    // Hand the object from its owner to the graveyard.
    std::unique_ptr<GameObject> owned;
    // Kept as a Ref because the parent is used again only after DeleteLater; if it has been
    // destroyed by then, the Ref reads empty.
    Ref<Transform> removedFrom;
    if (Transform* parent = go->transform_->parent_) {
        auto& list = parent->children_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& g) { return g.get() == go; });
        if (it != list.end()) {
            // Ownership moves out before the erase, which would otherwise delete the object on the
            // spot.
            owned = std::move(*it);
            list.erase(it);
        }
        go->transform_->parent_ = nullptr;
        removedFrom = Ref<Transform>(parent);
    } else if (go->scene_) {
        owned = go->scene_->TakeRoot(go);
    } else {
        owned = scenes_->TakeParked(go);
    }
    if (!owned) {
        log::Error("Destroy: '{}' has no owner in any scene", go->name);
        return;
    }
    // Must come before DeleteLater, which empties only the handle of the object it is given and
    // may delete the whole subtree at once.
    Detach(go);
    DeleteLater(std::move(owned));
    GameObject::AnnounceChildrenChanged(removedFrom.Get());
}

// A destroyed subtree waiting to be deleted: in no scene, and every Ref to it empty.
void World::Detach(GameObject* go) {
    go->scene_ = nullptr;
    go->handle_->object = nullptr;
    for (auto& c : go->components_) c->handle_->object = nullptr;
    for (auto& child : go->transform_->children_) Detach(child.get());
}

void World::DestroyComponentNow(Component* c) {
    GameObject* go = c->gameObject_;
    if (c == go->transform_) {
        log::Error("Destroy: the Transform of '{}' cannot be destroyed; destroy the object",
                   go->Path());
        return;
    }
    // This has to happen while the owner exists, because each entry is unlinked through the
    // owner's routine list.
    StopAllRoutines(c);
    if (c->on_)
        Disable(c);
    if (c->awoken_ && !c->destroyed_) {
        c->destroyed_ = true;
        c->OnDestroy();
    }
    c->destroyed_ = true;
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) {
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
        DeleteLater(std::move(owned));
    }
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    SD_ASSERT_MAIN_THREAD();
    if (!routine.Valid())
        return {};
    CallbackScope scope(*this);
    auto entry = std::make_unique<RoutineEntry>();
    RoutineEntry* e = entry.get();
    // The counter is raised first, so ids start at 1 and are not reused; a handle kept after its
    // routine has ended matches nothing.
    e->id = ++nextRoutineId_;
    e->owner = owner;
    // From here the entry owns the coroutine frame, and FreeEntry destroys it.
    e->top = routine.Release();
    e->top.promise().entry = e;
    e->leaf = e->top;
    e->nextOfOwner = owner->routines_;
    if (owner->routines_)
        owner->routines_->prevOfOwner = e;
    owner->routines_ = e;
    routines_.push_back(std::move(entry));
    ++liveRoutines_;
    RoutineHandle handle{e->id};
    // This may be called from inside ResumeRoutines or another routine. The raised depth keeps a
    // nested call from compacting the list, which would shift entries under the outer loop or
    // delete one still in use up the stack.
    ++routineLoopDepth_;
    // Runs the routine up to its first wait before StartRoutine returns; a routine that never
    // waits is already freed by then, and its handle finds nothing.
    ResumeEntry(e);
    --routineLoopDepth_;
    if (routineLoopDepth_ == 0)
        CompactRoutines();
    return handle;
}

void World::ResumeEntry(RoutineEntry* e) {
    // While this is set, a stop is only noted in stopRequested, since a coroutine frame must not
    // be destroyed while it executes. The request is carried out below, once control has come
    // back.
    e->running = true;
    e->wait = RoutineEntry::Wait::None;
    e->predicate = nullptr;
    // Resumes the innermost waiting frame. If that one finishes, its parent continues within this
    // same call, so done() on the outermost frame tells whether the whole chain has ended.
    e->leaf.resume();
    e->running = false;
    if (e->top.done() || e->stopRequested)
        FreeEntry(e);
}

void World::FreeEntry(RoutineEntry* e) {
    if (e->dead)
        return;
    // Marked and unlinked before the frame is destroyed, so a destructor in the frame that stops
    // the owner's routines neither finds this entry nor frees it twice. The entry itself stays in
    // routines_ until CompactRoutines.
    e->dead = true;
    if (e->prevOfOwner)
        e->prevOfOwner->nextOfOwner = e->nextOfOwner;
    else if (e->owner)
        e->owner->routines_ = e->nextOfOwner;
    if (e->nextOfOwner)
        e->nextOfOwner->prevOfOwner = e->prevOfOwner;
    e->prevOfOwner = e->nextOfOwner = nullptr;
    --liveRoutines_;
    ++deadRoutines_;
    if (e->top)
        e->top.destroy();
    e->top = {};
    e->leaf = {};
    e->predicate = nullptr;
}

void World::StopRoutine(Component* owner, RoutineHandle handle) {
    SD_ASSERT_MAIN_THREAD();
    if (!handle)
        return;
    // Searches the given owner's routines only, so a handle from another component has no effect.
    for (RoutineEntry* e = owner->routines_; e; e = e->nextOfOwner) {
        if (e->id != handle.id)
            continue;
        if (e->running) {
            e->stopRequested = true;
        } else {
            FreeEntry(e);
        }
        return;
    }
}

void World::StopAllRoutines(Component* owner) {
    SD_ASSERT_MAIN_THREAD();
    // A running routine (the one asking, or one further up the stack) ends when it next
    // suspends; the others end here.
    for (RoutineEntry* e = owner->routines_; e;) {
        // Read first, because FreeEntry clears the links of the entry it frees.
        RoutineEntry* next = e->nextOfOwner;
        if (e->running) {
            e->stopRequested = true;
        } else {
            FreeEntry(e);
        }
        e = next;
    }
}

int World::RoutineCount() const {
    return liveRoutines_;
}

void World::ResumeRoutines(bool physicsStep) {
    using W = RoutineEntry::Wait;
    CallbackScope scope(*this);
    ++routineLoopDepth_;
    // Routines started by a resumed one are appended and reached by this loop, but they carry the
    // current frame or step count and so are not due yet.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->dead || e->running)
            continue;
        bool due = false;
        // The two kinds of call never overlap: physics steps wake only Step waits, and the
        // once-per-frame call wakes the others, with Step falling to the default case.
        if (physicsStep) {
            due = e->wait == W::Step && Time::fixedStepCount > e->step;
        } else if (Time::frameCount > e->frame) {
            switch (e->wait) {
                case W::Frame:
                    due = true;
                    break;
                case W::GameTime:
                    // The tolerance absorbs rounding in the summed frame times: a wait due at 2.5
                    // ends at 2.4999995 and not a whole frame later.
                    due = Time::time + 1e-6 >= e->time;
                    break;
                case W::RealTime:
                    due = Time::realtimeSinceStartup + 1e-6 >= e->time;
                    break;
                case W::Until:
                    due = !e->predicate || e->predicate();
                    break;
                default:
                    break;
            }
        }
        if (due)
            ResumeEntry(e);
    }
    --routineLoopDepth_;
    if (routineLoopDepth_ == 0)
        CompactRoutines();
}

// Call only at loop depth zero, as it moves entries within the list and deletes the dead ones. The
// live ones keep their order, so routines go on resuming in the order they were started.
void World::CompactRoutines() {
    if (deadRoutines_ == 0)
        return;
    deadRoutines_ = 0;
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->dead; }),
        routines_.end());
}

}  // namespace sd
