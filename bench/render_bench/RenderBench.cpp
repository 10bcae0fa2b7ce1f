// Two skinned fighters of 10,000 triangles each and 200 sparks, drawn frame after frame, and
// a field of static meshes half of which stand behind the camera. Prints the CPU time of the
// render layer per frame (gathering, skin matrices, uploads and GL calls) and the triangles
// drawn. Runs the GL device when a display is there (xvfb-run -a render_bench), else the null
// device. GPU times on a software rasteriser say nothing about a phone; none are given.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace {
using namespace sd;

// A tube of `rings` x 50 sides (100 triangles a ring) along Y, `bones` stacked up it.
std::shared_ptr<Mesh> FighterMesh(int bones, int rings = 100) {
    const int sides = 50;
    MeshArrays a;
    auto& tris = a.submeshes.emplace_back();
    // Each ring has sides + 1 vertices: the last one repeats the position of the first and closes
    // the tube. With 100 rings that makes 101 x 51 = 5,151 vertices, stored ring by ring from the
    // bottom up.
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= sides; ++j) {
            float y = 2.0f * static_cast<float>(i) / rings;
            float t = 6.2831853f * static_cast<float>(j) / sides;
            a.positions.emplace_back(0.3f * std::cos(t), y, 0.3f * std::sin(t));
            a.normals.emplace_back(std::cos(t), 0.0f, std::sin(t));
            // Height becomes a fractional bone index, whose whole part is the lower bone and whose
            // remainder is the weight of the next. With 40 bones, y = 1 gives f = 19.5: half on
            // bone 19, half on bone 20. At the top f = 39, so the second index is clamped to stay
            // within the bones and its weight is 0.
            float f = y / 2.0f * static_cast<float>(bones - 1);
            auto b = static_cast<std::uint32_t>(f);
            float w = f - static_cast<float>(b);
            a.boneWeights.push_back(
                {{b, std::min<std::uint32_t>(b + 1, static_cast<std::uint32_t>(bones - 1)), 0, 0},
                 {1.0f - w, w, 0, 0}});
        }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            // p is the quad's lower corner and w the step to the same side one ring up, 51
            // vertices. Both loops must keep the order in which the vertices were pushed. Two
            // triangles a quad give 100 x 50 x 2 = 10,000 for the default rings.
            auto p = static_cast<std::uint32_t>(i * (sides + 1) + j);
            auto w = static_cast<std::uint32_t>(sides + 1);
            tris.insert(tris.end(), {p, p + 1, p + w, p + 1, p + w + 1, p + w});
        }
    // Each bind pose undoes its bone's rest height, 2b / (bones - 1), so the bones built for the
    // mesh must stand at that same spacing. There must be at least two bones, or the divisor is
    // zero.
    for (int b = 0; b < bones; ++b)
        a.bindposes.push_back(
            glm::translate(Mat4(1.0f), Vec3(0, -2.0f * static_cast<float>(b) / (bones - 1), 0)));
    auto m = std::make_shared<Mesh>();
    m->SetArrays(std::move(a));
    return m;
}

// The caller owns the renderer while the world is handed a raw pointer to it, so the caller has to
// remove it from the world before letting it go.
std::unique_ptr<RenderSystem> MakeRenderer(World& world) {
    log::SetConsole(false);
    // The benchmark library may call a benchmark function several times; the static keeps type
    // registration to once per process.
    static bool registered = [] {
        RegisterCoreTypes();
        RegisterRenderTypes();
        return true;
    }();
    (void)registered;
    // Only the variable's presence is tested. A display that cannot be used makes the first Create
    // fail, and the headless one takes its place.
    bool window = std::getenv("DISPLAY") != nullptr;
    auto made = RenderSystem::Create({.headless = !window, .width = 540, .height = 960});
    if (!made)
        made = RenderSystem::Create({.headless = true});
    std::unique_ptr<RenderSystem> render = *std::move(made);
    world.AddSystem(render.get());
    world.Scenes().LoadSceneFromText(R"({"objects": []})", "Bench");
    return render;
}

