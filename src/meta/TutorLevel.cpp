/*
 * Leads the player through the tutorial by swapping a text prompt and a looping clip on each call
 * to NextStep, and records in the save whether the tutorial is done. Awake builds the colour
 * mark-up the prompts use, Start clears the saved flag and enters the first step, and later steps
 * can arrive through the LevelTutorial instance set in the constructor. Text, video player and
 * sound are each checked before use, so the steps advance without them too.
 */
#include "meta/TutorLevel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "combat/PlayerScript.h"
#include "flow/AudioHelper.h"
#include "meta/EndUI.h"
#include "persistence/SLS.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"

namespace sd::meta {
namespace {
using combat::TutorLevelStep;
using persistence::SLS;

// Scales a channel to 0 to 255 so that it fits two hex digits: 0.5 gives 127.5, which rounds to
// 128 and prints as 80.
int Channel(float c) {
    if (!(c > 0.0f))  // below 0, or not a number
        return 0;
    return static_cast<int>(std::lround(std::min(c, 1.0f) * 255.0f));
}
}  // namespace

const char* TutorLevelStepName(TutorLevelStep step) {
    switch (step) {
        case TutorLevelStep::Move:
            return "Move";
        case TutorLevelStep::Jump:
            return "Jump";
        case TutorLevelStep::AttackBot:
            return "AttackBot";
        case TutorLevelStep::End:
            return "End";
    }
    return "?";
}

TutorLevel::TutorLevel() {
    Instance = Ref<TutorLevel>(this);
    combat::LevelTutorial::Instance = Ref<combat::LevelTutorial>(this);
}

std::string TutorLevel::ColorMarkup(const Vec4& color) {
    return fmt::format("<color=#{:02X}{:02X}{:02X}>", Channel(color.x), Channel(color.y),
                       Channel(color.z));
}

void TutorLevel::Awake() {
    // Checks red, green and blue but not alpha, which the mark-up leaves out. The negated test
    // also catches a value that is not a number, and the loop stops at the first bad channel, so
    // one colour logs one line.
    for (int i = 0; i < 3; ++i) {
        const float c = mainWordColor[i];
        if (!(c >= 0.0f && c <= 1.0f)) {
            log::Error("TutorLevel {}: mainWordColor channel {} is {}, outside 0..1; clamped",
                       gameObject()->Path(), i, c);
            break;
        }
    }
    colorStr = ColorMarkup(mainWordColor);
}

void TutorLevel::Start() {
    SLS::Data().IsGameTutorDone.Value(false);
    NextStep(TutorLevelStep::Move);
}

void TutorLevel::ShowClip(TutorLevelStep step) {
    VideoPlayer* player = videoPlayer.Get();
    if (!player)
        return;
    const auto at = static_cast<std::size_t>(step);
    // A step past the end of the list counts as having no clip.
    std::shared_ptr<VideoClip> clip = at < clips.size() ? clips[at] : nullptr;
    if (!clip) {
        // A tutorial authored without clips just has no panel; a gap in its list is a fault.
        if (step != TutorLevelStep::End && !clips.empty())
            log::Error("TutorLevel {}: no readable clip for step {}; the clip panel hides",
                       gameObject()->Path(), TutorLevelStepName(step));
        player->gameObject()->SetActive(false);
        return;
    }
    player->gameObject()->SetActive(true);
    player->clip = std::move(clip);
    player->isLooping = true;
    player->Play();
}

void TutorLevel::NextStep(TutorLevelStep step) {
    // Set first, so CurrentStep already gives the new step to code called from here on.
    Step = step;
    log::Info("TutorLevel: {}", TutorLevelStepName(step));
    ShowClip(step);
    if (step != TutorLevelStep::Move)
        if (flow::AudioHelper* sound = stepSound.Get())
            sound->Play();
    Text* prompt = tutorText.Get();
    // Colours the second part alone: colorStr opens the tag and the format string closes it.
    const auto say = [&](const char* before, const char* word) {
        if (prompt)
            prompt->text = fmt::format("{}{}{}</color>", before, colorStr, word);
    };
    switch (step) {
        case TutorLevelStep::Move:
            say("Use Joystick\nto ", "MOVE");
            return;
        case TutorLevelStep::Jump:
            say("Use Joystick\nto ", "JUMP");
            return;
        case TutorLevelStep::AttackBot:
            if (combat::PlayerScript* player = combat::PlayerScript::Instance.Get())
                player->BiteClosestEnemy();
            say("Stop moving\nfor ", "ATTACK");
            return;
        case TutorLevelStep::End: {
            if (prompt)
                prompt->gameObject()->SetActive(false);
            // The fight goes on behind a lost fight's end screen, so the bot may still fall
            // after the player. Marking the tutorial done then would send the next play to a
            // level 0 that does not exist; the tutorial plays again instead.
            const EndUI* end = EndUI::Instance.Get();
            // With no end screen, or one that is not shown or shows a win, the fight does not
            // count as lost and the flag is written.
            const bool lost = end && end->showed && !end->win;
            if (!lost)
                SLS::Data().IsGameTutorDone.Value(true);
            return;
        }
    }
}

}  // namespace sd::meta
