// Models in the render layer: a mesh by model path, a model placed by scene data as a
// hierarchy with its skinned renderer and materials, copies of a placed model, and missing or
// broken model files.

#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

#include "HeadlessRenderWorld.h"
#include "model/TestCollada.h"
#include "model/TestGltf.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"
#include "platform/render/ModelInstance.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sd {
namespace {

namespace fs = std::filesystem;

// Writes small model files into a temporary content root, loads them through Assets or through a
// ModelInstance in scene data, and compares the result with positions known from the file's
// builder. The files use glTF axes and the engine mirrors x, so expected values are mirrored too.
// SetUp sets the asset roots before it builds the world; world_ and render_ only borrow from
// scene_ and are valid until TearDown resets it.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(model::testing::TempFolder()) / "content";
        // Opening a file for writing does not create its folder, so the folders must exist before
        // a test writes there.
        fs::create_directories(root_ / "models" / "tex");
        Assets::SetRoots({root_, fs::path(SD_SOURCE_DIR) / "content"});
        scene_.emplace(64, 64);
        world_ = scene_->world.get();
        render_ = scene_->render.get();
    }
    void TearDown() override { scene_.reset(); }
    std::string File(const std::string& assetPath) const { return (root_ / assetPath).string(); }
    fs::path root_;
    std::optional<testing::HeadlessRenderWorld> scene_;
    World* world_ = nullptr;
    RenderSystem* render_ = nullptr;
};

// Expresses a transform in axes with x flipped. The flip is its own inverse, so one side converts
// the input back and the other the result: a translation (1, 2, 3) becomes (-1, 2, 3), and a pure
// scale stays as it is.
Mat4 Mirror(const Mat4& m) {
    const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
    return s * m * s;
}

TEST_F(ModelTest, MeshPathGivesTheWholeFileWithBonesAndBindPoses) {
    model::testing::Fighter().WriteGlb(File("models/whole.glb"));
    auto mesh = Assets::Load<Mesh>("models/whole.glb");
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->isFallback);
    // The sword's triangle, then the body's two primitives: one submesh each.
    EXPECT_EQ(mesh->vertexCount(), 9);
    ASSERT_EQ(mesh->subMeshCount(), 3);
    // Mirroring turns a triangle's face around, so two corners swap to turn it back. The indices
    // start at 3 because the sword's vertices come first.
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<std::uint32_t>{3, 5, 4})) << "engine winding";
    ASSERT_EQ(mesh->boneWeights().size(), 9u);
    // The whole file as one mesh has three bind poses, and the sword's vertices carry weights too;
    // the placed body further down has only two.
    ASSERT_EQ(mesh->bindposes().size(), 3u);
    EXPECT_EQ(mesh->boneWeights()[3].index[1], 2u);
    EXPECT_FLOAT_EQ(mesh->boneWeights()[3].weight[1], 0.5f);
    // A bind pose is the inverse of the bone's world matrix. Mirroring after inverting gives the
    // same as inverting the mirrored matrix, since the flip undoes itself.
    const Mat4 expected = Mirror(glm::inverse(model::testing::FighterWorld()[1]));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(mesh->bindposes()[1][c][r], expected[c][r], 1e-5f);
    EXPECT_EQ(mesh->positions()[4], Vec3(-1, 0, 0)) << "mirrored into our axes";

    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // loaded. Each group in it becomes a submesh.
    std::ofstream(File("models/crate.obj"))
        << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\ng a\nf 1 2 3\ng b\nf 2 4 3\n";
    auto crate = Assets::Load<Mesh>("models/crate.obj");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->subMeshCount(), 2);
    EXPECT_TRUE(crate->boneWeights().empty());
}

