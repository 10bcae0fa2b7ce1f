#pragma once
/// The content scenes that are not numbered levels; the member names are the scene names.

#include <string>

namespace sd::flow {

enum class ExtraLevel : int { HUB = 0, TutorLevel = 1 };

/// The scene name of an extra level ("HUB", "TutorLevel").
inline std::string SceneName(ExtraLevel level) {
    return level == ExtraLevel::HUB ? "HUB" : "TutorLevel";
}

}  // namespace sd::flow
