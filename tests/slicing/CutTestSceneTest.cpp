// The cut test scene's pieces without the rest of the game: strokes on the screen become cuts
// of the code-built fighter (an arm, the legs, a click, a miss), a death stops the fighter's
// secondary motion and animation, and a fresh fighter replaces the old one.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/SpringBone.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/jobs/ThreadPool.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "slicing/CutTest.h"
#include "slicing/SkeletonMeshSlicer.h"
#include "slicing/support/TestFighter.h"

namespace sd {
namespace {

class CutTestSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        slicing::RegisterSlicingTypes();
        ASSERT_TRUE(
            Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json"));
        world = std::make_unique<World>(
            WorldSettings{.fixedFrameTime = 0.016f, .fixedDeltaTime = 0.016f, .lockstep = true});
        physics = std::make_unique<PhysicsWorld>(*world);
        world->Scenes().CreateScene("CutTest");
        Input::Reset();
        Screen::width = 540;
        Screen::height = 960;
        test::MakeFloor();
        // The scene's camera: in front of the fighter, looking at its chest.
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({0, 1.35f, 3.6f});
        cam->AddComponent<Camera>()->fieldOfView = 50;
        spot = GameObject::Create("CutTestFighter")->AddComponent<slicing::CutTestFighter>();
        script = GameObject::Create("CutTest")->AddComponent<slicing::CutTestScript>();
        script->fighterSpot = spot;
        Step(2);
    }
    void TearDown() override {
        ThreadPool::Instance().SetMode(ThreadPool::Mode::Real);
        Input::Reset();
        physics.reset();
        world.reset();
        Physics::ResetSettings();
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            Input::BeginFrame();
            world->StepFrames(1);
        }
    }
    // A stroke of touch 0 from one screen point to another (pixels, origin bottom-left).
    void Stroke(Vec2 from, Vec2 to) {
        Input::Inject(TouchEvent{.id = 0, .position = from, .kind = TouchEvent::Down});
        Step(1);
        for (int k = 1; k <= 4; ++k) {
            Input::Inject(TouchEvent{
                .id = 0, .position = from + (to - from) * (k / 4.0f), .kind = TouchEvent::Move});
            Step(1);
        }
        Input::Inject(TouchEvent{.id = 0, .position = to, .kind = TouchEvent::Up});
        Step(3);
    }
    static slicing::SkeletonMeshSlicer* Slicer() {
        GameObject* f = GameObject::Find("Fighter");
        return f ? f->GetComponent<slicing::SkeletonMeshSlicer>() : nullptr;
    }
    static slicing::CutTestVictim* Victim() {
        GameObject* f = GameObject::Find("Fighter");
        return f ? f->GetComponent<slicing::CutTestVictim>() : nullptr;
    }

    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;
    slicing::CutTestFighter* spot = nullptr;
    slicing::CutTestScript* script = nullptr;
};

TEST_F(CutTestSceneTest, TheFighterHoldsTheSceneSaberAndDiesStill) {
    slicing::CutTestVictim* victim = Victim();
    ASSERT_NE(victim, nullptr);
    ASSERT_NE(Slicer(), nullptr);
    GameObject* saber = GameObject::Find("Saber");
    ASSERT_NE(saber, nullptr);
    EXPECT_NE(saber->GetComponent<slicing::CutTestSaber>(), nullptr);
    EXPECT_NE(saber->transform()->Find("Blade"), nullptr);

    auto* animator = victim->gameObject()->AddComponent<Animator>();
    victim->animator = animator;
    ASSERT_NE(victim->springBone.Get(), nullptr);
    victim->Die();
    EXPECT_FALSE(victim->IsAlive());
    EXPECT_FALSE(animator->IsEnabled());
    EXPECT_FALSE(victim->springBone->IsEnabled());
}

TEST_F(CutTestSceneTest, StrokesCutWhatTheyCross) {
    struct Case {
        const char* what;
        Vec2 from, to;
        bool cuts, dies;
    };
    // Screen points of the fighter as the camera sees it: the left forearm near x 120, the
    // chest at x 270, the thighs near y 360 from the bottom.
    const Case cases[] = {
        {"a miss beside the fighter", {20, 800}, {25, 200}, false, false},
        {"across the left forearm", {120, 560}, {125, 420}, true, false},
        {"a click on the chest cuts level", {270, 560}, {274, 563}, true, false},
        {"across both thighs", {190, 360}, {350, 354}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script->NewFighter();
        Step(2);
        slicing::SkeletonMeshSlicer* slicer = Slicer();
        ASSERT_NE(slicer, nullptr);
        const int before = slicer->CutNumber();
        Stroke(c.from, c.to);
        EXPECT_EQ(slicer->CutNumber() > before, c.cuts);
        EXPECT_TRUE(slicer->IsIdle());
        EXPECT_EQ(!Victim()->IsAlive(), c.dies);
    }
}

TEST_F(CutTestSceneTest, AFreshFighterTakesThePlaceOfTheOldAndItsPieces) {
    Stroke({120, 560}, {125, 420});
    slicing::SkeletonMeshSlicer* slicer = Slicer();
    ASSERT_NE(slicer, nullptr);
    Ref<Transform> parts = slicer->cutOffParts;
    ASSERT_NE(parts.Get(), nullptr);
    Ref<GameObject> old = slicer->gameObject();
    script->NewFighter();
    Step(2);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(parts.Get(), nullptr);
    ASSERT_NE(Slicer(), nullptr);
    EXPECT_TRUE(Victim()->IsAlive());
    EXPECT_EQ(Slicer()->CutNumber(), 0);
}

TEST_F(CutTestSceneTest, RightDragOrbitsTheWheelZoomsSpaceSlowsAndRRenews) {
    Transform* cam = Camera::main()->transform();
    const Vec3 pivot{0, 1.1f, 0};
    const Vec3 start = cam->position();
    const float distance = glm::length(start - pivot);

    Input::Inject(MouseButtonEvent{.button = 1, .down = true, .position = {270, 480}});
    Step(1);
    Input::Inject(MouseMoveEvent{.position = {370, 480}});
    Step(1);
    Input::Inject(MouseButtonEvent{.button = 1, .down = false, .position = {370, 480}});
    Step(1);
    EXPECT_GT(glm::length(cam->position() - start), 0.5f);
    EXPECT_NEAR(glm::length(cam->position() - pivot), distance, 1e-3f);
    EXPECT_NEAR(cam->position().y, start.y, 1e-3f);  // a sideways drag keeps the height
    EXPECT_EQ(Slicer()->CutNumber(), 0);             // and cuts nothing

    Input::Inject(MouseWheelEvent{.notches = 2});
    Step(1);
    EXPECT_LT(glm::length(cam->position() - pivot), distance * 0.9f);

    auto press = [&](KeyCode key) {
        Input::Inject(KeyEvent{.key = key, .down = true});
        Step(1);
        Input::Inject(KeyEvent{.key = key, .down = false});
        Step(1);
    };
    press(KeyCode::Space);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    press(KeyCode::Space);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

    Ref<GameObject> old = Slicer()->gameObject();
    press(KeyCode::R);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_NE(Slicer(), nullptr);
}

}  // namespace
}  // namespace sd
