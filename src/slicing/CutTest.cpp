/*
 * Runs a scene in which strokes on the screen become cut planes through a fighter built in code.
 * Start takes the camera orbit from the camera's placement and calls NewFighter, which has the
 * fighter spot build and link a fighter. Update turns a finished touch into a plane in Stroke,
 * CutWith hands that plane to the fighter's slicer, and a later Update counts the cut once the
 * slicer is idle again. One cut at most is pending at a time, and strokes made meanwhile cut
 * nothing. The registration at the end gives the types and fields the names by which Link and
 * AddNamedVictim find them.
 */
#include "slicing/CutTest.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <typeindex>

#include "platform/anim/Animator.h"
#include "platform/anim/SpringBone.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/Instantiate.h"
#include "platform/core/LinkValue.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"

namespace sd::slicing {
namespace {

// Slow motion lets the player watch a piece come off.
constexpr float kSlowMotion = 0.25f;
// Degrees of orbit per pixel of right-drag, and the share of the distance one wheel notch
// zooms.
constexpr float kOrbitPerPixel = 0.3f;
constexpr float kZoomPerNotch = 0.1f;
// Seconds the trail lingers after the finger lifts.
constexpr float kTrailSeconds = 0.25f;

// The position is in the parent's space, so the shape moves with whatever it is built under.
GameObject* AddShape(Transform* parent, const char* name, ProceduralShape shape, Vec3 size, Vec3 at,
                     std::shared_ptr<Material> material) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(at);
    go->AddComponent<MeshFilter>()->sharedMesh = ProceduralMesh::Build(shape, size, 2);
    auto* r = go->AddComponent<MeshRenderer>();
    r->sharedMaterials = {std::move(material)};
    return go;
}

// Sets the reference field `name` of `target` to `value` as the scene file would; false when
// its type has no such field or the field takes no such object.
bool Link(Component& target, std::string_view name, Object* value) {
    // typeid on a reference gives the object's real type, so a fighter passed as a plain
    // SliceVictim is still searched for the fields of its own class.
    const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(typeid(target)));
    const FieldInfo* field = info ? info->FindField(name) : nullptr;
    if (!field || field->link.kind != LinkKind::Object || !field->link.write)
        return false;
    LinkValue v;
    v.kind = LinkKind::Object;
    v.object = value;
    // Field addresses count from the start of the concrete object, which need not be where its
    // Component part starts; fromObject makes that conversion when the type has one.
    void* base = info->fromObject ? info->fromObject(&target) : static_cast<void*>(&target);
    return field->link.write(field->address(base), v);
}

// The fighter component the scene names, or null (after one error line) when the name is
// not a registered kind of SliceVictim.
SliceVictim* AddNamedVictim(GameObject* go, const std::string& typeName) {
    const TypeRegistry& r = TypeRegistry::Get();
    const TypeInfo* info = r.Find(typeName);
    // All three checks come before anything is created: the name must be known, the type must have
    // a way to be created, and it must be a kind of SliceVictim.
    if (!info || !info->create || !info->IsA(r.Of<SliceVictim>())) {
        log::Error("CutTestFighter: victimType '{}' is not a registered fighter type", typeName);
        return nullptr;
    }
    std::unique_ptr<Object> made = info->create();
    auto* component = dynamic_cast<Component*>(made.get());
    if (!component)
        return nullptr;
    // Ownership is given up only once the cast has succeeded; on the early return above, the
    // unique_ptr still deletes the object. The next line hands the same object to a new
    // unique_ptr, so it has one owner throughout.
    made.release();
    return dynamic_cast<SliceVictim*>(go->AddComponent(std::unique_ptr<Component>(component)));
}

std::string Vec(Vec3 v) {
    return fmt::format("({:.3f}, {:.3f}, {:.3f})", v.x, v.y, v.z);
}

}  // namespace

void CutTestVictim::Die() {
    SliceVictim::Die();
    // Either reference may be empty. The components are switched off and stay on the fighter.
    if (Animator* a = animator.Get())
        a->SetEnabled(false);
    if (SpringBone* s = springBone.Get())
        s->SetEnabled(false);
}

