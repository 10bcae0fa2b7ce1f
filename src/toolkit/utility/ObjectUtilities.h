#pragma once
/// Small single-purpose components scenes drive from their event lists: switching an object on
/// and off, building and destroying objects, colouring a renderer, feeding an object's motion
/// to its animator, playing one of several sound variants, stepping through the frames of a
/// texture strip, and capping the frame rate. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd {
class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class LineRenderer;
class Material;
class Renderer;
class Template;
}  // namespace sd

namespace sd::toolkit {

/// The renderer's own copy of the material in `slot`, made on first use so that a change
/// leaves the shared material (and every other renderer using it) alone; null when the
/// renderer has no material there.
std::shared_ptr<Material> OwnMaterial(Renderer& renderer, std::size_t slot);

class ObjectActiveController : public Behaviour {
public:
    /// Whether the object itself is set active.
    bool Active() const;
    /// Sets it, only when it differs.
    void SetActive(bool value);
};

class ObjectSpawnController : public Behaviour {
public:
    /// Builds a copy of the template as a child of this object; null (with a warning)
    /// without a template.
    GameObject* Spawn(const Template* original);
    /// The same for a template asset path (what scenes bind).
    void SpawnPath(const std::string& path);
};

class ObjectDestroyController : public Behaviour {
public:
    /// Destroys an object or a component at the end of the frame.
    void Destroy(Object* target);
    /// Destroys every child object of this object.
    void DestroyChildren();
};

class ObjectColorVisual : public Behaviour {
public:
    std::int32_t MaterialSlot = 0;
    Vec4 AlbedoColor{1.0f};
    Vec4 EmissionColor{1.0f};
    float EmissionPower = 0.0f;

    void Start() override;
    void Update() override;

    void SetEmissionPower(float value) { EmissionPower = value; }

private:
    Ref<Renderer> renderer_;
    Ref<LineRenderer> line_;
    std::shared_ptr<Material> material_;
    bool checked_ = false;
};

class ObjectMovementAnimator : public Behaviour {
public:
    Ref<Transform> RootTransform;
    std::string VelocityXName = "DX";
    std::string VelocityYName = "DY";
    std::string VelocityZName = "DZ";
    std::string DampTimeName = "MovementDamp";
    Vec3 lastPosition{0.0f};
    Ref<Transform> lastParent;
    /// World units a second.
    Vec3 velocity{0.0f};

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    Ref<Animator> animator_;
    bool hasDamp_ = false;
};

class ObjectOverallAudio : public Behaviour {
public:
    struct SoundVariant {
        std::vector<std::shared_ptr<AudioClip>> clips;
        int Length() const { return static_cast<int>(clips.size()); }
    };

    bool PlayOnAwake = false;
    std::vector<SoundVariant> SoundVariants;

    void Awake() override;
    /// Plays a clip of the variant drawn at random, over whatever plays, at the game's time
    /// scale as pitch.
    void PlaySound(std::int32_t index);

private:
    Ref<AudioSource> source_;
    std::vector<std::int32_t> warned_;
};

enum class OffsetAxis { X = 0, Y = 1 };

class MaterialOffsetAnimator : public Behaviour {
public:
    std::int32_t Frames = 5;
    /// Real seconds a frame.
    float Framerate = 0.1f;
    OffsetAxis Axis = OffsetAxis::Y;
    std::int32_t currentFrame = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine C_Frames();
    int FrameCount();
    Ref<Renderer> renderer_;
    RoutineHandle routine_;
};

class ApplicationFramerateController : public Behaviour {
public:
    std::int32_t MaxFPS = 30;
    void Awake() override;
};

}  // namespace sd::toolkit
