// One figure of 60 bones played by an animator through a 1D blend tree of two clips that
// both move every bone, with game code setting a float and a bool by name every frame, as a
// fighter's controller script does. Measures one frame's evaluation (parameters, states,
// sampling, blending, writing the pose).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace {
using namespace sd;

// A spine of 10 bones with a head of 2 on top, two arms of 12 from the top of the spine and
// two legs of 12 from the hips: 60 bones. Returns the path of every bone below the figure.
std::vector<std::string> BuildSkeleton(Transform* figure) {
    std::vector<std::string> paths;
    auto chain = [&](Transform* from, const std::string& fromPath, const std::string& name,
                     int length) {
        Transform* t = from;
        std::string path = fromPath;
        for (int i = 0; i < length; ++i) {
            std::string n = name + std::to_string(i);
            t = GameObject::Create(n, t)->transform();
            t->SetLocalPosition({0, 0.1f, 0});
            path = path.empty() ? n : path + "/" + n;
            paths.push_back(path);
        }
        return std::pair{t, path};
    };
    auto [top, topPath] = chain(figure, "", "Spine", 10);
    chain(top, topPath, "Head", 2);
    chain(top, topPath, "ArmL", 12);
    chain(top, topPath, "ArmR", 12);
    Transform* hips = figure->Find("Spine0");
    chain(hips, "Spine0", "LegL", 12);
    chain(hips, "Spine0", "LegR", 12);
    return paths;
}

std::string Clip(const std::vector<std::string>& paths, float swing) {
    std::string s = R"({"length": 1, "loop": true, "curves": [)";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        float a = swing * static_cast<float>(i % 7 + 1);
        s += (i ? "," : "") + std::string(R"({"path": ")") + paths[i] + R"(", "rotation": [)";
        for (int k = 0; k <= 4; ++k)
            s += (k ? "," : "") + std::string("[") + std::to_string(k * 0.25f) + ", " +
                 std::to_string(k % 2 ? a : -a) + ", 0, " + std::to_string(a * 0.5f) + "]";
        s += "]}";
    }
    return s + "]}";
}

void BM_AnimatorSixtyBones(benchmark::State& state) {
    log::SetConsole(false);
    static bool registered = [] {
        RegisterCoreTypes();
        RegisterAnimTypes();
        return true;
    }();
    (void)registered;
    auto dir =
        std::filesystem::temp_directory_path() / ("sd-anim-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    World world(WorldSettings{.fixedFrameTime = 1.0f / 60.0f});
    world.Scenes().LoadSceneFromText(R"({"objects": []})", "Bench");
    GameObject* figure = GameObject::Create("Figure");
    std::vector<std::string> paths = BuildSkeleton(figure->transform());
    std::ofstream(dir / "idle.anim.json") << Clip(paths, 4.0f);
    std::ofstream(dir / "run.anim.json") << Clip(paths, 15.0f);
    std::ofstream(dir / "figure.controller.json") << R"({
      "type": "AnimatorController",
      "parameters": [{"name": "Move", "type": "float"}, {"name": "Guard", "type": "bool"}],
      "defaultState": "Locomotion",
      "states": [{"name": "Locomotion", "blendTree": {"type": "1D", "parameter": "Move",
        "children": [{"clip": "idle.anim.json", "threshold": 0},
                     {"clip": "run.anim.json", "threshold": 1}]}}]})";
    Assets::ClearCache();
    Assets::SetRoots({dir});
    auto* anim = figure->AddComponent<Animator>();
    anim->controller = Assets::Load<RuntimeAnimatorController>("figure.controller.json");
    anim->SetFloat("Move", 0.5f);
    anim->Evaluate(1.0f / 60.0f);  // binds the bones: the cold frame is not what is measured

    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        anim->SetFloat("Move", 0.5f + 0.4f * std::sin(t));
        anim->SetBool("Guard", t > 1.0f);
        anim->Evaluate(1.0f / 60.0f);
        benchmark::DoNotOptimize(figure->transform()->Find("Spine0")->localRotation());
    }
    state.counters["bones"] = static_cast<double>(paths.size());
    Assets::ClearCache();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_AnimatorSixtyBones)->Unit(benchmark::kMicrosecond);

}  // namespace
