#include "autoplay/FightSlice.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"

namespace sd::autoplay {
namespace {

// Frames between two searches for a new opponent while there is none.
constexpr int kLookEvery = 10;
// The stick's radius in reference pixels when its base cannot be seen.
constexpr float kDefaultRadius = 160.0f;
// The reaction time of a lesser player: 0.12 s at skill 1, rising by this much per unit of
// skill lost (0.35 s at 0.3).
constexpr double kReactionAtBest = 0.12;
constexpr double kReactionPerSkill = (0.35 - 0.12) / 0.7;
// How often a player of no skill misjudges reach, and how far it then thinks it reaches.
constexpr float kMisjudgeAtWorst = 0.5f;
constexpr float kMisjudgedReachMin = 1.15f;
constexpr float kMisjudgedReachMax = 1.7f;
// Rays between the fighters run at chest height.
constexpr float kChest = 1.0f;

bool Alive(const Component* c) {
    const float* health = c ? Eyes::Field<float>(*c, "Health") : nullptr;
    return health && *health > 0.0f;
}

float GroundDistance(const Component& a, const Component& b) {
    Vec3 d = b.transform()->position() - a.transform()->position();
    d.y = 0.0f;
    return glm::length(d);
}

bool WallBetween(const Component& a, const Component& b) {
    static const int walls = LayerMask::GetMask({"Wall"});
    const Vec3 from = a.transform()->position() + math::Up * kChest;
    const Vec3 to = b.transform()->position() + math::Up * kChest;
    const Vec3 d = to - from;
    const float length = glm::length(d);
    if (length < 1e-4f)
        return false;
    RaycastHit hit;
    return Physics::Raycast(from, d / length, hit, length, walls, QueryTriggerInteraction::Ignore);
}

// Whether the fighter's swing is still on: its animation's "Attack" flag.
bool Attacking(const Component& fighter) {
    Animator* a = fighter.gameObject()->GetComponentInChildren<Animator>();
    return a && a->GetBool("Attack");
}

}  // namespace

bool FightSlice::Wants(const Eyes&) const {
    return Eyes::SceneName().starts_with("Level_");
}

void FightSlice::Begin() {
    if (finger_ != Finger::Up)
        Lift();
    finger_ = Finger::Up;
    player_.Reset();
    opponent_.Reset();
    nextLook_ = 0;
    endedAt_.reset();
    restartTapped_ = false;
    reactAt_.reset();
    reach_ = kStrikeDistance;
}

bool FightSlice::Reacted(Turn& turn) {
    if (turn.skill >= 1.0f)
        return true;
    if (!reactAt_)
        reactAt_ = Time::time + kReactionAtBest + kReactionPerSkill * (1.0 - turn.skill);
    if (Time::time < *reactAt_)
        return false;
    reactAt_.reset();
    return true;
}

std::string FightSlice::Sees(const Eyes&) const {
    std::string s = "fight";
    s += opponent_ && Alive(opponent_.Get()) ? ", opponent alive" : ", no opponent";
    s += player_ && Alive(player_.Get()) ? ", player alive" : ", no player";
    if (endedAt_)
        s += ", ended";
    return s;
}

Component* FightSlice::Player() {
    if (!player_) {
        std::vector<Component*> players = Eyes::FindAll("PlayerScript");
        if (!players.empty())
            player_ = Ref<Component>(players.front());
    }
    return player_.Get();
}

Component* FightSlice::Opponent() {
    // A bot waiting hidden behind its wall is no opponent yet.
    if (opponent_ && Alive(opponent_.Get()) && opponent_->gameObject()->activeInHierarchy())
        return opponent_.Get();
    opponent_.Reset();
    return nullptr;
}

void FightSlice::Press(Vec2 at) {
    at_ = Hands::OnScreen(at);
    Input::Inject(TouchEvent{.id = 0, .position = at_, .kind = TouchEvent::Down});
    finger_ = Finger::Pressed;
}

void FightSlice::MoveTo(Vec2 at) {
    at_ = Hands::OnScreen(at);
    Input::Inject(TouchEvent{.id = 0, .position = at_, .kind = TouchEvent::Move});
}

void FightSlice::Lift() {
    Input::Inject(TouchEvent{.id = 0, .position = at_, .kind = TouchEvent::Up});
    finger_ = Finger::Up;
}

void FightSlice::Play(Turn& turn) {
    for (const std::string& line : turn.eyes.Lines()) {
        if (line.starts_with("Start: ")) {
            // A new play of the level, perhaps in a scene of the same name: a fresh fight.
            Begin();
        } else if (line.starts_with("End: ") && !endedAt_) {
            endedAt_ = Time::time;
        }
    }
    if (endedAt_) {
        if (finger_ != Finger::Up)
            Lift();
        if (!restartTapped_ && Time::time - *endedAt_ >= kRestartAfter && !turn.hands.Busy())
            if (auto rect = Eyes::ScreenRect(Eyes::FindActive("RestartBtn"))) {
                turn.hands.Tap(rect->center(), Hands::kMinTapFrames);
                restartTapped_ = true;
            }
        return;
    }
    if (turn.hands.Busy())
        return;

    Component* player = Player();
    if (!Opponent() && turn.frame >= nextLook_) {
        nextLook_ = turn.frame + kLookEvery;
        for (Component* bot : Eyes::FindAll("BotScript"))
            if (Alive(bot)) {
                opponent_ = Ref<Component>(bot);
                break;
            }
    }
    Component* opponent = Opponent();
    if (!player || !Alive(player) || !opponent || WallBetween(*player, *opponent) ||
        turn.skill <= 0.0f) {
        if (finger_ != Finger::Up)
            Lift();
        reactAt_.reset();
        return;
    }
    const float distance = GroundDistance(*player, *opponent);
    auto strike = [&] { log::Info("autoplay: strike at {:.2f}", distance); };

    switch (finger_) {
        case Finger::Up: {
            if (Attacking(*player))
                return;
            // The stick is looked at when the finger goes down, not while it drags.
            std::vector<Component*> sticks = Eyes::FindAll("Joystick");
            if (sticks.empty())
                return;
            auto rect = Eyes::ScreenRect(sticks.front()->gameObject());
            if (!rect)
                return;
            radius_ = kDefaultRadius * static_cast<float>(Screen::width) / Hands::kReferenceWidth;
            if (const auto* base = Eyes::Field<Ref<RectTransform>>(*sticks.front(), "background"))
                if (RectTransform* b = base->Get())
                    if (auto r = Eyes::ScreenRect(b->gameObject()))
                        radius_ = r->width * 0.5f;
            centre_ = rect->center();
            if (!Reacted(turn))
                return;
            if (turn.skill < 1.0f) {
                // Each approach a lesser player may take the opponent for nearer than it is.
                reach_ =
                    turn.stream.Chance(kMisjudgeAtWorst * (1.0f - turn.skill))
                        ? kStrikeDistance * turn.stream.Real(kMisjudgedReachMin, kMisjudgedReachMax)
                        : kStrikeDistance;
            }
            if (distance < reach_) {
                // In reach with the swing over: a tap strikes again.
                turn.hands.Tap(centre_, Hands::kMinTapFrames);
                strike();
                finger_ = Finger::Striking;
                return;
            }
            Press(centre_);
            return;
        }
        case Finger::Pressed:
        case Finger::Dragging: {
            if (distance < reach_ && Reacted(turn)) {
                Lift();
                strike();
                finger_ = Finger::Striking;
                return;
            }
            const auto me = Eyes::ToScreen(player->transform()->position());
            const auto them = Eyes::ToScreen(opponent->transform()->position());
            if (!me || !them)
                return;
            const float side = them->x >= me->x ? 1.0f : -1.0f;
            const Vec2 target = centre_ + Vec2(side * kDragShare * radius_, 0.0f);
            if (finger_ == Finger::Pressed || glm::length(target - at_) > 0.5f)
                MoveTo(target);
            finger_ = Finger::Dragging;
            return;
        }
        case Finger::Striking:
            // Wait for the swing to end before walking or striking again.
            if (!Attacking(*player))
                finger_ = Finger::Up;
            return;
    }
}

}  // namespace sd::autoplay
