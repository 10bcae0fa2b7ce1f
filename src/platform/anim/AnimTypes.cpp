/*
 * Makes the animation types known to the type registry and gives the asset system a loader for
 * clips and for each kind of controller. The loaders share one pattern: ReadJson turns the file
 * into a document, the controller loaders check its "type", and the class's own FromJson builds
 * the asset. A failure at any of these steps ends in a null asset.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorOverrideController.h"
#include "platform/anim/SpringBone.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/anim/StateSound.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/TypeBuilder.h"

namespace sd {
namespace {

/// Reads a JSON file for one of our loaders; a discarded document after one error line.
Json ReadJson(const std::filesystem::path& file, std::string_view path) {
    std::string text;
    if (!Assets::ReadText(file, text)) {
        log::Error("Animation asset '{}' could not be read", path);
        // A discarded value stands for an unreadable file as well as for bad JSON, so callers need
        // just the one is_discarded test and log nothing more.
        return Json::value_t::discarded;
    }
    // The `false` turns exceptions off: malformed text comes back as a discarded value instead of
    // throwing.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded())
        log::Error("Animation asset '{}': not valid JSON", path);
    return doc;
}

// Gives an empty string when the document is no object or has no string "type", so callers can
// compare the result directly. The tests run in this order because `doc["type"]` on a const
// document requires the key to exist.
std::string TypeOf(const Json& doc) {
    return doc.is_object() && doc.contains("type") && doc["type"].is_string()
               ? doc["type"].get<std::string>()
               : "";
}

}  // namespace

void RegisterAnimTypes() {
    SD_ASSERT_MAIN_THREAD();
    auto& r = TypeRegistry::Get();
    // Animator::Bind finds a state's behaviours by these registered names and accepts only types
    // that derive from StateBehaviour, so a new behaviour must be registered with that base, as
    // StateSound is.
    r.Add<StateBehaviour>("StateBehaviour");
    r.Add<StateSound, StateBehaviour>("StateSound")
        .Field("clip", &StateSound::clip)
        .Field("volume", &StateSound::volume)
        .Field("mixer", &StateSound::mixer)
        .Field("outputGroup", &StateSound::outputGroup);
    r.Add<AnimationClip>("AnimationClip");
    r.Add<RuntimeAnimatorController>("RuntimeAnimatorController");
    r.Add<AnimatorController, RuntimeAnimatorController>("AnimatorController");
    r.Add<AnimatorOverrideController, RuntimeAnimatorController>("AnimatorOverrideController");
    r.Add<Animator, Behaviour>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed);
    r.AddRecord<SpringBoneCollider>("SpringBoneCollider")
        .Field("transform", &SpringBoneCollider::transform)
        .Field("radius", &SpringBoneCollider::radius);
    r.Add<SpringBone, Behaviour>("SpringBone")
        .Field("roots", &SpringBone::roots)
        .Field("stiffness", &SpringBone::stiffness)
        .Field("damping", &SpringBone::damping)
        .Field("gravity", &SpringBone::gravity)
        .Field("radius", &SpringBone::radius)
        .Field("colliders", &SpringBone::colliders)
        .Field("exclusions", &SpringBone::exclusions);

    Assets::RegisterLoader<AnimationClip>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            Json doc = ReadJson(file, path);
            // Unlike the controller loaders, this one does not look at a "type" member.
            return doc.is_discarded() ? nullptr : AnimationClip::FromJson(doc, path);
        });
    Assets::RegisterLoader<AnimatorController>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            Json doc = ReadJson(file, path);
            if (doc.is_discarded())
                return nullptr;
            // Checked before FromJson, so an override controller's file requested as a plain
            // controller is refused with one error line instead of being read as the wrong kind.
            if (TypeOf(doc) != "AnimatorController") {
                log::Error(
                    "Animator controller '{}': the file's \"type\" is not \"AnimatorController\"",
                    path);
                return nullptr;
            }
            return AnimatorController::FromJson(doc, path);
        });
    Assets::RegisterLoader<AnimatorOverrideController>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            Json doc = ReadJson(file, path);
            if (doc.is_discarded())
                return nullptr;
            if (TypeOf(doc) != "AnimatorOverrideController") {
                log::Error(
                    "Animator override controller '{}': the file's \"type\" is not "
                    "\"AnimatorOverrideController\"",
                    path);
                return nullptr;
            }
            return AnimatorOverrideController::FromJson(doc, path);
        });
    // A field that takes either kind looks at the file's "type" and shares the typed asset.
    Assets::RegisterLoader<RuntimeAnimatorController>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            Json doc = ReadJson(file, path);
            if (doc.is_discarded())
                return nullptr;
            // This reading serves only to find the type. The typed Load gets the same path, so a
            // file marked "AnimatorOverrideController" ends up with the override loader above.
            std::string type = TypeOf(doc);
            if (type == "AnimatorController")
                return Assets::Load<AnimatorController>(path);
            if (type == "AnimatorOverrideController")
                return Assets::Load<AnimatorOverrideController>(path);
            // A file with no usable "type" also lands here and is reported with an empty name
            // between the quotes.
            log::Error("Animator controller '{}': unknown \"type\" '{}'", path, type);
            return nullptr;
        });
}

}  // namespace sd
