// The render layer on the null device: what a scene hands the device, what each camera and
// the light's shadow map leave out, missing assets, the overlay list, particles and
// screenshots, in a headless world.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <filesystem>

#include <unistd.h>

#include "HeadlessRenderWorld.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Overlay.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sd {
namespace {

// Loads small scenes from JSON text, steps a headless world by whole frames of 1/60 s, and reads
// what the renderer counted or what the components became. Draw statistics are read after a step,
// since drawing happens there. The fixture makes a new 200 by 100 world for each test, but the
// overlay list is static and outlives it. That is why TearDown empties the list as well as
// dropping the world.
class RenderSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::SetRoots({std::filesystem::path(SD_SOURCE_DIR) / "content"});
        scene_.emplace(200, 100);
        world_ = scene_->world.get();
        render_ = scene_->render.get();
    }
    void TearDown() override {
        scene_.reset();
        Overlay::Clear();
    }
    // Owns the world and the renderer; the two raw pointers below only borrow from it and are
    // valid between SetUp and TearDown.
    std::optional<testing::HeadlessRenderWorld> scene_;
    World* world_ = nullptr;
    RenderSystem* render_ = nullptr;
};

TEST_F(RenderSystemTest, AFieldOfViewOutsideItsRangeStillProjects) {
    world_->Scenes().LoadSceneFromText(
        R"({"objects": [{"name": "Cam", "components": [{"type": "Camera"}]}]})");
    auto* cam = GameObject::Find("Cam")->GetComponent<Camera>();
    cam->fieldOfView = 179.0f;
    const Mat4 widest = cam->projectionMatrix();
    cam->fieldOfView = 500.0f;
    EXPECT_EQ(cam->projectionMatrix(), widest);
    cam->fieldOfView = 0.0f;
    const Mat4 narrow = cam->projectionMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(narrow[c][r]));
}

TEST_F(RenderSystemTest, EverySubmeshWithTrianglesIsDrawnAndEmptyOnesAreNot) {
    world_->Scenes().LoadSceneFromText(R"({"objects": [
        {"id": 1, "name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"id": 2, "name": "Box", "components": [
            {"type": "ProceduralMesh", "fields": {"shape": "Box"}},
            {"type": "MeshRenderer"}]}]})");
    auto* box = GameObject::Find("Box");
    ASSERT_TRUE(box);
    auto& mesh = box->GetComponent<MeshFilter>()->sharedMesh;
    ASSERT_TRUE(mesh);
    std::vector<std::uint32_t> idx = mesh->indices();
    // Splits the box's 36 indices into 18, none and 18. Each full piece is 6 triangles, so the
    // frame should show 2 draw calls and 12 triangles.
    mesh->SetIndices(idx, {{0, 18}, {18, 0}, {18, 18}});  // the middle piece is empty
    world_->StepFrames(1);
    EXPECT_EQ(render_->stats().drawCalls, 2);
    EXPECT_EQ(render_->stats().triangles, 12);
    EXPECT_EQ(Screen::width, 200);
    EXPECT_EQ(Camera::main()->gameObject()->name, "Cam");
}

TEST_F(RenderSystemTest, WhatNoCameraSeesIsNotDrawnAndWhatReachesIntoAViewIs) {
    // The screen is 200 x 100 with 60 degrees of vertical view: five units ahead, the view
    // reaches 2.89 up and 5.77 to each side (3.18 and 6.35 at the box's far face). The box
    // is a unit cube of 12 triangles; its filter is made after its renderer is enabled.
    world_->Scenes().LoadSceneFromText(R"({"objects": [
        {"id": 1, "name": "Cam", "components": [{"type": "Camera"}]},
        {"id": 2, "name": "Box", "components": [
            {"type": "MeshRenderer"}, {"type": "ProceduralMesh", "fields": {"shape": "Box"}}]}]})");
    Transform* box = GameObject::Find("Box")->transform();
    struct Case {
        const char* where;
        Vec3 position;
        bool drawn;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 5}, true},
        {"behind", {0, 0, -5}, false},
        {"around the camera, through the near plane", {0, 0, 0}, true},
        {"across the right edge", {6.1f, 0, 5}, true},
        {"right of the view", {7.5f, 0, 5}, false},
        {"across the top edge", {0, 3.3f, 5}, true},
        {"above the view", {0, 3.8f, 5}, false},
        {"past the far plane", {0, 0, 250}, false},
    };
    for (const Case& c : cases) {
        box->SetLocalPosition(c.position);
        world_->StepFrames(1);
        EXPECT_EQ(render_->stats().triangles, c.drawn ? 12 : 0) << c.where;
        EXPECT_EQ(render_->stats().drawCalls, c.drawn ? 1 : 0) << c.where;
    }

    // Each camera leaves out what it does not see: one looking back draws the box behind.
    auto* back = GameObject::Create("Back")->AddComponent<Camera>();
    back->transform()->SetLocalEulerAngles({0, 180, 0});
    box->SetLocalPosition({0, 0, -5});
    world_->StepFrames(1);
    EXPECT_EQ(render_->stats().drawCalls, 1);
    box->SetLocalPosition({0, 0, 5});
    world_->StepFrames(1);
    EXPECT_EQ(render_->stats().drawCalls, 1);
}