// Builds the saber's two shapes from the fields as they stand now; a bladeLength or bladeColor
// changed after this has no effect on them.
void CutTestSaber::Awake() {
    auto hilt = std::make_shared<Material>();
    hilt->color = {0.18f, 0.19f, 0.22f, 1.0f};
    auto blade = std::make_shared<Material>();
    blade->mode = MaterialMode::Unlit;
    blade->color = {0.85f, 0.97f, 1.0f, 1.0f};
    blade->emissionColor = bladeColor;
    blade->emissionPower = 3.0f;
    AddShape(transform(), "Hilt", ProceduralShape::Capsule, {0.025f, 0.22f, 0.025f}, {0, -0.02f, 0},
             hilt);
    // The blade's centre rises by half its length above 0.09: a length of 0.9 puts it at 0.54.
    GameObject* b =
        AddShape(transform(), "Blade", ProceduralShape::Capsule, {0.018f, bladeLength, 0.018f},
                 {0, 0.09f + bladeLength * 0.5f, 0}, blade);
    b->GetComponent<MeshRenderer>()->castShadows = false;
}

// Builds the body first, then puts the saber in its hand, then makes the links, and switches the
// fighter on last. The builder calls the victim callback while it works, so `named` is settled by
// the time it returns.
TestFighter CutTestFighter::Spawn() {
    TestFighterOptions o;
    o.triangles = triangles;
    o.weapon = !saber;
    // A named fighter wakes once every link below is made, as one read from a file does.
    bool named = false;
    o.victim = [&](GameObject* go) -> SliceVictim* {
        if (!victimType.empty()) {
            go->SetActive(false);
            if (SliceVictim* v = AddNamedVictim(go, victimType)) {
                named = true;
                return v;
            }
        }
        return go->AddComponent<CutTestVictim>();
    };
    o.weaponType = [](GameObject* go) { return go->AddComponent<CutTestSaber>(); };
    TestFighter f = BuildTestFighter(o, transform()->position());
    f.root->transform()->SetRotation(transform()->rotation());
    SliceWeapon* held = nullptr;
    if (saber) {
        // Held as the stand-in is: at the palm, the blade along the hand's up.
        if (GameObject* s = Instantiate(*saber, f.Bone("RightHand"))) {
            s->transform()->SetLocalPosition({-0.05f, 0.0f, 0.0f});
            s->transform()->SetLocalRotation(math::Identity);
            f.weapon = s;
            held = s->GetComponent<SliceWeapon>();
            if (!held)
                log::Error("CutTestFighter: the saber template holds no saber component");
        }
    }
    // The results are ignored on purpose: a fighter type that lacks one of these fields simply
    // goes without that link.
    if (named) {
        Link(*f.victim, "slicer", f.slicer);
        Link(*f.victim, "handSlot", f.Bone("RightHand"));
        Link(*f.victim, "leftHandSlot", f.Bone("LeftHand"));
    }
    if (held) {
        // A saber without its holder would cut the fighter it rests against.
        if (!Link(*held, "Owner", f.victim))
            log::Error(
                "CutTestFighter: the saber takes this fighter as no Owner and would cut "
                "it; name a victimType the saber can hold");
        Link(*f.victim, "Lightsaber", held);
    }
    // This also wakes a fighter that was switched off for a victimType that could not be used.
    f.root->SetActive(true);
    if (bodyMaterial)
        f.body->sharedMaterials = {bodyMaterial};
    if (capMaterial)
        f.slicer->capMaterial = capMaterial;
    return f;
}

