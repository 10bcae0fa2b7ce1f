// The character controller on real physics and animation: moves, jumps, attacks ending through
// the attack state, push-backs from walls and fighters, facing, death.
#include <cmath>

#include "CombatFixture.h"

namespace sd::test {
namespace {

using combat::CharacterScript;

// Every test starts with a floor in place, because grounding, jumping and landing come from real
// contacts. One stepped frame is one physics step of 0.02 s, which is what the speeds and decay
// counts below are worked out from.
class CharacterTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        Floor();
    }
    // A fighter standing on the floor, its ground test done.
    CharacterScript* Standing(const std::string& name = "F", Vec3 at = {0, 0, 0},
                              Vec3 facing = {0, 0, 1}) {
        auto* c = Fighter<CharacterScript>(name, at, facing);
        // The ground test needs physics steps to see the floor; a fighter checked right after
        // creation might not be grounded yet.
        Frames(3);
        return c;
    }
    // One sum covers all four parts, since a single infinite or non-number part makes the whole
    // sum non-finite.
    static bool Finite(Quat q) { return std::isfinite(q.x + q.y + q.z + q.w); }
};

TEST_F(CharacterTest, MoveRequestsFollowTheLineAndTheJumpZone) {
    struct Case {
        const char* what;
        Vec3 direction;
        Vec3 enemyDirection;
        float move;  // "Move" afterwards
        int sideMove;
        float velocityZ;  // moveForce.z
        bool jumps;
    };
    // The sign of z picks the direction and its size does not matter: 0.1 and 0.4 both give a
    // speed of 3. SideMove is 0 when the move goes toward the opponent and 1 when it goes away or
    // no opponent direction is set. A vertical part of 0.9 jumps, one of 0.2 does not.
    const Case cases[] = {
        {"no horizontal, small vertical", {0, 0.2f, 0}, {0, 0, 0}, 0, 0, 0, false},
        {"no horizontal, jump", {0, 0.9f, 0}, {0, 0, 1}, 1, 1, 0, true},
        {"a little right is full speed", {0, 0, 0.1f}, {0, 0, 0}, 1, 1, 3, false},
        {"left, away from the opponent", {0, 0, -0.7f}, {0, 0, 1}, 1, 1, -3, false},
        {"right, at the opponent", {0.5f, 0, 0.4f}, {0, 0, 1}, 1, 0, 3, false},
        {"zero", {0, 0, 0}, {0, 0, 0}, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterScript* f = Standing(c.what);
        ASSERT_TRUE(f->isGrounded);
        f->enemyDirection = c.enemyDirection;
        // No frame runs between this call and the checks, so they see what Move() itself wrote,
        // before physics uses it up.
        f->Move(c.direction);
        EXPECT_FLOAT_EQ(f->anim->GetFloat("Move"), c.move);
        EXPECT_EQ(f->anim->GetInteger("SideMove"), c.sideMove);
        EXPECT_FLOAT_EQ(f->moveForce.z, c.velocityZ);
        EXPECT_EQ(f->anim->GetBool("Jump"), c.jumps);
        EXPECT_EQ(f->jumpForce.y > 0, c.jumps);
        Object::Destroy(f->gameObject());
        Frames(1);
    }
}

TEST_F(CharacterTest, MovesAreIgnoredWhileTheEndScreenShows) {
    auto* end = GameObject::Create("End")->AddComponent<RecordingEndScreen>();
    CharacterScript* f = Standing();
    // The end screen exists but has not been shown, so its mere presence must not block the move.
    f->Move({0, 0, 1});
    EXPECT_FLOAT_EQ(f->moveForce.z, 3);
    // Cleared so that a zero after the second request means that the request wrote nothing.
    f->moveForce = Vec3(0);
    end->Show(true);
    f->Move({0, 0, 1});
    EXPECT_FLOAT_EQ(f->moveForce.z, 0);
}

TEST_F(CharacterTest, PushBackIsCutToItsMaximumAndDecaysUntilDropped) {
    CharacterScript* f = Standing();
    const float z0 = f->transform()->position().z;
    // The sum of 30 is cut to 10 and then multiplied by 0.95 in each step. After 31 steps about
    // 2.04 is left; the 32nd gives 1.94, which is under 2 and so becomes 0.
    f->addForce = {0, 0, 22};
    f->addForce += Vec3(0, 0, 8);  // two bumps before one physics step add up
    Frames(1);
    EXPECT_NEAR(f->addForce.z, 9.5f, 1e-4f) << "cut to 10, then one step of decay";
    // 10 units a second over 0.02 s is 0.2, and the bound leaves some room below that.
    EXPECT_GT(f->transform()->position().z - z0, 0.15f) << "about 10 units/s for one step";
    Frames(30);
    EXPECT_NEAR(f->addForce.z, 10 * std::pow(0.95f, 31.0f), 1e-3f);
    Frames(1);
    EXPECT_EQ(f->addForce.z, 0) << "dropped once below 2";
}

TEST_F(CharacterTest, AWallHitPushesBackAwayFromTheWall) {
    Wall(1.0f);
    CharacterScript* f = Standing();
    float strongest = 0, zAtHit = 0;
    // The loop stops at the first frame with a push, because the value decays from then on. At
    // 0.06 a frame the fighter needs about 12 frames to bring its 0.3 radius to the wall at z = 1,
    // so 40 are ample. The tolerance below has room for one decay step, 7.5 * 0.95 = 7.125.
    for (int i = 0; i < 40 && strongest == 0; ++i) {
        f->Move({0, 0, 1});
        Frames(1);
        if (f->addForce.z < 0) {
            strongest = f->addForce.z;
            zAtHit = f->transform()->position().z;
        }
    }
    // The wall is still, the fighter walked in at 3: rv.z = -3, times 2.5.
    EXPECT_NEAR(strongest, -7.5f, 0.4f);
    Frames(10);
    EXPECT_LT(f->transform()->position().z, zAtHit - 0.3f);
}

TEST_F(CharacterTest, AFighterLandingOnTheOtherKeepsItsFacingAndIsThrownAlongTheLine) {
    CharacterScript* below = Standing("Below", {0, 0, 0}, {0, 0, 1});
    // It starts exactly above the other, so the horizontal offset between them is zero and gives
    // no direction; normalising it would yield non-numbers. It is made without the settling frames
    // of Standing(), so both opponents are set before it falls.
    CharacterScript* above = Fighter<CharacterScript>("Above", {0, 2.2f, 0}, {0, 0, -1});
    above->CurrentEnemy = below;
    below->CurrentEnemy = above;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        ASSERT_TRUE(Finite(above->transform()->rotation()));
        ASSERT_TRUE(Finite(above->targetRotation));
    }
    EXPECT_LT(above->transform()->forward().z, -0.99f) << "no direction to face: it keeps its own";
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        ASSERT_TRUE(Finite(above->transform()->rotation()));
        ASSERT_EQ(above->addForce.y, 0) << "never thrown upward";
    }
    EXPECT_LT(above->transform()->position().z, below->transform()->position().z - 0.1f)
        << "thrown back along the line";
}

