// The demo hall played with keys, as its input script plays it.
#include <filesystem>

#include "platform/audio/AudioTypes.h"
#include "platform/core/Assets.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTypes.h"
#include "toolkit/physics/CollisionMaterialController.h"
#include "toolkit/physics/ObjectHealthController.h"
#include "toolkit/physics/RigidbodyInterpolationPhysics.h"
#include "toolkit/ragdoll/CharacterRagdollPhysics.h"
#include "toolkit/ragdoll/RagdollFixture.h"
#include "toolkit/ragdoll/ToolkitPhysicsDemo.h"
#include "toolkit/utility/ObjectUtilities.h"

namespace sd::test {
namespace {

class DemoHallTest : public RagdollTest {
protected:
    void SetUp() override {
        RagdollTest::SetUp();
        RegisterRenderTypes();  // the cut effects are copied through the registry
        RegisterUiTypes();      // the health bars' links name the image's fill
        RegisterAudioTypes();   // the hall's sounds come from the baked bank
        Assets::ClearCache();
        Assets::SetRoots({std::filesystem::path(SD_SOURCE_DIR) / "content",
                          std::filesystem::path(SD_BINARY_DIR) / "content"});
        input = InputSystem::Create(false);
        world->AddSystem(input.get());
        // The renderer moves the sparks, on the null device as in a headless run.
        render = *RenderSystem::Create({.headless = true, .width = 640, .height = 360});
        world->AddSystem(render.get());
    }
    void TearDown() override {
        world->RemoveSystem(input.get());
        world->RemoveSystem(render.get());
        RagdollTest::TearDown();  // the scenes go before the renderer they draw with
        render.reset();
    }
    void Press(KeyCode key) {
        Input::Inject(KeyEvent{.key = key, .down = true});
        Steps(1);
        Input::Inject(KeyEvent{.key = key, .down = false});
        Steps(1);
    }
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<RenderSystem> render;
};

TEST_F(DemoHallTest, SparksWoundTheDummyCutsTakeLimbsAndLimpReleasesIt) {
    log::Capture capture;
    Floor();
    Make("Hall", {0, 0, 0})->AddComponent<toolkit::ToolkitPhysicsDemo>();
    Steps(5);
    GameObject* dummy = GameObject::Find("Dummy");
    ASSERT_NE(dummy, nullptr);
    auto* health = dummy->GetComponent<toolkit::ObjectHealthController>();
    auto* ragdoll = dummy->GetComponent<toolkit::CharacterRagdollPhysics>();
    ASSERT_EQ(ragdoll->links.size(), 15u);

    Press(KeyCode::F);
    Steps(40);
    const float lost = 100 - health->Health();
    EXPECT_GT(lost, 0.0f);
    EXPECT_FLOAT_EQ(std::fmod(lost, 2.0f), 0.0f);  // two per spark hit
    EXPECT_GT(health->Health(), 0.0f);

    Transform* forearm =
        dummy->transform()->Find("Ragdoll/Hips/Spine/Chest/LeftUpperArm/LeftForearm");
    ASSERT_NE(forearm, nullptr);
    Press(KeyCode::Alpha2);
    ASSERT_TRUE(StepUntil([&] { return forearm->parent() == nullptr; }));
    EXPECT_NE(forearm->gameObject()->GetComponentInChildren<SkinnedMeshRenderer>(), nullptr);

    Press(KeyCode::L);
    EXPECT_FALSE(ragdoll->IsEnabled());
    Steps(60);
    // Every sound the hall plays was found in the bank.
    std::vector<toolkit::ObjectOverallAudio*> players =
        GameObject::Find("Hall")->GetComponentsInChildren<toolkit::ObjectOverallAudio>();
    ASSERT_FALSE(players.empty());
    players.push_back(dummy->GetComponent<toolkit::ObjectOverallAudio>());
    for (const auto* audio : players)
        for (const auto& variant : audio->SoundVariants)
            EXPECT_EQ(variant.Length(), 1) << audio->gameObject()->Path();
    EXPECT_EQ(capture.CountLevel(log::Level::Warning) + capture.CountLevel(log::Level::Error), 0);
}

TEST_F(DemoHallTest, BarsFollowHealthTheBallFeelsEachTileAndTheLiftCarries) {
    log::Capture capture;
    Floor();
    Make("Hall", {0, 0, 0})->AddComponent<toolkit::ToolkitPhysicsDemo>();
    Steps(5);
    auto* health = GameObject::Find("Dummy")->GetComponent<toolkit::ObjectHealthController>();
    GameObject* ball = GameObject::Find("Ball");
    ASSERT_NE(ball, nullptr);
    auto* feel = ball->GetComponent<toolkit::CollisionMaterialController>();
    std::vector<std::string> felt;
    for (toolkit::MaterialEvent& e : feel->MaterialEvents)
        e.OnCollide.AddListener([&felt, name = e.name] { felt.push_back(name); });
    Transform* rider = GameObject::Find("Crate6")->transform();
    const float startHeight = rider->position().y;
    Press(KeyCode::F);
    Steps(100);
    EXPECT_EQ(felt, (std::vector<std::string>{"Ice", "Rubber", "Wood"}));

    Transform* bar = GameObject::Find("Hall")->transform()->Find("HealthBars/Bar_Dummy/Fill");
    ASSERT_NE(bar, nullptr);
    auto* dummyFill = bar->gameObject()->GetComponent<Image>();
    EXPECT_LT(health->Health(), 100.0f);
    EXPECT_FLOAT_EQ(dummyFill->fillAmount, health->Health() / 100.0f);

    // The crate dropped on the lift rides up under it; a crate burnt away takes its bar along.
    ASSERT_NE(rider->parent(), nullptr);
    EXPECT_EQ(rider->parent()->gameObject()->name, "Lift");
    EXPECT_GT(rider->position().y, startHeight + 0.3f);
    // The hall steps the physics itself and draws the orb between steps.
    ASSERT_TRUE(toolkit::ManagerSimulationPhysics::Instance);
    EXPECT_EQ(toolkit::ManagerSimulationPhysics::Instance->Interpolators.size(), 1u);
    Steps(300);
    EXPECT_EQ(GameObject::Find("Crate1"), nullptr);
    EXPECT_EQ(GameObject::Find("Bar_Crate1"), nullptr);
    EXPECT_NE(GameObject::Find("Bar_Crate6"), nullptr);
    EXPECT_EQ(capture.CountLevel(log::Level::Warning) + capture.CountLevel(log::Level::Error), 0);
}

}  // namespace
}  // namespace sd::test