TEST_F(ModelTest, BrokenOrMissingModelFilesAreLoggedOnce) {
    log::Capture cap;
    // Starts with the four magic letters of a binary glTF file, but what follows is no valid
    // header.
    std::ofstream(File("models/broken.glb")) << "glTF but not really";
    auto a = Assets::Load<Mesh>("models/broken.glb");
    auto b = Assets::Load<Mesh>("models/broken.glb");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isFallback);
    // Both loads share one fallback mesh, which is how the second passes without another error.
    EXPECT_EQ(a, b);
    EXPECT_EQ(cap.Count(log::Level::Error, "models/broken.glb"), 1);

    // Two objects name the same missing file, to show that the single error is per file and not
    // per placed object.
    const char* scene = R"({"objects": [
        {"id": 1, "name": "A", "components": [{"type": "ModelInstance", "fields": {"model": "models/none.glb"}}]},
        {"id": 2, "name": "B", "components": [{"type": "ModelInstance", "fields": {"model": "models/none.glb"}}]}]})";
    world_->Scenes().LoadSceneFromText(scene);
    EXPECT_EQ(cap.Count(log::Level::Error, "models/none.glb"), 1);
    auto* objA = GameObject::Find("A");
    ASSERT_TRUE(objA);
    EXPECT_EQ(objA->transform()->childCount(), 0);

    // A texture that is not there leaves its material untextured, with one warning.
    fs::create_directories(root_ / "models" / "bare");
    // This folder has no tex folder beside the model, and the texture path is resolved from the
    // model's own place, so the skin texture cannot be found.
    model::testing::Fighter().WriteGlb(File("models/bare/notex.glb"));
    auto bare = Assets::Load<Model>("models/bare/notex.glb");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->materials()[0]->mainTexture);
    EXPECT_EQ(cap.Count(log::Level::Warning, "models/bare/tex/skin a.png"), 1);
}