TEST_F(RenderSystemTest, SkinnedRendererIsDrawnWhereItsBonesCarryIt) {
    // The renderer's own object stands behind the camera; its bones are elsewhere.
    world_->Scenes().LoadSceneFromText(R"({"objects": [
        {"id": 1, "name": "Cam", "components": [{"type": "Camera"}]},
        {"id": 2, "name": "Piece", "transform": {"position": [0, 0, -5]}, "components": [
            {"type": "SkinnedMeshRenderer", "fields": {"bones": [{"ref": 3}, {"ref": 4}]}},
            {"type": "ProceduralMesh", "fields": {"shape": "BentBar", "size": [0.2, 2, 0.2], "segments": 2}}]},
        {"id": 3, "name": "B0", "transform": {"position": [0, 0, 6]}, "children": [
            {"id": 4, "name": "B1", "transform": {"position": [0, 1, 0]}}]}]})");
    world_->StepFrames(1);
    EXPECT_GT(render_->stats().triangles, 0) << "its bones hold it in view";
    EXPECT_EQ(render_->stats().skinnedRenderers, 1);
    GameObject::Find("B0")->transform()->SetLocalPosition({0, 0, -9});
    world_->StepFrames(1);
    EXPECT_EQ(render_->stats().triangles, 0) << "its bones took it behind the camera";
}

TEST_F(RenderSystemTest, ShadowCastersOutOfViewCastWhileTheLightCarriesThemIntoIt) {
    // A floor ahead of the camera under a light shining straight down; a pole above the view.
    world_->Scenes().LoadSceneFromText(R"({"objects": [
        {"id": 1, "name": "Cam", "components": [{"type": "Camera"}]},
        {"id": 2, "name": "Sun", "transform": {"rotation": [90, 0, 0]}, "components": [{"type": "Light"}]},
        {"id": 3, "name": "Floor", "transform": {"position": [0, -1, 6]}, "components": [
            {"type": "ProceduralMesh", "fields": {"shape": "Plane", "size": [10, 0, 10]}},
            {"type": "MeshRenderer"}]},
        {"id": 4, "name": "Pole", "transform": {"position": [0, 6, 6]}, "components": [
            {"type": "ProceduralMesh", "fields": {"shape": "Box", "size": [0.5, 2, 0.5]}},
            {"type": "MeshRenderer"}]}]})");
    ASSERT_LT(glm::length(Light::main()->transform()->forward() - math::Down), 1e-4f);
    Transform* pole = GameObject::Find("Pole")->transform();
    world_->StepFrames(1);
    EXPECT_EQ(render_->stats().shadowDrawCalls, 2) << "the floor and the pole above it cast";
    EXPECT_EQ(render_->stats().drawCalls - render_->stats().shadowDrawCalls, 1)
        << "the camera sees the floor only";

    pole->SetLocalPosition({30, 6, 6});  // its shadow falls far to the side of the view
    world_->StepFrames(1);
    EXPECT_EQ(render_->stats().shadowDrawCalls, 1);
    EXPECT_EQ(render_->stats().drawCalls, 2);

    pole->SetLocalPosition({0, 6, -12});  // behind the camera, its shadow too
    world_->StepFrames(1);
    EXPECT_EQ(render_->stats().shadowDrawCalls, 1);
}

