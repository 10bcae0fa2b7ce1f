/*
 * Makes the object utility components known to the type registry: one function walks through them
 * and gives each a name string, its base class and the fields and methods reachable by name. The
 * strings are a contract with whatever looks members up by name, so renaming a C++ member is
 * harmless here while changing a string is not.
 */
#include "toolkit/utility/UtilityTypes.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeBuilder.h"
#include "toolkit/state/LinkProperties.h"
#include "toolkit/utility/ObjectUtilities.h"

namespace sd::toolkit {

void RegisterUtilityToolkitTypes() {
    static bool done = false;
    // A second call returns here, so no type is added twice. The flag is set before the first Add,
    // which also stops a call made during registration.
    if (done)
        return;
    done = true;
    auto& r = TypeRegistry::Get();

    r.Add<ObjectActiveController, Behaviour>("ObjectActiveController")
        .Method("SetActive", &ObjectActiveController::SetActive);
    // Active is a getter and setter pair rather than a data member, so it goes to LinkProperties
    // instead of a Field.
    LinkProperties::Add("Active", &ObjectActiveController::Active,
                        &ObjectActiveController::SetActive);

    // The name "Spawn" leads to SpawnPath, which takes an asset path; the C++ Spawn takes a
    // Template pointer and is not registered.
    r.Add<ObjectSpawnController, Behaviour>("ObjectSpawnController")
        .Method("Spawn", &ObjectSpawnController::SpawnPath);
    r.Add<ObjectDestroyController, Behaviour>("ObjectDestroyController")
        .Method("DestroyChildren", &ObjectDestroyController::DestroyChildren);

    r.Add<ObjectColorVisual, Behaviour>("ObjectColorVisual")
        .Field("MaterialSlot", &ObjectColorVisual::MaterialSlot)
        .Field("AlbedoColor", &ObjectColorVisual::AlbedoColor)
        .Field("EmissionColor", &ObjectColorVisual::EmissionColor)
        .Field("EmissionPower", &ObjectColorVisual::EmissionPower)
        .Method("SetEmissionPower", &ObjectColorVisual::SetEmissionPower);

    using Move = ObjectMovementAnimator;
    r.Add<Move, Behaviour>("ObjectMovementAnimator")
        .Field("RootTransform", &Move::RootTransform)
        .Field("VelocityXName", &Move::VelocityXName)
        .Field("VelocityYName", &Move::VelocityYName)
        .Field("VelocityZName", &Move::VelocityZName)
        .Field("DampTimeName", &Move::DampTimeName)
        .Field("velocity", &Move::velocity)
        .ReadOnlyField(true);

    using Audio = ObjectOverallAudio;
    r.AddRecord<Audio::SoundVariant>("ObjectOverallAudio.SoundVariant")
        .Field("clips", &Audio::SoundVariant::clips);
    r.Add<Audio, Behaviour>("ObjectOverallAudio")
        .Field("PlayOnAwake", &Audio::PlayOnAwake)
        .Field("SoundVariants", &Audio::SoundVariants)
        .Method("PlaySound", &Audio::PlaySound);

    // The numbers must match the enumerators of OffsetAxis.
    r.AddEnum<OffsetAxis>("OffsetAxis", {{"X", 0}, {"Y", 1}});
    using Strip = MaterialOffsetAnimator;
    r.Add<Strip, Behaviour>("MaterialOffsetAnimator")
        .Field("Frames", &Strip::Frames)
        .Field("Framerate", &Strip::Framerate)
        .Field("Axis", &Strip::Axis)
        .Field("currentFrame", &Strip::currentFrame)
        .ReadOnlyField(true);

    r.Add<ApplicationFramerateController, Behaviour>("ApplicationFramerateController")
        .Field("MaxFPS", &ApplicationFramerateController::MaxFPS);
}

}  // namespace sd::toolkit
