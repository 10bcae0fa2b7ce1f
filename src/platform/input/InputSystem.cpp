/*
 * Moves device input into the frame loop: OnInput first lets the backend queue its events, then
 * BeginFrame applies them. The SDL backend drains SDL's event queue, turns positions into drawable
 * pixels with Y up, gives fingers small ids and passes the results to Input::Inject; focus changes
 * go to Cursor instead. After the drain it hands Cursor's wishes back to SDL. The headless backend
 * queues nothing.
 */
#include "platform/input/InputSystem.h"

#include <SDL.h>

#include <map>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/input/Cursor.h"
#include "platform/input/Input.h"

namespace sd {
namespace {

// Headless runs and tests: only injected events arrive.
class NullBackend final : public InputSystem::Backend {
public:
    void Poll() override {}
};

// Letters and digits go by the symbol the layout gives the key, the rest by physical position. The
// offsets need KeyCode's A to Z, Alpha0 to Alpha9 and F1 to F12 to be consecutive: SDLK_c is 2
// past SDLK_a and becomes A + 2.
KeyCode FromSdl(const SDL_Keysym& k) {
    if (k.sym >= SDLK_a && k.sym <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k.sym - SDLK_a));
    if (k.sym >= SDLK_0 && k.sym <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k.sym - SDLK_0));
    if (k.scancode >= SDL_SCANCODE_F1 && k.scancode <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k.scancode - SDL_SCANCODE_F1));
    switch (k.scancode) {
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
        // Android's back button arrives as this scancode, so it acts as Escape.
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_DELETE:
            return KeyCode::Delete;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_MINUS:
            return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS:
            return KeyCode::Equals;
        case SDL_SCANCODE_COMMA:
            return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD:
            return KeyCode::Period;
        case SDL_SCANCODE_SLASH:
            return KeyCode::Slash;
        default:
            return KeyCode::None;
    }
}

class SdlBackend final : public InputSystem::Backend {
public:
    SdlBackend() {
        // Touch and mouse stay apart: the input layer itself turns the mouse into touch 0.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        // A failure here does not stop keys, mouse or touch, so it is only a warning.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            log::Warning("Input: no gamepad support: {}", SDL_GetError());
    }
    ~SdlBackend() override {
        // Pads have to be closed while the controller subsystem is still up.
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    void Poll() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e);
        // Runs after the drain, so a focus change in this batch counts at once. BeginFrame reports
        // Escape to Cursor later in the frame, so what that changes reaches SDL on the next Poll.
        ApplyCursor();
    }

