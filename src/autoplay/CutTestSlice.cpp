#include "autoplay/CutTestSlice.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/core/Transform.h"
#include "platform/render/Screen.h"

namespace sd::autoplay {
namespace {

// The fighter on the screen: every bone under its root, projected; nothing when no part of it
// is in front of the camera.
template <typename Box>
std::optional<Box> ScreenBox(Transform* root) {
    std::optional<Box> box;
    std::function<void(Transform*)> walk = [&](Transform* t) {
        if (auto p = Eyes::ToScreen(t->position())) {
            if (!box)
                box = Box{*p, *p};
            box->min = glm::min(box->min, *p);
            box->max = glm::max(box->max, *p);
        }
        for (int i = 0; i < t->childCount(); ++i) walk(t->GetChild(i));
    };
    walk(root);
    if (!box)
        return box;
    // Bones are the skeleton's middle; the skin stands a little outside them.
    const Vec2 pad = glm::max(box->size() * 0.08f, Vec2(6.0f));
    box->min -= pad;
    box->max += pad;
    return box;
}

// The shoulder above the hand that holds the saber, found by the names the skeleton gives.
Transform* SwordShoulder(GameObject* fighter) {
    std::vector<Component*> sabers = Eyes::FindAll("SliceWeapon", fighter);
    if (sabers.empty())
        return nullptr;
    for (Transform* t = sabers.front()->transform(); t; t = t->parent())
        if (t->gameObject()->name.ends_with("Shoulder"))
            return t;
    return nullptr;
}

}  // namespace

bool CutTestSlice::Wants(const Eyes&) const {
    return Eyes::SceneName() == "CutTest";
}

void CutTestSlice::Begin() {
    strokes_ = 0;
    nextStroke_ = kFirstStroke;
    newFighterAt_ = -1;
    dead_ = false;
}

std::string CutTestSlice::Sees(const Eyes&) const {
    return dead_ ? "cut test, fighter dead" : "cut test, fighter alive";
}

void CutTestSlice::Play(Turn& turn) {
    for (const std::string& line : turn.eyes.Lines()) {
        if (!line.starts_with("CutTest: fighter "))
            continue;
        if (line.find(" died after ") != std::string::npos) {
            dead_ = true;
            newFighterAt_ = turn.frame + kNewFighterAfter;
        } else if (line.find(" ready, ") != std::string::npos) {
            dead_ = false;
            turn.checkpoint = true;
        }
    }
    if (turn.hands.Busy())
        return;
    if (newFighterAt_ >= 0 && turn.frame >= newFighterAt_) {
        newFighterAt_ = -1;
        if (auto rect = Eyes::ScreenRect(Eyes::FindActive("NewFighterBtn"))) {
            turn.hands.Tap(rect->center(),
                           turn.stream.Whole(Hands::kMinTapFrames, Hands::kMaxTapFrames + 1));
            return;
        }
    }
    if (turn.frame >= nextStroke_) {
        nextStroke_ += kStrokeEvery;
        Stroke(turn);
    }
}

void CutTestSlice::Stroke(Turn& turn) {
    std::vector<Component*> victims = Eyes::FindAll("SliceVictim");
    if (victims.empty())
        return;
    GameObject* fighter = victims.front()->gameObject();
    const std::optional<Box> seen = ScreenBox<Box>(fighter->transform());
    if (!seen)
        return;
    const Box box = *seen;
    Stream& s = turn.stream;
    const int n = strokes_++;

    if (n == 0) {
        // From above the sword shoulder, down across the chest to below the other one.
        if (Transform* shoulder = SwordShoulder(fighter)) {
            // The joint of the arm is the shoulder bone's child, out from the neck.
            const Vec3 at = shoulder->childCount() > 0 ? shoulder->GetChild(0)->position()
                                                       : shoulder->position();
            const Vec3 axis = fighter->transform()->position();
            const Vec3 out{at.x - axis.x, 0.0f, at.z - axis.z};
            auto from = Eyes::ToScreen(at + out * 0.3f + Vec3(0.0f, 0.25f, 0.0f));
            auto to = Eyes::ToScreen(axis - out * 1.6f + Vec3(0.0f, at.y - axis.y - 0.3f, 0.0f));
            if (from && to) {
                turn.hands.Drag({*from, *to});
                return;
            }
        }
    }
    if ((n + 1) % 7 == 0) {
        // A click: cuts level through whatever lies under it.
        turn.hands.Tap(box.at(s.Real(0.2f, 0.8f), s.Real(0.1f, 0.9f)),
                       s.Whole(Hands::kMinTapFrames, Hands::kMaxTapFrames + 1));
        return;
    }
    if ((n + 1) % 5 == 0) {
        // Low over the floor, through the legs, one way or the other.
        const float v = s.Real(0.04f, 0.16f);
        Vec2 from = box.at(-0.2f, v), to = box.at(1.2f, v + s.Real(-0.03f, 0.03f));
        if (s.Chance(0.5f))
            std::swap(from, to);
        turn.hands.Drag({from, to});
        return;
    }
    if (s.Chance(0.1f)) {
        // A miss: straight down beside the fighter, on the side with more room.
        const float w = box.size().x;
        const bool left = box.min.x > static_cast<float>(Screen::width) - box.max.x;
        const float x =
            left ? box.min.x - w * s.Real(0.3f, 0.6f) : box.max.x + w * s.Real(0.3f, 0.6f);
        turn.hands.Drag({{x, box.at(0.0f, 0.9f).y}, {x, box.at(0.0f, 0.1f).y}});
        return;
    }
    // Across the fighter at any angle, through a point of its middle.
    const Vec2 through = box.at(s.Real(0.3f, 0.7f), s.Real(0.15f, 0.85f));
    const float angle = s.Real(0.0f, std::numbers::pi_v<float>);
    const Vec2 dir{std::cos(angle), std::sin(angle)};
    const float reach = 0.6f * glm::length(box.size());
    turn.hands.Drag({through - dir * reach, through + dir * reach});
}

}  // namespace sd::autoplay