void BM_TwoFightersAndSparks(benchmark::State& state) {
    World world(WorldSettings{.fixedFrameTime = 1.0f / 60.0f});
    auto render = MakeRenderer(world);

    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    cam->transform()->SetLocalPosition({0, 1.5f, -5});
    GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetLocalEulerAngles({50, 30, 0});
    const int bones = 40;
    std::vector<Transform*> allBones;
    for (int f = 0; f < 2; ++f) {
        GameObject* go = GameObject::Create("Fighter");
        go->transform()->SetLocalPosition({f == 0 ? -1.0f : 1.0f, 0, 0});
        auto* smr = go->AddComponent<SkinnedMeshRenderer>();
        smr->sharedMesh = FighterMesh(bones);
        Transform* parent = go->transform();
        for (int b = 0; b < bones; ++b) {
            GameObject* bone = GameObject::Create("Bone", parent);
            // Every bone is the child of the one before, so equal local steps of 2 / 39 add up to
            // the rest heights the bind poses undo.
            bone->transform()->SetLocalPosition({0, b == 0 ? 0.0f : 2.0f / (bones - 1), 0});
            smr->bones.push_back(bone->transform());
            allBones.push_back(bone->transform());
            parent = bone->transform();
        }
    }
    auto* sparks = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    sparks->maxParticles = 200;
    sparks->rateOverTime = 400;
    sparks->startLifetimeMin = sparks->startLifetimeMax = 1.0f;
    sparks->Play();
    // Half a second at 400 sparks a second brings the system to about its cap of 200 before timing
    // starts.
    world.StepFrames(30);

    double total = 0.0;
    int frames = 0;
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.016f;
        // The index shifts the phase, so neighbouring bones turn differently and the skin matrices
        // change every frame.
        for (std::size_t i = 0; i < allBones.size(); ++i)
            allBones[i]->SetLocalEulerAngles(
                {0, 0, 2.0f * std::sin(t * 3.0f + static_cast<float>(i))});
        world.StepFrames(1);
        // This sums the renderer's own time; the benchmark's reported time also covers turning the
        // bones and the rest of the world step.
        total += render->stats().cpuMilliseconds;
        ++frames;
    }
    state.counters["render_cpu_ms_per_frame"] = frames ? total / frames : 0.0;
    // Triangles and particles are those of the last frame, not averages.
    state.counters["triangles"] = render->stats().triangles;
    state.counters["particles"] = render->stats().particles;
    state.SetLabel(render->isHeadless() ? "null device" : "GL device");
    // Locals are destroyed in reverse order, the renderer before the world, so it is taken out
    // while both still live.
    world.RemoveSystem(render.get());
}
BENCHMARK(BM_TwoFightersAndSparks)->Unit(benchmark::kMillisecond);

// 200 static tubes of 2,000 triangles, 100 in ten rows 15 to 33 units in front of the camera
// (all in its view) and 100 as far behind it. What stands behind the camera costs neither triangles
// nor draw calls.
void BM_HalfTheSceneBehindTheCamera(benchmark::State& state) {
    World world(WorldSettings{.fixedFrameTime = 1.0f / 60.0f});
    auto render = MakeRenderer(world);
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    cam->transform()->SetLocalPosition({0, 1, 0});
    GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetLocalEulerAngles({50, 30, 0});
    // 20 rings x 100 triangles, one mesh shared by all the props.
    std::shared_ptr<Mesh> tube = FighterMesh(2, 20);
    const int count = 200;
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Prop");
        // Even and odd neighbours form a pair mirrored across the camera: 46 and 47 both get x =
        // -1.5 and row 2, at z = 19 and z = -19.
        float side = i % 2 == 0 ? 1.0f : -1.0f;
        float x = static_cast<float>((i / 2) % 10) - 4.5f;
        float z = side * (15.0f + static_cast<float>(i / 20) * 2.0f);
        go->transform()->SetLocalPosition({x, 0, z});
        go->AddComponent<MeshFilter>()->sharedMesh = tube;
        go->AddComponent<MeshRenderer>();
    }
    world.StepFrames(10);

    double total = 0.0;
    int frames = 0;
    for (auto _ : state) {
        world.StepFrames(1);
        total += render->stats().cpuMilliseconds;
        ++frames;
    }
    state.counters["render_cpu_ms_per_frame"] = frames ? total / frames : 0.0;
    // The total includes the shadow pass, which is subtracted to leave what the camera drew.
    state.counters["camera_triangles"] =
        render->stats().triangles - render->stats().shadowTriangles;
    state.counters["shadow_triangles"] = render->stats().shadowTriangles;
    // 200 x 6,000 / 3 = 400,000, the figure to hold camera_triangles against.
    state.counters["triangles_in_scene"] = count * tube->indices().size() / 3.0;
    state.counters["draw_calls"] = render->stats().drawCalls;
    state.counters["shadow_draw_calls"] = render->stats().shadowDrawCalls;
    state.SetLabel(render->isHeadless() ? "null device" : "GL device");
    world.RemoveSystem(render.get());
}
BENCHMARK(BM_HalfTheSceneBehindTheCamera)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
