/*
 * Moves and animates the tutorials' pointing hand. Each request first goes through Begin, which
 * shows the hand and drops the previous request, and then either places the hand once or starts a
 * routine that places it frame after frame. World points pass through ConvertPos before they reach
 * Place, which does the actual positioning, while SetState records the gesture and passes it to
 * the animator. The fields gesturing and following tell other code which kind of request is
 * running, so they are cleared and set together with the routine.
 */
#include "meta/TutorHand.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace sd::meta {

// The switch has no default, so a compiler can warn when a new state is missing; a number outside
// the enum gives "?".
const char* HandStateName(HandState state) {
    switch (state) {
        case HandState::Static:
            return "Static";
        case HandState::Clicking:
            return "Clicking";
        case HandState::ClickDown:
            return "ClickDown";
        case HandState::ClickUp:
            return "ClickUp";
        case HandState::Eight:
            return "Eight";
    }
    return "?";
}

// Sets two references to the same object: one for callers that need the full class, one for code
// that knows only the combat::PointingHand base. A hand constructed later takes over both.
TutorHand::TutorHand() {
    Instance = Ref<TutorHand>(this);
    combat::PointingHand::Instance = Ref<combat::PointingHand>(this);
}

void TutorHand::Awake() {
    GameObject* h = hand.Get();
    if (!h) {
        log::Error("TutorHand {}: no hand object; nothing is pointed at", gameObject()->Path());
        return;
    }
    // An animator that is already assigned is kept; the hand object is searched only when the
    // field is empty.
    if (!anim)
        anim = h->GetComponent<Animator>();
    if (!anim)
        log::Error("TutorHand {}: the hand has no Animator; it points without its gestures",
                   gameObject()->Path());
}

void TutorHand::FixedUpdate() {
    // Drawn over everything else on its canvas, even what was added after it.
    if (GameObject* h = hand.Get())
        h->transform()->SetAsLastSibling();
}

