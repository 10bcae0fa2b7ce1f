/*
 * Pins down when component moments run and how long objects live. Most tests build a small tree,
 * clear Calls(), make one change or step the world, and compare the whole list, so a missing,
 * extra or misplaced moment fails alike. Destruction is checked through Ref, which reads empty
 * once its object is gone, and through Step, since a requested Destroy takes effect at the end of
 * a frame. Log captures count the warnings and errors for refused or postponed moves. Quitter
 * covers the case where a component unloads the scene it lives in.
 */
#include "CoreFixture.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"

namespace sd::test {
namespace {

using Strings = std::vector<std::string>;

TEST_F(CoreTest, MomentsRunInFrameOrderWithAPhysicsStepBetweenStartAndUpdate) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    EXPECT_EQ(Calls(), (Strings{"A:Awake", "A:OnEnable"}));
    Calls().clear();
    world.Step();  // 0.02 s: exactly one physics step
    // Start comes once, ahead of the first physics step; the later steps below no longer contain
    // it.
    EXPECT_EQ(Calls(), (Strings{"A:Start", "A:FixedUpdate", "A:Update", "A:LateUpdate"}));
    Calls().clear();
    world.Step(0.01f);  // half a step: no FixedUpdate
    EXPECT_EQ(Calls(), (Strings{"A:Update", "A:LateUpdate"}));
    Calls().clear();
    world.Step(0.05f);  // 0.06 s accumulated: three steps
    EXPECT_EQ(Calls(), (Strings{"A:FixedUpdate", "A:FixedUpdate", "A:FixedUpdate", "A:Update",
                                "A:LateUpdate"}));
}

TEST_F(CoreTest, InstantiateReturnsAfterAwakeAndOnEnable) {
    GameObject* original = GameObject::Create("Orig");
    original->AddComponent<Recorder>();
    Calls().clear();
    GameObject* copy = Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    // The copy keeps the name "Orig". The original's own entries were cleared, so these two belong
    // to the copy.
    EXPECT_EQ(Calls(), (Strings{"Orig:Awake", "Orig:OnEnable"}));
}

TEST_F(CoreTest, DeactivationDisablesAndReactivationEnablesWithoutSecondAwake) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    child->AddComponent<Recorder>();
    Calls().clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // Deactivating the parent leaves the child's own flag alone, which is why the child comes back
    // when the parent does.
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    EXPECT_EQ(Calls(), (Strings{"C:OnDisable", "C:OnEnable"}));
}

TEST_F(CoreTest, InactiveObjectSleepsUntilFirstActivated) {
    GameObject* go = GameObject::Create("Late");
    go->SetActive(false);
    go->AddComponent<Recorder>();
    EXPECT_TRUE(Calls().empty());
    go->SetActive(true);
    EXPECT_EQ(Calls(), (Strings{"Late:Awake", "Late:OnEnable"}));
}

TEST_F(CoreTest, RefReadsEmptyOnlyAfterTheFrameOfDestroy) {
    GameObject* go = GameObject::Create("Doomed");
    GameObject* child = GameObject::Create("Child", go->transform());
    auto* rec = child->AddComponent<Recorder>();
    Ref<GameObject> ref(go);
    Ref<Recorder> childRef(rec);
    Object::Destroy(go);
    EXPECT_TRUE(ref);  // still works for the rest of the frame
    EXPECT_TRUE(go->IsDestroyRequested());
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);  // the subtree goes with it
    EXPECT_EQ(Calls().back(), "Child:OnDestroy");
}

TEST_F(CoreTest, DestroyingAComponentLeavesTheObject) {
    GameObject* go = GameObject::Create("Keeper");
    auto* rec = go->AddComponent<Recorder>();
    Ref<Recorder> ref(rec);
    Object::Destroy(rec);
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    // What remains is the Transform that every object has.
    EXPECT_EQ(go->Components().size(), 1u);
}

