// The in-game cut on the code-built fighter: what a cut installs, where the pieces go, the
// refusals, the jobs on a manual pool, and the faults the slicer mends.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/World.h"
#include "platform/jobs/ThreadPool.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "slicing/SkeletonMeshSlicer.h"
#include "slicing/SliceWeapon.h"
#include "slicing/support/TestFighter.h"

namespace sd::test {
namespace {

using slicing::SkeletonMeshSlicer;

// Builds fighters in a small lockstep world, asks their slicer for cuts and checks what the next
// frame step installs. Fighter() makes one with a victim that counts its deaths and steps once so
// the slicer can start; CutAcross or RobSlice then only requests a cut, and StepFrames applies it.
// The outcome is read from captured log lines, the renderers' meshes and bones, and the death
// count. Some tests switch the thread pool to manual to hold the jobs back, and TearDown returns
// that process-wide pool and the physics settings to normal.
class CountingVictim : public slicing::SliceVictim {
public:
    int deaths = 0;
    void Die() override {
        // Counts calls rather than the resulting state, so a second Die on a dead fighter would
        // show.
        ++deaths;
        SliceVictim::Die();
    }
};

// Stands in for the hub's controller, which the slicer knows only by its registered name.
class FakeHub : public Behaviour {};

class SlicerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        slicing::RegisterSlicingTypes();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // settings.
        ASSERT_TRUE(
            Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json"));
        world = std::make_unique<World>(
            WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f, .lockstep = true});
        physics = std::make_unique<PhysicsWorld>(*world);
        scene = world->Scenes().CreateScene("Test");
        MakeFloor();
    }
    void TearDown() override {
        // The pool outlives the fixture. A test that set it to manual, even one that stopped at an
        // ASSERT, must not leave later tests with jobs that nobody runs.
        ThreadPool::Instance().SetMode(ThreadPool::Mode::Real);
        // The physics world was built on the world, so it goes first.
        physics.reset();
        world.reset();
        Physics::ResetSettings();
    }

    TestFighter Fighter(FighterOptions o = {}, Vec3 at = Vec3(0.0f)) {
        // Replaces any victim factory the caller set, because Deaths() depends on this type.
        o.victim = [](GameObject* go) { return go->AddComponent<CountingVictim>(); };
        TestFighter f = MakeFighter(o, at);
        world->StepFrames(1);  // Start: the slicer finds its renderers
        return f;
    }
    // Valid only for fighters made by Fighter(); the cast is unchecked, and MakeFighter called
    // directly does not install the counting victim.
    static int Deaths(const TestFighter& f) {
        return static_cast<CountingVictim*>(f.victim)->deaths;
    }

    // A plane across the segment from bone a to bone b, at fraction t, square to the world
    // axis the segment runs most along (a plane square to a lowered arm would reach the legs).
    static void CutAcross(const TestFighter& f, const std::string& a, const std::string& b,
                          float t = 0.5f) {
        const Vec3 pa = f.Bone(a)->position(), pb = f.Bone(b)->position();
        const Vec3 d = pb - pa, m = glm::abs(d);
        // Picks the longest component, with ties going to x, then y. For d = (0.1, -0.3, 0) the
        // sizes are 0.1, 0.3 and 0, so the axis is 1.
        const int axis = m.x >= m.y && m.x >= m.z ? 0 : (m.y >= m.z ? 1 : 2);
        Vec3 normal(0.0f);
        // The sign follows the segment, so the normal points from a towards b and b lies on the
        // positive side. With d = (0.1, -0.3, 0) the normal is (0, -1, 0).
        normal[axis] = d[axis] > 0 ? 1.0f : -1.0f;
        f.slicer->RobSlice(normal, pa + d * t);
    }

