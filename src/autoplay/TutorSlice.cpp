/*
 * Plays the tutorials by combining two sources: step names the game logs, and what is on the
 * screen now. Wants first lets Note store the newest steps, then decides whether the screen
 * belongs to this slice; Play and Sees rely on those stored steps. Play starts at most one gesture
 * at a time and hands over to the hub or level part. After a gesture, nextAction_ sets the
 * earliest frame for another, while waitForStep_ and playPressed_ keep hub gestures from being
 * repeated.
 */
#include "autoplay/TutorSlice.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Screen.h"

namespace sd::autoplay {
namespace {

constexpr std::string_view kHubLine = "TutorHub: ";
constexpr std::string_view kLevelLine = "TutorLevel: ";

// The smallest button or tile on the screen under a point: what a tap there presses.
std::string NameUnder(Vec2 p) {
    // The result only names the target in the log line. When rectangles overlap, the smaller one
    // wins: an item of area 400 inside a slot of area 900 is reported as the item.
    std::string best = "nothing";
    float bestArea = std::numeric_limits<float>::max();
    for (std::string_view type : {"Button", "Item", "Slot"})
        for (Component* c : Eyes::FindAll(type)) {
            const auto rect = Eyes::ScreenRect(c->gameObject());
            if (!rect || !rect->Contains(p))
                continue;
            const float area = rect->width * rect->height;
            if (area < bestArea) {
                bestArea = area;
                best = c->gameObject()->name;
            }
        }
    return best;
}

// Drops the depth, because gestures take flat points.
Vec2 Flat(const Vec3& v) {
    return {v.x, v.y};
}

// A drag to `to` that then holds the finger there for `frames` more frames.
std::vector<Vec2> Held(Vec2 from, Vec2 to, int frames) {
    // The path has frames + 2 points: a hold of 3 gives the start, the end and three repeats of
    // the end.
    std::vector<Vec2> path{from, to};
    for (int i = 0; i < frames; ++i) path.push_back(to);
    return path;
}

}  // namespace

// Const because Wants is; the remembered steps are mutable for that reason. When several step
// lines arrive together, the last one stands.
void TutorSlice::Note(const Eyes& eyes) const {
    for (const std::string& line : eyes.Lines()) {
        if (line.starts_with(kHubLine)) {
            hubStep_ = line.substr(kHubLine.size());
            hubTour_ = hubStep_ != "End";
            // Any hub step line answers the pending drag, so the next gesture may start.
            waitForStep_ = false;
            // A running tour arms the single press again; "End" leaves the flag alone, so the
            // press that follows is still allowed.
            if (hubTour_)
                playPressed_ = false;
        } else if (line.starts_with(kLevelLine)) {
            levelStep_ = line.substr(kLevelLine.size());
        }
    }
}

bool TutorSlice::Wants(const Eyes& eyes) const {
    // Comes before the scene test so that step lines are noted whichever scene is showing.
    Note(eyes);
    const std::string scene = Eyes::SceneName();
    if (scene == "HUB")
        // The tour runs, or has just ended with the hand on the play button.
        return hubTour_ ||
               (!playPressed_ && Eyes::FindActive("Hand") && !Eyes::FindAll("TutorHub").empty());
    if (scene == "TutorLevel")
        return Eyes::FindActive("TutorPrompt") != nullptr && levelStep_ != "End";
    return false;
}

void TutorSlice::Begin() {
    // Turn's frame count restarts at 0 on each takeover, so a value left from an earlier one would
    // be meaningless. The first action comes at frame 40 at the earliest.
    nextAction_ = kSettleFrames;
}

void TutorSlice::Play(Turn& turn) {
    // A gesture still under way blocks a new one even when the settle time is over. An action at
    // frame 40 puts the next at frame 80 or later.
    if (turn.hands.Busy() || turn.frame < nextAction_)
        return;
    if (Eyes::SceneName() == "HUB")
        PlayHub(turn);
    else
        PlayLevel(turn);
}

void TutorSlice::PlayHub(Turn& turn) {
    GameObject* hand = Eyes::FindActive("Hand");
    if (!hand || waitForStep_)
        return;  // the hub is busy answering the last press
    const std::vector<Component*> hands = Eyes::FindAll("TutorHand");
    const Component* tutor = hands.empty() ? nullptr : hands.front();
    const bool* gesturing = tutor ? Eyes::Field<bool>(*tutor, "gesturing") : nullptr;
    const Vec3* from = tutor ? Eyes::Field<Vec3>(*tutor, "gestureFrom") : nullptr;
    const Vec3* to = tutor ? Eyes::Field<Vec3>(*tutor, "gestureTo") : nullptr;
    // A drag needs the flag and both end points; if any is missing, the hand's own position is
    // tapped instead.
    if (gesturing && *gesturing && from && to) {
        log::Info("autoplay: tutor {} drag", hubStep_);
        turn.hands.Drag(Held(Flat(*from), Flat(*to), 3));
        // The hand repeats its gesture, so without this the same drag would be made again once the
        // settle time is over.
        waitForStep_ = true;
    } else {
        const Vec2 at = Flat(hand->transform()->position());
        const Ref<Transform>* target =
            tutor ? Eyes::Field<Ref<Transform>>(*tutor, "following") : nullptr;
        const Transform* followed = target ? target->Get() : nullptr;
        log::Info("autoplay: tutor {} tap {}", hubStep_,
                  followed ? followed->gameObject()->name : NameUnder(at));
        turn.hands.Tap(at, 2);
        // During the tour the flag stays false. After "End" this tap is the one on the play
        // button, and setting the flag makes Wants give up the hub until a new tour step appears.
        playPressed_ = !hubTour_;
    }
    nextAction_ = turn.frame + kSettleFrames;
}

void TutorSlice::PlayLevel(Turn& turn) {
    const std::vector<Component*> sticks = Eyes::FindAll("Joystick");
    // Returning here, or below without a rectangle, leaves nextAction_ unchanged, so the stick is
    // looked for again on the next frame.
    if (sticks.empty())
        return;
    const auto base = Eyes::ScreenRect(sticks.front()->gameObject());
    if (!base)
        return;
    const Vec2 centre = base->center();
    // Scales with the screen width for both directions: 120 pixels on a screen 1000 wide.
    const float reach = 0.12f * static_cast<float>(Screen::width);
    // No step heard yet, with the prompt already showing, is treated as the first step.
    if (levelStep_ == "Move" || levelStep_.empty()) {
        log::Info("autoplay: tutor Move drag");
        turn.hands.Drag(Held(centre, centre + Vec2(reach, 0.0f), 30));
    } else if (levelStep_ == "Jump") {
        log::Info("autoplay: tutor Jump drag");
        turn.hands.Drag(Held(centre, centre + Vec2(0.0f, reach), 6));
    } else if (levelStep_ == "AttackBot") {
        // Walk at the bot while it is far, then let go where it stands: the lift swings.
        float towards = 1.0f;
        // If either fighter is not found or has no screen point, the defaults stand: a long walk
        // to the right.
        bool near = false;
        const std::vector<Component*> players = Eyes::FindAll("PlayerScript");
        const std::vector<Component*> bots = Eyes::FindAll("BotScript");
        if (!players.empty() && !bots.empty()) {
            const auto p = Eyes::ToScreen(players.front()->transform()->position());
            const auto b = Eyes::ToScreen(bots.front()->transform()->position());
            if (p && b) {
                towards = b->x >= p->x ? 1.0f : -1.0f;
                // On a screen 1000 wide, fighters less than 150 pixels apart are near. The stick
                // is then held for 2 extra frames instead of 20, so the finger lifts almost at
                // once.
                near = std::abs(b->x - p->x) < 0.15f * static_cast<float>(Screen::width);
            }
        }
        log::Info("autoplay: tutor AttackBot drag");
        turn.hands.Drag(Held(centre, centre + Vec2(towards * reach, 0.0f), near ? 2 : 20));
    }
    // Also reached when the step matches no branch; the slice then simply waits another settle
    // time.
    nextAction_ = turn.frame + kSettleFrames;
}

std::string TutorSlice::Sees(const Eyes&) const {
    if (Eyes::SceneName() == "HUB")
        return "hub tour at " + (hubStep_.empty() ? std::string("start") : hubStep_) +
               (Eyes::FindActive("Hand") ? ", hand shown" : ", hand hidden");
    return "tutorial level at " + (levelStep_.empty() ? std::string("start") : levelStep_);
}

}  // namespace sd::autoplay
