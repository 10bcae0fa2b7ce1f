// The demo hall played with keys, as its input script plays it.
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "toolkit/physics/ObjectHealthController.h"
#include "toolkit/ragdoll/CharacterRagdollPhysics.h"
#include "toolkit/ragdoll/RagdollFixture.h"
#include "toolkit/ragdoll/ToolkitPhysicsDemo.h"

namespace sd::test {
namespace {

class DemoHallTest : public RagdollTest {
protected:
    void SetUp() override {
        RagdollTest::SetUp();
        RegisterRenderTypes();  // the cut effects are copied through the registry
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
    EXPECT_EQ(capture.CountLevel(log::Level::Warning) + capture.CountLevel(log::Level::Error), 0);
}

}  // namespace
}  // namespace sd::test