TEST_F(RenderSystemTest, MissingTextureAndMeshAreLoggedOnceAndDrawnWithTheFallback) {
    log::Capture cap;
    const char* scene = R"({"objects": [
        {"id": 1, "name": "A", "components": [
            {"type": "MeshFilter", "fields": {"sharedMesh": "meshes/NoSuchMesh.glb"}},
            {"type": "MeshRenderer"}]},
        {"id": 2, "name": "B", "components": [
            {"type": "MeshFilter", "fields": {"sharedMesh": "meshes/NoSuchMesh.glb"}},
            {"type": "MeshRenderer"}]}]})";
    world_->Scenes().LoadSceneFromText(scene);
    // Loading under another name adds to what is already there instead of replacing it. Two
    // objects loaded twice make the 4 draw calls expected below, while the missing file is still
    // logged once for all four.
    world_->Scenes().LoadSceneFromText(scene, "Again");
    // The camera sits in a scene of its own; inside `scene` it would have been loaded twice.
    world_->Scenes().LoadSceneFromText(
        R"({"objects": [{"id": 1, "name": "Cam", "components": [{"type": "Camera"}]}]})", "View");
    EXPECT_EQ(cap.Count(log::Level::Error, "meshes/NoSuchMesh.glb"), 1);
    auto* a = GameObject::Find("A");
    ASSERT_TRUE(a && a->GetComponent<MeshFilter>()->sharedMesh);
    EXPECT_TRUE(a->GetComponent<MeshFilter>()->sharedMesh->isFallback);
    world_->StepFrames(1);
    EXPECT_EQ(render_->stats().drawCalls, 4) << "the stand-in box is drawn, not skipped";

    auto tex1 = Assets::Load<Texture>("textures/NoSuchTexture.png");
    auto tex2 = Assets::Load<Texture>("textures/NoSuchTexture.png");
    EXPECT_EQ(cap.Count(log::Level::Error, "textures/NoSuchTexture.png"), 1);
    ASSERT_TRUE(tex1);
    EXPECT_TRUE(tex1->isFallback());
    EXPECT_EQ(tex1, tex2);
    EXPECT_EQ(tex1->pixels()[0], 255);
    EXPECT_EQ(tex1->pixels()[1], 0) << "magenta";
}

TEST_F(RenderSystemTest, OverlayJoinsLikeBatchesKeepsOrderAndEmptiesAfterTheFrame) {
    auto atlas = Texture::FromPixels(2, 2, std::vector<std::uint8_t>(16, 255), "Atlas");
    OverlayVertex tri[4] = {};
    // The whole array of four goes in, but only the first three vertices are kept. The next call
    // has the same texture and no scissor, so it joins this batch and brings it to 6 vertices.
    Overlay::Submit(atlas, tri);  // the fourth vertex is no triangle
    Overlay::Submit(atlas, std::span(tri, 3));
    Overlay::Submit(nullptr, std::span(tri, 3));
    // Same atlas as the first batch, but it stays separate: it has a scissor, and the untextured
    // batch lies between them. Merging it backwards would change what is drawn on top.
    Overlay::Submit(atlas, std::span(tri, 3),
                    OverlayScissor{.x = 1, .y = 2, .width = 3, .height = 4});
    ASSERT_EQ(Overlay::Batches().size(), 3u);
    EXPECT_EQ(Overlay::Batches()[0].vertices.size(), 6u);
    EXPECT_FALSE(Overlay::Batches()[1].texture);
    EXPECT_TRUE(Overlay::Batches()[2].scissor.has_value());
    world_->StepFrames(1);
    EXPECT_TRUE(Overlay::Batches().empty());

    std::uint64_t v = atlas->version();
    std::uint8_t red[4] = {255, 0, 0, 255};
    atlas->UpdateRegion(1, 1, 1, 1, red);
    EXPECT_GT(atlas->version(), v);
    // Pixel (1, 1) of a 2 by 2 RGBA image starts at byte (1 * 2 + 1) * 4 = 12. The byte after it
    // is green, which the red update takes from 255 to 0.
    EXPECT_EQ(atlas->pixels()[12 + 1], 0);
    // A 3 by 3 image needs 36 bytes, so 4 are refused.
    EXPECT_FALSE(atlas->SetPixels(3, 3, std::vector<std::uint8_t>(4)));
}

