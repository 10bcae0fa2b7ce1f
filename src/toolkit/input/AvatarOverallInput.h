#pragma once
/// AvatarOverallInput: the named virtual inputs of one controllable avatar (a character, a
/// seat, a drone), plus what the camera rig tells it (where the player looks). The avatar's
/// logic reads only these inputs. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"
#include "toolkit/input/VirtualInputComponent.h"

namespace sd::toolkit {

class AvatarOverallInput : public Behaviour {
public:
    /// Whether a player's camera rig controls this avatar.
    bool hasPlayer = false;
    Event<> OnPlayerEnter;
    Event<> OnPlayerExit;
    /// Where the camera stands (written by the camera view).
    Vec3 CameraPosition{0.0f};
    /// Where the player looks (written by the camera view).
    Quat LookRotation = math::Identity;
    /// The point looked at (written by the camera view).
    Vec3 LookPosition{0.0f};
    /// The on-screen layout shown while a player controls this avatar.
    std::shared_ptr<Template> AvatarLayoutPrefab;
    /// The avatar's inputs from the scene; names must be unique (the first of a repeated
    /// name wins).
    std::vector<InputEntry> Inputs;

    bool HasPlayer() const { return hasPlayer; }
    /// Fires OnPlayerEnter or OnPlayerExit when the value changes.
    void SetHasPlayer(bool value);

    /// Looks names up by view, so a per-step lookup builds no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using InputMap = std::unordered_map<std::string, VirtualInputRef, NameHash, std::equal_to<>>;
    /// The inputs by name, built from Inputs at the first call; later edits of Inputs are
    /// not seen.
    const InputMap& inputs();
    /// The input of that name, or null.
    VirtualInputComponent* FindInput(std::string_view name);

private:
    InputMap inputsMap_;
    bool built_ = false;
};

}  // namespace sd::toolkit