    // Invariants of a renderer's mesh after a cut.
    static void ExpectSoundMesh(const SkinnedMeshRenderer& r) {
        const Mesh& m = *r.sharedMesh;
        for (const Vec3& p : m.positions()) ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
        for (const BoneWeight& w : m.boneWeights()) {
            const float sum = w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3];
            ASSERT_NEAR(sum, 1.0f, 1e-5f);
            ASSERT_LT(w.index[0], r.bones.size());
            ASSERT_TRUE(r.bones[w.index[0]]) << "slot 0 names a removed bone";
            for (std::size_t s = 1; s < 4; ++s) {
                // A slot without weight moves nothing, so it may still name a removed bone.
                if (w.weight[s] > 0) {
                    ASSERT_TRUE(r.bones[w.index[s]]);
                }
            }
        }
        // Removed bones stay in the list as null, which keeps the bone indices in the weights
        // valid.
        ASSERT_EQ(m.bindposes().size(), r.bones.size());
    }

    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;
    Scene* scene = nullptr;
    // Collects lines for the whole test, so a test that counts per case has to clear it first.
    log::Capture logs;
};

TEST_F(SlicerTest, ForearmCutDropsTheHandAndTheFighterFightsOn) {
    TestFighter f = Fighter();
    const auto before = f.body->sharedMesh->positions().size();
    CutAcross(f, "LeftLowerArm", "LeftHand");
    EXPECT_EQ(logs.Count("Begin to try slice!"), 1);
    EXPECT_EQ(logs.Count("Slice finished!"), 0) << "never applied inside the request";
    world->StepFrames(1);
    EXPECT_EQ(logs.Count("Slice finished!"), 1);
    EXPECT_TRUE(logs.Contains("Cut 1 of Fighter: target 0, kept"));
    EXPECT_TRUE(f.slicer->IsIdle());
    EXPECT_TRUE(f.victim->IsAlive());
    EXPECT_EQ(Deaths(f), 0);
    EXPECT_GT(f.body->sharedMesh->positions().size(), before);
    ExpectSoundMesh(*f.body);
    // The hand piece's root hangs under the holder and falls; the body stays kinematic.
    Transform* holder = f.slicer->cutOffParts.Get();
    // A fatal check, because the holder is dereferenced from here on.
    ASSERT_TRUE(holder);
    ASSERT_GE(holder->childCount(), 1);
    bool dynamicPiece = false;
    for (Rigidbody* rb : holder->gameObject()->GetComponentsInChildren<Rigidbody>())
        dynamicPiece |= !rb->isKinematic;
    EXPECT_TRUE(dynamicPiece);
    // A cut through the arm must not turn the rest of the body into a ragdoll.
    EXPECT_TRUE(f.Bone("Hips")->gameObject()->GetComponent<Rigidbody>()->isKinematic);
    // The old hand is gone from the fighter's skeleton.
    world->StepFrames(1);
    // The bone list keeps its length after a cut, so slot 10 can still be read and must now be
    // empty.
    EXPECT_FALSE(f.bones.count("LeftHand") && f.body->bones[10]);
    // The cut lower arm's collider was replaced by convex pieces on both skeletons.
    EXPECT_TRUE(logs.Contains("1 colliders replaced") || logs.Contains("2 colliders replaced"));
}

TEST_F(SlicerTest, LegCutKillsOnceAfterTheMeshWasReplaced) {
    TestFighter f = Fighter();
    const Mesh* before = f.body->sharedMesh.get();
    CutAcross(f, "LeftLowerLeg", "LeftFoot");
    world->StepFrames(1);
    EXPECT_NE(f.body->sharedMesh.get(), before);
    // The same single step has to install the mesh and deliver the death, once.
    EXPECT_EQ(Deaths(f), 1);
    EXPECT_FALSE(f.Bone("Hips")->gameObject()->GetComponent<Rigidbody>()->isKinematic);
    // A dead fighter refuses every later saber cut.
    world->StepFrames(60);
    CutAcross(f, "RightLowerArm", "RightHand");
    // The log was not cleared, so this 1 is the line from the first cut and the second request
    // added none.
    EXPECT_EQ(logs.Count("Begin to try slice!"), 1);
}

