#pragma once
/// TutorLevel: the tutorial level's prompts. A prompt with one coloured word and a short
/// looping clip ask the player to move, to jump and to attack; the fighters move it on
/// through `LevelTutorial`, and it ends when the bot is down. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "combat/LevelHooks.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd {
class Text;
class VideoClip;
class VideoPlayer;
}  // namespace sd

namespace sd::flow {
class AudioHelper;
}

namespace sd::meta {

const char* TutorLevelStepName(combat::TutorLevelStep step);

class TutorLevel : public combat::LevelTutorial {
public:
    TutorLevel();
    static inline Ref<TutorLevel> Instance;

    /// Clip i belongs to step i; entries may be absent.
    std::vector<std::shared_ptr<VideoClip>> clips;
    Vec4 mainWordColor{1.0f, 0.0f, 0.0f, 1.0f};
    Ref<Text> tutorText;
    Ref<VideoPlayer> videoPlayer;
    /// Played when a later step begins; may be absent.
    Ref<flow::AudioHelper> stepSound;
    combat::TutorLevelStep Step = combat::TutorLevelStep::Move;
    /// The opening mark-up of the coloured word, built when the tutorial wakes.
    std::string colorStr;

    combat::TutorLevelStep CurrentStep() const override { return Step; }
    void NextStep(combat::TutorLevelStep step) override;

    /// "<color=#RRGGBB>" of a colour, each channel clamped to 0..1.
    static std::string ColorMarkup(const Vec4& color);

    void Awake() override;
    void Start() override;

private:
    void ShowClip(combat::TutorLevelStep step);
};

}  // namespace sd::meta
