#pragma once
/// ToolkitPhysicsDemo: the training hall of the "ToolkitPhysics" scene. At creation it builds
/// the "Dummy" (a 15-bone skinned figure in two levels of detail with an animated skeleton, a
/// ragdoll copy, breakable limbs and fragment boxes), a spark gun, an orb with teleport
/// rings drawn between physics steps, a lava strip, an impulse pad, crates with health (one
/// riding a lift), a ball that sounds the ice, rubber and wood tiles it rolls onto and health
/// bars over the dummy and the crates, and wires the toolkit's components and the hall's
/// sounds (toolkit/*.wav) together. Keys: F fires a burst at the chest, the left mouse button one
/// where it points, G a shot at the right forearm, L lets the dummy go limp, 1 to 6 cut the head
/// and limbs, T teleports the orb, Z slows time, X puts it back. Main thread only.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd {
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace sd

namespace sd::toolkit {

class CharacterRagdollPhysics;
class RagdollDismembermentVisual;
class ObjectTeleportableController;
class WorldTimeController;
class ObjectOverallAudio;

class ToolkitPhysicsDemo : public Behaviour {
public:
    void Awake() override;
    void Update() override;

private:
    void BuildDummy();
    void BuildGun();
    void BuildOrb();
    void BuildYard();
    void BuildBars();
    void Fire(const std::string& bone, int sparks);
    void FireAtPointer();
    void GoLimp();

    Ref<GameObject> dummy_;
    Ref<CharacterRagdollPhysics> ragdoll_;
    Ref<RagdollDismembermentVisual> visual_;
    Ref<ParticleSystem> gun_;
    Ref<ObjectTeleportableController> orb_;
    Ref<WorldTimeController> clock_;
    Ref<ObjectOverallAudio> zap_;
    Ref<ObjectOverallAudio> limpSound_;
    // What carries a health bar besides the dummy: the crates.
    std::vector<Ref<Transform>> measured_;
};

}  // namespace sd::toolkit