TEST_F(CoreTest, DelayedDestroyWaitsForGameTime) {
    GameObject* go = GameObject::Create("Later");
    Ref<GameObject> ref(go);
    Object::Destroy(go, 0.1f);
    world.StepFrames(4);  // 0.08 s
    EXPECT_TRUE(ref);
    // The fifth frame brings game time to 0.1 s, the requested delay.
    world.StepFrames(1);
    EXPECT_FALSE(ref);
}

TEST_F(CoreTest, ComponentQueriesFollowHierarchyOrder) {
    GameObject* root = GameObject::Create("R");
    GameObject* a = GameObject::Create("A", root->transform());
    GameObject* b = GameObject::Create("B", root->transform());
    GameObject* a1 = GameObject::Create("A1", a->transform());
    auto* rb = b->AddComponent<Recorder>();
    auto* ra1 = a1->AddComponent<Recorder>();
    auto* ra1b = a1->AddComponent<Recorder>();
    // The search goes depth first: A1 lies under A, the first child, so it is found before B,
    // although B is nearer to the root.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), ra1);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{ra1, ra1b, rb}));
    EXPECT_EQ(a1->GetComponents<Recorder>(), (std::vector<Recorder*>{ra1, ra1b}));
    // The upward search starts at the object itself.
    EXPECT_EQ(a1->GetComponentInParent<Recorder>(), ra1);
    // A1 is still active in itself, but its inactive parent hides it from searches that do not ask
    // for inactive objects.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rb);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 3u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
}

TEST_F(CoreTest, SetParentUnderOwnDescendantIsRefused) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Kid", root->transform());
    log::Capture cap;
    root->transform()->SetParent(child->transform());
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
    EXPECT_EQ(root->transform()->parent(), nullptr);
    EXPECT_EQ(child->transform()->parent(), root->transform());
}

TEST_F(CoreTest, ARootMadeWhileNoSceneIsLoadedWaitsForTheNextScene) {
    auto holder = std::make_unique<GameObject>("Holder");  // dormant, the test owns it
    holder->transform()->AddChildDormant(std::make_unique<GameObject>("Kid"));
    GameObject* kid = holder->transform()->GetChild(0)->gameObject();
    kid->AddComponent<Recorder>();
    world.Scenes().UnloadAll();
    Ref<GameObject> ref(kid);
    log::Capture cap;
    // Detaching makes Kid a root, but there is no scene to hold it. It leaves Holder, a warning is
    // logged, and it stays alive and dormant until a scene arrives.
    kid->transform()->SetParent(nullptr);
    EXPECT_TRUE(ref);
    EXPECT_EQ(cap.CountLevel(log::Level::Warning), 1);
    EXPECT_EQ(holder->transform()->childCount(), 0);
    EXPECT_TRUE(Calls().empty());  // still dormant
    // Creating a scene takes in the waiting root and wakes it; the adoption itself logs no further
    // warning.
    Scene* next = world.Scenes().CreateScene("Next");
    EXPECT_EQ(kid->scene(), next);
    EXPECT_TRUE(kid->activeInHierarchy());
    EXPECT_EQ(Calls(), (Strings{"Kid:Awake", "Kid:OnEnable"}));
    EXPECT_EQ(cap.CountLevel(log::Level::Warning), 1);

    // One still waiting when the world shuts its scenes goes with them.
    world.Scenes().UnloadAll();
    holder->transform()->AddChildDormant(std::make_unique<GameObject>("Late"));
    Ref<GameObject> late(holder->transform()->GetChild(0)->gameObject());
    late->transform()->SetParent(nullptr);
    EXPECT_EQ(world.Scenes().parkedCount(), 1);
    // No scene is loaded at this point, but the call still destroys the waiting roots.
    world.Scenes().UnloadAll();
    EXPECT_FALSE(late);
    EXPECT_EQ(world.Scenes().parkedCount(), 0);
}

