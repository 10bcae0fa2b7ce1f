#pragma once
/// The level screens and tutorials live in meta, a layer above combat. The fighters reach
/// them only through these bases: each derived screen publishes its hook's `Instance` when it
/// publishes its own, and the Ref reads empty once the screen is gone, so every use tests it.
/// Main thread only.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd::combat {

/// The end-of-fight screen (`EndUI`).
class EndScreen : public Behaviour {
public:
    static inline Ref<EndScreen> Instance;
    /// True once the screen has shown a result in this scene.
    virtual bool Showed() const = 0;
    /// Shows the win or loss; a second call in the same scene does nothing.
    virtual void Show(bool win) = 0;
};

/// The level screen's hint (`GameUI`): the figure-eight picture shown until the first move.
class LevelHint : public Behaviour {
public:
    static inline Ref<LevelHint> Instance;
    /// Deactivates the hint picture (`EightImage`).
    virtual void HideHint() = 0;
};

/// The level's stage bar (`ProgBarScript`): one stage per bot down.
class StageBar : public Behaviour {
public:
    static inline Ref<StageBar> Instance;
    virtual void NextStage() = 0;
};

/// The steps of the first-level tutorial.
enum class TutorLevelStep { Move = 0, Jump = 1, AttackBot = 2, End = 3 };

/// The first-level tutorial (`TutorLevel`).
class LevelTutorial : public Behaviour {
public:
    static inline Ref<LevelTutorial> Instance;
    virtual TutorLevelStep CurrentStep() const = 0;
    virtual void NextStep(TutorLevelStep step) = 0;
};

/// The tutorials' pointing hand (`TutorHand`).
class PointingHand : public Behaviour {
public:
    static inline Ref<PointingHand> Instance;
    virtual void Hide() = 0;
};

}  // namespace sd::combat
