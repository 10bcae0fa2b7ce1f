// The GPU skinning (bone matrices in a float texture) must put each vertex where the
// reference skinning does, with far more bones than a uniform array could hold.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Skinning.h"

namespace sd {
namespace {

TEST(GpuSkinningTest, MatchesTheReferenceWithMoreThan256Bones) {
    std::string why;
    auto render = RenderSystem::Create({.headless = false, .width = 64, .height = 64}, &why);
    ASSERT_TRUE(render) << why;

    constexpr int kBones = 700;
    constexpr int kVerts = 2100;
    std::vector<Mat4> skin(kBones);
    for (int b = 0; b < kBones; ++b) {
        float f = static_cast<float>(b);
        skin[static_cast<std::size_t>(b)] =
            glm::translate(Mat4(1.0f), Vec3(std::sin(f) * 2.0f, f * 0.01f, std::cos(f * 0.7f))) *
            glm::mat4_cast(math::AngleAxis(f * 13.0f, Vec3(0.3f, 1.0f, 0.2f))) *
            glm::scale(Mat4(1.0f), Vec3(1.0f + 0.001f * f));
    }
    MeshArrays a;
    for (int i = 0; i < kVerts; ++i) {
        float f = static_cast<float>(i);
        a.positions.emplace_back(std::sin(f * 0.37f), std::cos(f * 0.11f) * 2.0f, f * 0.001f);
        BoneWeight w;
        // The last vertices name bones far past 256, and one names a bone that does not exist.
        auto b = static_cast<std::uint32_t>((i * 7) % kBones);
        w.index = {b, (b + 300) % kBones, static_cast<std::uint32_t>(kBones - 1),
                   i == 5 ? 5000u : 0u};
        w.weight = {0.5f, 0.3f, 0.2f, i == 5 ? 0.1f : 0.0f};
        if (i == 6)
            w.weight = {0, 0, 0, 0};  // unweighted: follows the renderer
        a.boneWeights.push_back(w);
    }
    a.indices = {0, 1, 2};
    Mesh mesh;
    mesh.SetArrays(std::move(a));
    Mat4 unweighted = glm::translate(Mat4(1.0f), Vec3(5, 0, 0));

    std::vector<Vec3> cpu(mesh.positions().size()), gpu;
    SkinPositions(mesh.positions(), mesh.boneWeights(), skin, unweighted, cpu);
    ASSERT_TRUE(render->SkinOnDevice(mesh, skin, unweighted, gpu));
    ASSERT_EQ(gpu.size(), cpu.size());
    float worst = 0.0f;
    for (std::size_t i = 0; i < cpu.size(); ++i)
        worst = std::max(worst, glm::length(cpu[i] - gpu[i]));
    // A pixel of a phone screen at fighting distance is about a millimetre.
    EXPECT_LT(worst, 1e-3f);
    EXPECT_NEAR(gpu[6].x, mesh.positions()[6].x + 5.0f, 1e-4f);
}

}  // namespace
}  // namespace sd
