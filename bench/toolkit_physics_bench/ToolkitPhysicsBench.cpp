// The toolkit's physics and dismemberment costs:
//  - SimpleSplit of a mesh of 10k, 100k and 1M triangles, half of them selected: the worker's
//    filtering (all sub-meshes, summed) and the main thread's install;
//  - SeparateVerts of 10k to 1M vertices, per vertex (it must stay flat as meshes grow);
//  - 20 animated ragdolls of 15 bones following their skeletons, per frame;
//  - 200 contacts held by one trigger source, per physics step.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/physics/ObjectTriggerPhysics.h"
#include "toolkit/ragdoll/CharacterRagdollPhysics.h"
#include "toolkit/ragdoll/MeshExtensions.h"

namespace {

using namespace sd;
namespace MX = sd::toolkit::MeshExtensions;

// A strip of `triangles` triangles (two per quad) in three sub-meshes.
std::shared_ptr<Mesh> Strip(int triangles) {
    MeshArrays a;
    a.submeshes.resize(3);
    // Quads share no vertices, so a strip has two vertices per triangle: 10,000 triangles give
    // 5,000 quads and 20,000 vertices. An odd triangle count is rounded down to whole quads.
    const int quads = triangles / 2;
    for (int q = 0; q < quads; ++q) {
        // Index of the quad's first vertex, which must be read before the insert below grows the
        // array.
        const auto b = static_cast<std::uint32_t>(a.positions.size());
        const float x = static_cast<float>(q);
        a.positions.insert(a.positions.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}});
        // Normals, uvs and bone weights grow by four per quad like the positions, so that all
        // vertex arrays keep the same length.
        a.normals.insert(a.normals.end(), 4, Vec3(0, 0, -1));
        a.uvs[0].insert(a.uvs[0].end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        a.boneWeights.insert(a.boneWeights.end(), 4, BoneWeight{});
        // Neighbouring quads go to different sub-meshes, so any long run of vertices touches all
        // three. Quad 4, for example, goes to sub-mesh 1 with the indices 16, 17, 18 and 16, 18,
        // 19.
        auto& t = a.submeshes[static_cast<std::size_t>(q % 3)];
        t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    a.bindposes = {Mat4(1.0f)};
    auto m = std::make_shared<Mesh>();
    m->SetArrays(std::move(a));
    return m;
}

// World and physics without screen or input. It must be declared before any object or mesh of a
// benchmark, so that it is also destroyed after them.
struct Headless {
    Headless() {
        log::SetLevel(log::Level::Error);
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        toolkit::RegisterToolkitTypes();
        // Frame and physics step have the same length, so stepping one frame also means one
        // physics step.
        world = std::make_unique<World>(
            WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f});
        physics = std::make_unique<PhysicsWorld>(*world);
        world->Scenes().CreateScene("Bench");
    }
    std::unique_ptr<World> world;
    // Declared after the world it refers to, because members are destroyed in reverse order and
    // physics has to go first.
    std::unique_ptr<PhysicsWorld> physics;
};