private:
    // Hands the game's cursor wishes to SDL when they change.
    void ApplyCursor() {
        const bool relative = Cursor::locked();
        const bool grab = Cursor::lockState() == CursorLockMode::Confined && !Cursor::suspended();
        const bool show = Cursor::visible() && !relative;
        if (relative != relative_) {
            relative_ = relative;
            SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
        }
        if (grab != grab_) {
            grab_ = grab;
            if (SDL_Window* w = SDL_GL_GetCurrentWindow())
                SDL_SetWindowGrab(w, grab ? SDL_TRUE : SDL_FALSE);
        }
        if (show != shown_) {
            shown_ = show;
            SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        }
    }
    // What SDL was last told. The starting values match SDL's own defaults, so nothing is sent
    // until a wish differs.
    bool relative_ = false;
    bool grab_ = false;
    bool shown_ = true;
    Vec2 lockedPointer_{0.0f};  // where the pointer would be, moved by relative motion

    // Window points to drawable pixels with the origin at the bottom-left.
    Vec2 ToPixels(Uint32 windowId, float x, float y, bool normalised) {
        // An id of 0 or of an unknown window falls back to the current GL window; with no window
        // the sizes stay 1 by 1.
        SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : SDL_GL_GetCurrentWindow();
        if (!w)
            w = SDL_GL_GetCurrentWindow();
        int ww = 1, wh = 1, dw = 1, dh = 1;
        if (w) {
            SDL_GetWindowSize(w, &ww, &wh);
            SDL_GL_GetDrawableSize(w, &dw, &dh);
        }
        // Finger positions come as 0..1 of the window: (0.25, 0.25) on a 1600 by 1200 drawable
        // gives (400, 900).
        if (normalised)
            return {x * static_cast<float>(dw),
                    static_cast<float>(dh) - y * static_cast<float>(dh)};
        // With a window of 800 by 600 points over 1600 by 1200 pixels the scale is 2, so (100, 50)
        // gives (200, 1100). The max avoids dividing by a zero window size.
        float sx = static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
        float sy = static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
        return {x * sx, static_cast<float>(dh) - y * sy};
    }

    // Maps SDL's finger ids to the smallest free number, kept until the finger lifts. An unknown
    // finger gives -1 unless create is set.
    int FingerSlot(SDL_FingerID f, bool create) {
        if (auto it = fingers_.find(f); it != fingers_.end())
            return it->second;
        if (!create)
            return -1;
        int slot = 0;
        // Tries 0, 1, 2 and so on against the slots in use: with 0 and 2 taken it stops at 1. The
        // break comes before ++slot, so slot is the free one.
        for (bool taken = true; taken; ++slot) {
            taken = false;
            for (auto& [k, v] : fingers_) taken = taken || v == slot;
            if (!taken)
                break;
        }
        fingers_[f] = slot;
        return slot;
    }

    void Translate(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                Input::Inject(QuitEvent{});
                break;
            case SDL_WINDOWEVENT:
                // A lock lets go while the player is in another window.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    Cursor::SetFocus(false);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    Cursor::SetFocus(true);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Held keys repeat their down event; one arriving after Input::Reset would look
                // like a new press.
                if (e.key.repeat)
                    break;
                if (KeyCode k = FromSdl(e.key.keysym); k != KeyCode::None)
                    Input::Inject(KeyEvent{.key = k, .down = e.type == SDL_KEYDOWN});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID)
                    break;
                // SDL numbers middle before right, Input the other way round; other buttons give
                // -1 and are dropped.
                int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                        : e.button.button == SDL_BUTTON_RIGHT  ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : -1;
                if (b < 0)
                    break;
                Input::Inject(MouseButtonEvent{
                    .button = b,
                    .down = e.type == SDL_MOUSEBUTTONDOWN,
                    .position = ToPixels(e.button.windowID, static_cast<float>(e.button.x),
                                         static_cast<float>(e.button.y), false)});
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID)
                    break;
                // relative_ is the mode SDL was last put in, so it, not Cursor, decides how to
                // read the event.
                if (relative_) {
                    // The pointer stands still while locked; its motion is what counts.
                    Vec2 rel = ToPixels(e.motion.windowID, static_cast<float>(e.motion.xrel), 0.0f,
                                        false) -
                               ToPixels(e.motion.windowID, 0.0f, 0.0f, false);
                    // Subtracting the converted origin removes the height offset and leaves scaled
                    // motion: yrel 5 at scale 2 gives -10, since Y points up.
                    Vec2 relY = ToPixels(e.motion.windowID, 0.0f, static_cast<float>(e.motion.yrel),
                                         false) -
                                ToPixels(e.motion.windowID, 0.0f, 0.0f, false);
                    // Input derives movement from successive positions, so relative motion is
                    // summed into a virtual pointer, which may run past the window's edges.
                    lockedPointer_ += Vec2(rel.x, relY.y);
                    Input::Inject(MouseMoveEvent{.position = lockedPointer_});
                    break;
                }
                // Kept in step with the real pointer, so the first motion after a lock continues
                // from there without a jump.
                lockedPointer_ = ToPixels(e.motion.windowID, static_cast<float>(e.motion.x),
                                          static_cast<float>(e.motion.y), false);
                Input::Inject(MouseMoveEvent{
                    .position = ToPixels(e.motion.windowID, static_cast<float>(e.motion.x),
                                         static_cast<float>(e.motion.y), false)});
                break;
            case SDL_MOUSEWHEEL:
                Input::Inject(MouseWheelEvent{.notches = e.wheel.preciseY});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Only a down may claim a slot; a motion or lift of an unknown finger gets -1 and
                // is dropped.
                int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (slot < 0)
                    break;
                auto kind = e.type == SDL_FINGERDOWN ? TouchEvent::Down
                            : e.type == SDL_FINGERUP ? TouchEvent::Up
                                                     : TouchEvent::Move;
                Input::Inject(TouchEvent{
                    .id = slot,
                    .position = ToPixels(e.tfinger.windowID, e.tfinger.x, e.tfinger.y, true),
                    .kind = kind});
                // The slot is free from here on. If a new finger takes it in the same Poll,
                // BeginFrame puts its Down off until the lifted touch has been shown.
                if (e.type == SDL_FINGERUP)
                    fingers_.erase(e.tfinger.fingerId);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // The which field is a device index here but an instance id in the removed event,
                // so the map is keyed by instance id.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                    pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                    SDL_GameControllerClose(it->second);
                    pads_.erase(it);
                }
                break;
            case SDL_CONTROLLERAXISMOTION: {
                float v = static_cast<float>(e.caxis.value) / 32767.0f;
                int axis = e.caxis.axis;
                // Sticks read Y up, as every other axis of the game does.
                if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY)
                    v = -v;
                // The raw range is -32768 to 32767, so the lowest value divides to just under -1
                // and is clamped. The pad's id is not passed on, so several pads share one state.
                Input::Inject(GamepadAxisEvent{.axis = axis, .value = std::clamp(v, -1.0f, 1.0f)});
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                // SDL's numbering is the one GamepadButtonEvent lists; buttons past 14 are
                // discarded by BeginFrame's range check.
                Input::Inject(GamepadButtonEvent{.button = e.cbutton.button,
                                                 .down = e.type == SDL_CONTROLLERBUTTONDOWN});
                break;
            default:
                break;
        }
    }

    std::map<SDL_FingerID, int> fingers_;
    // Opened pads by instance id, owned here: closed on removal or in the destructor.
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace

InputSystem::InputSystem(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
InputSystem::~InputSystem() = default;

std::unique_ptr<InputSystem> InputSystem::Create(bool sdl) {
    SD_ASSERT_MAIN_THREAD();
    std::unique_ptr<Backend> b;
    if (sdl)
        b = std::make_unique<SdlBackend>();
    else
        b = std::make_unique<NullBackend>();
    // make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<InputSystem>(new InputSystem(std::move(b)));
}

void InputSystem::OnInput() {
    // Polling first lets events count in the frame that reads them; the other order would delay
    // them by one.
    backend_->Poll();
    Input::BeginFrame();
}

void RegisterInputTypes() {
    SD_ASSERT_MAIN_THREAD();
}

}  // namespace sd
