/*
 * Turns a queue of device events into one fixed picture of touches, keys, mouse and gamepad per
 * frame. Inject appends to the queue in the single static State; BeginFrame clears what lasts one
 * frame, replays the queue and carries over touch events that cannot be applied yet. The getters
 * then read that State. Mouse and fingers feed each other on the way: a left press can play touch
 * 0, and a finger can move and press the mouse. BeginFrame has to run once per frame, or the down
 * and up flags stay set.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/input/Cursor.h"

namespace sd {
namespace {

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kMouseButtons = 3;
constexpr int kPadAxes = 6;
constexpr int kPadButtons = 15;
// Pointer axes scale pixels the way designers tuned them: a tenth of a unit per pixel.
constexpr float kMouseSensitivity = 0.1f;

// A finger's record across frames, kept until the BeginFrame after the one that ended it.
struct TouchTrack {
    Touch touch;
    Vec2 startOfFrame{0.0f};
    bool beganThisFrame = false;
};

struct State {
    std::vector<InputEvent> queue;
    std::vector<TouchTrack> tracks;
    std::vector<Touch> touches;
    bool mouseAsTouch = true;
    // True while the mouse holds touch 0 down, so that a lift is sent only after a press.
    bool mouseTouchHeld = false;
    bool simulateMouse = true;
    int fingersPlayingMouse = 0;
    // key holds the level and lasts across frames; keyDown and keyUp mark changes and are cleared
    // by BeginFrame. The mouse and pad arrays work the same way.
    std::array<bool, kKeys> key{}, keyDown{}, keyUp{};
    std::array<bool, kMouseButtons> mouse{}, mouseDown{}, mouseUp{};
    Vec2 mousePos{0.0f};
    Vec2 mouseDelta{0.0f};
    float wheel = 0.0f;
    std::array<float, kPadAxes> padAxis{};
    std::array<bool, kPadButtons> pad{}, padDown{};
    bool quit = false;
    // Bad names already reported: a lookup repeated every frame logs once, until Reset empties the
    // set.
    std::set<std::string> loggedNames;
};

State& S() {
    static State s;
    return s;
}

// The pointer goes stale once tracks grows or is erased from, so do not keep it.
TouchTrack* FindTrack(int id) {
    for (auto& t : S().tracks)
        if (t.touch.fingerId == id)
            return &t;
    return nullptr;
}

bool Ended(const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

// Applies one touch event; false when it must wait for the next frame, so that every phase a
// finger goes through is seen for at least one frame (a tap inside one frame still begins,
// then ends).
bool ApplyTouch(const TouchEvent& e) {
    State& s = S();
    TouchTrack* t = FindTrack(e.id);
    switch (e.kind) {
        case TouchEvent::Down:
            if (t) {
                // The old touch with this id still shows its end this frame; the new one starts
                // after BeginFrame has erased it.
                if (Ended(t->touch))
                    return false;
                return true;  // already down: a repeated down changes nothing
            }
            s.tracks.push_back({.touch = {.fingerId = e.id,
                                          .position = e.position,
                                          .phase = TouchPhase::Began,
                                          .startPosition = e.position},
                                .startOfFrame = e.position,
                                .beganThisFrame = true});
            return true;
        case TouchEvent::Move:
            // Events of an untracked finger are consumed; put off, they would return to the queue
            // for ever.
            if (!t)
                return true;
            if (t->beganThisFrame || Ended(t->touch))
                return false;
            t->touch.position = e.position;
            // Measured from the frame's start, not from the last event: from x 100, moves to 110
            // and 125 give 25.
            t->touch.deltaPosition = e.position - t->startOfFrame;
            t->touch.phase = TouchPhase::Moved;
            return true;
        case TouchEvent::Up:
        case TouchEvent::Cancel:
            if (!t)
                return true;
            // For a Down and Up in one queue, the first frame shows Began, the next Ended, and the
            // one after drops the track.
            if (t->beganThisFrame || Ended(t->touch))
                return false;
            t->touch.position = e.position;
            t->touch.deltaPosition = e.position - t->startOfFrame;
            t->touch.phase = e.kind == TouchEvent::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            return true;
    }
    return true;
}

bool ValidKey(KeyCode k) {
    return k > KeyCode::None && k < KeyCode::Count;
}

// The None returned for an unknown name fails ValidKey in the caller, so the key reads as not
// pressed.
KeyCode KeyByName(std::string_view name) {
    if (auto k = ParseKeyCode(name))
        return *k;
    State& s = S();
    if (s.loggedNames.insert(std::string(name)).second)
        log::Error("Input: unknown key name '{}'", name);
    return KeyCode::None;
}

}  // namespace

static Input::TouchObserver& Observer() {
    static Input::TouchObserver observer;
    return observer;
}

void Input::SetTouchObserver(TouchObserver observer) {
    SD_ASSERT_MAIN_THREAD();
    Observer() = std::move(observer);
}

void Input::Inject(const InputEvent& event) {
    SD_ASSERT_MAIN_THREAD();
    S().queue.push_back(event);
}

void Input::BeginFrame() {
    SD_ASSERT_MAIN_THREAD();
    State& s = S();
    // Has to happen before the queue runs, so that a waiting Down with the same id can begin.
    std::erase_if(s.tracks, [](const TouchTrack& t) { return Ended(t.touch); });
    for (auto& t : s.tracks) {
        t.startOfFrame = t.touch.position;
        t.touch.deltaPosition = Vec2(0.0f);
        t.touch.phase = TouchPhase::Stationary;
        t.beganThisFrame = false;
    }
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);
    s.padDown.fill(false);
    s.mouseDelta = Vec2(0.0f);
    s.wheel = 0.0f;

    std::vector<InputEvent> queue;
    // The swap empties s.queue, so an observer that injects during the loop appends there without
    // disturbing the iteration.
    queue.swap(s.queue);
    std::vector<InputEvent> later;
    std::set<int> waiting;  // touch ids with an event put off: keep their order
    auto touch = [&](const TouchEvent& e) {
        // Once one event of a finger waits, its later ones wait too. For Down, Up, Down in one
        // queue, the second Down would otherwise meet the live track and be swallowed as a repeat.
        if (waiting.count(e.id) || !ApplyTouch(e)) {
            waiting.insert(e.id);
            later.push_back(e);
        } else if (TouchObserver& seen = Observer()) {
            seen(e);
        }
    };
    // A real finger (not the mouse playing touch 0) plays the mouse when asked to.
    auto fingerAsMouse = [&](const TouchEvent& e) {
        if (!s.simulateMouse || s.mouseTouchHeld)
            return;
        s.mouseDelta += e.position - s.mousePos;
        s.mousePos = e.position;
        if (e.kind == TouchEvent::Down) {
            // With two fingers the count goes 1, 2, 1, 0: pressed at the first 1, released at 0. A
            // button already held gets no second down flag.
            if (s.fingersPlayingMouse++ == 0 && !s.mouse[0]) {
                s.mouse[0] = true;
                s.mouseDown[0] = true;
            }
        } else if (e.kind != TouchEvent::Move && s.fingersPlayingMouse > 0) {
            if (--s.fingersPlayingMouse == 0 && s.mouse[0]) {
                s.mouse[0] = false;
                s.mouseUp[0] = true;
            }
        }
    };
    for (const InputEvent& ev : queue) {
        if (auto* e = std::get_if<TouchEvent>(&ev)) {
            // Asked before touch(), which creates the track for a Down and would make a new finger
            // look known.
            const bool known = FindTrack(e->id) != nullptr;
            const std::size_t putOff = later.size();
            touch(*e);
            const bool applied = later.size() == putOff;
            // Repeated downs and events of untracked fingers are consumed without effect, so they
            // must not move or press the mouse either.
            const bool counts = e->kind == TouchEvent::Down ? !known : known;
            if (applied && counts)
                fingerAsMouse(*e);
        } else if (auto* k = std::get_if<KeyEvent>(&ev)) {
            if (!ValidKey(k->key))
                continue;
            auto i = static_cast<std::size_t>(k->key);
            // A press and release in one queue set both keyDown and keyUp while key ends false;
            // keys are not put off as touches are.
            if (k->down && !s.key[i]) {
                s.keyDown[i] = true;
                if (k->key == KeyCode::Escape)
                    Cursor::EscapePressed();
            }
            if (!k->down && s.key[i])
                s.keyUp[i] = true;
            s.key[i] = k->down;
        } else if (auto* b = std::get_if<MouseButtonEvent>(&ev)) {
            if (b->button < 0 || b->button >= kMouseButtons)
                continue;
            auto i = static_cast<std::size_t>(b->button);
            if (b->down && !s.mouse[i])
                s.mouseDown[i] = true;
            if (!b->down && s.mouse[i])
                s.mouseUp[i] = true;
            s.mouse[i] = b->down;
            // Summing the steps gives the frame's whole travel: x going from 10 to 14 to 20 adds 4
            // and 6.
            s.mouseDelta += b->position - s.mousePos;
            s.mousePos = b->position;
            // A locked pointer is a look device: its button is a button, not a finger.
            const bool asTouch = s.mouseAsTouch && !(b->down && Cursor::locked());
            // Comparing with mouseTouchHeld drops the release of a press that was never a touch,
            // such as one made while locked. A pointer locked after the press still lifts its
            // finger.
            if (b->button == 0 && asTouch && b->down != s.mouseTouchHeld) {
                s.mouseTouchHeld = b->down;
                touch({.id = 0,
                       .position = b->position,
                       .kind = b->down ? TouchEvent::Down : TouchEvent::Up});
            }
        } else if (auto* m = std::get_if<MouseMoveEvent>(&ev)) {
            s.mouseDelta += m->position - s.mousePos;
            s.mousePos = m->position;
            if (s.mouseAsTouch && s.mouseTouchHeld)
                touch({.id = 0, .position = m->position, .kind = TouchEvent::Move});
        } else if (auto* w = std::get_if<MouseWheelEvent>(&ev)) {
            s.wheel += w->notches;
        } else if (auto* a = std::get_if<GamepadAxisEvent>(&ev)) {
            if (a->axis >= 0 && a->axis < kPadAxes)
                s.padAxis[static_cast<std::size_t>(a->axis)] = a->value;
        } else if (auto* g = std::get_if<GamepadButtonEvent>(&ev)) {
            if (g->button < 0 || g->button >= kPadButtons)
                continue;
            auto i = static_cast<std::size_t>(g->button);
            if (g->down && !s.pad[i])
                s.padDown[i] = true;
            s.pad[i] = g->down;
        } else if (std::holds_alternative<QuitEvent>(ev)) {
            s.quit = true;
        }
    }
    // Events that arrived while this frame was being applied go after the put-off ones.
    later.insert(later.end(), s.queue.begin(), s.queue.end());
    s.queue = std::move(later);

    s.touches.clear();
    for (auto& t : s.tracks) s.touches.push_back(t.touch);
}

void Input::Reset() {
    SD_ASSERT_MAIN_THREAD();
    // These two settings outlive the reset. The observer does too, since it is not part of State.
    bool mouseAsTouch = S().mouseAsTouch;
    bool simulateMouse = S().simulateMouse;
    S() = State{};
    S().mouseAsTouch = mouseAsTouch;
    S().simulateMouse = simulateMouse;
    Cursor::Reset();
}

int Input::touchCount() {
    SD_ASSERT_MAIN_THREAD();
    return static_cast<int>(S().touches.size());
}
// The default touch has the phase Began, so check the index against touchCount() before acting on
// the phase.
Touch Input::GetTouch(int index) {
    SD_ASSERT_MAIN_THREAD();
    const auto& t = S().touches;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(index)]
                                                            : Touch{};
}
// The same vector is refilled by BeginFrame and emptied by Reset; copy what has to outlast the
// frame.
const std::vector<Touch>& Input::touches() {
    SD_ASSERT_MAIN_THREAD();
    return S().touches;
}

void Input::SetMouseAsTouch(bool on) {
    SD_ASSERT_MAIN_THREAD();
    State& s = S();
    if (!on && s.mouseTouchHeld) {
        // The finger the mouse was playing lifts, so nothing waits for an end that never comes.
        s.mouseTouchHeld = false;
        // Queued, so it takes effect in BeginFrame. The flag is already cleared, so a button
        // release still to come adds no second lift.
        s.queue.push_back(TouchEvent{.id = 0, .position = s.mousePos, .kind = TouchEvent::Cancel});
    }
    s.mouseAsTouch = on;
}
bool Input::mouseAsTouch() {
    SD_ASSERT_MAIN_THREAD();
    return S().mouseAsTouch;
}

void Input::SetSimulateMouseWithTouches(bool on) {
    SD_ASSERT_MAIN_THREAD();
    State& s = S();
    if (!on && s.fingersPlayingMouse > 0) {
        // The pointer the fingers held lets go, so no button stays down for ever.
        s.fingersPlayingMouse = 0;
        // Done at once rather than queued: GetMouseButtonUp(0) reads true until the next
        // BeginFrame clears it.
        if (s.mouse[0]) {
            s.mouse[0] = false;
            s.mouseUp[0] = true;
        }
    }
    s.simulateMouse = on;
}
bool Input::simulateMouseWithTouches() {
    SD_ASSERT_MAIN_THREAD();
    return S().simulateMouse;
}

bool Input::GetKey(KeyCode key) {
    SD_ASSERT_MAIN_THREAD();
    return ValidKey(key) && S().key[static_cast<std::size_t>(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    SD_ASSERT_MAIN_THREAD();
    return ValidKey(key) && S().keyDown[static_cast<std::size_t>(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    SD_ASSERT_MAIN_THREAD();
    return ValidKey(key) && S().keyUp[static_cast<std::size_t>(key)];
}
bool Input::GetKey(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    return GetKey(KeyByName(name));
}
bool Input::GetKeyDown(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    return GetKeyDown(KeyByName(name));
}
bool Input::GetKeyUp(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    return GetKeyUp(KeyByName(name));
}
// Fingers that play the mouse count here too, through mouse button 0.
bool Input::anyKey() {
    SD_ASSERT_MAIN_THREAD();
    const State& s = S();
    return std::find(s.key.begin(), s.key.end(), true) != s.key.end() ||
           std::find(s.mouse.begin(), s.mouse.end(), true) != s.mouse.end();
}

bool Input::GetMouseButton(int b) {
    SD_ASSERT_MAIN_THREAD();
    return b >= 0 && b < kMouseButtons && S().mouse[static_cast<std::size_t>(b)];
}
bool Input::GetMouseButtonDown(int b) {
    SD_ASSERT_MAIN_THREAD();
    return b >= 0 && b < kMouseButtons && S().mouseDown[static_cast<std::size_t>(b)];
}
bool Input::GetMouseButtonUp(int b) {
    SD_ASSERT_MAIN_THREAD();
    return b >= 0 && b < kMouseButtons && S().mouseUp[static_cast<std::size_t>(b)];
}
Vec2 Input::mousePosition() {
    SD_ASSERT_MAIN_THREAD();
    return S().mousePos;
}

float Input::GetAxis(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    State& s = S();
    // Keys win over the stick. With neither side or both sides held the sum is 0 and the stick is
    // used: left plus right with the stick at 0.4 gives 0.4.
    auto keys = [&](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2, float stick) {
        float v = 0.0f;
        if (GetKey(neg1) || GetKey(neg2))
            v -= 1.0f;
        if (GetKey(pos1) || GetKey(pos2))
            v += 1.0f;
        if (v == 0.0f)
            v = stick;
        return std::clamp(v, -1.0f, 1.0f);
    };
    // Reads 0 while the cursor is suspended, though mousePosition() keeps following. Otherwise ten
    // pixels to the right read as 1.0.
    if (name == "Mouse X")
        return Cursor::suspended() ? 0.0f : s.mouseDelta.x * kMouseSensitivity;
    if (name == "Mouse Y")
        return Cursor::suspended() ? 0.0f : s.mouseDelta.y * kMouseSensitivity;
    if (name == "Mouse ScrollWheel")
        return s.wheel * 0.1f;
    if (name == "Horizontal")
        return keys(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D, s.padAxis[0]);
    if (name == "Vertical")
        return keys(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W, s.padAxis[1]);
    // The prefix keeps axis names apart from key names in the shared set, so a word wrong as both
    // is reported for each.
    if (s.loggedNames.insert("axis:" + std::string(name)).second)
        log::Error("Input: unknown axis '{}'", name);
    return 0.0f;
}

// The last reported value stands until another event changes it; BeginFrame does not clear it.
float Input::GetGamepadAxis(int axis) {
    SD_ASSERT_MAIN_THREAD();
    return axis >= 0 && axis < kPadAxes ? S().padAxis[static_cast<std::size_t>(axis)] : 0.0f;
}
bool Input::GetGamepadButton(int b) {
    SD_ASSERT_MAIN_THREAD();
    return b >= 0 && b < kPadButtons && S().pad[static_cast<std::size_t>(b)];
}
bool Input::GetGamepadButtonDown(int b) {
    SD_ASSERT_MAIN_THREAD();
    return b >= 0 && b < kPadButtons && S().padDown[static_cast<std::size_t>(b)];
}

// Stays true once set, until Reset.
bool Input::quitRequested() {
    SD_ASSERT_MAIN_THREAD();
    return S().quit;
}

}  // namespace sd