TEST_F(ModelTest, SceneDataPlacesTheModelAsAHierarchyWithItsSkinAndMaterials) {
    model::testing::Fighter().WriteGltf(File("models/fighter.gltf"));
    // Must be there before the scene loads, at the path the model names relative to itself. Its
    // green value, 20, is what the material's texture is checked for below.
    ASSERT_TRUE(RenderSystem::WritePng(File("models/tex/skin a.png"), 1, 1, {10, 20, 30, 255}));
    world_->Scenes().LoadSceneFromText(R"({"objects": [
        {"id": 1, "name": "Arena", "components": [
            {"type": "ModelInstance", "fields": {"model": "models/fighter.gltf"}}]},
        {"id": 2, "name": "Cam", "transform": {"position": [0, 0, -5]},
         "components": [{"type": "Camera"}]}]})");
    auto* arena = GameObject::Find("Arena");
    ASSERT_TRUE(arena);
    ASSERT_EQ(arena->transform()->childCount(), 1);
    // The placed object gets one child named after the file, and the file's own nodes hang below
    // that.
    Transform* model = arena->transform()->GetChild(0);
    EXPECT_EQ(model->gameObject()->name, "fighter");
    Transform* fighter = model->Find("Fighter");
    Transform* hips = model->Find("Fighter/Hips");
    Transform* arm = model->Find("Fighter/Hips/Arm");
    Transform* sword = model->Find("Fighter/Hips/Arm/Sword");
    Transform* body = model->Find("Fighter/Body");
    ASSERT_TRUE(fighter && hips && arm && sword && body);
    EXPECT_EQ(fighter->localPosition(), Vec3(-1, 0, 0));
    EXPECT_LT(glm::length(arm->position() - Vec3(-1, 1, -0.5f)), 1e-5f)
        << "the arm on the fighter's left, our -X";

    auto* skinned = body->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skinned);
    // The order matters as much as the count: vertex weights and bind poses refer to bones by
    // their index in this list.
    ASSERT_EQ(skinned->bones.size(), 2u);
    EXPECT_EQ(skinned->bones[0].Get(), hips);
    EXPECT_EQ(skinned->bones[1].Get(), arm);
    EXPECT_EQ(skinned->rootBone.Get(), hips);
    ASSERT_TRUE(skinned->sharedMesh);
    EXPECT_EQ(skinned->sharedMesh->subMeshCount(), 2);
    EXPECT_EQ(skinned->sharedMesh->bindposes().size(), 2u);
    ASSERT_EQ(skinned->sharedMaterials.size(), 2u);
    EXPECT_EQ(skinned->sharedMaterials[0]->name, "Skin");
    EXPECT_NEAR(skinned->sharedMaterials[0]->color.x, 0.8f, 1e-6f);
    EXPECT_NEAR(skinned->sharedMaterials[0]->emissionColor.z, 0.3f, 1e-6f);
    ASSERT_TRUE(skinned->sharedMaterials[0]->mainTexture);
    EXPECT_EQ(skinned->sharedMaterials[0]->mainTexture->pixels()[1], 20);
    EXPECT_EQ(skinned->sharedMaterials[0]->color.w, 1.0f) << "an opaque material ignores its alpha";
    EXPECT_EQ(skinned->sharedMaterials[1]->name, "Cloth");
    EXPECT_EQ(skinned->sharedMaterials[1]->color.w, 0.25f);
    EXPECT_EQ(skinned->sharedMaterials[1]->cullMode, CullMode::Off);
    EXPECT_FALSE(skinned->sharedMaterials[1]->mainTexture);

    // In the rest pose the skin puts each vertex where the file's node places it.
    std::vector<Mat4> skin;
    skinned->ComputeSkinMatrices(skin);
    ASSERT_EQ(skin.size(), 2u);
    // (glTF skins ignore the mesh node's own transform: the inverse bind matrices are the
    // joints' inverse world matrices, so the rest pose leaves vertices where the file has them.)
    const Vec3 onArm = Vec3(skin[1] * Vec4(skinned->sharedMesh->positions()[2], 1.0f));
    EXPECT_LT(glm::length(onArm - Vec3(0, 1, 0)), 1e-5f);
    const Vec3 onBoth =
        Vec3(0.5f * (skin[0] + skin[1]) * Vec4(skinned->sharedMesh->positions()[1], 1.0f));
    EXPECT_LT(glm::length(onBoth - Vec3(-1, 0, 0)), 1e-5f);

    // The sword has no skin, so it comes as a plain filter and renderer, and with the default
    // material.
    auto* filter = sword->gameObject()->GetComponent<MeshFilter>();
    auto* renderer = sword->gameObject()->GetComponent<MeshRenderer>();
    ASSERT_TRUE(filter && renderer && filter->sharedMesh);
    EXPECT_EQ(filter->sharedMesh->vertexCount(), 3);
    EXPECT_EQ(renderer->sharedMaterial(), Material::Default());

    world_->StepFrames(1);
    EXPECT_EQ(render_->stats().skinnedRenderers, 2) << "one per submesh drawn";

    // A copy of the placed model keeps one hierarchy, its bones its own.
    GameObject* copy = Instantiate(*arena);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->transform()->childCount(), 1);
    Transform* copyBody = copy->transform()->Find("fighter/Fighter/Body");
    ASSERT_TRUE(copyBody);
    auto* copySkin = copyBody->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(copySkin && copySkin->bones.size() == 2u);
    // The bones must point into the copy's own hierarchy; if they still named the original's arm,
    // the copy would move with the original's pose.
    EXPECT_EQ(copySkin->bones[1].Get(), copy->transform()->Find("fighter/Fighter/Hips/Arm"));
}

