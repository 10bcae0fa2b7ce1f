// The physics layer's costs in a fight:
//  - one physics step of two ragdolls falling onto the arena floor while two fighters walk
//    into each other (median of 1000 steps);
//  - installing a ready convex hull (a cut piece's collider) at 25, 100 and 400 points;
//  - one raycast into an arena of 100 and of 2,000 static colliders;
//  - a 20-body ragdoll (capsules and character joints) made and synced into those arenas;
//  - heap allocations per step of a resting scene (2 ragdolls, 2 fighters) after its first
//    second, counted by this program's own operator new and Bullet's allocator hook.
#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConvexHull.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

// ---------------------------------------------------------------------------------------------
// Counting allocator: every heap allocation of this program, C++ and Bullet alike.
// GCC sees the replaced operator new inlined next to free() and takes it for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> gAllocations{0};
std::atomic<long long> gBulletAllocations{0};

void* CountedMalloc(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(n ? n : 1);
    return p;
}
void* BulletAlloc(std::size_t n) {
    gBulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return CountedMalloc(n);
}
void BulletFree(void* p) {
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
    if (void* p = CountedMalloc(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = CountedMalloc(n))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace sd;
using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

void Setup() {
    static bool done = false;
    if (done)
        return;
    done = true;
    log::SetConsole(false);
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    // The arena's layers are the game's own.
    if (!Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json"))
        std::abort();
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
}

// A headless world with physics and one scene.
struct Arena {
    World world{WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f}};
    PhysicsWorld physics{world};
    Arena() { world.Scenes().CreateScene("Bench"); }
};

GameObject* Floor() {
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    return floor;
}

// Static crates on a grid around the fight line, one collider each.
void Crates(int count) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Crate");
        go->transform()->SetPosition({static_cast<float>(i % side - side / 2) * 2.0f, 0.5f,
                                      static_cast<float>(i / side) * 2.0f + 4.0f});
        go->AddComponent<BoxCollider>()->size = {1, 1, 1};
    }
}

GameObject* Bone(const char* name, Vec3 pos, Rigidbody* parent, float radius = 0.08f,
                 float height = 0.4f, Quat turn = Quat(1, 0, 0, 0)) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPositionAndRotation(pos, turn);
    go->layer = LayerMask::NameToLayer("Ragdoll");
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = 3.0f;
    auto* c = go->AddComponent<CapsuleCollider>();
    c->radius = radius;
    c->height = height;
    if (parent) {
        auto* j = go->AddComponent<CharacterJoint>();
        j->anchor = {0, height * 0.5f, 0};
        j->axis = {0, 1, 0};
        j->swingAxis = {1, 0, 0};
        j->connectedBody = Ref<Rigidbody>(parent);
    }
    return go;
}

Rigidbody* BodyOf(GameObject* go) {
    return go->GetComponent<Rigidbody>();
}

// Ten bones: hips, spine, head, two arms of two, two legs of two, laid out as a figure
// standing at `at`, or lying on its back there when `lying`.
void Ragdoll(Vec3 at, bool lying = false) {
    const Quat turn = lying ? glm::angleAxis(-1.5707963f, Vec3(1, 0, 0)) : Quat(1, 0, 0, 0);
    auto bone = [&](const char* name, Vec3 offset, Rigidbody* parent) {
        return BodyOf(Bone(name, at + turn * offset, parent, 0.08f, 0.4f, turn));
    };
    Rigidbody* hips = bone("Hips", {0, 0, 0}, nullptr);
    Rigidbody* spine = bone("Spine", {0, 0.4f, 0}, hips);
    bone("Head", {0, 0.8f, 0}, spine);
    for (float side : {-1.0f, 1.0f}) {
        Rigidbody* upper = bone("UpperArm", {side * 0.3f, 0.4f, 0}, spine);
        bone("LowerArm", {side * 0.3f, 0.0f, 0}, upper);
        Rigidbody* thigh = bone("Thigh", {side * 0.12f, -0.4f, 0}, hips);
        bone("Shin", {side * 0.12f, -0.8f, 0}, thigh);
    }
}

