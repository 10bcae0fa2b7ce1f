// The GPU skinning (bone matrices in a float texture) must put each vertex where the
// reference skinning does, with far more bones than a uniform array could hold, and keep
// doing so when a renderer's bone list grows from one frame to the next.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Skinning.h"

namespace sd {
namespace {

TEST(GpuSkinningTest, MatchesTheReferenceWithMoreThan256Bones) {
    auto made = RenderSystem::Create({.headless = false, .width = 64, .height = 64});
    ASSERT_TRUE(made) << made.error();
    std::unique_ptr<RenderSystem> render = *std::move(made);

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
    a.submeshes = {{0, 1, 2}};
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

// A unit square, every corner held by bone `bone` alone; `bones` bind poses, all identity.
std::shared_ptr<Mesh> SquareOnBone(std::uint32_t bone, int bones) {
    MeshArrays a;
    a.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    a.normals.assign(4, Vec3(0, 0, -1));
    a.boneWeights.assign(4, BoneWeight{{bone, 0, 0, 0}, {1.0f, 0, 0, 0}});
    a.bindposes.assign(static_cast<std::size_t>(bones), Mat4(1.0f));
    a.submeshes = {{0, 1, 2, 0, 2, 3}};
    auto m = std::make_shared<Mesh>();
    m->SetArrays(std::move(a));
    return m;
}

TEST(GpuSkinningTest, RendererWhoseBonesGrowBetweenFramesIsDrawnWhereItsNewBonePutsIt) {
    auto made = RenderSystem::Create({.headless = false, .width = 64, .height = 64});
    ASSERT_TRUE(made) << made.error();
    std::unique_ptr<RenderSystem> render = *std::move(made);
    World world(WorldSettings{.fixedFrameTime = 1.0f / 60.0f});
    world.AddSystem(render.get());
    world.Scenes().CreateScene("Test");
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    cam->backgroundColor = {0, 0, 0, 1};
    cam->transform()->SetLocalPosition({0, 0, -5});
    auto red = std::make_shared<Material>();
    red->mode = MaterialMode::Unlit;
    red->color = {1, 0, 0, 1};
    red->cullMode = CullMode::Off;

    auto* piece = GameObject::Create("Piece")->AddComponent<SkinnedMeshRenderer>();
    piece->SetSharedMaterial(red);
    piece->sharedMesh = SquareOnBone(1, 2);
    for (int b = 0; b < 2; ++b) piece->bones.push_back(GameObject::Create("Bone")->transform());

    // How much of the middle of the picture, and of the row through it, is red.
    auto redAt = [&](bool wholeRow) {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(render->ReadPixels(px, w, h));
        int y = h / 2, hits = 0;
        for (int x = wholeRow ? 0 : w / 2; x <= (wholeRow ? w - 1 : w / 2); ++x) {
            const std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
            hits += p[0] > 200 && p[1] < 60 ? 1 : 0;
        }
        return hits;
    };
    world.StepFrames(1);
    EXPECT_EQ(redAt(false), 1) << "bone 1 holds the square in the middle";

    // A cut appends 698 bones at once: the square now hangs from the last of them (past the
    // first row of the bone texture), and bone 1 goes far off.
    piece->sharedMesh = SquareOnBone(699, 700);
    for (int b = 2; b < 700; ++b) piece->bones.push_back(GameObject::Create("Bone")->transform());
    piece->bones[1]->SetLocalPosition({40, 0, 0});
    world.StepFrames(1);
    EXPECT_EQ(render->stats().skinnedRenderers, 1);
    EXPECT_EQ(redAt(false), 1) << "bone 699 holds the square in the middle";

    // The grown texture still takes each frame's matrices.
    piece->bones[699]->SetLocalPosition({1.5f, 0, 0});
    world.StepFrames(1);
    EXPECT_EQ(redAt(false), 0);
    EXPECT_GT(redAt(true), 5) << "the square moved aside with its bone";
    world.RemoveSystem(render.get());
}

}  // namespace
}  // namespace sd