TEST_F(CharacterTest, WithoutAnOpponentTheFigureTurnsBackToItsFirstFacing) {
    CharacterScript* f = Standing();
    CharacterScript* other = Standing("Other", {0, 0, 4}, {0, 0, -1});
    f->CurrentEnemy = other;
    Frames(2);
    EXPECT_NEAR(f->enemyDirection.z, 1, 1e-5f);
    f->CurrentEnemy.Reset();
    f->transform()->SetRotation(math::AngleAxis(90, math::Up));
    // A quarter turn at 10 degrees a frame takes 9 frames, which leaves 3 to spare.
    Frames(12);  // at most 10 degrees a frame
    EXPECT_GT(f->transform()->forward().z, 0.999f);
    EXPECT_NEAR(f->enemyDirection.z, 1, 1e-5f) << "keeps its last value";
}

TEST_F(CharacterTest, JumpCooldownRefusesJumpsAndAttacksForOneSecond) {
    CharacterScript* f = Standing();
    f->Jump();
    EXPECT_FALSE(f->canJump);
    EXPECT_TRUE(f->anim->GetBool("Jump"));
    Seconds(0.5f);
    // Zeroed so that a force seen afterwards could come only from the second jump.
    f->jumpForce = Vec3(0);
    f->Jump();
    EXPECT_EQ(f->jumpForce.y, 0) << "second jump within the cooldown";
    f->StartAttack();
    EXPECT_FALSE(f->isAttacking) << "no attack while \"Jump\" is set";
    // Together with the first half second this makes 1.2 s, past the cooldown and the frame that
    // clears "Jump".
    Seconds(0.7f);
    EXPECT_TRUE(f->canJump);
    EXPECT_FALSE(f->anim->GetBool("Jump")) << "cleared the frame after the cooldown";
    f->Jump();
    EXPECT_FLOAT_EQ(f->jumpForce.y, 4);
}