// Twenty bones: hips, three spine bones, neck, head, and per side a clavicle, upper arm,
// forearm, hand, thigh, shin and foot. Returns the bones' objects.
std::vector<GameObject*> FullRagdoll(Vec3 at) {
    std::vector<GameObject*> bones;
    auto add = [&](const char* name, Vec3 offset, Rigidbody* parent) {
        bones.push_back(Bone(name, at + offset, parent, 0.06f, 0.2f));
        return BodyOf(bones.back());
    };
    Rigidbody* hips = add("Hips", {0, 0, 0}, nullptr);
    Rigidbody* spine = add("Spine1", {0, 0.2f, 0}, hips);
    spine = add("Spine2", {0, 0.4f, 0}, spine);
    Rigidbody* chest = add("Spine3", {0, 0.6f, 0}, spine);
    Rigidbody* neck = add("Neck", {0, 0.8f, 0}, chest);
    add("Head", {0, 1.0f, 0}, neck);
    for (float side : {-1.0f, 1.0f}) {
        Rigidbody* clavicle = add("Clavicle", {side * 0.15f, 0.7f, 0}, chest);
        Rigidbody* upper = add("UpperArm", {side * 0.35f, 0.6f, 0}, clavicle);
        Rigidbody* fore = add("Forearm", {side * 0.35f, 0.35f, 0}, upper);
        add("Hand", {side * 0.35f, 0.1f, 0}, fore);
        Rigidbody* thigh = add("Thigh", {side * 0.12f, -0.25f, 0}, hips);
        Rigidbody* shin = add("Shin", {side * 0.12f, -0.55f, 0}, thigh);
        add("Foot", {side * 0.12f, -0.8f, 0.05f}, shin);
    }
    return bones;
}

Rigidbody* Fighter(Vec3 at) {
    GameObject* go = GameObject::Create("Fighter");
    go->transform()->SetPosition(at);
    go->layer = LayerMask::NameToLayer("Character");
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = 70.0f;
    // Rotation is frozen so that pushing can't topple the capsule. The caller moves it by setting
    // velocity on the returned body.
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    auto* c = go->AddComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 1.8f;
    return rb;
}

void BM_FightStep(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        Arena arena;
        Floor();
        Ragdoll({-1, 2, 0});
        Ragdoll({1, 3, 0});
        Rigidbody* a = Fighter({-3, 0.9f, 0});
        Rigidbody* b = Fighter({3, 0.9f, 0});
        std::vector<double> us;
        us.reserve(1000);
        for (int i = 0; i < 1000; ++i) {
            a->SetVelocity({2, a->velocity().y, 0});
            b->SetVelocity({-2, b->velocity().y, 0});
            auto t0 = Clock::now();
            arena.physics.Step(0.02f);
            us.push_back(Micros(t0, Clock::now()));
        }
        std::nth_element(us.begin(), us.begin() + 500, us.end());
        state.counters["median_step_us"] = us[500];
        std::printf("median physics step: %.1f us (20 ragdoll bodies, 18 joints, 2 fighters)\n",
                    us[500]);
    }
}
BENCHMARK(BM_FightStep)->Iterations(3)->Unit(benchmark::kMillisecond);

// Points spread evenly over a ball of 0.3 m, every one a corner of their hull.
std::vector<Vec3> BallPoints(int count) {
    std::vector<Vec3> pts;
    const float golden = 2.39996323f;
    for (int i = 0; i < count; ++i) {
        float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        float a = golden * static_cast<float>(i);
        pts.push_back(Vec3(r * std::cos(a), y, r * std::sin(a)) * 0.3f);
    }
    return pts;
}