TEST_F(SlicerTest, SynchronousAndAsynchronousCutsMatchExactly) {
    std::vector<Vec3> positions[2];
    std::vector<std::uint32_t> indices[2];
    for (int run = 0; run < 2; ++run) {
        FighterOptions o;
        // Run 0 uses the jobs and run 1 does without them; everything else is the same.
        o.asynchronous = run == 0;
        TestFighter f = Fighter(o);
        CutAcross(f, "Spine", "Chest", 0.3f);
        world->StepFrames(1);
        // Copied out, because the fighter is destroyed before the two runs are compared.
        positions[run] = f.body->sharedMesh->positions();
        indices[run] = f.body->sharedMesh->indices();
        Object::Destroy(f.root);
        // The next fighter is built on the same spot, so the pieces of this one have to go as
        // well.
        Object::Destroy(f.slicer->cutOffParts->gameObject());
        world->StepFrames(1);
    }
    // Two empty results would also be equal, so this makes sure there is something to compare.
    ASSERT_FALSE(positions[0].empty());
    // Compared without tolerance: both ways must do the same arithmetic in the same order.
    EXPECT_EQ(positions[0], positions[1]);
    EXPECT_EQ(indices[0], indices[1]);
}

// Jobs that outlive their fighter finish on their own data and apply nothing.
TEST_F(SlicerTest, JobsOutlivingTheirFighterApplyNothing) {
    for (bool unloadScene : {false, true}) {
        SCOPED_TRACE(unloadScene ? "scene unloaded" : "fighter destroyed");
        // In manual mode the jobs wait for RunAll, which lets the fighter disappear while its cut
        // is still pending.
        ThreadPool::Instance().SetMode(ThreadPool::Mode::Manual);
        logs.Clear();
        // The fighter gets a scene of its own, so unloading it leaves the fixture's scene and its
        // floor in place.
        Scene* s = world->Scenes().CreateScene(unloadScene ? "Doomed" : "Doomed2");
        world->Scenes().SetActiveScene(s);
        TestFighter f = Fighter();
        CutAcross(f, "LeftLowerArm", "LeftHand");
        ASSERT_GT(ThreadPool::Instance().Pending(), 1u);
        if (unloadScene)
            world->Scenes().UnloadSceneAsync(s);
        else
            Object::Destroy(f.root);
        // The destruction takes effect in these steps, so when RunAll starts the jobs their
        // fighter is already gone.
        world->StepFrames(2);
        ThreadPool::Instance().RunAll();
        // A finished cut would be applied in a frame step, so frames must pass before its absence
        // proves anything.
        world->StepFrames(2);
        EXPECT_EQ(logs.Count("Slice finished!"), 0);
        world->Scenes().SetActiveScene(scene);
    }
}

TEST_F(SlicerTest, RequestsDuringTheRefusalOrACutInFlightAreDropped) {
    ThreadPool::Instance().SetMode(ThreadPool::Mode::Manual);
    TestFighter f = Fighter();
    CutAcross(f, "LeftLowerArm", "LeftHand");
    CutAcross(f, "RightLowerArm", "RightHand");  // same frame: the refusal period
    EXPECT_EQ(logs.Count("Begin to try slice!"), 1);
    // 75 frames of 0.02 s are 1.5 s. With the refusal period over, only the pending jobs can stop
    // the next request.
    world->StepFrames(75);  // 1.5 s: the refusal is over, the jobs still wait
    EXPECT_FALSE(f.slicer->waitDelay);
    CutAcross(f, "RightLowerArm", "RightHand");
    EXPECT_EQ(logs.Count("Begin to try slice!"), 1) << "dropped while the cut is in flight";
    EXPECT_TRUE(f.slicer->waitDelay) << "a new refusal period starts anyway";
    // Several collider items finish in any order; the cut completes once.
    ThreadPool& pool = ThreadPool::Instance();
    while (pool.Pending() > 0) pool.RunAt(pool.Pending() - 1);
    // The loop above always ran the newest job, the reverse of the order of queueing, so
    // completion cannot depend on which job ends last.
    world->StepFrames(1);
    EXPECT_EQ(logs.Count("Slice finished!"), 1);
}

