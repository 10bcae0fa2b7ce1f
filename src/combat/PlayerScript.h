#pragma once
/// PlayerScript: the fighter the person holding the phone steers. It reads the joystick every
/// frame (horizontal walks along the line, vertical jumps), attacks when the finger leaves the
/// joystick, picks the nearest living bot as its opponent and wakes it, drives the first
/// level's tutorial, rebuilds itself from the equipped body, and tells the end screen of its
/// death. In the hub the same figure stands still as a display model.
///
/// The level and the hub reach it through `flow::PlayerHooks`, which the player made last
/// fills when it is constructed. Main thread only.

#include <cstdint>

#include "combat/CharacterScript.h"
#include "platform/core/Event.h"

namespace sd::combat {

class PlayerScript : public CharacterScript {
public:
    PlayerScript();

    /// The current player: set when constructed (a copy from a template at once) and again
    /// before its first frame.
    static inline Ref<PlayerScript> Instance;

    /// Makes the nearest living bot the opponent and wakes it.
    void BiteClosestEnemy();
    /// Replaces this player by a fresh copy of the equipped body's template.
    void ReInitPlayer();

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void Move(Vec3 direction) override;
    void Jump() override;
    void Die() override;

private:
    Routine C_BiteDelay();
    /// True while the first level's tutorial runs.
    static bool TutorialRuns();

    ListenerId attackListener_ = 0;
    bool replaced_ = false;  // ReInitPlayer has made this player's successor
};

}  // namespace sd::combat