// Takes its own clock readings to tell the worker's part from the install. The library's time
// covers both, and also the release of the mesh and the pieces at the end of each iteration.
void BM_SimpleSplit(benchmark::State& state) {
    Headless h;
    const int triangles = static_cast<int>(state.range(0));
    double workerMs = 0, installMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = Strip(triangles);
        std::vector<bool> mask(static_cast<std::size_t>(mesh->vertexCount()), false);
        // Selects the first half of the vertices. For 10,000 triangles that is 10,000 of 20,000,
        // exactly quads 0 to 2,499, so at the sizes used here no triangle straddles the border.
        for (std::size_t i = 0; i < mask.size() / 2; ++i) mask[i] = true;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        auto split = MX::SimpleSplit(mesh, mask, static_cast<std::int32_t>(mask.size()));
        // Waits for the queued filtering, so that it counts as worker time and Install finds its
        // result ready. The worker figure is therefore elapsed time, not processor time summed
        // over threads.
        ThreadPool::Instance().Drain();
        const auto t1 = std::chrono::steady_clock::now();
        auto piece = split->Install();
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(piece);
        workerMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        installMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    // These two are means over the iterations, not medians.
    state.counters["worker_ms"] = workerMs / static_cast<double>(state.iterations());
    state.counters["install_ms"] = installMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SimpleSplit)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_SeparateVerts(benchmark::State& state) {
    Headless h;
    const int vertices = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The argument counts vertices here, and a strip has two per triangle: 10,000 vertices
        // need 5,000 triangles.
        auto mesh = Strip(vertices / 2);
        std::vector<std::int32_t> picked;
        for (int i = 0; i < mesh->vertexCount() / 2; ++i) picked.push_back(i);
        state.ResumeTiming();
        benchmark::DoNotOptimize(MX::SeparateVerts(*mesh, picked));
    }
    // As an inverted rate this becomes seconds per vertex, which the library prints with a unit
    // prefix. 100 iterations over 10,000 vertices in 5 ms give 5e-9, shown as 5n. It counts all
    // vertices of the mesh, not just the picked half.
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(vertices) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SeparateVerts)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// Builds two matching bone chains per dummy, one plain and one with bodies and colliders. Nothing
// here moves the plain chain during the timing, so the cost is that of following a still pose.
void BM_AnimatedRagdolls(benchmark::State& state) {
    Headless h;
    for (int r = 0; r < 20; ++r) {
        GameObject* root = GameObject::Create("Dummy");
        root->transform()->SetPosition({static_cast<float>(r) * 2.0f, 0, 0});
        // Stays inactive until the end of the loop body, so that the ragdoll component is first
        // activated with its instance, path and root bone already set.
        root->SetActive(false);
        auto* physics = root->AddComponent<toolkit::CharacterRagdollPhysics>();
        Transform* animated = GameObject::Create("Animated", root->transform())->transform();
        GameObject* ragdoll = GameObject::Create("Ragdoll", root->transform());
        Transform* a = animated;
        Transform* b = ragdoll->transform();
        for (int i = 0; i < 15; ++i) {
            // Both chains use the same names, Bone0 to Bone14, so a path in one chain is also
            // valid in the other.
            const std::string name = "Bone" + std::to_string(i);
            a = GameObject::Create(name, a)->transform();
            a->SetLocalPosition({0, 0.1f, 0});
            GameObject* bone = GameObject::Create(name, b);
            bone->transform()->SetLocalPosition({0, 0.1f, 0});
            bone->AddComponent<Rigidbody>();
            bone->AddComponent<SphereCollider>()->radius = 0.05f;
            // The next bone becomes a child of this one, which makes a chain and not 15 siblings.
            // At 0.1 per bone, the last one sits 1.5 above the root.
            b = bone->transform();
        }
        physics->ragdollInstance = Ref<GameObject>(ragdoll);
        physics->RagdollRootBonePath = "Bone0";
        // The first child is the animated Bone0, the counterpart of the ragdoll path above.
        physics->AnimatorRootBone = Ref<Transform>(animated->GetChild(0));
        root->SetActive(true);
    }
    h.world->StepFrames(2);
    for (auto _ : state) h.world->StepFrames(1);
}
BENCHMARK(BM_AnimatedRagdolls)->Unit(benchmark::kMicrosecond);

void BM_HeldTriggerContacts(benchmark::State& state) {
    Headless h;
    GameObject* lava = GameObject::Create("Lava");
    auto* box = lava->AddComponent<BoxCollider>();
    box->isTrigger = true;
    // Reaches 20 to each side and 1 up and down, so it holds all the crates, which stand at x from
    // -10 to 9, z from -5 to 4 and height 0.
    box->size = {40, 2, 40};
    lava->AddComponent<toolkit::ObjectTriggerPhysics>();
    for (int i = 0; i < 200; ++i) {
        GameObject* crate = GameObject::Create("Crate");
        // Twenty crates per row, with the row taken by integer division: crate 199 stands at x =
        // 19 - 10 = 9 and z = 9 - 5 = 4.
        crate->transform()->SetPosition(
            {static_cast<float>(i % 20) - 10.0f, 0, static_cast<float>(i / 20) - 5.0f});
        auto* rb = crate->AddComponent<Rigidbody>();
        // Kinematic bodies do not fall, so the crates stay inside the trigger and their contacts
        // stay held.
        rb->isKinematic = true;
        crate->AddComponent<SphereCollider>()->radius = 0.2f;
    }
    // The contacts begin in these frames, so the timed ones see only contacts that are already
    // held.
    h.world->StepFrames(2);
    for (auto _ : state) h.world->StepFrames(1);
}
BENCHMARK(BM_HeldTriggerContacts)->Unit(benchmark::kMicrosecond);

}  // namespace

// Written out instead of using the library's main macro, because the allocator has to be set up
// before the benchmarks allocate their meshes.
int main(int argc, char** argv) {
    // A running game keeps the pages of the meshes it freed; without this every 1M-vertex
    // array comes fresh from the kernel and the figures measure page faults, not the split.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    // Lets up to 512 MiB of free memory stay at the top of the heap before it goes back to the
    // kernel, so one iteration can reuse the pages of the one before.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
