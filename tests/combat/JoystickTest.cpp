// The on-screen joystick through the UI layer's pointer events: input, dead zone, snapping,
// axes, the use events, the four variants, and what a broken setup gives.
#include <cmath>

#include "CombatFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sd::test {
namespace {

using combat::AxisOptions;
using combat::Joystick;

// The base is 200 wide, so its radius is 100 pixels and a drag of 50 reads as 0.5. Tests either
// call the pointer handlers directly, which acts at once, or send touches through the UI system,
// which needs a frame.
class JoystickTest : public CombatTest {
protected:
    // A joystick over the whole screen with a 200-unit base in its middle (screen centre).
    template <typename T = combat::FixedJoystick>
    T* Stick(bool inCanvas = true) {
        Transform* parent = nullptr;
        if (inCanvas)
            parent = GameObject::Create("Canvas")->AddComponent<Canvas>()->transform();
        GameObject* area = GameObject::Create("Stick", parent);
        auto* rt = area->AddComponent<RectTransform>();
        // Anchors from 0 to 1 with no extra size stretch the area over its canvas. Without a
        // canvas there is no parent to stretch to, so the size is given outright below.
        rt->anchorMin = Vec2(0);
        rt->anchorMax = Vec2(1);
        rt->sizeDelta = Vec2(0);
        if (!inCanvas)
            rt->sizeDelta = {1080, 1920};
        // Fully transparent, yet it gives the area something for touches to hit.
        area->AddComponent<Image>()->color = {1, 1, 1, 0};
        GameObject* base = GameObject::Create("Background", area->transform());
        auto* b = base->AddComponent<RectTransform>();
        b->sizeDelta = {200, 200};
        GameObject* knob = GameObject::Create("Handle", base->transform());
        auto* h = knob->AddComponent<RectTransform>();
        h->sizeDelta = {80, 80};
        // Switched off before the joystick is added, so that it wakes with its base and handle
        // already assigned.
        area->SetActive(false);
        T* j = area->AddComponent<T>();
        j->background = b;
        j->handle = h;
        area->SetActive(true);
        Frames(1);
        return j;
    }
    // An injected touch is handled in the next frame, so a Frames(1) has to follow before its
    // effect is checked.
    void Touch(PointerPhase phase, Vec2 at) { ui.Inject({0, at, phase}); }
    static constexpr Vec2 kCentre{540, 960};
};

TEST_F(JoystickTest, DragsBecomeInputWithinTheBase) {
    struct Case {
        const char* what;
        float deadZone;
        Vec2 drag;  // from the base's centre, pixels
        Vec2 input;
    };
    // The input is the drag divided by 100 and cut to length 1, so (300, 300) becomes about
    // (0.707, 0.707). A length equal to the dead zone still reads as zero, and just beyond it the
    // input is not rescaled: 51 pixels give 0.51, not a value near 0.
    const Case cases[] = {
        {"half the radius right", 0, {50, 0}, {0.5f, 0}},
        {"twice the radius: length 1", 0, {0, -200}, {0, -1}},
        {"diagonal beyond the rim", 0, {300, 300}, {0.70710677f, 0.70710677f}},
        {"exactly the dead zone", 0.5f, {50, 0}, {0, 0}},
        {"just past the dead zone", 0.5f, {51, 0}, {0.51f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Joystick* j = Stick();
        j->deadZone = c.deadZone;
        PointerEventData d;
        d.position = kCentre + c.drag;
        j->OnDrag(d);
        EXPECT_NEAR(j->input.x, c.input.x, 1e-5f);
        EXPECT_NEAR(j->input.y, c.input.y, 1e-5f);
        // The handle is drawn at the input times the radius, so it stays on the rim when the
        // finger goes beyond it.
        EXPECT_NEAR(j->handle->anchoredPosition.x, c.input.x * 100, 1e-3f);
        EXPECT_NEAR(j->handle->anchoredPosition.y, c.input.y * 100, 1e-3f);
        Object::Destroy(j->transform()->parent()->gameObject());
        Frames(1);
    }
}

TEST_F(JoystickTest, SnappingAndAxisRestriction) {
    // Near an axis, snapping keeps that axis alone at full size; on the diagonal both axes count,
    // so (-0.5, -0.5) reads as -1 and -1.
    Joystick* j = Stick();
    j->snapX = true;
    j->snapY = true;
    j->input = {0.3f, 0.9f};  // 18.4 degrees from up
    EXPECT_EQ(j->Horizontal(), 0);
    EXPECT_EQ(j->Vertical(), 1);
    j->input = {0.9f, 0.3f};
    EXPECT_EQ(j->Horizontal(), 1);
    EXPECT_EQ(j->Vertical(), 0);
    j->input = {-0.5f, -0.5f};
    EXPECT_EQ(j->Horizontal(), -1);
    EXPECT_EQ(j->Vertical(), -1);

    j->axisOptions = AxisOptions::Horizontal;
    PointerEventData d;
    d.position = kCentre + Vec2(-30, 80);
    // Of the drag (-30, 80) only x is kept. The stored input stays at -0.3, and the snapping,
    // still on, shows in Horizontal() and Direction3D().
    j->OnDrag(d);
    EXPECT_NEAR(j->input.x, -0.3f, 1e-5f);
    EXPECT_EQ(j->input.y, 0);
    EXPECT_EQ(j->Vertical(), 0) << "whatever snapY says";
    EXPECT_EQ(j->Horizontal(), -1);
    EXPECT_EQ(j->Direction3D(), Vec3(-1, 0, 0));
}

TEST_F(JoystickTest, ATouchStartsAndEndsUseAndLiftingKeepsTheLastInputForTheListener) {
    Joystick* j = Stick();
    int starts = 0;
    // An input has a length of at most 1, so 9 can't come from the stick and shows whether the
    // listener has run.
    Vec2 atEnd(9);
    j->OnUseStart.AddListener([&] { ++starts; });
    j->OnUseEnd.AddListener([&] { atEnd = j->input; });
    // The press alone gives an input of 0.2, with no move needed.
    Touch(PointerPhase::Began, kCentre + Vec2(20, 0));
    Frames(1);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(j->input.x, 0.2f, 1e-5f);
    Touch(PointerPhase::Moved, kCentre + Vec2(60, 0));
    Frames(1);
    EXPECT_NEAR(j->Direction3D().x, 0.6f, 1e-5f);
    Touch(PointerPhase::Ended, kCentre + Vec2(60, 0));
    Frames(1);
    // The end event has to fire before the input is cleared; in the other order the listener would
    // read zero and lose the direction of the last drag.
    EXPECT_NEAR(atEnd.x, 0.6f, 1e-5f);
    EXPECT_EQ(j->input, Vec2(0));
    EXPECT_EQ(j->handle->anchoredPosition, Vec2(0));

    // Switched off mid-touch: the input clears, with no end of use.
    atEnd = Vec2(9);
    Touch(PointerPhase::Began, kCentre + Vec2(0, 40));
    Frames(1);
    j->SetEnabled(false);
    EXPECT_EQ(j->input, Vec2(0));
    EXPECT_EQ(atEnd, Vec2(9));
}

TEST_F(JoystickTest, FloatingAndDynamicBasesShowUnderTheFinger) {
    auto* f = Stick<combat::FloatingJoystick>();
    EXPECT_FALSE(f->background->gameObject()->activeSelf());
    // Far from where the base was laid out: had the base stayed there, this press would read as
    // full deflection instead of zero.
    const Vec2 press = kCentre + Vec2(-200, -500);
    Touch(PointerPhase::Began, press);
    Frames(1);
    EXPECT_TRUE(f->background->gameObject()->activeSelf());
    EXPECT_NEAR(f->background->ScreenRect().center().x, press.x, 0.5f);
    EXPECT_NEAR(f->background->ScreenRect().center().y, press.y, 0.5f);
    EXPECT_NEAR(glm::length(f->input), 0, 1e-4f) << "pressed on the base's centre";
    Touch(PointerPhase::Ended, press);
    Frames(1);
    EXPECT_FALSE(f->background->gameObject()->activeSelf());
    Object::Destroy(f->transform()->parent()->gameObject());
    Frames(1);

    auto* d = Stick<combat::DynamicJoystick>();
    Touch(PointerPhase::Began, kCentre);
    Frames(1);
    // Taken after the press, because the press itself places the base under the finger and the
    // trailing is measured from there.
    const Vec2 placed = d->background->anchoredPosition;
    Touch(PointerPhase::Moved, kCentre + Vec2(250, 0));
    Frames(1);
    // 2.5 radii out with a threshold of 1: the base trails by 1.5 radii.
    EXPECT_NEAR(d->background->anchoredPosition.x - placed.x, 150, 0.5f);
    // After trailing 150 pixels the base is 100 from the finger, exactly one radius.
    EXPECT_NEAR(d->input.x, 1, 1e-5f);
}

TEST_F(JoystickTest, VariableSwitchesAmongTheThree) {
    auto* v = Stick<combat::VariableJoystick>();
    EXPECT_TRUE(v->background->gameObject()->activeSelf()) << "fixed by default";
    v->SetMode(combat::JoystickType::Floating);
    EXPECT_FALSE(v->background->gameObject()->activeSelf());
    // A press away from the centre while floating, so the return to the fixed mode has to put the
    // base back at its fixed position as well as show it.
    Touch(PointerPhase::Began, kCentre + Vec2(100, 100));
    Frames(1);
    EXPECT_TRUE(v->background->gameObject()->activeSelf());
    Touch(PointerPhase::Ended, kCentre + Vec2(100, 100));
    Frames(1);
    v->SetMode(combat::JoystickType::Fixed);
    EXPECT_EQ(v->background->anchoredPosition, v->fixedPosition);
    EXPECT_TRUE(v->background->gameObject()->activeSelf());
}

TEST_F(JoystickTest, ABaseWithoutSizeReadsNothingAndOutsideACanvasNothingHappens) {
    Joystick* j = Stick();
    // A radius of zero would turn the drag into a division by zero, giving infinite or non-number
    // values for both the input and the handle.
    j->background->sizeDelta = Vec2(0);
    Frames(1);
    Touch(PointerPhase::Began, kCentre + Vec2(30, 0));
    Frames(1);
    Touch(PointerPhase::Moved, kCentre + Vec2(60, 0));
    Frames(1);
    EXPECT_EQ(j->input, Vec2(0));
    EXPECT_TRUE(std::isfinite(j->handle->anchoredPosition.x));
    // A press and a move both meet the sizeless base, but the message appears once.
    EXPECT_EQ(logs.Count("its base has no size on screen"), 1);
    // The touch is ended before its joystick is destroyed, so no pointer is still held on it
    // afterwards.
    Touch(PointerPhase::Ended, kCentre);
    Frames(1);
    Object::Destroy(j->transform()->parent()->gameObject());
    Frames(1);

    Joystick* lost = Stick(false);
    EXPECT_EQ(logs.Count("The Joystick is not placed inside a canvas"), 1);
    int uses = 0;
    lost->OnUseStart.AddListener([&] { ++uses; });
    lost->OnUseEnd.AddListener([&] { ++uses; });
    PointerEventData d;
    d.position = kCentre + Vec2(50, 0);
    // The handlers are called directly, so the result does not depend on a touch reaching a stick
    // that has no canvas.
    lost->OnPointerDown(d);
    lost->OnDrag(d);
    lost->OnPointerUp(d);
    // Start and end share one counter, so zero means that neither event fired.
    EXPECT_EQ(uses, 0);
    EXPECT_EQ(lost->input, Vec2(0));
}

}  // namespace
}  // namespace sd::test
