#pragma once
/// LoadScreen: the screen shown while one content scene replaces another. Its bar fills over
/// `fakeLoadTime` seconds of frames, then the real load is asked for; the screen stays up
/// until the new scene has loaded. Main thread only.

#include <functional>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace sd {
class Image;
}

namespace sd::flow {

class LoadScreen : public Behaviour {
public:
    LoadScreen();
    /// The live load screen, or empty.
    static inline Ref<LoadScreen> Instance;

    /// Seconds of frames the bar takes to fill.
    float fakeLoadTime = 1.0f;
    /// The bar whose fill amount (0 to 1) shows the progress.
    Ref<Image> barFill;
    /// Progress of the bar, 0 to 1.
    float progress = 0.0f;

    /// Shows the screen and fills the bar; runs `whenFull` once when it is full.
    void Show(std::function<void()> whenFull);
    /// Hides the screen.
    void Hide();
    /// The bar filling routine.
    Routine C_FillBar(std::function<void()> whenFull);

private:
    void SetFill(float amount);
};

}  // namespace sd::flow
