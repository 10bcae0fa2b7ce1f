// The tutorial's pointing hand: its controller picks a gesture by the integer "State" and moves
// the hand's "Picture" and "Ripple" children, so the tutorial may place and turn the hand object
// itself.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/RigFixture.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sd::test {
namespace {

TEST_F(RigTest, TheTutorHandClicksPressesAndDrawsItsFigureEight) {
    GameObject* hand = GameObject::Create("Hand");
    Transform* picture = GameObject::Create("Picture", hand->transform())->transform();
    Transform* ripple = GameObject::Create("Ripple", hand->transform())->transform();
    auto* anim = hand->AddComponent<Animator>();
    anim->controller = Assets::Load<RuntimeAnimatorController>("anim/TutorHand.controller.json");
    ASSERT_NE(anim->controller, nullptr);
    world->StepFrames(2);
    EXPECT_TRUE(anim->IsInState("Static"));
    EXPECT_FLOAT_EQ(picture->localScale().x, 1.0f);

    const char* states[] = {"Static", "Clicking", "ClickDown", "ClickUp", "Eight"};
    for (int s = 0; s < 5; ++s) {
        anim->SetInteger("State", s);
        world->StepFrames(8);  // past the 0.1 s cross-fade
        EXPECT_TRUE(anim->IsInState(states[s])) << s;
    }
    // Clicking: the hand presses in and comes back, over and over, while the ripple grows
    // and vanishes.
    anim->SetInteger("State", 1);
    world->StepFrames(8);
    float smallest = 1.0f, last = 0.0f, widest = 0.0f, narrowest = 9.0f;
    for (int i = 0; i < 100; ++i) {
        world->StepFrames(1);
        smallest = std::min(smallest, picture->localScale().x);
        last = picture->localScale().x;
        widest = std::max(widest, ripple->localScale().x);
        narrowest = std::min(narrowest, ripple->localScale().x);
    }
    EXPECT_NEAR(smallest, 0.85f, 0.02f);
    EXPECT_GT(last, smallest);
    EXPECT_NEAR(widest, 1.4f, 0.1f);
    EXPECT_NEAR(narrowest, 0.0f, 1e-3f);
    // Pressed down it stays down; let go it comes back, lifted.
    anim->SetInteger("State", 2);
    world->StepFrames(30);
    EXPECT_NEAR(picture->localScale().x, 0.85f, 1e-3f);
    EXPECT_NEAR(ripple->localScale().x, 0.6f, 1e-3f);
    anim->SetInteger("State", 3);
    world->StepFrames(30);
    EXPECT_NEAR(picture->localScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(picture->localPosition().y, 12.0f, 1e-3f);
    // The figure-eight: twice as many turns up and down as across, back where it started.
    anim->SetInteger("State", 4);
    world->StepFrames(8);
    Vec2 lo(1e9f), hi(-1e9f);
    const Vec3 start = picture->localPosition();
    int crossings = 0;
    float previousY = start.y;
    for (int i = 0; i < 100; ++i) {  // 2 s at 50 frames a second
        world->StepFrames(1);
        const Vec3 p = picture->localPosition();
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
        if ((p.y > 0.0f) != (previousY > 0.0f))
            ++crossings;
        previousY = p.y;
    }
    EXPECT_NEAR(hi.x - lo.x, 260.0f, 6.0f);
    EXPECT_NEAR(hi.y - lo.y, 120.0f, 6.0f);
    EXPECT_GE(crossings, 3);
    EXPECT_LT(glm::length(picture->localPosition() - start), 12.0f) << "the loop closes";
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Warning) << l.text;
}

}  // namespace
}  // namespace sd::test
