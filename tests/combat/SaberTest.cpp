// The saber on the real slicer: the code-built fighter with a CharacterScript as its victim is
// cut where and when the swing says, never by its own saber, never before the saber is ready;
// a leg cut kills once; a dying owner's saber cancels its pending cuts; the pieces fly apart.
#include <algorithm>
#include <cmath>

#include "CombatFixture.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingBackend.h"

namespace sd::test {
namespace {

using combat::CharacterScript;
using combat::SaberswordScript;

class SaberTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        Floor();
    }
    void TearDown() override {
        Haptics::Instance().SetBackend(nullptr);
        Haptics::Instance().SetEnabled(true);
        CombatTest::TearDown();
    }

    // The code-built fighter, its victim a plain character that wakes with its slicer set.
    slicing::TestFighter Victim(Vec3 at = Vec3(0.0f)) {
        slicing::TestFighterOptions o;
        o.triangles = 3000;
        o.victim = [](GameObject* go) {
            go->SetActive(false);  // wakes once every link below is made
            return go->AddComponent<CharacterScript>();
        };
        slicing::TestFighter f = slicing::BuildTestFighter(o, at);
        auto* c = static_cast<CharacterScript*>(f.victim);
        c->slicer = f.slicer;
        c->handSlot = f.Bone("RightHand");
        c->leftHandSlot = f.Bone("LeftHand");
        f.root->SetActive(true);
        Frames(1);
        return f;
    }
    static CharacterScript* Char(const slicing::TestFighter& f) {
        return static_cast<CharacterScript*>(f.victim);
    }

    // A free saber standing upright at `at`, ready to cut.
    SaberswordScript* ReadySaber(Vec3 at) {
        SaberswordScript* s = Saber(nullptr);
        s->transform()->SetPosition(at);
        Frames(3);
        EXPECT_TRUE(s->isReady);
        return s;
    }

    // Frames until a line appears (at most `limit`); the number of frames it took, or -1.
    int FramesUntil(const std::string& line, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (logs.Contains(line))
                return i;
        }
        return -1;
    }
};

