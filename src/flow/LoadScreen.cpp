#include "flow/LoadScreen.h"

#include "platform/core/Time.h"
#include "platform/ui/Image.h"

namespace sd::flow {

LoadScreen::LoadScreen() {
    Instance = Ref<LoadScreen>(this);
}

void LoadScreen::Show(std::function<void()> whenFull) {
    gameObject()->SetActive(true);
    StartRoutine(C_FillBar(std::move(whenFull)));
}

void LoadScreen::Hide() {
    gameObject()->SetActive(false);
}

void LoadScreen::SetFill(float amount) {
    progress = amount;
    if (Image* bar = barFill.Get())
        bar->fillAmount = amount;
}

Routine LoadScreen::C_FillBar(std::function<void()> whenFull) {
    SetFill(0.0f);
    const float seconds = fakeLoadTime > 0.0f ? fakeLoadTime : 1e-6f;
    // Frame times are single floats, so fifty frames of 0.02 s sum to a hair under one
    // second; the small tolerance lets the bar be full in the frame the player expects.
    while (progress + 1e-5f < 1.0f) {
        co_await NextFrame{};
        SetFill(progress + Time::deltaTime / seconds);
    }
    if (whenFull)
        whenFull();
}

}  // namespace sd::flow