void CutTestScript::Start() {
    // A clip that does not load is left out of its list, and PlayOne stays silent when a list is
    // empty.
    for (int i = 1; i <= 3; ++i)
        if (auto clip = Assets::Load<AudioClip>(fmt::format("sfx/saber_swing_{}.wav", i)))
            swings_.push_back(clip);
    for (int i = 1; i <= 2; ++i)
        if (auto clip = Assets::Load<AudioClip>(fmt::format("sfx/cut_sizzle_{}.wav", i)))
            sizzles_.push_back(clip);
    if (Text* t = hintText.Get())
        t->text = "Drag across the fighter to cut";
    if (Text* t = controlsText.Get())
        t->text = "R new fighter · Space slow motion · right-drag to look";
    // The listener's id is kept so that OnDestroy can take it off the button again.
    if (Button* b = newFighterButton.Get())
        newFighterListener_ = b->onClick.AddListener([this] { NewFighter(); });
    if (LineRenderer* line = trail.Get()) {
        line->startColor = {1.0f, 1.0f, 1.0f, 1.0f};
        line->endColor = {0.2f, 0.9f, 1.0f, 0.0f};
        line->positions.clear();
    }
    if (Camera* cam = Camera::main()) {
        if (CutTestFighter* spot = fighterSpot.Get())
            pivot_ = spot->transform()->position() + Vec3(0.0f, 1.1f, 0.0f);
        // Works out the orbit from where the scene put the camera, so the first UpdateCamera does
        // not make it jump. A camera 4 units from the pivot along +z gives distance 4, yaw 0 and
        // pitch 0.
        const Vec3 d = cam->transform()->position() - pivot_;
        // The lower limit also keeps the division for the pitch away from zero, and the clamp
        // there keeps rounding from taking asin out of its range.
        distance_ = std::max(0.5f, glm::length(d));
        yaw_ = glm::degrees(std::atan2(d.x, d.z));
        pitch_ = glm::degrees(std::asin(std::clamp(d.y / distance_, -1.0f, 1.0f)));
        // Set only when a camera was found here; without it UpdateCamera leaves the camera alone
        // for the whole run.
        orbitReady_ = true;
        UpdateCamera();
    }
    NewFighter();
}

// Called at the start, by the R key and by the button, so it must cope with a fighter that is
// whole, cut, dead or already gone.
void CutTestScript::NewFighter() {
    // The old fighter goes with the holder its slicer made at its start, cut or not.
    if (GameObject* old = fighterRoot_.Get()) {
        if (fighter_.slicer)
            if (Transform* holder = fighter_.slicer->cutOffParts.Get())
                Object::Destroy(holder->gameObject());
        Object::Destroy(old);
    }
    // parts_ was noted when the last cut was asked for, so the pieces are still found when the
    // fighter itself has already gone and its slicer can no longer be asked.
    if (Transform* holder = parts_.Get())
        Object::Destroy(holder->gameObject());
    // Cleared before the spot is looked up, so the early return leaves no pointers to the
    // destroyed fighter behind.
    fighter_ = {};
    CutTestFighter* spot = fighterSpot.Get();
    if (!spot) {
        log::Error("CutTest: no fighter spot; nothing to cut");
        return;
    }
    fighter_ = spot->Spawn();
    fighterRoot_ = fighter_.root;
    ++fighters_;
    fighterCuts_ = 0;
    deathLogged_ = false;
    // A cut still under way on the old fighter is forgotten and never counted.
    pending_ = false;
    // Far enough in the past that the first cut of a dead fighter's pieces never has to wait.
    lastPieceCut_ = -1e9;
    const Mesh& mesh = *fighter_.body->sharedMesh;
    log::Info("CutTest: fighter {} ready, {} triangles, {} bones", fighters_,
              mesh.indices().size() / 3, fighter_.body->bones.size());
}