TEST_F(SlicerTest, PlanesThatCutNothing) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        Vec3 normal, point;
    } cases[] = {
        {"beyond the fighter", {0, 1, 0}, {0, 5, 0}},
        {"zero normal", {0, 0, 0}, {0, 1.2f, 0}},
        {"non-finite normal", {nan, 1, 0}, {0, 1.2f, 0}},
        {"non-finite point", {0, 1, 0}, {0, nan, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.Clear();
        TestFighter f = Fighter();
        const Mesh* mesh = f.body->sharedMesh.get();
        f.slicer->RobSlice(c.normal, c.point);
        world->StepFrames(2);
        // The request is logged and starts the refusal period even when the plane turns out to be
        // useless.
        EXPECT_EQ(logs.Count("Begin to try slice!"), 1);
        EXPECT_EQ(logs.Count("Slice finished!"), 0);
        // The same mesh object must still be installed, not merely an equal copy.
        EXPECT_EQ(f.body->sharedMesh.get(), mesh);
        EXPECT_TRUE(f.slicer->waitDelay);
        EXPECT_TRUE(f.slicer->IsIdle());
        Object::Destroy(f.root);
        world->StepFrames(1);
    }
}

TEST_F(SlicerTest, AHelmetsHeadStaysWhenTheBodyLosesAnArm) {
    FighterOptions o;
    o.helmet = true;
    TestFighter f = Fighter(o);
    CutAcross(f, "LeftLowerArm", "LeftHand");
    world->StepFrames(2);
    EXPECT_TRUE(f.Bone("Head")->gameObject()->activeSelf());
    // The helmet has its own bone list. Its slot must still name a live bone after a cut that
    // changed only the body.
    EXPECT_TRUE(f.helmet->bones[5]);
}

TEST_F(SlicerTest, ACutAwaySwordHandDropsTheWeapon) {
    FighterOptions o;
    o.weapon = true;
    TestFighter f = Fighter(o);
    // A Ref turns false once its object is destroyed, so it can tell later whether the weapon
    // survived.
    Ref<GameObject> saber = f.weapon;
    // The plane passes above the elbow, so the weapon hand goes with the piece without being cut
    // itself.
    CutAcross(f, "RightUpperArm", "RightLowerArm");
    world->StepFrames(2);
    ASSERT_TRUE(saber);
    EXPECT_EQ(saber->transform()->parent(), f.slicer->cutOffParts.Get());
    EXPECT_EQ(saber->layer, LayerMask::NameToLayer("Default"));
    auto* rb = saber->GetComponent<Rigidbody>();
    ASSERT_TRUE(rb);
    EXPECT_FALSE(rb->isKinematic);
    // A trigger would not collide, so the dropped weapon needs a solid collider to land on the
    // floor.
    EXPECT_FALSE(saber->GetComponent<Collider>()->isTrigger);
}

TEST_F(SlicerTest, HipsTakenAwayWithoutALegTagKillTheFighter) {
    FighterOptions o;
    // Without leg tags no tagged leg can cause the death, which leaves the loss of the hips as the
    // reason.
    o.legTags = false;
    o.posed = false;  // arms level: the upper body is the larger piece and keeps the old bones
    TestFighter f = Fighter(o);
    Ref<Transform> hips = f.Bone("Hips");
    f.slicer->RobSlice({0, 1, 0}, f.Bone("Hips")->position() + Vec3(0, 0.26f, 0));
    world->StepFrames(1);
    // Taken away may mean destroyed, when the Ref is empty, or only switched off, so both are
    // accepted.
    EXPECT_FALSE(hips && hips->gameObject()->activeSelf()) << "the hips were not taken away";
    EXPECT_EQ(Deaths(f), 1);
}

TEST_F(SlicerTest, TenCutsExcludeEachRootOnce) {
    TestFighter f = Fighter();
    // Within each arm the cuts run from the fingers inwards, so an early cut does not remove the
    // bones a later pair needs.
    const char* pairs[][2] = {{"LeftHand", "LeftFingers"},
                              {"RightHand", "RightFingers"},
                              {"LeftLowerArm", "LeftHand"},
                              {"RightLowerArm", "RightHand"},
                              {"LeftUpperArm", "LeftLowerArm"},
                              {"RightUpperArm", "RightLowerArm"},
                              {"Neck", "Head"},
                              {"Chest", "UpperChest"},
                              {"LeftShoulder", "LeftUpperArm"},
                              {"RightShoulder", "RightUpperArm"}};
    // Held as Refs, so bones destroyed by a cut read as null and their pair is skipped.
    std::unordered_map<std::string, Ref<Transform>> live;
    for (auto& [name, t] : f.bones) live[name] = t;
    int applied = 0;
    for (auto& p : pairs) {
        Ref<Transform> a = live[p[0]], b = live[p[1]];
        if (!a || !b || !a->gameObject()->activeInHierarchy() ||
            !b->gameObject()->activeInHierarchy())
            continue;  // an earlier cut took it away
        logs.Clear();
        const Vec3 pa = a->position(), d = b->position() - pa;
        // Uses the bone direction itself as the normal, neither snapped to an axis as in CutAcross
        // nor scaled to length 1.
        f.slicer->SliceByMeshPlane(d, pa + d * 0.5f, {});
        world->StepFrames(55);
        applied += logs.Count("Slice finished!");
        ExpectSoundMesh(*f.body);
    }
    // Some pairs may be gone or missed by then, so only 4 of the 10 have to be applied.
    EXPECT_GE(applied, 4);
    // Copies of earlier pieces carry their ready hulls: none is rebuilt on the main thread.
    int convex = 0;
    for (MeshCollider* mc :
         f.root->transform()->root()->gameObject()->GetComponentsInChildren<MeshCollider>(true))
        convex += mc->Describe().hull ? 1 : 0;
    for (MeshCollider* mc :
         f.slicer->cutOffParts->gameObject()->GetComponentsInChildren<MeshCollider>(true)) {
        EXPECT_NE(mc->Describe().hull, nullptr) << mc->gameObject()->name;
        ++convex;
    }
    // Guards against the loops above passing because they found no collider.
    EXPECT_GT(convex, 0);
    auto& ex = f.victim->springBone->exclusions;
    for (std::size_t i = 0; i < ex.size(); ++i) {
        for (std::size_t j = i + 1; j < ex.size(); ++j) {
            // Entries may be empty once their bone is destroyed, and several empty ones are no
            // duplicates. Every live entry must differ from all that follow it.
            if (ex[i]) {
                EXPECT_NE(ex[i].Get(), ex[j].Get());
            }
        }
    }
}

TEST_F(SlicerTest, ABoneWithoutCloneKeepsItsVertices) {
    FighterOptions o;
    o.outsideBone = true;
    TestFighter f = Fighter(o);
    CutAcross(f, "RightLowerArm", "RightHand");
    world->StepFrames(1);
    EXPECT_TRUE(logs.Contains("Cut 1 of Fighter: bone Prop has no clone;"));
    // Having no clone must not cost the fighter the original bone.
    EXPECT_TRUE(f.Bone("Prop"));
}

// Colliders that give no shape mesh get no work; pieces without a hull keep the old shape;
// either way the cut completes.
TEST_F(SlicerTest, FaultyCollidersKeepTheirShapeAndTheCutCompletes) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        std::function<void(GameObject*)> add;
        // Whether the warning must appear. The comparison below works both ways, so a warning for
        // the sphere or the capsule fails as well.
        bool couldNotCut;
    } cases[] = {
        {"flat box",
         [](GameObject* go) {
             auto* b = go->AddComponent<BoxCollider>();
             // Zero depth makes the box a flat sheet with no volume to cut.
             b->size = {0.3f, 0.1f, 0.0f};
             b->centre = {0.12f, 0, 0};
         },
         true},
        {"non-finite sphere",
         [=](GameObject* go) { go->AddComponent<SphereCollider>()->radius = nan; }, false},
        {"negative capsule",
         [](GameObject* go) { go->AddComponent<CapsuleCollider>()->radius = -0.1f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.Clear();
        TestFighter f = Fighter();
        // Added next to the bone's built-in collider, which is number 0, so the log calls this one
        // collider 1.
        c.add(f.Bone("LeftLowerArm")->gameObject());
        CutAcross(f, "LeftLowerArm", "LeftHand");
        world->StepFrames(1);
        EXPECT_EQ(logs.Contains("Cut 1 of Fighter: collider 1 of LeftLowerArm could not be cut; it "
                                "keeps its shape"),
                  c.couldNotCut);
        EXPECT_EQ(logs.Count("Slice finished!"), 1);
        EXPECT_TRUE(f.slicer->IsIdle());
        Object::Destroy(f.root);
        Object::Destroy(f.slicer->cutOffParts->gameObject());
        world->StepFrames(1);
    }
}

TEST_F(SlicerTest, APlaneThroughACollidersBoxBeyondTheMeshCutsNothing) {
    TestFighter f = Fighter();
    // The left foot's box reaches far forward of the mesh.
    auto* box = f.Bone("LeftFoot")->gameObject()->GetComponent<BoxCollider>();
    // With its centre at 1 and a length of 2, the box reaches from 0 to 2 m along the foot's z
    // axis, so the plane 1.2 m ahead crosses the box but not the mesh.
    box->size = {0.1f, 0.1f, 2.0f};
    box->centre = {0, 0, 1.0f};
    // The cut is requested before the next step, so the changed box has to reach the physics world
    // now.
    Physics::SyncTransforms();
    const Mesh* mesh = f.body->sharedMesh.get();
    const Vec3 foot = f.Bone("LeftFoot")->position();
    f.slicer->RobSlice({0, 0, 1}, foot + Vec3(0, 0, 1.2f));
    world->StepFrames(2);
    // This line shows that the request got as far as the mesh and was not dropped earlier.
    EXPECT_TRUE(logs.Contains("Cut 1 of Fighter: target 0 not divided"));
    EXPECT_EQ(f.body->sharedMesh.get(), mesh);
    EXPECT_EQ(Deaths(f), 0);
    EXPECT_EQ(f.slicer->cutOffParts->childCount(), 0);
}

TEST_F(SlicerTest, WeightsWithoutBindPosesAreNotCut) {
    FighterOptions o;
    o.helmet = true;
    // Calls MakeFighter, not Fighter, because the helmet's mesh must be swapped before the first
    // step, in which the slicer picks its renderers.
    TestFighter f = MakeFighter(o);
    // Positions, weights and triangles are carried over, while the bind poses are left out on
    // purpose.
    sd::MeshArrays a;
    a.positions = f.helmet->sharedMesh->positions();
    a.boneWeights = f.helmet->sharedMesh->boneWeights();
    a.submeshes = {f.helmet->sharedMesh->indices()};
    f.helmet->sharedMesh = std::make_shared<Mesh>();
    f.helmet->sharedMesh->SetArrays(std::move(a));
    world->StepFrames(1);
    EXPECT_TRUE(
        logs.Contains("Slicer on Fighter: renderer Helmet has bone weights but no bind poses and "
                      "will not be cut"));
    // Only the body remains as a target; the faulty helmet does not stop it from being cut.
    EXPECT_EQ(f.slicer->sliceTargets().size(), 1u);
}

TEST_F(SlicerTest, NothingIsCutInTheHub) {
    // The registry lasts for the whole process, so the name is added only if it is not there yet,
    // as when tests are repeated.
    if (!TypeRegistry::Get().Find("HubScript"))
        TypeRegistry::Get().Add<FakeHub, Behaviour>("HubScript");
    // The hub must exist before the fighter's first step, when its slicer starts.
    GameObject::Create("Hub")->AddComponent<FakeHub>();
    TestFighter f = MakeFighter({});
    Ref<SkeletonMeshSlicer> slicer = f.slicer;
    world->StepFrames(1);
    EXPECT_FALSE(slicer) << "the slicer removes itself in the hub";
}

TEST_F(SlicerTest, TheSetupCheckNamesEachOffendingBone) {
    {
        TestFighter f = Fighter();
        EXPECT_EQ(logs.CountLevel(log::Level::Warning), 0) << "the test fighter is fit for the cut";
        Object::Destroy(f.root);
        world->StepFrames(1);
    }
    logs.Clear();
    FighterOptions o;
    o.outsideBone = true;
    TestFighter f = MakeFighter(o);
    // Put on before the first step, so that the setup check sees it.
    f.Bone("LeftToes")->gameObject()->AddComponent<SphereCollider>()->radius = 0.02f;
    world->StepFrames(1);
    EXPECT_EQ(logs.Count("Slicer on Fighter: bone Prop is not below the root bone"), 1);
    EXPECT_EQ(logs.Count("Slicer on Fighter: bone RightFingers moves no vertex"), 1);
    // An end bone may carry a collider (the rigs' hands and head do): its box judges it.
    EXPECT_EQ(logs.CountLevel(log::Level::Warning), 2);
}

TEST_F(SlicerTest, ASecondRendererTheCutMissesIsLeftAlone) {
    FighterOptions o;
    o.helmet = true;
    TestFighter f = Fighter(o);
    const Mesh* helmet = f.helmet->sharedMesh.get();
    const auto bones = f.helmet->bones.size();
    CutAcross(f, "LeftLowerLeg", "LeftFoot");
    world->StepFrames(1);
    EXPECT_EQ(f.helmet->sharedMesh.get(), helmet);
    EXPECT_EQ(f.helmet->bones.size(), bones);
}

TEST_F(SlicerTest, ACutDumpWritesBothSides) {
    const std::filesystem::path dir =
        std::filesystem::path(SD_BINARY_DIR) / "slicer_tests_cut_dump";
    // Files from an earlier run would otherwise pass the size check without anything being
    // written.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A static setting shared by all slicers, so it is cleared as soon as the cut has been
    // applied.
    SkeletonMeshSlicer::cutDumpDir = dir;
    TestFighter f = Fighter();
    CutAcross(f, "LeftLowerArm", "LeftHand");
    world->StepFrames(1);
    SkeletonMeshSlicer::cutDumpDir.clear();
    // Waits for the pool, since the dump may still be in the making after the cut was applied.
    ThreadPool::Instance().Drain();
    for (const char* name : {"cut-1-0-pos.obj", "cut-1-0-neg.obj", "cut-1-0.json"}) {
        SCOPED_TRACE(name);
        // file_size throws for a missing file, so a dump that was not written fails here too.
        EXPECT_GT(std::filesystem::file_size(dir / name), 0u);
    }
}

TEST_F(SlicerTest, TwoFightersCutInOneFrame) {
    // The two stand 4 m apart, so their bodies and falling pieces stay clear of each other.
    TestFighter a = Fighter({}, {-2, 0, 0});
    TestFighter b = Fighter({}, {2, 0, 0});
    CutAcross(a, "LeftLowerArm", "LeftHand");
    CutAcross(b, "RightLowerLeg", "RightFoot");
    world->StepFrames(1);
    EXPECT_EQ(logs.Count("Slice finished!"), 2);
    // An arm cut spares one fighter and a leg cut kills the other, so results that went to the
    // wrong slicer would show.
    EXPECT_EQ(Deaths(a), 0);
    EXPECT_EQ(Deaths(b), 1);
    ExpectSoundMesh(*a.body);
    ExpectSoundMesh(*b.body);
}

TEST_F(SlicerTest, TubesOfManyBonesCut) {
    // 400 bones go beyond the 255 an 8-bit index can hold, so wider bone indices have to survive
    // the cut as well.
    for (int bones : {25, 100, 400}) {
        SCOPED_TRACE(bones);
        logs.Clear();
        TestFighter t = MakeTube(bones);
        world->StepFrames(1);
        t.slicer->RobSlice({0, 1, 0.2f}, t.root->transform()->position() + Vec3(0, 1.2f, 0));
        world->StepFrames(1);
        EXPECT_EQ(logs.Count("Slice finished!"), 1);
        ExpectSoundMesh(*t.body);
        Object::Destroy(t.root);
        world->StepFrames(1);
    }
}

}  // namespace
}  // namespace sd::test