TEST_F(RenderSystemTest, ParticlesBurstFallAndDieAndStopEndsEmission) {
    // Equal minimum and maximum values take the chance out of the test: every particle lives 0.5 s
    // and starts at rest, so gravity alone moves it.
    world_->Scenes().LoadSceneFromText(R"({"objects": [
        {"id": 1, "name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {
            "burstCount": 30, "rateOverTime": 60, "loop": true, "startLifetimeMin": 0.5,
            "startLifetimeMax": 0.5, "gravityModifier": 1, "startSpeedMin": 0, "startSpeedMax": 0}}]}]})");
    auto* ps = GameObject::Find("Sparks")->GetComponent<ParticleSystem>();
    EXPECT_EQ(ps->particleCount(), 30) << "the burst comes at once";
    world_->StepFrames(6);  // 0.1 s: six more from the rate
    EXPECT_NEAR(ps->particleCount(), 36, 1);
    EXPECT_LT(ps->particles().front().position.y, 0.0f) << "gravity pulls";
    ps->Stop();
    // 40 frames last about 0.67 s, longer than the 0.5 s lifetime, so even a particle born just
    // before Stop has died by the end.
    world_->StepFrames(40);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(RenderSystemTest, ScreenshotOfTheNullDeviceIsWrittenAtTheFrame) {
    // The process id keeps test processes running at the same time from writing to the same file.
    auto file = std::filesystem::temp_directory_path() /
                ("sd-null-shot-" + std::to_string(getpid()) + ".png");
    // Asks for the third frame of a world that has not stepped yet, so two steps must leave the
    // request open and the next one completes it.
    render_->RequestScreenshot(file, 3);
    world_->StepFrames(2);
    EXPECT_FALSE(render_->screenshotDone());
    world_->StepFrames(1);
    EXPECT_TRUE(render_->screenshotDone());
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

TEST_F(RenderSystemTest, SkinnedRendererFollowsItsBonesAndALostBoneHoldsToTheRenderer) {
    world_->Scenes().LoadSceneFromText(R"({"objects": [
        {"id": 1, "name": "Bar", "transform": {"position": [0, 0, 5]}, "components": [
            {"type": "SkinnedMeshRenderer", "fields": {"bones": [{"ref": 2}, {"ref": 3}]}},
            {"type": "ProceduralMesh", "fields": {"shape": "BentBar", "size": [0.2, 2, 0.2], "segments": 2}}],
         "children": [{"id": 2, "name": "B0", "children": [
            {"id": 3, "name": "B1", "transform": {"position": [0, 1, 0], "rotation": [0, 0, 90]}}]}]},
        {"id": 4, "name": "Cam", "components": [{"type": "Camera"}]}]})");
    auto* bar = GameObject::Find("Bar")->GetComponent<SkinnedMeshRenderer>();
    std::vector<Mat4> skin;
    bar->ComputeSkinMatrices(skin);
    ASSERT_EQ(skin.size(), 2u);
    // The top of the bar, held only by the second bone, swings over to -X.
    Vec3 top = Vec3(skin[1] * Vec4(0, 2, 0, 1));
    EXPECT_NEAR(top.x, -1.0f, 1e-4f);
    EXPECT_NEAR(top.y, 1.0f, 1e-4f);
    EXPECT_NEAR(top.z, 5.0f, 1e-4f);
    Mesh baked;
    bar->BakeMesh(baked);
    EXPECT_EQ(baked.vertexCount(), bar->sharedMesh->vertexCount());
    EXPECT_LT(baked.bounds().min.x, -0.9f);

    Object::Destroy(GameObject::Find("B1"));
    world_->StepFrames(1);
    bar->ComputeSkinMatrices(skin);
    EXPECT_NEAR(Vec3(skin[1] * Vec4(0, 2, 0, 1)).z, 5.0f, 1e-4f);
    EXPECT_NEAR(Vec3(skin[1] * Vec4(0, 2, 0, 1)).x, 0.0f, 1e-4f);
    EXPECT_EQ(render_->stats().skinnedRenderers, 1);
}

}  // namespace
}  // namespace sd