TEST_F(CoreTest, DisabledComponentGetsNoUpdateButKeepsStart) {
    GameObject* go = GameObject::Create("Off");
    auto* rec = go->AddComponent<Recorder>();
    // Disabling logs an OnDisable, so the list is cleared after it. Start has not run yet and
    // stays pending until the first step after the component is enabled again.
    rec->SetEnabled(false);
    Calls().clear();
    world.Step();
    EXPECT_TRUE(Calls().empty());
    rec->SetEnabled(true);
    world.Step();
    EXPECT_EQ(Calls(), (Strings{"Off:OnEnable", "Off:Start", "Off:FixedUpdate", "Off:Update",
                                "Off:LateUpdate"}));
}

// "Quit to the menu" from inside a component: unloading every scene destroys the very
// component whose code is running. It must stay in memory until that code has returned.
class Quitter : public Behaviour {
public:
    enum class From { Update, Routine, OnDestroy };
    // Static, so both flags can still be read after the component itself is gone.
    static inline bool freed = false;
    static inline bool freedWhileRunning = false;
    From from = From::Update;
    int quits = 0;
    ~Quitter() override { freed = true; }
    void Update() override {
        if (from == From::Update && quits == 0)
            Quit();
    }
    void OnDestroy() override {
        if (from == From::OnDestroy && quits == 0)
            Quit();
    }
    // The second wait leaves the routine suspended after the unload, so the test also shows that
    // such a routine is dropped: RoutineCount must be 0.
    Routine C_QuitNextFrame() {
        co_await NextFrame{};
        Quit();
        co_await NextFrame{};
    }
    void Quit() {
        World::Current()->Scenes().UnloadAll();
        // Samples freed while Quit is still on the stack. If UnloadAll destroyed the component at
        // once, this would store true.
        freedWhileRunning = freed;
        ++quits;  // touches the component after the unload
    }
};

TEST_F(CoreTest, UnloadingFromInsideAComponentFreesItOnlyAfterItsCodeReturns) {
    for (Quitter::From from :
         {Quitter::From::Update, Quitter::From::Routine, Quitter::From::OnDestroy}) {
        SCOPED_TRACE(static_cast<int>(from));
        // The previous pass unloaded every scene, so the next one needs a new scene to put its
        // object in.
        if (!world.Scenes().GetActiveScene())
            world.Scenes().CreateScene("Again");
        // The previous pass ended with freed set to true.
        Quitter::freed = Quitter::freedWhileRunning = false;
        GameObject* go = GameObject::Create("Menu");
        auto* q = go->AddComponent<Quitter>();
        q->from = from;
        Ref<Quitter> ref(q);
        if (from == Quitter::From::Routine)
            q->StartRoutine(q->C_QuitNextFrame());
        // Only a request; OnDestroy, and with it Quit, runs inside the Step below.
        if (from == Quitter::From::OnDestroy)
            Object::Destroy(go);
        // A single step must cover both the quit and the release of the component, whichever way
        // the quit started.
        world.Step();
        EXPECT_FALSE(Quitter::freedWhileRunning);
        EXPECT_TRUE(Quitter::freed);
        EXPECT_FALSE(ref);
        EXPECT_EQ(world.Scenes().sceneCount(), 0);
        EXPECT_EQ(world.RoutineCount(), 0);
    }
}

TEST(WorldSettingsTest, LockstepIsItsOwnSettingNotImpliedByAFixedFrameTime) {
    {
        // Each World has its own block, so the first is destroyed before the second is built and
        // the static Time values are read for one world at a time.
        World stepped(WorldSettings{.fixedFrameTime = 0.02f});
        EXPECT_FALSE(Time::lockstep);
        stepped.StepFrames(3);
        // Three frames of 0.02 s give 0.06, whatever time the test really takes.
        EXPECT_NEAR(Time::realtimeSinceStartup, 0.06, 1e-6);  // still counted by frames
    }
    {
        World lockstep(WorldSettings{.fixedFrameTime = 0.02f, .lockstep = true});
        EXPECT_TRUE(Time::lockstep);
    }
}

}  // namespace
}  // namespace sd::test
