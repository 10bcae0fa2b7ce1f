// The swing trail: a blade swept past the camera leaves a ribbon from hilt to tip that fades
// from new to old, a still blade leaves nothing once its samples die, and the ring of samples
// never grows past its size.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "HeadlessRenderWorld.h"
#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TrailRenderer.h"

namespace sd {
namespace {

class TrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::SetRoots({std::filesystem::path(SD_SOURCE_DIR) / "content"});
        scene_.emplace(200, 100);
        world_ = scene_->world.get();
        world_->Scenes().LoadSceneFromText(R"({"objects": [
            {"name": "Cam", "tag": "MainCamera", "transform": {"position": [0, 0.5, -4]},
             "components": [{"type": "Camera"}]},
            {"name": "Blade", "components": [{"type": "TrailRenderer", "fields": {
                "time": 0.25, "length": 1.0, "maxPoints": 8,
                "startColor": [1, 1, 1, 1], "endColor": [0, 0.5, 1, 0]}}]}]})");
        blade_ = GameObject::Find("Blade");
        ASSERT_NE(blade_, nullptr);
        trail_ = blade_->GetComponent<TrailRenderer>();
        ASSERT_NE(trail_, nullptr);
    }
    void TearDown() override { scene_.reset(); }
    // One frame with the blade at `x`.
    void Frame(float x) {
        blade_->transform()->SetPosition({x, 0, 0});
        world_->StepFrames(1);
    }

    log::Capture capture_;
    std::optional<testing::HeadlessRenderWorld> scene_;
    World* world_ = nullptr;
    GameObject* blade_ = nullptr;
    TrailRenderer* trail_ = nullptr;
};

TEST_F(TrailTest, ASweepLeavesAHiltToTipRibbonFadingFromNewToOld) {
    for (int i = 0; i < 5; ++i) Frame(0.1f * static_cast<float>(i));
    ASSERT_EQ(trail_->pointCount(), 5);
    EXPECT_EQ(scene_->render->stats().triangles, 8) << "two triangles between each two samples";
    const auto& mesh = trail_->BuildMesh();
    const auto positions = mesh->positions();
    const auto colors = mesh->colors();
    ASSERT_EQ(positions.size(), 10u);
    ASSERT_EQ(colors.size(), 10u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(positions[2 * i].x, 0.1f * static_cast<float>(i), 1e-5f);
        EXPECT_NEAR(positions[2 * i].y, 0.0f, 1e-5f) << "hilt";
        EXPECT_NEAR(positions[2 * i + 1].y, 1.0f, 1e-5f) << "tip, one blade up";
    }
    for (std::size_t i = 1; i < 5; ++i) EXPECT_GT(colors[2 * i].w, colors[2 * i - 2].w);
    EXPECT_NEAR(colors[8].w, 1.0f, 1e-5f) << "the newest sample is the start colour";
    EXPECT_NEAR(colors[0].w, 1.0f - (4.0f / 60.0f) / 0.25f, 0.02f) << "four frames old";
    EXPECT_EQ(capture_.CountLevel(log::Level::Error), 0);
}

TEST_F(TrailTest, AStillBladeFadesToNothingAndTheRingKeepsItsSize) {
    for (int i = 0; i < 30; ++i) Frame(0.1f * static_cast<float>(i));
    EXPECT_EQ(trail_->pointCount(), 8) << "the oldest samples give way";
    for (int i = 0; i < 30; ++i) Frame(2.9f);  // half a second held still
    EXPECT_EQ(trail_->pointCount(), 0);
    EXPECT_EQ(scene_->render->stats().triangles, 0);

    trail_->emitting = false;
    for (int i = 0; i < 5; ++i) Frame(static_cast<float>(i));
    EXPECT_EQ(trail_->pointCount(), 0) << "not emitting: the blade is sheathed";
    trail_->emitting = true;
    Frame(0.0f);
    Frame(1.0f);
    ASSERT_EQ(trail_->pointCount(), 2);
    blade_->SetActive(false);
    blade_->SetActive(true);
    EXPECT_EQ(trail_->pointCount(), 0) << "no ribbon back to where it was put away";
}

}  // namespace
}  // namespace sd
