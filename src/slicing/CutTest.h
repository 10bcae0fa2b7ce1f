#pragma once
/// The cut test scene's pieces: a fighter built in code stands on a dark floor and the player
/// cuts it with strokes across the screen.
///
/// - CutTestVictim: the fighter; its death stops its animator and its secondary motion.
/// - CutTestSaber: the saber in its hand, with the default saber's look.
/// - CutTestFighter: builds fresh fighters on its spot; the scene names the fighter's own
///   component type and the saber template it holds, and the stand-ins above fill in for
///   either when the scene leaves it out.
/// - CutTestScript: strokes to cut planes, the trail, sparks and sounds, the camera, the
///   keys and the labels, and the run's log lines.
///
/// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "platform/render/Material.h"
#include "slicing/SliceVictim.h"
#include "slicing/SliceWeapon.h"
#include "slicing/TestFighterBuilder.h"

namespace sd {
class Animator;
class AudioClip;
class AudioSource;
class Button;
class Camera;
class LineRenderer;
class ParticleSystem;
class Text;
}  // namespace sd

namespace sd::slicing {

class CutTestVictim : public SliceVictim {
public:
    /// The fighter's animator; may be empty (the code-built fighter has none).
    Ref<Animator> animator;

    void Die() override;
};

class CutTestSaber : public SliceWeapon {
public:
    /// Blade length, units.
    float bladeLength = 0.9f;
    /// The blade's glow (the default saber is azure).
    Vec4 bladeColor{0.25f, 0.75f, 1.0f, 1.0f};

    void Awake() override;
};

class CutTestFighter : public Behaviour {
public:
    /// About this many triangles in each fighter's body.
    int triangles = 10000;
    /// The body's skin.
    std::shared_ptr<Material> bodyMaterial;
    /// The cut faces' glowing burn.
    std::shared_ptr<Material> capMaterial;
    /// The registered name of the fighter's component, a kind of SliceVictim (the game's
    /// "CharacterScript"); empty for CutTestVictim. It is linked, where it has the fields, to
    /// its "slicer", "handSlot", "leftHandSlot" and "Lightsaber".
    std::string victimType;
    /// The saber held in the right hand, a template whose root carries a SliceWeapon; empty
    /// for CutTestSaber. Its "Owner" is linked to the fighter, so it never cuts its holder.
    std::shared_ptr<Template> saber;

    /// A fresh fighter on this object's spot, facing the way it faces.
    TestFighter Spawn();
};

class CutTestScript : public Behaviour {
public:
    /// Builds the fighters.
    Ref<CutTestFighter> fighterSpot;
    /// "Drag across the fighter to cut", the keys, the running figures.
    Ref<Text> hintText;
    Ref<Text> controlsText;
    Ref<Text> statsText;
    /// "NewFighterBtn": a fresh fighter.
    Ref<Button> newFighterButton;
    /// The stroke's trail, white to cyan.
    Ref<LineRenderer> trail;
    /// Orange sparks where a cut lands.
    Ref<ParticleSystem> sparks;
    /// Plays the swing and sizzle sounds.
    Ref<AudioSource> sounds;
    /// Shorter than this on screen, in pixels, a stroke is a click.
    float clickPixels = 12.0f;
    /// Seconds between cuts of a dead fighter's pieces.
    float pieceCutDelay = 1.0f;

    /// Throws the fighter and its cut-off pieces away and stands up a fresh one.
    void NewFighter();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Stroke(Vec2 from, Vec2 to);
    void CutWith(Vec3 normal, Vec3 point);
    void UpdateCamera();
    void UpdateTrail();
    void UpdateStats();
    void PlayOne(const std::vector<std::shared_ptr<AudioClip>>& clips, float volume);

    TestFighter fighter_;
    Ref<GameObject> fighterRoot_;
    Ref<Transform> parts_;
    std::vector<std::shared_ptr<AudioClip>> swings_, sizzles_;
    // Camera orbit round the fighter's chest.
    Vec3 pivot_{0.0f, 1.1f, 0.0f};
    float yaw_ = 0.0f, pitch_ = 10.0f, distance_ = 4.0f;
    bool orbitReady_ = false;
    Vec2 orbitFrom_{0.0f};
    // The stroke under way.
    bool stroking_ = false;
    Vec2 pressAt_{0.0f};
    std::vector<Vec2> strokePoints_;
    float trailFade_ = 0.0f;
    // The cut asked for and not yet applied.
    bool pending_ = false;
    Vec3 pendingPoint_{0.0f};
    double lastPieceCut_ = -1e9;
    // Figures of the run and of the current fighter.
    int strokes_ = 0, cuts_ = 0, fighters_ = 0, deaths_ = 0;
    int fighterCuts_ = 0;
    bool deathLogged_ = false;
    bool slow_ = false;
    ListenerId newFighterListener_{};
};

/// Registers the cut test scene's components (RegisterSlicingTypes calls it).
void RegisterCutTestTypes();

}  // namespace sd::slicing
