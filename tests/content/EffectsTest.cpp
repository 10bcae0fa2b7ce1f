// The one-shot effects the game spawns (a hit's blood, blades clashing, the win, crafting, a
// new item): each loads cleanly, bursts on the frame it appears and is over a few seconds later,
// so a spawned effect never keeps emitting behind the player's back.

#include <gtest/gtest.h>

#include "content/RigFixture.h"
#include "platform/render/ParticleSystem.h"

namespace sd::test {
namespace {

TEST_F(RigTest, EveryEffectBurstsAtOnceAndDiesOut) {
    const char* const effects[] = {"Blood", "Clash", "WinConfetti", "CraftPuff", "NewItemBurst"};
    for (const char* name : effects) {
        SCOPED_TRACE(name);
        capture.Clear();
        auto t = Assets::Load<Template>(std::string("templates/effects/") + name + ".json");
        ASSERT_NE(t, nullptr);
        GameObject* effect = Instantiate(*t);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->name, name);
        const auto systems = effect->GetComponentsInChildren<ParticleSystem>();
        ASSERT_FALSE(systems.empty());
        constexpr float dt = 1.0f / 30.0f;
        for (ParticleSystem* s : systems) {
            EXPECT_FALSE(s->loop);
            s->Simulate(dt);
            EXPECT_GT(s->particleCount(), 0) << "no burst when it appears";
        }
        for (int frame = 0; frame < 5 * 30; ++frame)
            for (ParticleSystem* s : systems) s->Simulate(dt);
        for (ParticleSystem* s : systems) EXPECT_EQ(s->particleCount(), 0) << "still emitting";
        EXPECT_EQ(capture.CountLevel(log::Level::Warning), 0);
        EXPECT_EQ(capture.CountLevel(log::Level::Error), 0);
    }
}

TEST_F(RigTest, WinConfettiIsThrownUpAndFallsBack) {
    auto t = Assets::Load<Template>("templates/effects/WinConfetti.json");
    ASSERT_NE(t, nullptr);
    GameObject* confetti = Instantiate(*t);
    ASSERT_NE(confetti, nullptr);
    auto* s = confetti->GetComponent<ParticleSystem>();
    ASSERT_NE(s, nullptr);
    s->Simulate(1.0f / 30.0f);
    ASSERT_GT(s->particleCount(), 0);
    for (const Particle& p : s->particles()) EXPECT_GT(p.velocity.y, 0.0f);
    for (int frame = 0; frame < 30; ++frame) s->Simulate(1.0f / 30.0f);
    int falling = 0;
    for (const Particle& p : s->particles()) falling += p.velocity.y < 0.0f;
    EXPECT_GT(falling, 0);
}

}  // namespace
}  // namespace sd::test