void CutTestScript::Update() {
    // Keys and the camera.
    if (Input::GetKeyDown(KeyCode::R))
        NewFighter();
    if (Input::GetKeyDown(KeyCode::Space)) {
        slow_ = !slow_;
        Time::SetTimeScale(slow_ ? kSlowMotion : 1.0f);
    }
    // Orbiting follows the pointer from where the right button went down, so a pointer that
    // jumps there (a fresh window, a touch screen) does not swing the view.
    if (Input::GetMouseButtonDown(1))
        orbitFrom_ = Input::mousePosition();
    else if (Input::GetMouseButton(1)) {
        const Vec2 delta = Input::mousePosition() - orbitFrom_;
        orbitFrom_ = Input::mousePosition();
        yaw_ += delta.x * kOrbitPerPixel;
        // A drag of 100 pixels turns the view 30 degrees. The limit of 70 keeps the camera from
        // passing over the top, where looking down at the pivot would have no clear up direction.
        pitch_ = std::clamp(pitch_ - delta.y * kOrbitPerPixel, -10.0f, 70.0f);
        UpdateCamera();
    }
    if (const float wheel = Input::GetAxis("Mouse ScrollWheel"); wheel != 0.0f) {
        // A wheel value of 0.1 brings the camera 10 percent closer, from 4 to 3.6. A value so
        // large that the factor turns zero or negative ends at the near limit of 1.
        distance_ = std::clamp(distance_ * (1.0f - wheel * 10.0f * kZoomPerNotch), 1.0f, 12.0f);
        UpdateCamera();
    }

    // The stroke: touch 0 (the left mouse button on desktop), unless it began on a button.
    if (Input::touchCount() > 0) {
        const Touch t = Input::GetTouch(0);
        if (t.phase == TouchPhase::Began) {
            const EventSystem* events = EventSystem::current();
            // Decided once, when the touch begins: a touch that starts on a button never becomes a
            // stroke, even if it slides off, and a stroke may end over a button.
            stroking_ = !(events && events->IsPointerOverUI(t.fingerId));
            pressAt_ = t.position;
            strokePoints_ = {t.position};
        } else if (stroking_ && t.phase == TouchPhase::Moved) {
            strokePoints_.push_back(t.position);
        } else if (stroking_ && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)) {
            stroking_ = false;
            strokePoints_.push_back(t.position);
            trailFade_ = kTrailSeconds;
            Stroke(pressAt_, t.position);
        }
    }
    // Runs after the touch is read, so the trail already includes this frame's newest point.
    UpdateTrail();

    // A requested cut has been applied once its slicer is idle again.
    SkeletonMeshSlicer* slicer = fighter_.root && fighterRoot_ ? fighter_.slicer : nullptr;
    if (pending_ && slicer && slicer->IsIdle()) {
        pending_ = false;
        ++cuts_;
        ++fighterCuts_;
        if (ParticleSystem* p = sparks.Get()) {
            p->transform()->SetPosition(pendingPoint_);
            p->Emit(60);
        }
        PlayOne(sizzles_, 0.9f);
    }
    // Comes after the cut above has been counted, so the logged number includes the cut that
    // killed. The flag makes each fighter's death count once.
    if (slicer && !deathLogged_ && fighter_.victim && !fighter_.victim->IsAlive()) {
        deathLogged_ = true;
        ++deaths_;
        log::Info("CutTest: fighter {} died after {} cuts", fighters_, fighterCuts_);
    }
    UpdateStats();
}

