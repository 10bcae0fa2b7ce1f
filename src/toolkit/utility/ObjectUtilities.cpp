/*
 * Holds small, mostly independent components that switch, spawn, destroy, tint, animate and sound
 * the object they sit on, plus one that sets the frame rate. What they share is OwnMaterial: the
 * colour and texture strip components go through it so that their changes land in a copy belonging
 * to one renderer and not in a material others use. Components are looked up once, in Start, Awake
 * or OnEnable, and the per-frame methods return early when the lookup found nothing.
 */
#include "toolkit/utility/ObjectUtilities.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/FrameRate.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "toolkit/state/SetupLine.h"

namespace sd::toolkit {

namespace {
constexpr std::string_view kOwnSuffix = " (Instance)";

// The name's ending is the only mark of a renderer's own copy, so code that renames such a
// material has to keep the suffix. The length test comes first because the subtraction would wrap
// round for a name shorter than the 11 characters of the suffix.
bool IsOwn(const Material& m) {
    return m.name.size() >= kOwnSuffix.size() &&
           std::string_view(m.name).substr(m.name.size() - kOwnSuffix.size()) == kOwnSuffix;
}
}  // namespace

// The first call replaces the slot's material with a clone; later calls see the suffix and return
// that same clone, so two components working on one slot change the same material. An empty or
// absent slot gives null.
std::shared_ptr<Material> OwnMaterial(Renderer& renderer, std::size_t slot) {
    if (slot >= renderer.sharedMaterials.size() || !renderer.sharedMaterials[slot])
        return nullptr;
    // A reference, so that the assignment below changes the renderer's slot itself.
    std::shared_ptr<Material>& m = renderer.sharedMaterials[slot];
    if (!IsOwn(*m)) {
        std::shared_ptr<Material> own = m->Clone();
        own->name = m->name + std::string(kOwnSuffix);
        m = std::move(own);
    }
    return m;
}

// Switching.

bool ObjectActiveController::Active() const {
    return gameObject()->activeSelf();
}

void ObjectActiveController::SetActive(bool value) {
    if (gameObject()->activeSelf() != value)
        gameObject()->SetActive(value);
}

// Building and destroying.

GameObject* ObjectSpawnController::Spawn(const Template* original) {
    if (!original) {
        log::Warning("ObjectSpawnController at {}: no template to spawn", gameObject()->Path());
        return nullptr;
    }
    return Instantiate(*original, transform());
}

// An empty path goes through Spawn(nullptr) to get the same warning as a missing template. The
// shared pointer keeps the loaded template alive until Spawn has returned.
void ObjectSpawnController::SpawnPath(const std::string& path) {
    if (path.empty()) {
        Spawn(nullptr);
        return;
    }
    std::shared_ptr<Template> t = Assets::Load<Template>(path, "ObjectSpawnController.Spawn");
    Spawn(t.get());
}

void ObjectDestroyController::Destroy(Object* target) {
    if (target)
        Object::Destroy(target);
}

void ObjectDestroyController::DestroyChildren() {
    // Destruction waits for the end of the frame, so the children stay put while we walk them.
    for (int k = 0; k < transform()->childCount(); ++k)
        Object::Destroy(transform()->GetChild(k)->gameObject());
}

// Colour.

void ObjectColorVisual::Start() {
    // line_ stays null for any other kind of renderer, which is how Update chooses between line
    // colours and a material.
    renderer_ = GetComponent<Renderer>();
    line_ = dynamic_cast<LineRenderer*>(renderer_.Get());
    checked_ = false;
}

void ObjectColorVisual::Update() {
    if (LineRenderer* line = line_.Get()) {
        line->startColor = AlbedoColor;
        line->endColor = AlbedoColor;
        return;
    }
    Renderer* r = renderer_.Get();
    if (!r)
        return;
    // The slot is examined once after Start, so a bad MaterialSlot warns once and not every frame;
    // a MaterialSlot changed later is not looked at.
    if (!checked_) {
        checked_ = true;
        if (MaterialSlot < 0 || static_cast<std::size_t>(MaterialSlot) >= r->sharedMaterials.size())
            log::Warning(
                "ObjectColorVisual at {}: MaterialSlot {} is outside the renderer's {} "
                "materials",
                gameObject()->Path(), MaterialSlot, r->sharedMaterials.size());
        else
            material_ = OwnMaterial(*r, static_cast<std::size_t>(MaterialSlot));
    }
    if (Material* m = material_.get()) {
        m->color = AlbedoColor;
        m->emissionColor = EmissionColor;
        m->emissionPower = EmissionPower;
    }
}

// Motion into the animator.

void ObjectMovementAnimator::Start() {
    animator_ = GetComponent<Animator>();
    hasDamp_ = animator_ && animator_->HasParameter(DampTimeName);
    if (Transform* root = RootTransform.Get()) {
        // The position is kept in the parent's space together with that parent; FixedUpdate needs
        // the pair to rebuild a world position.
        lastPosition = root->localPosition();
        lastParent = root->parent();
    } else {
        ReportSetup(*this, "ObjectMovementAnimator", "no RootTransform");
    }
}

void ObjectMovementAnimator::FixedUpdate() {
    Transform* root = RootTransform.Get();
    if (!root)
        return;
    // The parent's present placement: a root carried by its parent has not moved by itself.
    const Vec3 previous = lastParent ? lastParent->TransformPoint(lastPosition) : lastPosition;
    // If a platform carries the root from x = 3 to x = 5, the old local position under the
    // platform's new placement is also 5, so the velocity is 0. A deltaTime of 0 keeps the last
    // velocity and avoids the division.
    if (Time::deltaTime > 0.0f)
        velocity = (root->position() - previous) / Time::deltaTime;
    lastParent = root->parent();
    lastPosition = root->localPosition();
}

void ObjectMovementAnimator::Update() {
    Transform* root = RootTransform.Get();
    Animator* a = animator_.Get();
    if (!root || !a)
        return;
    // Turned into the root's own axes, so walking forward gives the same z whichever way the root
    // faces.
    const Vec3 local = root->InverseTransformDirection(velocity);
    // The damping time is itself an animator parameter, read each frame; without it the values are
    // set undamped.
    const float damp = hasDamp_ ? a->GetFloat(DampTimeName) : 0.0f;
    a->SetFloat(VelocityXName, local.x, damp, Time::deltaTime);
    a->SetFloat(VelocityYName, local.y, damp, Time::deltaTime);
    a->SetFloat(VelocityZName, local.z, damp, Time::deltaTime);
}

// Sound variants.

void ObjectOverallAudio::Awake() {
    // The source has to be found before PlaySound, which stays silent without one.
    source_ = GetComponent<AudioSource>();
    if (PlayOnAwake && !SoundVariants.empty())
        PlaySound(0);
}

void ObjectOverallAudio::PlaySound(std::int32_t index) {
    const bool known = index >= 0 && static_cast<std::size_t>(index) < SoundVariants.size();
    if (!known || SoundVariants[static_cast<std::size_t>(index)].clips.empty()) {
        // Each bad index is remembered, so it is logged once however often it is asked for.
        if (std::find(warned_.begin(), warned_.end(), index) == warned_.end()) {
            warned_.push_back(index);
            log::Warning("ObjectOverallAudio at {}: no sound variant {} with clips",
                         gameObject()->Path(), index);
        }
        return;
    }
    AudioSource* source = source_.Get();
    if (!source)
        return;
    const auto& clips = SoundVariants[static_cast<std::size_t>(index)].clips;
    // Slow motion lowers the pitch; a paused game plays at pitch 0, which is silence.
    source->pitch = Time::timeScale();
    const auto& clip =
        clips[static_cast<std::size_t>(Random::Range(0, static_cast<int>(clips.size())))];
    if (clip)
        source->PlayOneShot(clip);
}

// Texture strip.

int MaterialOffsetAnimator::FrameCount() {
    // The result is at least 1, so callers can divide by it and take remainders.
    if (Frames >= 1)
        return Frames;
    ReportSetup(*this, "MaterialOffsetAnimator", "Frames below 1 count as 1");
    return 1;
}

// currentFrame is not reset here, so the strip goes on from the frame where it was disabled.
void MaterialOffsetAnimator::OnEnable() {
    renderer_ = GetComponent<Renderer>();
    routine_ = StartRoutine(C_Frames());
}

void MaterialOffsetAnimator::OnDisable() {
    StopRoutine(routine_);
    routine_ = {};
}

// Framerate is the wait between steps in seconds: 0.1 gives about ten steps a second.
Routine MaterialOffsetAnimator::C_Frames() {
    while (true) {
        const int frames = FrameCount();
        Renderer* r = renderer_.Get();
        if (std::shared_ptr<Material> m = r ? OwnMaterial(*r, 0) : nullptr) {
            // With 4 frames, frame 3 gives an offset of 0.75. The remainder keeps the offset below
            // 1 if Frames was lowered meanwhile: frame 5 of 4 becomes 1, so 0.25.
            const float at = static_cast<float>(currentFrame % frames) / static_cast<float>(frames);
            m->mainTextureOffset = Axis == OffsetAxis::X ? Vec2(at, 0.0f) : Vec2(0.0f, at);
        }
        // Real time: the sign keeps buzzing through slow motion. A wait of 0 or less resumes
        // next frame, so a Framerate of 0 steps once a frame.
        co_await RealSeconds(Framerate);
        // FrameCount is asked again because Frames may have changed during the wait.
        currentFrame = (currentFrame + 1) % FrameCount();
    }
}

// Frame rate.

void ApplicationFramerateController::Awake() {
    // MaxFPS is read once here; changing it later does not reach the engine through this method.
    SetTargetFrameRate(MaxFPS);
}

}  // namespace sd::toolkit
