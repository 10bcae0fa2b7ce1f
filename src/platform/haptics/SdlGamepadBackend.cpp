#include "platform/haptics/SdlGamepadBackend.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

#include <algorithm>

#include <SDL.h>

namespace sd {
namespace {

struct Rumble {
    Uint16 lowMotor;   // the heavy, slow motor
    Uint16 highMotor;  // the light, fast motor
    Uint32 milliseconds;
};

// A gamepad rumble takes one strength pair and a length, so the warning is told apart from
// the tap by weight and length rather than by a rhythm that would need a timer.
Rumble RumbleFor(HapticPulse pulse) {
    switch (pulse) {
        case HapticPulse::LightImpact:
            return {0x0000, 0x6000, 40};
        case HapticPulse::Warning:
            return {0xC000, 0xC000, 300};
    }
    return {0, 0, 0};
}

SDL_GameController* AsController(void* p) {
    return static_cast<SDL_GameController*>(p);
}

}  // namespace

SdlGamepadBackend::SdlGamepadBackend() {
    SD_ASSERT_MAIN_THREAD();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
        ready_ = true;
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::Warning("Haptics: no gamepad support ({}); vibration plays nowhere", SDL_GetError());
        return;
    }
    ready_ = true;
    ownsSubsystem_ = true;
}

SdlGamepadBackend::~SdlGamepadBackend() {
    if (gamepad_)
        SDL_GameControllerClose(AsController(gamepad_));
    if (ownsSubsystem_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void* SdlGamepadBackend::FindGamepad() {
    if (gamepad_ && SDL_GameControllerGetAttached(AsController(gamepad_)))
        return gamepad_;
    if (gamepad_) {
        SDL_GameControllerClose(AsController(gamepad_));  // unplugged since last time
        gamepad_ = nullptr;
    }
    // Pick up pads plugged in since the last pulse even when nobody pumps events (headless).
    SDL_JoystickUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i))
            continue;
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
            gamepad_ = pad;
            break;
        }
    }
    return gamepad_;
}

void SdlGamepadBackend::Play(HapticPulse pulse) {
    SD_ASSERT_MAIN_THREAD();
    if (!ready_)
        return;
    void* pad = FindGamepad();
    if (!pad)
        return;  // no gamepad: nothing to feel, nothing to say
    Rumble r = RumbleFor(pulse);
    // A pad without motors refuses; that is its nature, not a fault worth a log line.
    SDL_GameControllerRumble(AsController(pad), r.lowMotor, r.highMotor, r.milliseconds);
}

}  // namespace sd

namespace sd {

void SdlGamepadBackend::RumbleOn(std::int64_t milliseconds) {
    if (!ready_ || milliseconds <= 0)
        return;
    if (void* pad = FindGamepad()) {
        const auto ms = static_cast<Uint32>(std::min<std::int64_t>(milliseconds, 60000));
        SDL_GameControllerRumble(AsController(pad), 0x8000, 0x8000, ms);
    }
}

void SdlGamepadBackend::Vibrate(std::int64_t milliseconds) {
    SD_ASSERT_MAIN_THREAD();
    pattern_.Stop();  // a new vibration replaces a pattern under way, as on a phone
    RumbleOn(milliseconds);
}

void SdlGamepadBackend::Vibrate(std::span<const std::int64_t> pattern, std::int32_t repeat) {
    SD_ASSERT_MAIN_THREAD();
    // A pad takes one length per rumble: the pattern's "on" spans are played in turn.
    pattern_.Start(pattern, repeat);
    if (auto on = pattern_.Advance(0.0))
        RumbleOn(*on);
}

void SdlGamepadBackend::Advance(double seconds) {
    SD_ASSERT_MAIN_THREAD();
    if (!pattern_.Playing())
        return;
    if (auto on = pattern_.Advance(seconds * 1000.0))
        RumbleOn(*on);
}

void SdlGamepadBackend::Cancel() {
    SD_ASSERT_MAIN_THREAD();
    pattern_.Stop();
    if (!ready_)
        return;
    if (void* pad = FindGamepad())
        SDL_GameControllerRumble(AsController(pad), 0, 0, 0);
}

}  // namespace sd