// A file whose armature is scaled 100 and turned, and whose skinned mesh node has a transform
// of its own (which glTF skinning ignores): the placed model stands where the file says.
TEST_F(ModelTest, AScaledTurnedArmatureStandsWhereTheFileSays) {
    // Holds both the file to write and, in world, where each vertex must end up in the file's
    // axes.
    const model::testing::SkinnedColumn column = model::testing::ScaledArmatureColumn();
    column.gltf.WriteGlb(File("models/column.glb"));
    world_->Scenes().LoadSceneFromText(R"({"objects": [
        {"id": 1, "name": "Stage", "components": [
            {"type": "ModelInstance", "fields": {"model": "models/column.glb"}}]}]})");
    auto* stage = GameObject::Find("Stage");
    ASSERT_TRUE(stage);
    Transform* upper = stage->transform()->Find("column/Armature/Root/Upper");
    Transform* body = stage->transform()->Find("column/Armature/Body");
    ASSERT_TRUE(upper && body);
    auto* skinned = body->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skinned && skinned->sharedMesh);
    EXPECT_LT(glm::length(upper->position() - Vec3(-0.3f, 1, 0)), 1e-5f)
        << "the upper joint 1 m up, mirrored into our axes";

    // Every vertex where the formula puts it (mirrored: x -> -x), within 1e-5 relative.
    std::vector<Mat4> skin;
    skinned->ComputeSkinMatrices(skin);
    const Mesh& mesh = *skinned->sharedMesh;
    ASSERT_EQ(mesh.positions().size(), column.world.size());
    for (std::size_t v = 0; v < column.world.size(); ++v) {
        // Skins by hand: each of the four influences moves the vertex by its bone's matrix, and
        // the results are summed by weight.
        const BoneWeight& bw = mesh.boneWeights()[v];
        Vec3 p(0.0f);
        for (std::size_t s = 0; s < 4; ++s)
            p += bw.weight[s] * Vec3(skin[bw.index[s]] * Vec4(mesh.positions()[v], 1.0f));
        const Vec3 expected(-column.world[v].x, column.world[v].y, column.world[v].z);
        // The tolerance grows with the distance from the origin: 1e-5 at 1 m, 2e-5 at 2 m.
        EXPECT_LT(glm::length(p - expected), 1e-5f * glm::length(expected)) << "vertex " << v;
    }

    // The same column from Collada (through assimp) stands in the same place.
    ASSERT_TRUE(model::testing::WriteCollada(File("models/column.dae"),
                                             model::testing::ColladaColumn(column)));
    GameObject* byo = GameObject::Create("BringYourOwn");
    auto* instance = byo->AddComponent<ModelInstance>();
    // The model is set only after the component was added, so Awake is called by hand to build the
    // hierarchy that is searched next.
    instance->model = Assets::Load<Model>("models/column.dae");
    ASSERT_TRUE(instance->model);
    instance->Awake();
    auto* daeSkin = byo->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(daeSkin && daeSkin->sharedMesh);
    daeSkin->ComputeSkinMatrices(skin);
    const Mesh& daeMesh = *daeSkin->sharedMesh;
    ASSERT_EQ(daeMesh.positions().size(), column.world.size());
    for (std::size_t v = 0; v < daeMesh.positions().size(); ++v) {
        const BoneWeight& bw = daeMesh.boneWeights()[v];
        Vec3 p(0.0f);
        for (std::size_t s = 0; s < 4; ++s)
            p += bw.weight[s] * Vec3(skin[bw.index[s]] * Vec4(daeMesh.positions()[v], 1.0f));
        // The index says nothing about which vertex this is, so it is measured against all of the
        // column's vertices and the closest counts.
        float nearest = 1e30f;  // assimp orders vertices its own way
        for (const Vec3& w : column.world)
            nearest = std::min(nearest, glm::length(p - Vec3(-w.x, w.y, w.z)));
        EXPECT_LT(nearest, 1e-5f * glm::length(p)) << "vertex " << v;
    }
    // This column stands in the same place as the first, so it has to go before the frame is
    // drawn, or the count of one below would not hold.
    Object::Destroy(byo);

    // Drawn: a camera looking at where the column stands sees it.
    GameObject* eye = GameObject::Create("Eye");
    // Level with the upper joint at (-0.3, 1, 0) and 5 m in front of it; the unturned camera looks
    // along +Z.
    eye->transform()->SetLocalPose(Vec3(-0.3f, 1, -5), Quat(1, 0, 0, 0), Vec3(1.0f));
    eye->AddComponent<Camera>();
    world_->StepFrames(1);
    EXPECT_EQ(render_->stats().skinnedRenderers, 1);
}

}  // namespace
}  // namespace sd
