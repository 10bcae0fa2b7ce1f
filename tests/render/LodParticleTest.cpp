// Levels of detail by screen height, tangents from UVs, and the particle collision module.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/LodGroup.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "render/HeadlessRenderWorld.h"

namespace sd {
namespace {

// Exercises three parts of the render layer over a fixture that puts an empty scene in a headless
// world. The level test moves an object and steps whole frames, the tangent test works on a bare
// mesh, and the particle test calls Simulate by hand so that each step has a known length. The
// collision query is a plain function without state, so the wall reaches it through gWall, which
// must be set before particles move.
class LodParticleTest : public ::testing::Test {
protected:
    LodParticleTest() : w(320, 240) { w.world->Scenes().CreateScene("Test"); }
    testing::HeadlessRenderWorld w;
};

TEST_F(LodParticleTest, LevelFollowsTheScreenShareAndSkipsDestroyedRenderers) {
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>()->fieldOfView = 90.0f;  // tan(45) = 1: share = size / (2 d)
    GameObject* dummy = GameObject::Create("Dummy");
    auto* near = GameObject::Create("LOD0", dummy->transform())->AddComponent<MeshRenderer>();
    auto* far = GameObject::Create("LOD1", dummy->transform())->AddComponent<MeshRenderer>();
    auto* group = dummy->AddComponent<LodGroup>();
    group->size = 2.0f;
    group->SetLevels({{.screenRelativeTransitionHeight = 0.5f, .renderers = {near}},
                      {.screenRelativeTransitionHeight = 0.1f, .renderers = {far}}});
    // With size 2 the share is 1 / d: 1.5 gives 0.67 (level 0), 5 gives 0.2 (level 1), and 20
    // gives 0.05, under both thresholds, so neither renderer is on. The last case comes back near
    // to show that a culled group recovers.
    const struct {
        float distance;
        int level;
    } cases[] = {{1.5f, 0}, {5.0f, 1}, {20.0f, -1}, {1.0f, 0}};
    for (const auto& c : cases) {
        dummy->transform()->SetPosition({0, 0, c.distance});
        w.world->StepFrames(1);
        EXPECT_EQ(group->currentLevel(), c.level) << c.distance;
        EXPECT_EQ(near->IsEnabled(), c.level == 0);
        EXPECT_EQ(far->IsEnabled(), c.level == 1);
    }
    // The group still lists this renderer in level 0. The last case left level 0 chosen, so the
    // far renderer must be switched on anew.
    Object::Destroy(near->gameObject());
    w.world->StepFrames(1);
    dummy->transform()->SetPosition({0, 0, 5});
    w.world->StepFrames(2);  // the gone renderer is passed over
    EXPECT_EQ(group->currentLevel(), 1);
    EXPECT_TRUE(far->IsEnabled());
}

TEST_F(LodParticleTest, TangentsFollowTheTextureAcrossAQuad) {
    Mesh m;
    MeshArrays a;
    a.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    a.normals.assign(4, Vec3(0, 0, -1));
    a.uvs[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    a.submeshes = {{0, 1, 2, 0, 2, 3}};
    m.SetArrays(std::move(a));
    m.RecalculateTangents();
    ASSERT_EQ(m.tangents().size(), 4u);
    for (const Vec4& t : m.tangents()) {
        EXPECT_NEAR(t.x, 1.0f, 1e-5f);  // u grows along +X
        EXPECT_NEAR(std::fabs(t.w), 1.0f, 1e-6f);
    }
    // Without UVs there is no direction to derive, so the old tangents must go, not linger.
    m.SetUv(0, {});
    m.RecalculateTangents();
    EXPECT_TRUE(m.tangents().empty());
}

// A wall at z = 2 facing -Z, standing in for the physics.
Component* gWall = nullptr;
// A positive product means both ends lie on one side of the plane. From z = 1 to z = 2.5 it is
// -0.5, a hit at fraction 1 / 1.5.
bool WallAtTwo(const Vec3& from, const Vec3& to, int, ParticleSegmentHit& hit) {
    if ((from.z - 2.0f) * (to.z - 2.0f) > 0.0f)
        return false;
    hit.fraction = (2.0f - from.z) / (to.z - from.z);
    hit.point = from + (to - from) * hit.fraction;
    hit.normal = {0, 0, -1};
    hit.collider = gWall;
    return true;
}

struct HitLog : Behaviour, ParticleHitListener {
    std::vector<std::string> heard;
    void OnParticleHit(GameObject& other) override { heard.push_back(other.name); }
};

TEST_F(LodParticleTest, ParticlesHitBounceLoseLifeAndTellBothSidesOncePerStep) {
    GameObject* wall = GameObject::Create("Wall");
    gWall = wall->AddComponent<HitLog>();
    auto* wallLog = static_cast<HitLog*>(gWall);
    ParticleSystem::SetCollisionQuery(&WallAtTwo);
    GameObject* gun = GameObject::Create("Gun");
    auto* gunLog = gun->AddComponent<HitLog>();
    auto* ps = gun->AddComponent<ParticleSystem>();
    ps->Stop();  // added live: it began playing at once
    ps->shapeAngle = 0;
    // Equal minimum and maximum take the chance out, so every position below can be worked out.
    ps->startSpeedMin = ps->startSpeedMax = 10;
    ps->startLifetimeMin = ps->startLifetimeMax = 1;
    ps->collision = {.enabled = true, .bounce = 0.5f, .lifetimeLoss = 0.25f};
    ps->Emit(3);
    ps->Simulate(0.1f);  // to z = 1
    EXPECT_TRUE(gunLog->heard.empty());
    // 0.15 s at speed 10 would end at z = 2.5. Three particles hit, yet each side hears of it
    // once.
    ps->Simulate(0.15f);  // through z = 2: all three hit
    EXPECT_EQ(gunLog->heard, std::vector<std::string>{"Wall"});
    EXPECT_EQ(wallLog->heard, std::vector<std::string>{"Gun"});
    std::vector<ParticleCollisionEvent> events;
    EXPECT_EQ(ps->CollisionEvents(*wall, events), 3);
    EXPECT_NEAR(events[0].intersection.z, 2.0f, 1e-4f);
    // The event keeps the speed before the bounce; the particle itself then has -10 * 0.5 = -5.
    EXPECT_NEAR(events[0].velocity.z, 10.0f, 1e-4f);
    EXPECT_EQ(events[0].collider.Get(), gWall);
    ASSERT_EQ(ps->particleCount(), 3);
    EXPECT_NEAR(ps->particles()[0].velocity.z, -5.0f, 1e-4f);
    // 0.1 + 0.15 s lived, plus a quarter of the 1 s lifetime lost to the hit.
    EXPECT_NEAR(ps->particles()[0].age, 0.25f + 0.25f, 1e-5f);
    EXPECT_LT(ps->particles()[0].position.z, 2.0f);
    ps->Simulate(0.1f);  // flying back: nothing more
    EXPECT_EQ(ps->CollisionEvents(*wall, events), 0);
    EXPECT_EQ(gunLog->heard.size(), 1u);
    // The query is static, shared by all particle systems, so it must not outlast this test's
    // wall.
    ParticleSystem::SetCollisionQuery(nullptr);
}

}  // namespace
}  // namespace sd