// Turns a press and a release, in screen pixels, into a plane in the world. Short strokes count as
// clicks and cut level; longer ones cut along the line drawn.
void CutTestScript::Stroke(Vec2 from, Vec2 to) {
    Camera* cam = Camera::main();
    if (!cam)
        return;
    const int bodies = LayerMask::GetMask({"Ragdoll"});
    Vec3 normal, point;
    if (glm::length(to - from) < clickPixels) {
        // A click cuts level through what lies under it.
        const Ray ray = cam->ScreenPointToRay(to);
        RaycastHit hit;
        normal = {0.0f, 1.0f, 0.0f};
        // When the click hits no body, the point is taken on the ray at the orbit distance, which
        // is about as deep as the fighter stands.
        point = Physics::Raycast(ray.origin, ray.direction, hit, 100.0f, bodies,
                                 QueryTriggerInteraction::Ignore)
                    ? hit.point
                    : ray.GetPoint(distance_);
    } else {
        // The rays through press and release span the cut; it faces up, never down.
        const Ray a = cam->ScreenPointToRay(from), b = cam->ScreenPointToRay(to);
        normal = glm::cross(a.direction, b.direction);
        // Two nearly parallel rays span no plane, and normalizing a vector this short would give a
        // meaningless direction.
        if (glm::length(normal) < 1e-6f)
            return;
        normal = glm::normalize(normal);
        // Drawing the same line left to right or right to left gives opposite normals; turning
        // them upward makes both the same cut. A normal with y of exactly 0 is left as it is.
        if (normal.y < 0.0f)
            normal = -normal;
        const Ray mid = cam->ScreenPointToRay((from + to) * 0.5f);
        RaycastHit hit;
        // Both rays pass through the camera's position in a perspective view, so that position
        // lies in the plane as well and describes the same cut when the middle ray hits nothing.
        point = Physics::Raycast(mid.origin, mid.direction, hit, 100.0f, bodies,
                                 QueryTriggerInteraction::Ignore)
                    ? hit.point
                    : cam->transform()->position();
    }
    // Counted before CutWith decides, so strokes that miss or come too early are in this figure
    // too, and it can be larger than the number of cuts.
    ++strokes_;
    log::Info("CutTest stroke {}: normal {}, point {}", strokes_, Vec(normal), Vec(point));
    PlayOne(swings_, 0.8f);
    CutWith(normal, point);
}

void CutTestScript::CutWith(Vec3 normal, Vec3 point) {
    SkeletonMeshSlicer* slicer = fighterRoot_ ? fighter_.slicer : nullptr;
    if (!slicer || pending_)
        return;
    if (fighter_.victim && fighter_.victim->IsAlive()) {
        slicer->RobSlice(normal, point);
    } else {
        // A dead fighter's pieces: the same slicer cuts them, and what comes off falls.
        if (Time::time - lastPieceCut_ < pieceCutDelay)
            return;
        // The wait starts with the request, whether or not the plane then meets a piece.
        lastPieceCut_ = Time::time;
        // The callback runs in a later frame, when the cut is applied, so it holds a Ref and
        // checks it instead of keeping the bare pointer.
        Ref<SkeletonMeshSlicer> s = slicer;
        slicer->SliceByMeshPlane(normal, point, [s] {
            SkeletonMeshSlicer* sm = s.Get();
            if (!sm || !sm->cutOffParts)
                return;
            Transform* holder = sm->cutOffParts.Get();
            // Goes through everything in the holder, so pieces from earlier cuts are set falling
            // again along with the new ones.
            for (int i = 0; i < holder->childCount(); ++i)
                sm->ActiveRagdollInHierarchy(holder->GetChild(i));
        });
    }
    // Still idle here means the slicer refused the request or the plane met nothing; then there is
    // nothing to wait for and no sparks are due.
    if (!slicer->IsIdle()) {
        pending_ = true;
        pendingPoint_ = point;
        parts_ = slicer->cutOffParts;
    }
}