// Goes through a 0 to 1 share of the screen, because the canvas may be measured differently from
// the screen. On a 1920 by 1080 screen with a 960 by 540 canvas, screen pixel (480, 270) is the
// share (0.25, 0.25) and becomes (240, 135).
Vec3 TutorHand::ConvertPos(const Vec3& pos) const {
    const Camera* cam = Camera::main();
    // Without a camera or a real screen size there is nothing to project with, so x and y pass
    // through unchanged; the size test also prevents a division by zero below.
    if (!cam || Screen::width <= 0 || Screen::height <= 0)
        return Vec3(pos.x, pos.y, 0.0f);
    const Vec3 screen = cam->WorldToScreenPoint(pos);
    const Vec2 viewport(screen.x / static_cast<float>(Screen::width),
                        screen.y / static_cast<float>(Screen::height));
    const Canvas* c = canvas.Get();
    const Vec2 size =
        c ? c->renderingDisplaySize()
          : Vec2(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
    return Vec3(viewport.x * size.x, viewport.y * size.y, 0.0f);
}

// The state is stored even when there is no animator, so CurrentState still answers correctly.
void TutorHand::SetState(HandState state) {
    state_ = state;
    if (Animator* a = anim.Get())
        a->SetInteger("State", static_cast<int>(state));
}

void TutorHand::Place(const Vec3& pos) {
    GameObject* h = hand.Get();
    if (!h)
        return;
    // Laid out first, so a layout still pending (the hand's first frame) cannot put it back.
    if (RectTransform* rt = h->GetComponent<RectTransform>())
        rt->Apply();
    h->transform()->SetPosition(Vec3(pos.x, pos.y, 0.0f));
}

// Must run before a request sets its own fields, since it clears gesturing and following. Stopping
// the old routine keeps two routines from placing the hand in turn.
void TutorHand::Begin(float zRot) {
    if (GameObject* h = hand.Get()) {
        h->SetActive(true);
        h->transform()->SetLocalRotation(math::AngleAxis(zRot, Vec3(0.0f, 0.0f, 1.0f)));
    }
    if (routine)
        StopRoutine(routine);
    routine = {};
    gesturing = false;
    following = {};
}

// The state is reset while the hand is still active, and only then is the hand switched off. This
// component stays active, so a later Begin can show the hand again.
void TutorHand::Hide() {
    StopAllRoutines();
    routine = {};
    gesturing = false;
    following = {};
    SetState(HandState::Static);
    if (GameObject* h = hand.Get())
        h->SetActive(false);
}

void TutorHand::HandPoint(Vec3 pos, bool isWorld, HandState state, float zRot) {
    Begin(zRot);
    if (isWorld)
        pos = ConvertPos(pos);
    Place(pos);
    SetState(state);
}

void TutorHand::HandPoint(Ref<Transform> targetTransform, Vec3 offset, bool isWorld,
                          HandState state, float zRot) {
    // Begin comes first because it empties following, which is filled just below.
    Begin(zRot);
    SetState(state);
    following = targetTransform;
    routine = StartRoutine(C_HandPointTransform(std::move(targetTransform), offset, isWorld));
}

Routine TutorHand::C_HandPointTransform(Ref<Transform> target, Vec3 offset, bool isWorld) {
    for (;;) {
        // The target is looked up again each frame, as it may be destroyed while the hand follows
        // it. The loop then ends and the hand stays at its last place, in its last state.
        const Transform* t = target.Get();
        if (!t)
            break;
        const Vec3 at = t->position() + offset;
        Place(isWorld ? ConvertPos(at) : at);
        co_await NextFrame{};
    }
    following = {};
    routine = {};
}

// The one-way forms pass a timeBack of 0, which makes the routine jump back to the start instead
// of travelling there; the two return states are then unused.
void TutorHand::MoveFromTo(Vec3 fromPos, bool isWorldFrom, Vec3 toPos, bool isWorldTo, float timeTo,
                           float delay, HandState state, float zRot) {
    MoveFromTo(fromPos, isWorldFrom, toPos, isWorldTo, timeTo, 0.0f, delay, state, state, state,
               state, zRot);
}

void TutorHand::MoveFromTo(Vec3 fromPos, bool isWorldFrom, Vec3 toPos, bool isWorldTo, float timeTo,
                           float delay, HandState stateOnStart, HandState stateOnEnd, float zRot) {
    MoveFromTo(fromPos, isWorldFrom, toPos, isWorldTo, timeTo, 0.0f, delay, stateOnStart,
               stateOnEnd, stateOnEnd, stateOnEnd, zRot);
}

void TutorHand::MoveFromTo(Vec3 fromPos, bool isWorldFrom, Vec3 toPos, bool isWorldTo, float timeTo,
                           float timeBack, float delay, HandState state, float zRot) {
    MoveFromTo(fromPos, isWorldFrom, toPos, isWorldTo, timeTo, timeBack, delay, state, state, state,
               state, zRot);
}

void TutorHand::MoveFromTo(Vec3 fromPos, bool isWorldFrom, Vec3 toPos, bool isWorldTo, float timeTo,
                           float timeBack, float delay, HandState stateOnStart,
                           HandState stateOnEnd, HandState stateOnBackStart,
                           HandState stateOnBackEnd, float zRot) {
    Begin(zRot);
    if (isWorldFrom)
        fromPos = ConvertPos(fromPos);
    if (isWorldTo)
        toPos = ConvertPos(toPos);
    // Depth is dropped before the ends are stored, so gestureFrom and gestureTo match the places
    // the hand really visits.
    fromPos.z = 0.0f;
    toPos.z = 0.0f;
    gesturing = true;
    gestureFrom = fromPos;
    gestureTo = toPos;
    routine = StartRoutine(C_MoveFromTo(fromPos, toPos, timeTo, timeBack, delay, stateOnStart,
                                        stateOnEnd, stateOnBackStart, stateOnBackEnd));
}

Routine TutorHand::C_MoveFromTo(Vec3 fromPos, Vec3 toPos, float timeTo, float timeBack, float delay,
                                HandState stateOnStart, HandState stateOnEnd,
                                HandState stateOnBackStart, HandState stateOnBackEnd) {
    // Every wait below lasts at least one frame (a wait of 0 seconds ends next frame), so a
    // gesture with no times at all runs one step per frame and the game goes on.
    const double wait = std::max(0.0f, delay);
    for (;;) {
        Place(fromPos);
        SetState(stateOnStart);
        co_await Seconds{wait};
        // The step is clamped so a long last frame cannot overshoot: with timeTo 1, t values of
        // 0.25 and 1.02 give shares of 0.25 and 1. A timeTo of 0 skips the loop, so it never
        // divides by zero.
        for (float t = 0.0f; t < timeTo;) {
            co_await NextFrame{};
            t += Time::deltaTime;
            Place(fromPos + (toPos - fromPos) * std::clamp(t / timeTo, 0.0f, 1.0f));
        }
        SetState(stateOnEnd);
        co_await Seconds{wait};
        // Exact comparison is fine, as the one-way forms pass a literal 0. With timeTo 1 and delay
        // 0.5 a round takes about 2.5 seconds: 0.5 at the start, 1 moving and two waits of 0.5 at
        // the end.
        if (timeBack == 0.0f) {
            co_await Seconds{wait};
            continue;
        }
        SetState(stateOnBackStart);
        co_await Seconds{wait};
        for (float t = 0.0f; t < timeBack;) {
            co_await NextFrame{};
            t += Time::deltaTime;
            Place(toPos + (fromPos - toPos) * std::clamp(t / timeBack, 0.0f, 1.0f));
        }
        SetState(stateOnBackEnd);
        // Two waits here match the two at the end of a one-way round, so the rest between rounds
        // is equally long in both forms.
        co_await Seconds{wait};
        co_await Seconds{wait};
    }
}

}  // namespace sd::meta
