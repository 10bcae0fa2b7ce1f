// The collision matrix the game ships, the arenas a level stands in and the wall a bot hides
// behind, loaded and run with real physics.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "content/RigFixture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace sd::test {
namespace {

// Checks shipped content in the running physics world rather than by reading its files. The first
// test compares every ordered pair of the named layers with one list of pairs. The other two load
// templates, place a copy in the world, then walk its objects and probe it with rays or moving
// bodies. The arenas stay in the world while the loop goes on, so each needs its own place.
TEST_F(RigTest, TheMatrixMeetsExactlyTheGamesPairsBothWays) {
    const std::set<std::pair<std::string, std::string>> meet = {
        {"Default", "Default"},
        {"Default", "Wall"},
        {"Default", "Character"},
        {"Default", "Ragdoll"},
        {"Wall", "Character"},
        {"Wall", "Ragdoll"},
        {"Character", "Character"},
        {"Character", "Saber"},
        {"Saber", "Ragdoll"},
        {"Saber", "Saber"},
        // Casts look through it; it still meets what the default layer meets.
        {"CastTransparent", "Default"},
        {"CastTransparent", "Wall"},
        {"CastTransparent", "Character"},
        {"CastTransparent", "Ragdoll"},
        {"CastTransparent", "CastTransparent"}};
    // TransparentFX, Water and UI appear in no pair above, so they must meet nothing, themselves
    // included.
    const char* named[] = {"Default", "TransparentFX", "CastTransparent", "Wall", "Water",
                           "UI",      "Character",     "Ragdoll",         "Saber"};
    for (const char* a : named)
        for (const char* b : named) {
            const int la = LayerMask::NameToLayer(a), lb = LayerMask::NameToLayer(b);
            ASSERT_GE(la, 0) << a;
            // Each pair is listed once, so both orders are looked up: Character with Default is
            // found as Default with Character.
            const bool expected = meet.count({a, b}) || meet.count({b, a});
            // The physics call answers whether the pair is ignored, hence the negation.
            EXPECT_EQ(!Physics::GetIgnoreLayerCollision(la, lb), expected) << a << " / " << b;
        }
}

const char* const kArenas[] = {"Dojo", "NeonCity", "Temple", "IceCave", "Station"};

TEST_F(RigTest, EachArenaHasAFloorStripUnderTheLineASkyAShadowingLightAndBareProps) {
    float x = 0.0f;
    for (const char* name : kArenas) {
        SCOPED_TRACE(name);
        auto t = Assets::Load<Template>(std::string("templates/arenas/") + name + ".json");
        ASSERT_NE(t, nullptr);
        GameObject* arena = Instantiate(*t);
        ASSERT_NE(arena, nullptr);
        arena->transform()->SetPosition({x, 0, 0});
        std::vector<Collider*> colliders;
        int shadowing = 0, skies = 0;
        // A failed ASSERT inside this lambda returns from the lambda only, not from the test.
        Walk(arena, [&](GameObject* o) {
            for (const auto& c : o->Components()) {
                if (auto* col = dynamic_cast<Collider*>(c.get()))
                    colliders.push_back(col);
                if (auto* light = dynamic_cast<Light*>(c.get()); light && light->shadows)
                    ++shadowing;
                if (auto* r = dynamic_cast<Renderer*>(c.get()); r && o->name == "Sky") {
                    ASSERT_FALSE(r->sharedMaterials.empty());
                    EXPECT_EQ(r->sharedMaterials[0]->mode, MaterialMode::Unlit);
                    EXPECT_EQ(r->sharedMaterials[0]->cullMode, CullMode::Front)
                        << "seen from inside";
                    EXPECT_FALSE(r->castShadows);
                    ++skies;
                }
            }
        });
        ASSERT_EQ(colliders.size(), 1u) << "the floor alone; props have no collider";
        EXPECT_EQ(colliders[0]->gameObject()->layer, LayerMask::NameToLayer("Default"));
        EXPECT_EQ(shadowing, 1);
        EXPECT_EQ(skies, 1);
        // The floor's top is y = 0 under the whole line, from behind the player to the last bot.
        for (float z = -4.0f; z <= 66.0f; z += 5.0f) {
            // The ray starts 3 m up and may run 10 m, so a floor at y = 0 is hit after 3 m. Steps
            // of 5 m from -4 to 66 make 15 probes per arena.
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast({x, 3, z}, {0, -1, 0}, hit, 10.0f)) << z;
            EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f) << z;
        }
        // The next arena stands 100 m further along x, away from the floors already placed.
        x += 100.0f;
    }
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Warning) << l.text;
}

TEST_F(RigTest, TheBotWallHangsFromItsTopAndStopsAFighterButNotASaber) {
    auto t = Assets::Load<Template>("templates/BotWall.json");
    ASSERT_NE(t, nullptr);
    GameObject* wall = Instantiate(*t);
    ASSERT_NE(wall, nullptr);
    wall->transform()->SetPosition({0, 2.6f, 4});
    EXPECT_EQ(wall->layer, LayerMask::NameToLayer("Wall"));
    auto* box = wall->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    world->StepFrames(1);
    const Bounds b = box->bounds();
    // The wall is placed at y = 2.6 and must be 2.6 tall, so its foot comes to y = 0.
    EXPECT_NEAR(b.max().y, 2.6f, 1e-4f) << "the origin is the top edge";
    EXPECT_NEAR(b.max().y - b.min().y, 2.6f, 1e-4f);
    Walk(wall, [&](GameObject* o) {
        if (auto* r = o->GetComponent<Renderer>()) {
            ASSERT_FALSE(r->sharedMaterials.empty());
            EXPECT_EQ(r->sharedMaterials[0]->mode, MaterialMode::AdditiveGlow) << "see-through";
        }
    });
    // A fighter's capsule walking at it stops; a blade on the "Saber" layer passes.
    auto walker = [&](const char* layer, float x) {
        GameObject* go = GameObject::Create(layer);
        go->layer = LayerMask::NameToLayer(layer);
        go->transform()->SetPosition({x, 1.0f, 2.0f});
        auto* rb = go->AddComponent<Rigidbody>();
        // This test makes no floor, so with gravity the body would fall instead of walking at the
        // wall.
        rb->useGravity = false;
        rb->constraints = RigidbodyConstraints::FreezeRotation;
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        return rb;
    };
    Rigidbody* fighter = walker("Character", 2.0f);
    Rigidbody* blade = walker("Saber", -2.0f);
    for (int i = 0; i < 100; ++i) {
        // Set again before each frame, since contact takes the speed away; the wall has to hold
        // against a steady push.
        fighter->SetVelocity({0, 0, 3});
        blade->SetVelocity({0, 0, 3});
        world->StepFrames(1);
    }
    // The wall stands at z = 4 and both bodies start at z = 2. The fighter must stay over 0.25 m
    // short of it, while the blade needs 4 m of travel, about 1.33 s at 3 m/s. The two differ only
    // in layer and lane.
    EXPECT_LT(fighter->transform()->position().z, 3.75f);
    EXPECT_GT(blade->transform()->position().z, 6.0f);
}

}  // namespace
}  // namespace sd::test
