/*
 * Plays finger gestures out over time: Tap and Drag fill a queue with one entry per frame, and
 * each Tick takes one entry off the front. An empty entry is a frame in which the finger rests and
 * nothing is injected. Since Busy only asks whether the queue holds anything, a new gesture is
 * refused until the last has drained. Release swaps what is left for a single lift.
 */
#include "autoplay/Hands.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Screen.h"

namespace sd::autoplay {

float Hands::MaxStepPixels() {
    return kMaxDragStep * static_cast<float>(Screen::width) / kReferenceWidth;
}

Vec2 Hands::OnScreen(Vec2 p) {
    auto grid = [](float v, int size) {
        // The upper bound never drops below 1, since std::clamp needs its bounds in order even for
        // a screen of size 0 or 1.
        const float inside = std::clamp(v, 1.0f, std::max(1.0f, static_cast<float>(size) - 1.0f));
        return std::round(inside * 64.0f) / 64.0f;
    };
    return {grid(p.x, Screen::width), grid(p.y, Screen::height)};
}

void Hands::Tap(Vec2 at, int frames) {
    if (Busy())
        return;
    const Vec2 p = OnScreen(at);
    frames = std::clamp(frames, kMinTapFrames, kMaxTapFrames);
    plan_.push_back(TouchEvent{.id = 0, .position = p, .kind = TouchEvent::Down});
    // With 3 frames the plan is down, two empty entries, up: the lift comes three ticks after the
    // press.
    for (int i = 1; i < frames; ++i) plan_.emplace_back();
    plan_.push_back(TouchEvent{.id = 0, .position = p, .kind = TouchEvent::Up});
    ++gestures_;
}

void Hands::Drag(const std::vector<Vec2>& path) {
    if (Busy() || path.size() < 2)
        return;
    Vec2 at = OnScreen(path.front());
    plan_.push_back(TouchEvent{.id = 0, .position = at, .kind = TouchEvent::Down});
    // The grid rounds each point by at most 1/128 px a side; keeping the steps that much
    // shorter keeps every move within the limit.
    const float step = MaxStepPixels() - 0.03f;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const Vec2 to = OnScreen(path[i]);
        const float length = glm::length(to - at);
        // At least one move per point, so a repeated point holds the finger still for a frame.
        const int moves = std::max(1, static_cast<int>(std::ceil(length / step)));
        const Vec2 from = at;
        for (int m = 1; m <= moves; ++m) {
            const Vec2 p = OnScreen(glm::mix(from, to, static_cast<float>(m) / moves));
            plan_.push_back(TouchEvent{.id = 0, .position = p, .kind = TouchEvent::Move});
        }
        at = to;
    }
    // The finger lifts where the last move left it.
    plan_.push_back(TouchEvent{.id = 0, .position = at, .kind = TouchEvent::Up});
    ++gestures_;
}

void Hands::Release() {
    plan_.clear();
    // A gesture whose press was not yet sent is dropped without any event.
    if (down_)
        plan_.push_back(TouchEvent{.id = 0, .position = at_, .kind = TouchEvent::Up});
}

void Hands::Tick() {
    if (plan_.empty())
        return;
    std::optional<TouchEvent> next = plan_.front();
    plan_.pop_front();
    if (!next)
        return;
    down_ = next->kind == TouchEvent::Down || next->kind == TouchEvent::Move;
    at_ = next->position;
    Input::Inject(*next);
}

}  // namespace sd::autoplay