TEST_F(CharacterTest, AnAttackEndsWhenItsStateIsLeft) {
    CharacterScript* f = Standing();
    f->StartAttack();
    EXPECT_TRUE(f->isAttacking);
    EXPECT_TRUE(f->anim->GetBool("Attack"));
    int frames = 0;
    // The attack clip lasts 0.6 s, or 30 frames, with short blends around it. The loop gives up at
    // 100 frames, and the lower bound of 20 rules out an attack that ends as soon as it begins.
    while (f->isAttacking && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(f->isAttacking) << "within 2 s";
    EXPECT_FALSE(f->anim->GetBool("Attack"));
    EXPECT_GT(frames, 20) << "not before the swing has played";

    // An animator whose parent has no character plays its attack states harmlessly.
    GameObject* prop = GameObject::Create("Prop");
    auto* a = GameObject::Create("Model", prop->transform())->AddComponent<Animator>();
    a->controller = Assets::Load<RuntimeAnimatorController>("anim/Fighter.controller.json");
    a->SetBool("Attack", true);
    Frames(10);
    // There is no character to clear the flag, so the test does it; left set, it would send Idle
    // straight back into the attack. The 40 frames that follow outlast the 30-frame clip.
    a->SetBool("Attack", false);
    Frames(40);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
}

TEST_F(CharacterTest, DyingTwiceKillsOnce) {
    CharacterScript* f = Standing();
    auto* saber = Saber(f->handSlot.Get(), f);
    Frames(2);
    f->Die();
    f->Die();
    // The log line is written once per death, so a count of 1 shows that the second Die() did not
    // run through again.
    EXPECT_EQ(logs.Count("Fighter down: F"), 1);
    EXPECT_FALSE(f->IsAlive());
    EXPECT_TRUE(f->rb->isKinematic);
    EXPECT_FALSE(f->controllerCollider->IsEnabled());
    EXPECT_FALSE(f->springBone->IsEnabled());
    EXPECT_EQ(saber->transform()->parent(), nullptr) << "dropped, top-level without a slicer";
    // A blade that is no trigger collides with things instead of only reporting overlaps.
    EXPECT_FALSE(saber->hitColliders[0]->isTrigger);
    Frames(3);
    EXPECT_FALSE(f->anim->IsEnabled()) << "the animation stops a physics step and a frame later";
    // Any force left from before is removed, so the check concerns what a dead fighter's Jump()
    // does.
    f->jumpForce = Vec3(0);
    f->Jump();
    EXPECT_EQ(f->jumpForce.y, 0);
}

}  // namespace
}  // namespace sd::test