TEST(SaberNormal, TheCutPlaneSpansTheSwingAndTheBladeAndNeverFacesDown) {
    struct Case {
        const char* what;
        Vec3 swing, up, normal;
    };
    const Case cases[] = {
        {"swing forward, blade up", {0, 0, 0.5f}, {0, 1, 0}, {-1, 0, 0}},
        {"swing back, blade up", {0, 0, -0.5f}, {0, 1, 0}, {1, 0, 0}},
        {"still blade: world right", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"swing along the blade", {0, 0.4f, 0}, {0, 1, 0}, {0, 0, 1}},
        {"still blade lying along x", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"downward normal flipped", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 n = SaberswordScript::CutNormal(c.swing, c.up);
        EXPECT_NEAR(n.x, c.normal.x, 1e-6f);
        EXPECT_NEAR(n.y, c.normal.y, 1e-6f);
        EXPECT_NEAR(n.z, c.normal.z, 1e-6f);
    }
}

TEST_F(SaberTest, ASwingThroughTheArmCutsAfterTheWaitAlongTheSwing) {
    slicing::TestFighter f = Victim();
    auto backend = std::make_shared<RecordingBackend>();
    Haptics::Instance().SetBackend(backend);
    // Upright beside the left arm, then swept forward through it.
    SaberswordScript* s = ReadySaber({-0.55f, 0.6f, -1.0f});
    ASSERT_FALSE(logs.Contains("Saber cut"));
    s->transform()->SetPosition({-0.55f, 0.6f, 0.0f});
    int cutFrame = -1;
    for (int i = 1; i <= 30 && cutFrame < 0; ++i) {
        s->transform()->SetPosition({-0.55f, 0.6f, 0.01f * i});
        Frames(1);
        if (logs.Contains("Saber cut: Fighter"))
            cutFrame = i;
    }
    // Touched in the first physics step; 0.2 s of waiting is ten frames, then the next step.
    EXPECT_GE(cutFrame, 10);
    EXPECT_LE(cutFrame, 12);
    EXPECT_TRUE(logs.Contains("Saber cut: Fighter normal (-1.000, 0.000, 0.000) point (-0.55, "));
    Frames(2);
    EXPECT_GE(backend->Pulses().size(), 1u) << "a light pulse per hit";
    EXPECT_EQ(logs.Count("Begin to try slice!"), 1) << "the slicer refuses during its delay";
    EXPECT_EQ(logs.Count("Slice finished!"), 1);
    EXPECT_TRUE(Char(f)->IsAlive()) << "an arm cut is not a leg cut";
    // The loose arm flies off on its own side of the plane (-x).
    Frames(3);
    bool pushed = false;
    for (Rigidbody* rb : f.slicer->cutOffParts->gameObject()->GetComponentsInChildren<Rigidbody>())
        pushed |= !rb->isKinematic && rb->velocity().x < -0.1f;
    EXPECT_TRUE(pushed);
}

TEST_F(SaberTest, NoPulseWithVibrationOff) {
    Victim();
    auto backend = std::make_shared<RecordingBackend>();
    Haptics::Instance().SetBackend(backend);
    Haptics::Instance().SetEnabled(false);
    SaberswordScript* s = ReadySaber({-0.55f, 0.6f, -1.0f});
    s->transform()->SetPosition({-0.55f, 0.6f, 0.05f});
    EXPECT_GT(FramesUntil("Saber cut: Fighter", 20), 0);
    EXPECT_TRUE(backend->Pulses().empty());
}

TEST_F(SaberTest, ALegCutKillsOnce) {
    slicing::TestFighter f = Victim();
    SaberswordScript* s = ReadySaber({-0.15f, 0.45f, -1.0f});
    s->transform()->SetRotation(math::AngleAxis(90, {0, 0, 1}));  // blade level, along -x
    s->transform()->SetPosition({0.2f, 0.45f, 0.0f});
    for (int i = 1; i <= 15; ++i) {
        s->transform()->SetPosition({0.2f, 0.45f, 0.01f * i});
        Frames(1);
    }
    Frames(5);
    EXPECT_TRUE(logs.Contains("Saber cut: Fighter"));
    EXPECT_FALSE(Char(f)->IsAlive());
    EXPECT_EQ(logs.Count("Fighter down: Fighter"), 1);
    // A dead fighter is not cut again, even with the slicer idle.
    logs.Clear();
    s->transform()->SetPosition({0.2f, 1.2f, -1.0f});
    Frames(2);
    s->transform()->SetPosition({0.2f, 1.2f, 0.0f});
    Frames(20);
    EXPECT_FALSE(logs.Contains("Saber cut"));
}

TEST_F(SaberTest, NeitherBeforeReadyNorOnTheOwner) {
    slicing::TestFighter f = Victim();
    // Made inside the body: the first frame and step's contacts are ignored, and a contact
    // that lasts is never new.
    Saber(nullptr)->transform()->SetPosition({-0.55f, 0.6f, 0.0f});
    Frames(40);
    EXPECT_FALSE(logs.Contains("Saber cut"));
    // The fighter's own saber swept through its own body.
    SaberswordScript* own = Saber(nullptr, Char(f));
    own->transform()->SetPosition({0, 1.0f, -1.0f});
    Frames(3);
    for (int i = 0; i < 20; ++i) {
        own->transform()->SetPosition({0, 1.0f, -0.5f + 0.05f * i});
        Frames(1);
    }
    EXPECT_FALSE(logs.Contains("Saber cut"));
}

TEST_F(SaberTest, AnOwnerDyingCancelsThePendingCut) {
    slicing::TestFighter f = Victim();
    auto* owner = Fighter<CharacterScript>("Owner", {0, 0, -2});
    SaberswordScript* s = Saber(nullptr, owner);
    s->transform()->SetPosition({-0.55f, 0.6f, -1.0f});
    Frames(3);
    s->transform()->SetPosition({-0.55f, 0.6f, 0.05f});
    Frames(3);
    ASSERT_GE(s->PendingCuts(), 1);
    owner->Die();
    EXPECT_EQ(s->PendingCuts(), 0);
    Frames(30);
    EXPECT_FALSE(logs.Contains("Saber cut"));
    EXPECT_TRUE(Char(f)->IsAlive());
    EXPECT_EQ(s->gameObject()->layer, LayerMask::NameToLayer("Default"));
    EXPECT_FALSE(s->rb->isKinematic);
    EXPECT_EQ(s->rb->constraints, RigidbodyConstraints::None);
}

TEST_F(SaberTest, AVictimGoneBeforeTheCutStopsTheRoutine) {
    slicing::TestFighter f = Victim();
    SaberswordScript* s = ReadySaber({-0.55f, 0.6f, -1.0f});
    s->transform()->SetPosition({-0.55f, 0.6f, 0.05f});
    Frames(3);
    ASSERT_GE(s->PendingCuts(), 1);
    Object::Destroy(f.root);
    Frames(20);
    EXPECT_FALSE(logs.Contains("Saber cut"));
    EXPECT_EQ(s->PendingCuts(), 0);
    EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
}

TEST_F(SaberTest, ABladeRestingInABodyWaitsForOneCutPerColliderAtATime) {
    // A living victim of five colliders whose slicer has nothing to cut: every request is
    // refused or misses, so the blade stays in for the whole run.
    GameObject* root = GameObject::Create("Post");
    root->SetActive(false);
    auto* victim = root->AddComponent<CharacterScript>();
    auto* slicer = root->AddComponent<slicing::SkeletonMeshSlicer>();
    slicer->character = victim;
    victim->slicer = slicer;
    for (int i = 0; i < 5; ++i) {
        GameObject* part = GameObject::Create("Part", root->transform());
        part->layer = LayerMask::NameToLayer("Ragdoll");
        part->transform()->SetPosition({0, 0.3f + 0.2f * i, 0});
        part->AddComponent<Rigidbody>()->isKinematic = true;
        part->AddComponent<BoxCollider>()->size = {0.3f, 0.15f, 0.3f};
    }
    root->SetActive(true);
    SaberswordScript* s = ReadySaber({0, 0.2f, -1.0f});
    s->transform()->SetPosition({0, 0.2f, 0});
    int most = 0;
    for (int i = 0; i < 500; ++i) {
        Frames(1);
        most = std::max(most, s->PendingCuts());
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 5);
    EXPECT_TRUE(victim->IsAlive());
    // About one cut per collider every quarter second, never a growing swarm.
    EXPECT_LE(logs.Count("Saber cut: Post"), 5 * 50);
    EXPECT_LE(world->RoutineCount(), 5 * 2 + 4);
}

TEST_F(SaberTest, ThePushMovesLooseBodiesAwayFromThePlaneOncePerCollider) {
    auto body = [](const char* name, Vec3 at, bool kinematic, int colliders) {
        GameObject* go = GameObject::Create(name);
        go->layer = LayerMask::NameToLayer("Ragdoll");
        go->transform()->SetPosition(at);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = 1;
        rb->useGravity = false;
        rb->isKinematic = kinematic;
        for (int i = 0; i < colliders; ++i) {
            auto* c = go->AddComponent<SphereCollider>();
            c->radius = 0.1f;
            c->centre = {0.3f * i, 0, 0};
        }
        return rb;
    };
    Rigidbody* above = body("Above", {0, 2.5f, 0}, false, 1);
    Rigidbody* below = body("Below", {1, 1.5f, 0}, false, 1);
    Rigidbody* on = body("On", {1.5f, 2, 0}, false, 1);
    Rigidbody* still = body("Still", {0, 2.5f, 1}, true, 1);
    Rigidbody* twice = body("Twice", {-1, 3, 0}, false, 2);
    Frames(1);
    SaberswordScript::ApplyPlaneForceToAllBones(2, {0, 2, 0}, {0, 1, 0});
    EXPECT_NEAR(above->velocity().y, 2, 1e-4f);
    EXPECT_NEAR(below->velocity().y, -2, 1e-4f);
    EXPECT_NEAR(glm::length(on->velocity()), 0, 1e-6f) << "on the plane: no push";
    EXPECT_NEAR(glm::length(still->velocity()), 0, 1e-6f);
    EXPECT_NEAR(twice->velocity().y, 4, 1e-4f) << "once per collider in the sphere";
}

TEST_F(SaberTest, TwoBladesMeetingOnlyClash) {
    slicing::TestFighter f = Victim();
    SaberswordScript* a = ReadySaber({2, 1, 0});
    SaberswordScript* b = ReadySaber({2.5f, 1, 0});
    b->transform()->SetPosition({2.02f, 1, 0});
    Frames(20);
    EXPECT_FALSE(logs.Contains("Saber cut"));
    EXPECT_EQ(a->PendingCuts() + b->PendingCuts(), 0);
    EXPECT_TRUE(Char(f)->IsAlive());
}

}  // namespace
}  // namespace sd::test