void CutTestScript::UpdateCamera() {
    Camera* cam = Camera::main();
    if (!cam || !orbitReady_)
        return;
    const float y = glm::radians(yaw_), p = glm::radians(pitch_);
    // The inverse of the angles taken in Start: yaw 0 and pitch 0 point along +z, and yaw 90
    // points along +x.
    const Vec3 offset{std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
    cam->transform()->SetPosition(pivot_ + offset * distance_);
    cam->transform()->LookAt(pivot_);
}

void CutTestScript::UpdateTrail() {
    LineRenderer* line = trail.Get();
    Camera* cam = Camera::main();
    if (!line || !cam)
        return;
    if (!stroking_) {
        // Unscaled time, so slow motion does not make the trail linger four times as long.
        trailFade_ -= Time::unscaledDeltaTime;
        if (trailFade_ <= 0.0f) {
            line->positions.clear();
            strokePoints_.clear();
            return;
        }
    }
    // The trail hangs in the air at the fighter's distance; the newest point is white.
    line->positions.clear();
    // Slightly nearer than the pivot, 3.7 at a distance of 4, and never closer than 1. The screen
    // points are projected anew on each call, so the trail stays put on the screen while the
    // camera moves.
    const float depth = std::max(1.0f, distance_ - 0.3f);
    // Walked backwards so that the newest point comes first, where startColor applies.
    for (auto it = strokePoints_.rbegin(); it != strokePoints_.rend(); ++it)
        line->positions.push_back(cam->ScreenPointToRay(*it).GetPoint(depth));
    // Full strength while the finger is down; with 0.1 of the 0.25 seconds left it is 0.4.
    const float fade = stroking_ ? 1.0f : std::clamp(trailFade_ / kTrailSeconds, 0.0f, 1.0f);
    line->startColor = {1.0f, 1.0f, 1.0f, fade};
    line->endColor = {0.2f, 0.9f, 1.0f, 0.0f};
}

void CutTestScript::UpdateStats() {
    Text* t = statsText.Get();
    if (!t)
        return;
    // Read from the mesh the body has now, so the label follows the body's mesh as cuts change it;
    // with no fighter it shows 0.
    std::size_t triangles = 0;
    if (fighterRoot_ && fighter_.body && fighter_.body->sharedMesh)
        triangles = fighter_.body->sharedMesh->indices().size() / 3;
    t->text =
        fmt::format("Fighter {} · {} triangles · strokes {} · cuts {} · deaths {}{}", fighters_,
                    triangles, strokes_, cuts_, deaths_, slow_ ? " · slow motion" : "");
}

void CutTestScript::PlayOne(const std::vector<std::shared_ptr<AudioClip>>& clips, float volume) {
    AudioSource* source = sounds.Get();
    if (!source || clips.empty())
        return;
    // The index has to stay below the list's size, so this relies on Range leaving out its upper
    // bound.
    source->PlayOneShot(
        clips[static_cast<std::size_t>(Random::Range(0, static_cast<int>(clips.size())))], volume);
}

void CutTestScript::OnDestroy() {
    // The button may outlive this script within the unloading scene.
    if (Button* b = newFighterButton.Get())
        b->onClick.RemoveListener(newFighterListener_);
    // The time scale belongs to the whole program; left alone, the next scene would run in slow
    // motion.
    if (slow_)
        Time::SetTimeScale(1.0f);
    log::Info("CutTest summary: {} strokes, {} cuts applied, {} fighters, {} deaths", strokes_,
              cuts_, fighters_, deaths_);
}

// SliceVictim and SliceWeapon, named here as bases, must already be registered. The field names
// are part of the contract: Link looks fields up by the same strings.
void RegisterCutTestTypes() {
    auto& r = TypeRegistry::Get();
    r.Add<CutTestVictim, SliceVictim>("CutTestVictim").Field("animator", &CutTestVictim::animator);
    r.Add<CutTestSaber, SliceWeapon>("CutTestSaber")
        .Field("bladeLength", &CutTestSaber::bladeLength)
        .Field("bladeColor", &CutTestSaber::bladeColor);
    r.Add<CutTestFighter, Behaviour>("CutTestFighter")
        .Field("triangles", &CutTestFighter::triangles)
        .Field("bodyMaterial", &CutTestFighter::bodyMaterial)
        .Field("capMaterial", &CutTestFighter::capMaterial)
        .Field("victimType", &CutTestFighter::victimType)
        .Field("saber", &CutTestFighter::saber);
    r.Add<CutTestScript, Behaviour>("CutTestScript")
        .Field("fighterSpot", &CutTestScript::fighterSpot)
        .Field("hintText", &CutTestScript::hintText)
        .Field("controlsText", &CutTestScript::controlsText)
        .Field("statsText", &CutTestScript::statsText)
        .Field("newFighterButton", &CutTestScript::newFighterButton)
        .Field("trail", &CutTestScript::trail)
        .Field("sparks", &CutTestScript::sparks)
        .Field("sounds", &CutTestScript::sounds)
        .Field("clickPixels", &CutTestScript::clickPixels)
        .Field("pieceCutDelay", &CutTestScript::pieceCutDelay);
}

}  // namespace sd::slicing
