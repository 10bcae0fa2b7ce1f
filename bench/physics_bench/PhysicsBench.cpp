// A fight's physics load: two ragdolls of ten jointed bones each falling onto the arena floor
// while two fighters' capsules walk into each other. Prints the median time of one physics
// step over 1000 steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace sd;

GameObject* Bone(const char* name, Vec3 pos, Rigidbody* parent) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->layer = LayerMask::NameToLayer("Ragdoll");
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = 3.0f;
    auto* c = go->AddComponent<CapsuleCollider>();
    c->radius = 0.08f;
    c->height = 0.4f;
    if (parent) {
        auto* j = go->AddComponent<CharacterJoint>();
        j->anchor = {0, 0.2f, 0};
        j->axis = {0, 1, 0};
        j->swingAxis = {1, 0, 0};
        j->connectedBody = Ref<Rigidbody>(parent);
    }
    return go;
}

// Ten bones: hips, spine, head, two arms of two, two legs of two... laid out as a figure.
void Ragdoll(Vec3 at) {
    Rigidbody* hips = Bone("Hips", at, nullptr)->GetComponent<Rigidbody>();
    Rigidbody* spine = Bone("Spine", at + Vec3(0, 0.4f, 0), hips)->GetComponent<Rigidbody>();
    Bone("Head", at + Vec3(0, 0.8f, 0), spine);
    for (float side : {-1.0f, 1.0f}) {
        Rigidbody* upper =
            Bone("UpperArm", at + Vec3(side * 0.3f, 0.4f, 0), spine)->GetComponent<Rigidbody>();
        Bone("LowerArm", at + Vec3(side * 0.3f, 0.0f, 0), upper);
        Rigidbody* thigh =
            Bone("Thigh", at + Vec3(side * 0.12f, -0.4f, 0), hips)->GetComponent<Rigidbody>();
        Bone("Shin", at + Vec3(side * 0.12f, -0.8f, 0), thigh);
    }
}

Rigidbody* Fighter(Vec3 at) {
    GameObject* go = GameObject::Create("Fighter");
    go->transform()->SetPosition(at);
    go->layer = LayerMask::NameToLayer("Character");
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = 70.0f;
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    auto* c = go->AddComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 1.8f;
    return rb;
}

void BM_FightStep(benchmark::State& state) {
    log::SetConsole(false);
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    for (auto _ : state) {
        World world(WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f});
        PhysicsWorld physics(world);
        world.Scenes().CreateScene("Bench");
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
        Ragdoll({-1, 2, 0});
        Ragdoll({1, 3, 0});
        Rigidbody* a = Fighter({-3, 0.9f, 0});
        Rigidbody* b = Fighter({3, 0.9f, 0});
        std::vector<double> us;
        us.reserve(1000);
        for (int i = 0; i < 1000; ++i) {
            a->SetVelocity({2, a->velocity().y, 0});
            b->SetVelocity({-2, b->velocity().y, 0});
            auto t0 = std::chrono::steady_clock::now();
            physics.Step(0.02f);
            auto t1 = std::chrono::steady_clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        std::nth_element(us.begin(), us.begin() + 500, us.end());
        state.counters["median_step_us"] = us[500];
        std::printf("median physics step: %.1f us (20 ragdoll bodies, 18 joints, 2 fighters)\n",
                    us[500]);
    }
}
BENCHMARK(BM_FightStep)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
