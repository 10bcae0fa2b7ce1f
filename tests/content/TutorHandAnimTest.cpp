// The tutorial's pointing hand: its controller picks a gesture by the integer "State" and moves
// the hand's "Picture" child, so the tutorial may place and turn the hand object itself.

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
    auto* anim = hand->AddComponent<Animator>();
    anim->controller = Assets::Load<RuntimeAnimatorController>("anim/TutorHand.controller.json");
    ASSERT_NE(anim->controller, nullptr);
    world->StepFrames(2);
    EXPECT_TRUE(anim->IsInState("Static"));
    EXPECT_FLOAT_EQ(picture->localScale().x, 1.0f);

    const char* states[] = {"Static", "Clicking", "ClickDown", "ClickUp", "Eight"};
    for (int s = 0; s < 5; ++s) {
        anim->SetInteger("State", s);
        world->StepFrames(1);
        EXPECT_TRUE(anim->IsInState(states[s])) << s;
    }
    // Clicking: the hand presses in and comes back, over and over.
    anim->SetInteger("State", 1);
    float smallest = 1.0f, last = 0.0f;
    for (int i = 0; i < 100; ++i) {
        world->StepFrames(1);
        smallest = std::min(smallest, picture->localScale().x);
        last = picture->localScale().x;
    }
    EXPECT_NEAR(smallest, 0.8f, 0.02f);
    EXPECT_GT(last, smallest);
    // Pressed down it stays down; let go it comes back.
    anim->SetInteger("State", 2);
    world->StepFrames(30);
    EXPECT_NEAR(picture->localScale().x, 0.8f, 1e-3f);
    anim->SetInteger("State", 3);
    world->StepFrames(30);
    EXPECT_NEAR(picture->localScale().x, 1.0f, 1e-3f);
    // The figure-eight: twice as many turns up and down as across, back where it started.
    anim->SetInteger("State", 4);
    world->StepFrames(1);
    Vec2 lo(1e9f), hi(-1e9f);
    const Vec3 start = picture->localPosition();
    int crossings = 0;
    float previousY = start.y;
    for (int i = 0; i < 120; ++i) {  // 2.4 s at 50 frames a second
        world->StepFrames(1);
        const Vec3 p = picture->localPosition();
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
        if ((p.y > 0.0f) != (previousY > 0.0f))
            ++crossings;
        previousY = p.y;
    }
    EXPECT_NEAR(hi.x - lo.x, 240.0f, 6.0f);
    EXPECT_NEAR(hi.y - lo.y, 120.0f, 6.0f);
    EXPECT_GE(crossings, 3);
    EXPECT_LT(glm::length(picture->localPosition() - start), 12.0f) << "the loop closes";
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Warning) << l.text;
}

}  // namespace
}  // namespace sd::test
