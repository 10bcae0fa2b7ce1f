// Seeded successive cuts through fighters, their pieces and dead fighters, under lockstep, with
// the invariants every applied cut must keep. SD_CUT_SOAK=<n> runs n fighters (3 by default);
// SD_CUT_SEED=<s> repeats a run (the seed is printed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "slicing/SkeletonMeshSlicer.h"
#include "slicing/support/TestFighter.h"

namespace sd::test {
namespace {

// Drives one slicer after another through ten random cuts in a lockstep world, stepping a frame
// after each request so that the cut is applied before the checks. ExpectSound then examines the
// body's mesh and the helmet's, if there is one. After its cuts each fighter goes limp, its loose
// parts are given time to settle, and everything of it is destroyed before the next is built. The
// two environment values fall back to defaults when unset or empty, and text that is no number
// reads as 0.
int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Summing the components tests them together, since one NaN or infinity makes the sum non-finite.
// A removed bone keeps its slot as null, so bind poses and bones stay equal in number. Slot 0 must
// name a live bone whatever its weight; the other slots only when they carry weight.
void ExpectSound(const SkinnedMeshRenderer& r) {
    const Mesh& m = *r.sharedMesh;
    for (const Vec3& p : m.positions()) ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
    for (const Vec3& n : m.normals()) ASSERT_TRUE(std::isfinite(n.x + n.y + n.z));
    for (const Vec2& uv : m.uv(0)) ASSERT_TRUE(std::isfinite(uv.x + uv.y));
    ASSERT_EQ(m.bindposes().size(), r.bones.size());
    for (const BoneWeight& w : m.boneWeights()) {
        ASSERT_NEAR(w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3], 1.0f, 1e-5f);
        // The range check has to come before the index is used on the next line.
        ASSERT_LT(w.index[0], r.bones.size());
        ASSERT_TRUE(r.bones[w.index[0]]) << "slot 0 names a removed bone";
        for (std::size_t s = 1; s < 4; ++s) {
            if (w.weight[s] > 0.0f) {
                ASSERT_TRUE(r.bones[w.index[s]]) << "a weighted slot names a removed bone";
            }
        }
    }
}

TEST(SlicerSoakTest, SeededSuccessiveCutsKeepTheInvariants) {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    slicing::RegisterSlicingTypes();
    ASSERT_TRUE(Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json"));
    const int fighters = EnvInt("SD_CUT_SOAK", 3);
    // The mask keeps the random seed within 31 bits, so it stays non-negative as an int and the
    // printed number can be read back.
    const auto seed = static_cast<unsigned>(
        EnvInt("SD_CUT_SEED", static_cast<int>(std::random_device{}() & 0x7fffffff)));
    std::printf("SlicerSoakTest seed %u (SD_CUT_SEED=%u repeats it), %d fighters\n", seed, seed,
                fighters);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    {
        // Frame and physics step are equal, so each stepped frame is 0.02 s of simulation.
        World world(
            WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f, .lockstep = true});
        PhysicsWorld physics(world);
        world.Scenes().CreateScene("Soak");
        MakeFloor();
        log::Capture logs;
        for (int k = 0; k < fighters; ++k) {
            SCOPED_TRACE("fighter " + std::to_string(k));
            FighterOptions o;
            // Of the default three fighters, 0 and 2 carry a weapon and 1 wears a helmet; fighter
            // 4 is the first with both.
            o.helmet = k % 3 == 1;
            o.weapon = k % 2 == 0;
            TestFighter f = MakeFighter(o);
            world.StepFrames(1);
            for (int cut = 0; cut < 10; ++cut) {
                SCOPED_TRACE("cut " + std::to_string(cut));
                logs.Clear();
                // Through the fighter's box, or lower through its fallen pieces.
                const Vec3 normal(u(rng), u(rng), u(rng));
                const Vec3 point(0.4f * u(rng), 0.9f + 0.8f * u(rng), 0.3f * u(rng));
                f.slicer->SliceByMeshPlane(normal, point, {});
                // A plane that meets nothing leaves the slicer idle, and then no finished line is
                // required.
                const bool started = !f.slicer->IsIdle();
                world.StepFrames(1);
                ASSERT_TRUE(f.slicer->IsIdle()) << "applied in the next frame step";
                if (started) {
                    ASSERT_EQ(logs.Count("Slice finished!"), 1);
                }
                EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
                ExpectSound(*f.body);
                if (f.helmet)
                    ExpectSound(*f.helmet);
                world.StepFrames(5);
            }
            // Loose parts come to rest on the floor, near where they fell.
            f.slicer->ActiveRagdollInHierarchy(nullptr);
            // 150 frames of 0.02 s give the parts 3 s to settle.
            world.StepFrames(150);
            for (Rigidbody* rb :
                 f.slicer->cutOffParts->gameObject()->GetComponentsInChildren<Rigidbody>()) {
                if (rb->isKinematic)
                    continue;
                const Vec3 p = rb->position();
                EXPECT_GT(p.y, -0.2f) << rb->gameObject()->name << " fell through the floor";
                EXPECT_LT(std::hypot(p.x, p.z), 3.0f) << rb->gameObject()->name;
            }
            Object::Destroy(f.root);
            // The holder is destroyed separately from the root. It is reached through f.slicer
            // after the root was marked, which relies on destruction waiting for the step below.
            Object::Destroy(f.slicer->cutOffParts->gameObject());
            world.StepFrames(1);
        }
    }
    // The loaded settings are global, so they are put back once the world is gone.
    Physics::ResetSettings();
}

}  // namespace
}  // namespace sd::test