// A cut piece's collider: the hull is built on a worker, the main thread installs it on the
// piece's body. Timed: the install and the sync that builds the Bullet shape.
void BM_InstallReadyHull(benchmark::State& state) {
    Setup();
    const int count = static_cast<int>(state.range(0));
    ConvexHull hull = BuildConvexHull(BallPoints(count));
    if (!hull.valid) {
        state.SkipWithError("hull not valid");
        return;
    }
    Arena arena;
    Floor();
    GameObject* piece = GameObject::Create("Piece");
    piece->transform()->SetPosition({0, 2, 0});
    piece->AddComponent<Rigidbody>()->mass = 2.0f;
    auto* collider = piece->AddComponent<MeshCollider>();
    collider->SetConvexHull(hull);
    arena.physics.Sync();
    for (auto _ : state) {
        auto t0 = Clock::now();
        collider->SetConvexHull(hull);
        arena.physics.Sync();
        state.SetIterationTime(Micros(t0, Clock::now()) * 1e-6);
    }
    state.counters["hull_points"] = static_cast<double>(hull.points.size());
    state.counters["us_per_point"] = benchmark::Counter(
        static_cast<double>(hull.points.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstallReadyHull)
    ->Arg(25)
    ->Arg(100)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

// A fighter's 10 m look down the arena at the first crates, nothing moved since the last query:
// the ray meets the same crates however big the arena is.
void BM_Raycast(benchmark::State& state) {
    Setup();
    Arena arena;
    Floor();
    Crates(static_cast<int>(state.range(0)));
    Fighter({-3, 0.9f, 0});
    Fighter({3, 0.9f, 0});
    arena.physics.Step(0.02f);
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        hits += Physics::Raycast({0.1f, 0.5f, 0}, math::Forward, hit, 10.0f) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    if (hits == 0)
        state.SkipWithError("the ray met no crate");
}
BENCHMARK(BM_Raycast)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A fighter goes down: its twenty ragdoll bones are made and synced into a live arena. Timed:
// making the bones and the sync; taking them out again is not.
void BM_RagdollInstantiate(benchmark::State& state) {
    Setup();
    Arena arena;
    Floor();
    Crates(static_cast<int>(state.range(0)));
    arena.physics.Step(0.02f);
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::vector<GameObject*> bones = FullRagdoll({0, 2, 0});
        arena.physics.Sync();
        state.SetIterationTime(Micros(t0, Clock::now()) * 1e-6);
        for (GameObject* bone : bones) Object::Destroy(bone);
        arena.world.StepFrames(1);
    }
}
BENCHMARK(BM_RagdollInstantiate)
    ->Arg(100)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Two ragdolls lying on the floor and two fighters standing on it: after the first second
// nothing new touches, so a step should need no heap.
void BM_RestingStepAllocations(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        Arena arena;
        Floor();
        Ragdoll({-1, 0.085f, 0}, true);
        Ragdoll({1, 0.085f, 0}, true);
        Fighter({-3, 0.9f, 0});
        Fighter({3, 0.9f, 0});
        for (int i = 0; i < 50; ++i) arena.physics.Step(0.02f);
        const int steps = 500;
        const long long before = gAllocations.load();
        const long long bulletBefore = gBulletAllocations.load();
        int stepsThatAllocated = 0;
        int lastThatAllocated = -1;
        for (int i = 0; i < steps; ++i) {
            const long long was = gAllocations.load();
            arena.physics.Step(0.02f);
            if (gAllocations.load() != was) {
                ++stepsThatAllocated;
                lastThatAllocated = i;
            }
        }
        const double perStep = static_cast<double>(gAllocations.load() - before) / steps;
        const double bulletPerStep =
            static_cast<double>(gBulletAllocations.load() - bulletBefore) / steps;
        state.counters["allocs_per_step"] = perStep;
        state.counters["bullet_allocs_per_step"] = bulletPerStep;
        std::printf(
            "resting scene, seconds 1 to 11: %.2f heap allocations per physics step (%.2f of them "
            "Bullet's); %d steps allocated, the last at %.2f s\n",
            perStep, bulletPerStep, stepsThatAllocated,
            lastThatAllocated < 0 ? 0.0 : 1.0 + 0.02 * (lastThatAllocated + 1));
    }
}
BENCHMARK(BM_RestingStepAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
