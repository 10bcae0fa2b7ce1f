/*
 * Builds a training hall in code and drives it from the keyboard and mouse. Awake makes a ragdoll
 * dummy that can be cut, a spark gun, a teleporting orb, a yard of physics props and the health
 * bars, in an order that matters: the bars are made from the dummy and from the objects the yard
 * lists in `measured_`. Most props are created inactive, set up in full and then activated, so
 * their components wake with final values. Listeners hold their targets by Ref and test them,
 * since either side may be destroyed first. Update turns key presses into shots, cuts and time
 * changes.
 */
#include "toolkit/ragdoll/ToolkitPhysicsDemo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/meshgen/PrimitiveMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LodGroup.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "toolkit/physics/CollisionHealthController.h"
#include "toolkit/physics/CollisionMaterialController.h"
#include "toolkit/physics/ObjectColliderPhysics.h"
#include "toolkit/physics/ObjectHealthController.h"
#include "toolkit/physics/ObjectImpulsePhysics.h"
#include "toolkit/physics/ObjectParticlePhysics.h"
#include "toolkit/physics/ObjectSnapPhysics.h"
#include "toolkit/physics/ObjectTeleportableController.h"
#include "toolkit/physics/ObjectTriggerPhysics.h"
#include "toolkit/physics/RigidbodyInterpolationPhysics.h"
#include "toolkit/physics/WorldTimeController.h"
#include "toolkit/ragdoll/CharacterRagdollPhysics.h"
#include "toolkit/ragdoll/JointDismemberPhysics.h"
#include "toolkit/ragdoll/RagdollDismembermentVisual.h"
#include "toolkit/ragdoll/TransformExtensions.h"
#include "toolkit/state/ParameterLinkerController.h"
#include "toolkit/utility/ObjectUtilities.h"

namespace sd::toolkit {

namespace {

// One bone of the dummy: where it stands (world, standing at the origin), where its limb
// ends, how thick it is, what it weighs and which part of the skin it belongs to.
struct BoneSpec {
    const char* name;
    // Must be lower than the bone's own index, because Skeleton looks the parent up among the
    // bones already made.
    int parent;  // index in kBones, -1 for the hips
    Vec3 at;
    // The offset `end - at` gives the length and axis of both the skin capsule and the collider.
    Vec3 end;
    float radius;
    float mass;  // kilograms
    int part;    // 0 body, 1 arms, 2 legs: the skin's sub-meshes
    // A marked bone gets a JointDismemberPhysics and a cut box. It must have a parent, where the
    // stump effect goes.
    bool fragment;
};

// The row number is also the bone's slot in the skin's weights, bind poses and renderer bone
// lists, so inserting or moving a row shifts every `parent` after it and the indexes 1 and 2 used
// for the sway. LeftForearm is row 6 and names row 5, LeftUpperArm. The masses add up to 65.5 kg.
constexpr std::array<BoneSpec, 15> kBones{{
    {"Hips", -1, {0, 1.0f, 0}, {0, 1.15f, 0}, 0.16f, 12, 0, false},
    {"Spine", 0, {0, 1.15f, 0}, {0, 1.35f, 0}, 0.15f, 8, 0, false},
    {"Chest", 1, {0, 1.35f, 0}, {0, 1.55f, 0}, 0.17f, 10, 0, false},
    {"Neck", 2, {0, 1.55f, 0}, {0, 1.65f, 0}, 0.06f, 1.5f, 0, false},
    {"Head", 3, {0, 1.65f, 0}, {0, 1.88f, 0}, 0.11f, 4, 0, true},
    {"LeftUpperArm", 2, {0.2f, 1.5f, 0}, {0.48f, 1.5f, 0}, 0.055f, 2, 1, true},
    {"LeftForearm", 5, {0.48f, 1.5f, 0}, {0.74f, 1.5f, 0}, 0.045f, 1.5f, 1, true},
    {"LeftHand", 6, {0.74f, 1.5f, 0}, {0.86f, 1.5f, 0}, 0.04f, 0.5f, 1, false},
    {"RightUpperArm", 2, {-0.2f, 1.5f, 0}, {-0.48f, 1.5f, 0}, 0.055f, 2, 1, true},
    {"RightForearm", 8, {-0.48f, 1.5f, 0}, {-0.74f, 1.5f, 0}, 0.045f, 1.5f, 1, true},
    {"RightHand", 9, {-0.74f, 1.5f, 0}, {-0.86f, 1.5f, 0}, 0.04f, 0.5f, 1, false},
    {"LeftThigh", 0, {0.1f, 0.95f, 0}, {0.1f, 0.52f, 0}, 0.075f, 7, 2, true},
    {"LeftShin", 11, {0.1f, 0.52f, 0}, {0.1f, 0.06f, 0}, 0.06f, 4, 2, true},
    {"RightThigh", 0, {-0.1f, 0.95f, 0}, {-0.1f, 0.52f, 0}, 0.075f, 7, 2, true},
    {"RightShin", 13, {-0.1f, 0.52f, 0}, {-0.1f, 0.06f, 0}, 0.06f, 4, 2, true},
}};

// The cuts of keys 1 to 6.
constexpr std::array<const char*, 6> kCuts{"Head",      "LeftForearm", "RightUpperArm",
                                           "LeftThigh", "RightShin",   "LeftUpperArm"};

// Index of the longest component, 0 for x, 1 for y, 2 for z. The sign is ignored: a thigh running
// (0, -0.43, 0) gives 1. On a tie x comes before y and y before z.
int AxisOf(const Vec3& d) {
    const Vec3 a = glm::abs(d);
    return a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
}

// Makes a new material on each call, so a colour meant to be shared must be made once and passed
// on, as the crates do.
std::shared_ptr<Material> Paint(const Vec4& colour, const Vec4& glow = Vec4(0, 0, 0, 1),
                                MaterialMode mode = MaterialMode::Lit) {
    auto m = std::make_shared<Material>();
    m->color = colour;
    m->emissionColor = glow;
    // The boost applies only if the glow has some colour; its alpha is not counted, so the default
    // black glow keeps power 1.
    m->emissionPower = glow.x + glow.y + glow.z > 0 ? 2.5f : 1.0f;
    m->mode = mode;
    return m;
}

// The skin: one capsule per bone, weighted wholly to it, at the given detail.
std::shared_ptr<Mesh> Skin(int longitudes, int latitudes, const std::vector<Transform*>& bones) {
    MeshArrays a;
    // One sub-mesh for each value of BoneSpec::part, in the order of the renderer's three
    // materials.
    a.submeshes.resize(3);
    for (std::size_t b = 0; b < kBones.size(); ++b) {
        const BoneSpec& s = kBones[b];
        const Vec3 seg = s.end - s.at;
        // The height counts both round caps, so the cap centres sit on the joint and on the end,
        // and neighbouring capsules overlap. A forearm of 0.26 with radius 0.045 becomes 0.35
        // high.
        PrimitiveMesh c = MakeCapsule(s.radius, glm::length(seg) + 2 * s.radius, AxisOf(seg),
                                      longitudes, latitudes, (s.at + s.end) * 0.5f);
        // Taken before the capsule's vertices are appended. Its own indices start at 0, so each is
        // shifted by this amount: after 100 vertices, index 0 becomes 100.
        const auto base = static_cast<std::uint32_t>(a.positions.size());
        a.positions.insert(a.positions.end(), c.positions.begin(), c.positions.end());
        a.normals.insert(a.normals.end(), c.normals.begin(), c.normals.end());
        a.uvs[0].insert(a.uvs[0].end(), c.uvs[0].begin(), c.uvs[0].end());
        BoneWeight w;
        // One bone with full weight per vertex: limbs move rigidly, and bending shows at the
        // overlapping caps.
        w.index[0] = static_cast<std::uint32_t>(b);
        w.weight[0] = 1.0f;
        a.boneWeights.insert(a.boneWeights.end(), c.positions.size(), w);
        auto& tris = a.submeshes[static_cast<std::size_t>(s.part)];
        for (std::uint32_t i : c.submeshes[0]) tris.push_back(base + i);
    }
    // The vertices are in the table's coordinates, so the bones must still stand where Skeleton
    // put them, with the root at the origin. Moving either before this line would deform the skin.
    for (Transform* t : bones) a.bindposes.push_back(glm::inverse(t->localToWorldMatrix()));
    auto mesh = std::make_shared<Mesh>();
    mesh->SetArrays(std::move(a));
    mesh->RecalculateTangents();
    return mesh;
}

// A skeleton of the dummy's bones under `root`, in kBones order.
std::vector<Transform*> Skeleton(Transform* root) {
    std::vector<Transform*> bones;
    for (const BoneSpec& s : kBones) {
        // Parents come first in the table, so this entry already exists. A negative index hangs
        // the bone directly on `root`.
        Transform* parent = s.parent < 0 ? root : bones[static_cast<std::size_t>(s.parent)];
        GameObject* b = GameObject::Create(s.name, parent);
        // Set as a world position after parenting, because the table holds absolute places, not
        // offsets. Only the position is set, which lets offsets between table points serve as
        // local offsets later.
        b->transform()->SetPosition(root->TransformPoint(s.at));
        bones.push_back(b->transform());
    }
    return bones;
}

// Sways the spine of the animated skeleton: the dummy breathes while it stands.
class IdleSway : public Behaviour {
public:
    // Bones of the animated skeleton, not of the ragdoll.
    Ref<Transform> spine, chest;
    void Update() override {
        const float t = static_cast<float>(Time::time);
        // Up to 3 degrees each way, about 4.8 seconds a cycle; the chest below takes about 7
        // seconds, so the two drift in and out of step.
        if (Transform* s = spine.Get())
            s->SetLocalEulerAngles({0, 0, 3.0f * std::sin(t * 1.3f)});
        if (Transform* c = chest.Get())
            c->SetLocalEulerAngles({2.0f * std::sin(t * 0.9f), 0, 0});
    }
};

// How a missing sound names where the hall wanted it.
std::string HeardAt(const GameObject* go) {
    return " (a sound of the training hall's '" + go->name + "')";
}

// A source on `go` holding one of the hall's sounds, ready for Play or a one-shot.
AudioSource* Voice(GameObject* go, const std::string& clip, bool playOnAwake = false,
                   bool loop = false) {
    auto* source = go->AddComponent<AudioSource>();
    source->clip = Assets::Load<AudioClip>(clip, HeardAt(go));
    // The one caller that sets this does so on an inactive template, so the flag is in place
    // before a copy wakes.
    source->playOnAwake = playOnAwake;
    source->loop = loop;
    return source;
}

// The toolkit's own player on `go`, one variant per clip list, played by index.
ObjectOverallAudio* Sounds(GameObject* go, const std::vector<std::vector<std::string>>& variants) {
    // Reuses a source the object already has and adds one only if there is none.
    if (!go->GetComponent<AudioSource>())
        go->AddComponent<AudioSource>();  // the player plays through its object's source
    auto* audio = go->AddComponent<ObjectOverallAudio>();
    for (const auto& clips : variants) {
        ObjectOverallAudio::SoundVariant v;
        // A clip that fails to load is left out, but its variant is still added below, perhaps
        // empty. The indexes given to PlaySound thus keep matching the caller's list.
        for (const std::string& c : clips)
            if (auto clip = Assets::Load<AudioClip>(c, HeardAt(go)))
                v.clips.push_back(std::move(clip));
        audio->SoundVariants.push_back(std::move(v));
    }
    return audio;
}

// Rises and sinks the lift's platform on a slow cosine, in step with the physics.
class LiftMotion : public Behaviour {
public:
    float height = 0.9f;  // metres of travel
    float period = 7.0f;  // seconds for a round trip
    // The place where the lift stands at Start becomes the lowest point of its travel.
    void Start() override { base_ = transform()->position(); }
    void FixedUpdate() override {
        // The phase follows the absolute fixed time, not the time since Start. With the defaults
        // the platform is at its base at 0 s, 0.9 m up at 3.5 s and back at 7 s.
        const auto phase = static_cast<float>(Time::fixedTime) * 2.0f * 3.14159265f / period;
        transform()->SetPosition(base_ + Vec3(0, height * 0.5f * (1.0f - std::cos(phase)), 0));
    }

private:
    Vec3 base_{0.0f};
};

// Starts the material ball rolling across the tiles.
class Roll : public Behaviour {
public:
    // A velocity, not a force, so the body's mass does not change how fast it sets off.
    Vec3 push{0.0f};
    void Start() override {
        if (auto* rb = GetComponent<Rigidbody>())
            rb->SetVelocity(push);
    }
};

// Keeps a health bar on screen over what it measures; the bar goes when that does.
class BarFollow : public Behaviour {
public:
    // What the bar hovers over. For the dummy this is the ragdoll's hips, while the health itself
    // sits on the dummy's root.
    Ref<Transform> target;
    Vec3 offset{0.0f};
    void Start() override { rect_ = Ref<RectTransform>(GetComponent<RectTransform>()); }
    // Runs in the late pass, after the frame's Update calls have moved things, so the bar does not
    // trail behind its target.
    void LateUpdate() override {
        Transform* t = target.Get();
        // A crate that dies destroys itself, which empties this reference and takes the bar along.
        if (!t) {
            Object::Destroy(gameObject());
            return;
        }
        const Camera* cam = Camera::main();
        RectTransform* rt = rect_.Get();
        if (!cam || !rt)
            return;
        // The bars' canvas draws one unit a pixel from the bottom-left corner, as the camera
        // measures the screen.
        const Vec3 p = cam->WorldToScreenPoint(t->position() + offset);
        // A point behind the camera still projects to screen coordinates, so without the depth
        // test its bar would show in a false place. It is parked off screen instead.
        rt->anchoredPosition = p.z > 0 ? Vec2(p.x, p.y) : Vec2(-1000.0f);
    }

private:
    Ref<RectTransform> rect_;
};

// Makes a hidden original for effects. It stays inactive; PlaceEffect instantiates it and switches
// the copy on.
GameObject* Template(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->SetActive(false);
    return go;
}

}  // namespace

void ToolkitPhysicsDemo::Awake() {
    // The hall steps its own physics so the orb can be drawn between steps.
    gameObject()->AddComponent<ManagerSimulationPhysics>();
    BuildDummy();
    BuildGun();
    BuildOrb();
    BuildYard();
    // Has to follow BuildDummy and BuildYard, because it walks `dummy_` and `measured_` once and
    // adds no bars later.
    BuildBars();
    clock_ = Ref<WorldTimeController>(gameObject()->AddComponent<WorldTimeController>());
}

// Builds two skeletons of the same shape, an animated one and a physical one with colliders and
// joints. The skin is bound to the physical bones. The names "Animated", "Ragdoll" and "Hips" are
// looked up by path further on, so they must change together.
void ToolkitPhysicsDemo::BuildDummy() {
    const int ragdollLayer = LayerMask::NameToLayer("Ragdoll");
    // A scene root of its own: a limb cut off leaves the dummy for the scene itself.
    GameObject* dummy = GameObject::Create("Dummy");
    dummy->SetActive(false);  // everything is in place before anything wakes
    dummy_ = Ref<GameObject>(dummy);
    Transform* root = dummy->transform();

    Transform* animatedRoot = GameObject::Create("Animated", root)->transform();
    std::vector<Transform*> animated = Skeleton(animatedRoot);
    auto* sway = animatedRoot->gameObject()->AddComponent<IdleSway>();
    // Rows 1 and 2 of kBones, the spine and the chest.
    sway->spine = Ref<Transform>(animated[1]);
    sway->chest = Ref<Transform>(animated[2]);

    GameObject* ragdollObject = GameObject::Create("Ragdoll", root);
    std::vector<Transform*> bones = Skeleton(ragdollObject->transform());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const BoneSpec& s = kBones[i];
        GameObject* b = bones[i]->gameObject();
        b->layer = ragdollLayer;
        auto* rb = b->AddComponent<Rigidbody>();
        rb->mass = s.mass;
        rb->angularDrag = 0.5f;
        const Vec3 seg = s.end - s.at;
        auto* c = b->AddComponent<CapsuleCollider>();
        // The same capsule as the skin's, here in the bone's own space: the bone stands at the
        // joint, so the centre lies half a segment away.
        c->radius = s.radius;
        c->height = glm::length(seg) + 2 * s.radius;
        c->direction = AxisOf(seg);
        c->centre = seg * 0.5f;
        // The hips have no parent bone and stay free; the other bones hang from them through their
        // joints.
        if (s.parent >= 0) {
            auto* j = b->AddComponent<CharacterJoint>();
            j->axis = glm::normalize(seg);
            // The swing axis must not run along the limb. An upright segment takes x and a
            // sideways one takes y, so it is perpendicular to the twist axis for every row of the
            // table.
            j->swingAxis = std::fabs(seg.y) > std::fabs(seg.x) ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
            // Knees and elbows bend one way, shoulders and hips swing wide, the spine little.
            const bool limb = s.part != 0;
            j->lowTwistLimit = limb ? -30.0f : -10.0f;
            j->highTwistLimit = limb ? 30.0f : 10.0f;
            j->swing1Limit = limb ? 70.0f : 20.0f;
            j->swing2Limit = limb ? 40.0f : 15.0f;
            // The parent's Rigidbody exists already, since this loop meets parents before their
            // children.
            j->SetConnectedBody(
                bones[static_cast<std::size_t>(s.parent)]->gameObject()->GetComponent<Rigidbody>());
        }
        // Only bones that have a cut box get this, so each bone with break limits has a fragment
        // of the same name.
        if (s.fragment) {
            auto* cut = b->AddComponent<JointDismemberPhysics>();
            cut->breakForce = 1500;
            cut->breakTorque = 1500;
        }
    }

    // Two levels of detail of the skin, bound to the ragdoll bones.
    std::array<std::shared_ptr<Material>, 3> paint{Paint({0.75f, 0.7f, 0.62f, 1}),
                                                   Paint({0.62f, 0.58f, 0.5f, 1}),
                                                   Paint({0.32f, 0.36f, 0.44f, 1})};
    auto* group = dummy->AddComponent<LodGroup>();
    group->size = 1.9f;
    std::vector<LodLevel> levels;
    // Longitudes and latitudes of the capsules: 16 by 8 near, 8 by 4 far.
    const int detail[2][2] = {{16, 8}, {8, 4}};
    for (int lod = 0; lod < 2; ++lod) {
        // The last character of the name must be the level's number: a cut copies the name to the
        // piece, and CloneLODGroupForFragment sorts the pieces by that digit.
        GameObject* go = GameObject::Create("Dummy_LOD" + std::to_string(lod), root);
        auto* r = go->AddComponent<SkinnedMeshRenderer>();
        r->sharedMesh = Skin(detail[lod][0], detail[lod][1], bones);
        r->sharedMaterials.assign(paint.begin(), paint.end());
        // Same order as the bind poses and weights built in Skin, which refer to bones by position
        // in this list.
        for (Transform* b : bones) r->bones.emplace_back(b);
        r->rootBone = Ref<Transform>(bones[0]);
        levels.push_back(
            {.screenRelativeTransitionHeight = lod == 0 ? 0.25f : 0.01f, .renderers = {r}});
    }
    group->levels = std::move(levels);

    // The effects a cut leaves: sparks on the lost limb, a glowing disc closing the stump.
    GameObject* sparks = Template("LimbSparks", transform());
    auto* ps = sparks->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->duration = 0.6f;
    // The burst is the only emission, since the rate over time is zero and the system does not
    // loop.
    ps->burstCount = 40;
    ps->rateOverTime = 0;
    ps->shapeAngle = 180;
    ps->startSpeedMin = 0.5f;
    ps->startSpeedMax = 2.0f;
    ps->startSize = 0.03f;
    ps->gravityModifier = 0.6f;
    ps->startColor = {1.0f, 0.7f, 0.2f, 1};
    ps->endColor = {1.0f, 0.2f, 0.0f, 0};
    Voice(sparks, "toolkit/sizzle.wav", true);  // each copy hisses as it appears
    GameObject* glow = Template("StumpGlow", transform());
    // A ball 0.06 across; the fragment's effect scale flattens it to 0.018 along the limb.
    glow->AddComponent<ProceduralMesh>()->shape = ProceduralShape::Sphere;
    glow->GetComponent<ProceduralMesh>()->size = {0.06f, 0.06f, 0.06f};
    glow->AddComponent<MeshRenderer>()->SetSharedMaterial(
        Paint({1.0f, 0.45f, 0.1f, 1}, {1.0f, 0.4f, 0.05f, 1}, MaterialMode::Unlit));

    auto* visual = dummy->AddComponent<RagdollDismembermentVisual>();
    visual_ = Ref<RagdollDismembermentVisual>(visual);
    // Filling entry 0 here keeps the component's Awake from adding its own. Its bone is the
    // dummy's root, so the search for renderers below it finds both levels of detail.
    BodyFragment whole;  // entry 0: the whole body
    whole.Name = "ROOT";
    whole.bone = Ref<Transform>(root);
    whole.color = Vec4(0, 0, 0, 1);
    visual->Fragments.push_back(std::move(whole));
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const BoneSpec& s = kBones[i];
        if (!s.fragment)
            continue;
        // The box runs along the limb from the joint, past the hand for a forearm.
        const bool forearm = std::string(s.name).find("Forearm") != std::string::npos;
        // A hand has no fragment of its own, so the forearm's box must reach it. The segment of
        // 0.26 becomes 0.39 and runs from x 0.48 to 0.87, past the hand's end at 0.86.
        Vec3 seg = s.end - s.at;
        if (forearm)
            seg *= 1.5f;
        const int axis = AxisOf(seg);
        BodyFragment f;
        f.Name = s.name;
        f.bone = Ref<Transform>(bones[i]);
        f.Position = seg * 0.5f;
        // Three radii across leave half a radius of room on each side of the capsule. Along the
        // limb the box gets one extra radius, half of it beyond each end.
        f.Size = Vec3(s.radius * 3.0f);
        f.Size[axis] = glm::length(seg) + s.radius;
        f.BoneEffect = Ref<GameObject>(sparks);
        f.BoneParentEffect = Ref<GameObject>(glow);
        // The effect is a child of the parent bone, so the joint is given relative to that bone:
        // for LeftForearm (0.28, 0, 0) from the upper arm's joint.
        f.BoneParentEffectPosition = s.at - kBones[static_cast<std::size_t>(s.parent)].at;
        f.BoneParentEffectSize = Vec3(1.0f);
        f.BoneParentEffectSize[axis] = 0.3f;  // a flat disc across the limb
        visual->Fragments.push_back(std::move(f));
    }

    auto* ragdoll = dummy->AddComponent<CharacterRagdollPhysics>();
    ragdoll->ragdollInstance = Ref<GameObject>(ragdollObject);
    ragdoll->RagdollRootBonePath = "Hips";
    // Found by path in the animated skeleton, the counterpart of the ragdoll's hips.
    ragdoll->AnimatorRootBone =
        Ref<Transform>(TransformExtensions::FindByPath(root, "Animated/Hips"));
    ragdoll->DisableCollidersWhenKinematic = false;  // sparks hit it standing
    ragdoll_ = Ref<CharacterRagdollPhysics>(ragdoll);

    // A limb cut off stops following the animation and falls.
    Ref<RagdollDismembermentVisual> cuts(visual);
    // The event carries only a name, so the bone is found through the fragment list; that still
    // works after the limb has left the dummy, as the entry refers to the bone itself.
    visual->OnDismemberCompleted.AddListener(
        [limp = Ref<CharacterRagdollPhysics>(ragdoll), cuts](const std::string& name) {
            if (!limp || !cuts)
                return;
            for (const BodyFragment& f : cuts->Fragments)
                if (f.Name == name && f.bone)
                    limp->DetachCollider(f.bone->gameObject()->GetComponent<Collider>());
        });

    auto* health = dummy->AddComponent<ObjectHealthController>();
    // Starts full, so the normalized value that feeds the bar begins at its maximum.
    health->health = health->maxHealth = 100;
    limpSound_ = Ref<ObjectOverallAudio>(Sounds(dummy, {{"toolkit/power_down.wav"}}));
    // The dummy outlives the hall when the scene closes: the listener holds the hall by Ref.
    health->OnDeath.AddListener([hall = Ref<ToolkitPhysicsDemo>(this)] {
        if (hall)
            hall->GoLimp();
    });
    // The components wake only now, with fragments, joints and listeners in place.
    dummy->SetActive(true);
}

// Builds the spark emitter and connects its hits to damage and cutting. It is silent until Fire or
// FireAtPointer asks for a burst.
void ToolkitPhysicsDemo::BuildGun() {
    GameObject* gun = GameObject::Create("Gun", transform());
    gun->transform()->SetPosition({0, 1.5f, -4});
    auto* ps = gun->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->Stop();
    ps->shapeAngle = 0.8f;  // a tight burst: chest shots stay on the chest
    // At 14 metres a second for one second a spark gets about 14 m; the dummy, 4 m away, is
    // reached in roughly 0.3 s.
    ps->startSpeedMin = ps->startSpeedMax = 14;
    ps->startLifetimeMin = ps->startLifetimeMax = 1.0f;
    ps->startSize = 0.05f;
    ps->startColor = {0.3f, 0.95f, 1.0f, 1};
    ps->endColor = {0.2f, 0.6f, 1.0f, 0.4f};
    // Sparks pass what is cast-transparent (the drone's sphere) and burn everything else.
    const int transparent = LayerMask::NameToLayer("CastTransparent");
    // With the layer at number 8 the mask has every bit set except bit 8. If the project lacks the
    // layer, sparks collide with everything, since shifting by a negative number must be avoided.
    // Losing the full lifetime ends a spark at its first hit.
    ps->collision = {.enabled = true,
                     .collidesWith = transparent >= 0 ? ~(1 << transparent) : LayerMask::AllLayers,
                     .bounce = 0.3f,
                     .lifetimeLoss = 1.0f};
    gun_ = Ref<ParticleSystem>(ps);
    zap_ = Ref<ObjectOverallAudio>(Sounds(gun, {{"toolkit/zap.wav"}}));
    auto* damage = gun->AddComponent<CollisionHealthController>();
    damage->HealthDelta = -2;
    auto* cutter = gun->AddComponent<CollisionDismembermentPhysics>();
    auto* hits = gun->AddComponent<ObjectParticlePhysics>();
    Ref<CollisionHealthController> d(damage);
    Ref<CollisionDismembermentPhysics> c(cutter);
    // The same hit goes to both handlers, health first and then the cut.
    hits->OnCollisionEnterEvent.AddListener([d, c](const CollisionData& data) {
        if (d)
            d->SetHealth(data);
        if (c)
            c->Dismember(data);
    });
}

// The rings are made before the orb because the orb is given the finished list of them as
// destinations.
void ToolkitPhysicsDemo::BuildOrb() {
    std::vector<Ref<Transform>> rings;
    for (int i = 0; i < 3; ++i) {
        GameObject* ring = GameObject::Create("TeleportRing" + std::to_string(i + 1), transform());
        ring->SetActive(false);  // shaped before its mesh is built
        // The three rings stand at x -3, 0 and 3, all 3 m behind the dummy's line.
        ring->transform()->SetPosition({-3.0f + 3.0f * static_cast<float>(i), 0.6f, 3.0f});
        auto* trigger = ring->AddComponent<SphereCollider>();
        // A trigger, so the orb can arrive inside the ring without being pushed out.
        trigger->isTrigger = true;
        ring->AddComponent<ObjectTeleportController>();
        ring->AddComponent<ProceduralMesh>()->shape = ProceduralShape::Sphere;
        ring->GetComponent<ProceduralMesh>()->size = {0.3f, 0.05f, 0.3f};
        ring->AddComponent<MeshRenderer>()->SetSharedMaterial(
            Paint({0.4f, 0.3f, 1.0f, 1}, {0.3f, 0.2f, 1.0f, 1}, MaterialMode::Unlit));
        ring->SetActive(true);
        rings.emplace_back(ring->transform());
    }
    GameObject* orb = GameObject::Create("Orb", transform());
    orb->SetActive(false);
    orb->transform()->SetPosition({2.5f, 0.6f, 0});
    orb->AddComponent<ProceduralMesh>()->shape = ProceduralShape::Sphere;
    orb->GetComponent<ProceduralMesh>()->size = {0.2f, 0.2f, 0.2f};
    orb->AddComponent<MeshRenderer>()->SetSharedMaterial(
        Paint({0.2f, 1.0f, 0.6f, 1}, {0.1f, 0.8f, 0.4f, 1}));
    // Half the drawn size of 0.2, so the orb touches things where it appears to.
    orb->AddComponent<SphereCollider>()->radius = 0.1f;
    orb->AddComponent<Rigidbody>()->mass = 1;
    auto* smooth = orb->AddComponent<RigidbodyInterpolationPhysics>();
    auto* tp = orb->AddComponent<ObjectTeleportableController>();
    tp->Mode = TeleportMode::Random;
    tp->Teleports = rings;
    Ref<ObjectOverallAudio> whoosh(Sounds(orb, {{"toolkit/whoosh.wav"}}));
    Ref<RigidbodyInterpolationPhysics> glide(smooth);
    tp->OnTeleport.AddListener([whoosh, glide] {
        if (whoosh)
            whoosh->PlaySound(0);
        if (glide)
            glide->ResetTransform();  // a jump, not a glide across the hall
    });
    orb->SetActive(true);
    orb_ = Ref<ObjectTeleportableController>(tp);
}

void ToolkitPhysicsDemo::BuildYard() {
    // Returns the block still inactive, so callers can add components and change the collider
    // first; each must activate it afterwards. The collider starts at the drawn size.
    auto block = [this](const std::string& name, const Vec3& at, const Vec3& size,
                        const std::shared_ptr<Material>& paint) {
        GameObject* go = GameObject::Create(name, transform());
        go->SetActive(false);  // shaped before its mesh is built
        go->transform()->SetPosition(at);
        auto* mesh = go->AddComponent<ProceduralMesh>();
        mesh->size = size;
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(paint);
        go->AddComponent<BoxCollider>()->size = size;
        return go;
    };
    // A lava strip that burns what lies on it, a little every physics step.
    GameObject* lava = block("LavaStrip", {3.5f, 0.02f, 1.0f}, {2.0f, 0.04f, 1.2f},
                             Paint({1.0f, 0.3f, 0.05f, 1}, {1.0f, 0.25f, 0.0f, 1}));
    lava->GetComponent<BoxCollider>()->isTrigger = true;
    // Taller than the drawn strip of 0.04. Centred at height 0.02 it reaches up to 0.32, so a
    // crate resting on the ground overlaps it.
    lava->GetComponent<BoxCollider>()->size = {2.0f, 0.6f, 1.2f};
    auto* burn = lava->AddComponent<CollisionHealthController>();
    burn->HealthDelta = -0.4f;
    auto* heat = lava->AddComponent<ObjectTriggerPhysics>();
    Ref<CollisionHealthController> b(burn);
    // Enter adds the body to the burning list and exit takes it off. Both listeners are needed, or
    // a crate that leaves would go on being listed.
    heat->OnCollisionEnterEvent.AddListener([b](const CollisionData& d) {
        if (b)
            b->AddCollision(d);
    });
    heat->OnCollisionExitEvent.AddListener([b](const CollisionData& d) {
        if (b)
            b->RemoveCollision(d);
    });
    lava->SetActive(true);

    // An impulse pad that throws crates up and away.
    GameObject* pad = block("ImpulsePad", {-3.5f, 0.02f, 1.0f}, {1.0f, 0.04f, 1.0f},
                            Paint({0.2f, 0.8f, 1.0f, 1}, {0.1f, 0.6f, 1.0f, 1}));
    pad->GetComponent<BoxCollider>()->isTrigger = true;
    // Raised like the lava's zone, so that a crate enters the trigger instead of lying on top of
    // it.
    pad->GetComponent<BoxCollider>()->size = {1.0f, 0.6f, 1.0f};
    auto* impulse = pad->AddComponent<ObjectImpulsePhysics>();
    // Mostly upward with some z, so what is thrown comes down away from the pad.
    impulse->Direction = {0, 1, 0.4f};
    impulse->Power = 11;
    auto* launches = pad->AddComponent<ObjectTriggerPhysics>();
    Ref<ObjectOverallAudio> thump(Sounds(pad, {{"toolkit/thump.wav"}}));
    launches->OnCollisionEnterEvent.AddListener([thump](const CollisionData&) {
        if (thump)
            thump->PlaySound(0);
    });
    pad->SetActive(true);

    // Crates with health: the lava burns them down, at 0 they go.
    const std::shared_ptr<Material> wood = Paint({0.55f, 0.38f, 0.2f, 1});
    // The first two lie on the lava, the third falls onto the impulse pad from 1.5 m, and the last
    // two stand clear of both.
    const Vec3 spots[] = {{3.0f, 0.3f, 1.0f},
                          {4.0f, 0.3f, 1.0f},
                          {-3.5f, 1.5f, 1.0f},
                          {-2.0f, 0.3f, 2.0f},
                          {2.0f, 0.3f, 2.5f}};
    for (std::size_t i = 0; i < std::size(spots); ++i) {
        GameObject* crate = block("Crate" + std::to_string(i + 1), spots[i], Vec3(0.5f), wood);
        crate->AddComponent<Rigidbody>()->mass = 5;
        auto* health = crate->AddComponent<ObjectHealthController>();
        health->health = health->maxHealth = 50;
        // The listener belongs to the crate's own health component, so it keeps a Ref to the crate
        // and tests it before destroying it.
        Ref<GameObject> self(crate);
        health->OnDeath.AddListener([self] {
            if (self)
                Object::Destroy(self.Get());
        });
        crate->SetActive(true);
        // Listed for BuildBars, which gives each entry a health bar.
        measured_.emplace_back(crate->transform());
    }

    // A lift that carries what lands on it up and down.
    GameObject* lift =
        block("Lift", {5.5f, 0.05f, -1.5f}, {1.2f, 0.1f, 1.2f}, Paint({0.5f, 0.55f, 0.6f, 1}));
    // Kinematic, so LiftMotion sets its position and the weight of the crates does not push it
    // down.
    lift->AddComponent<Rigidbody>()->isKinematic = true;
    lift->AddComponent<LiftMotion>();
    // What stands on the deck is held by a trigger above it: resting contacts with a moving
    // deck come and go from step to step, the overlap does not.
    auto* zone = lift->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    // The zone spans 0.05 to 0.65 above the lift's centre, and the deck's surface is at 0.05, so
    // it begins right on the deck. It is a little narrower than the deck, which leaves out things
    // that only touch the side.
    zone->size = {1.1f, 0.6f, 1.1f};
    zone->centre = {0, 0.35f, 0};
    auto* carry = lift->AddComponent<ObjectSnapPhysics>();
    auto* deck = lift->AddComponent<ObjectTriggerPhysics>();
    Ref<ObjectSnapPhysics> snap(carry);
    // Attach on entry and Detach on exit must stay paired, so that a crate that falls off is no
    // longer carried.
    deck->OnCollisionEnterEvent.AddListener([snap](const CollisionData& d) {
        if (snap)
            snap->Attach(d);
    });
    deck->OnCollisionExitEvent.AddListener([snap](const CollisionData& d) {
        if (snap)
            snap->Detach(d);
    });
    lift->SetActive(true);
    // Its underside starts at 0.15 and the deck's surface at 0.10, so it drops 5 cm into the zone
    // as the scene begins.
    GameObject* rider = block("Crate6", {5.5f, 0.4f, -1.5f}, Vec3(0.5f), wood);
    rider->AddComponent<Rigidbody>()->mass = 5;
    auto* riderHealth = rider->AddComponent<ObjectHealthController>();
    riderHealth->health = riderHealth->maxHealth = 50;
    rider->SetActive(true);
    measured_.emplace_back(rider->transform());

    // Three tiles of named materials and a ball that sounds each one it rolls onto.
    struct Tile {
        // Names the tile object, its physics material and the ball's matching event.
        const char* name;
        float friction, bounce;
        Vec4 colour;
        const char* sound;
    };
    // The order fixes both the place along x and the sound index, as the clips and the tiles are
    // built from this one array.
    const Tile tiles[] = {{"Ice", 0.02f, 0.0f, {0.75f, 0.9f, 1.0f, 1}, "toolkit/clink.wav"},
                          {"Rubber", 0.9f, 0.8f, {0.2f, 0.2f, 0.22f, 1}, "toolkit/boing.wav"},
                          {"Wood", 0.6f, 0.1f, {0.6f, 0.42f, 0.24f, 1}, "toolkit/knock.wav"}};
    GameObject* ball = GameObject::Create("Ball", transform());
    ball->SetActive(false);  // its material events are listed before it wakes
    ball->transform()->SetPosition({-6.0f, 0.25f, -2.5f});
    ball->AddComponent<ProceduralMesh>()->shape = ProceduralShape::Sphere;
    ball->GetComponent<ProceduralMesh>()->size = Vec3(0.3f);
    ball->AddComponent<MeshRenderer>()->SetSharedMaterial(Paint({0.9f, 0.85f, 0.3f, 1}));
    ball->AddComponent<SphereCollider>()->radius = 0.15f;
    auto* ballBody = ball->AddComponent<Rigidbody>();
    ballBody->mass = 1;
    ballBody->drag = 0.2f;
    // Towards positive x, along the row of tiles; the ball starts at -6, the first tile's outer
    // edge.
    ball->AddComponent<Roll>()->push = {2.5f, 0, 0};
    std::vector<std::vector<std::string>> clips;
    for (const Tile& t : tiles) clips.push_back({t.sound});
    Ref<ObjectOverallAudio> knocks(Sounds(ball, clips));
    auto* feel = ball->AddComponent<CollisionMaterialController>();
    for (std::size_t i = 0; i < std::size(tiles); ++i) {
        const Tile& t = tiles[i];
        // Centres at x -5.5, -4.5 and -3.5 with tiles 1 m wide, so they join without gaps.
        GameObject* tile =
            block(std::string(t.name) + "Tile", {-5.5f + static_cast<float>(i), 0.02f, -2.5f},
                  {1.0f, 0.04f, 1.0f}, Paint(t.colour));
        auto surface = std::make_shared<PhysicsMaterial>();
        surface->name = t.name;
        surface->dynamicFriction = surface->staticFriction = t.friction;
        surface->bounciness = t.bounce;
        tile->GetComponent<BoxCollider>()->sharedMaterial = surface;
        tile->SetActive(true);
        MaterialEvent on;
        // Taken from the same field as the surface's name, so a tile's material and its event
        // cannot drift apart.
        on.name = t.name;
        // The index is captured by value, because the loop variable is gone when the event fires.
        on.OnCollide.AddListener([knocks, i] {
            if (knocks)
                knocks->PlaySound(static_cast<std::int32_t>(i));
        });
        feel->MaterialEvents.push_back(std::move(on));
    }
    auto* touches = ball->AddComponent<ObjectColliderPhysics>();
    Ref<CollisionMaterialController> f(feel);
    touches->OnCollisionEnterEvent.AddListener([f](const CollisionData& d) {
        if (f)
            f->UpdateMaterial(d);
    });
    ball->SetActive(true);
}

void ToolkitPhysicsDemo::BuildBars() {
    // One screen-space canvas holds every bar; each bar's fill follows its health by a link.
    GameObject* hud = GameObject::Create("HealthBars", transform());
    auto* canvas = hud->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->sortOrder = 5;
    hud->AddComponent<RectTransform>();
    // The dummy comes first, then what the yard measured. An empty entry is skipped below, so a
    // missing dummy does not stop the other bars.
    std::vector<Ref<Transform>> targets{Ref<Transform>(dummy_ ? dummy_->transform() : nullptr)};
    targets.insert(targets.end(), measured_.begin(), measured_.end());
    for (const Ref<Transform>& target : targets) {
        if (!target)
            continue;
        GameObject* bar = GameObject::Create("Bar_" + target->gameObject()->name, hud->transform());
        bar->SetActive(false);  // linked and placed before it wakes
        auto* rt = bar->AddComponent<RectTransform>();
        // Both anchors at the bottom-left corner make the anchored position a plain pixel
        // position, which is what BarFollow writes.
        rt->anchorMin = rt->anchorMax = Vec2(0.0f);
        rt->sizeDelta = {84, 10};
        // Off screen until the first LateUpdate has a real position for it.
        rt->anchoredPosition = Vec2(-1000.0f);
        auto* back = bar->AddComponent<Image>();
        back->color = {0.05f, 0.05f, 0.08f, 0.8f};
        back->raycastTarget = false;
        GameObject* fillObject = GameObject::Create("Fill", bar->transform());
        auto* fillRect = fillObject->AddComponent<RectTransform>();
        // Four units smaller each way than the 84 by 10 background, leaving a border of 2 around
        // the fill.
        fillRect->sizeDelta = {80, 6};
        auto* fill = fillObject->AddComponent<Image>();
        fill->type = ImageType::Filled;
        fill->fillMethod = FillMethod::Horizontal;
        fill->fillOrigin = 0;
        fill->color = {0.35f, 0.95f, 0.45f, 1};
        fill->raycastTarget = false;
        auto* follow = bar->AddComponent<BarFollow>();
        // The dummy's bar rides over its hips, standing or fallen.
        const bool isDummy = target.Get() == (dummy_ ? dummy_->transform() : nullptr);
        Transform* hips =
            isDummy ? TransformExtensions::FindByPath(target.Get(), "Ragdoll/Hips") : nullptr;
        follow->target = hips ? Ref<Transform>(hips) : target;
        // Higher above the hips than above a crate's centre, so the bar clears the standing
        // dummy's upper body.
        follow->offset = hips ? Vec3(0, 1.1f, 0) : Vec3(0, 0.45f, 0);
        auto* linker = bar->AddComponent<ParameterLinkerController>();
        ParameterLink link;
        link.name = "health";
        // The source lies outside the bar's own hierarchy, so it is given as a full path from the
        // root, while "Fill" names a child of the bar. Measured objects need distinct paths, which
        // the crate numbers provide.
        link.SourceObjectPath = "/" + target->gameObject()->Path();
        link.SourceComponentType = "ObjectHealthController";
        link.SourceParameterName = "NormalizedHealth";
        link.TargetObjectPath = "Fill";
        link.TargetComponentType = "Image";
        link.TargetParameterName = "fillAmount";
        linker->Links.push_back(std::move(link));
        bar->SetActive(true);
    }
}

// Reached by key and by the dummy's death. The first call switches the ragdoll controller off; the
// enabled test turns later ones away, so the sound is not repeated.
void ToolkitPhysicsDemo::GoLimp() {
    CharacterRagdollPhysics* r = ragdoll_.Get();
    if (!r || !r->IsEnabled())
        return;  // already limp: the dummy powers down once
    r->SetEnabled(false);
    if (ObjectOverallAudio* a = limpSound_.Get())
        a->PlaySound(0);
}

void ToolkitPhysicsDemo::Fire(const std::string& bone, int sparks) {
    ParticleSystem* ps = gun_.Get();
    GameObject* dummy = dummy_.Get();
    if (!ps || !dummy)
        return;
    // The ragdoll's bone of that name, on the dummy or (cut off) loose in the scene.
    Transform* target = nullptr;
    // The search starts below "Ragdoll", not at the dummy, because the animated skeleton has bones
    // of the same names. Entries are taken from the back, so a loose limb added next is looked at
    // before the attached bones.
    std::vector<Transform*> open{TransformExtensions::FindByPath(dummy->transform(), "Ragdoll")};
    for (GameObject* root :
         dummy->scene() ? dummy->scene()->GetRootGameObjects() : std::vector<GameObject*>{})
        if (root->name == bone)
            open.push_back(root->transform());
    while (!open.empty() && !target) {
        Transform* t = open.back();
        open.pop_back();
        // The path lookup may have found nothing and put a null in the list.
        if (!t)
            continue;
        // The capsule tells a ragdoll bone from another object that merely has the same name.
        if (t->gameObject()->name == bone && t->gameObject()->GetComponent<CapsuleCollider>())
            target = t;
        for (int i = 0; i < t->childCount(); ++i) open.push_back(t->GetChild(i));
    }
    if (!target)
        return;
    const auto* c = target->gameObject()->GetComponent<CapsuleCollider>();
    // Aims at the middle of the limb; the bone's own position is the joint at its end.
    ps->transform()->LookAt(target->TransformPoint(c ? c->centre : Vec3(0.0f)));
    ps->Emit(sparks);
    if (ObjectOverallAudio* a = zap_.Get())
        a->PlaySound(0);
}

// The ray starts at the camera but the sparks start at the gun, so the ray only finds a point and
// the gun is then turned towards it. The test reaches 50 m; without a hit the aim is 20 m along
// the ray.
void ToolkitPhysicsDemo::FireAtPointer() {
    ParticleSystem* ps = gun_.Get();
    const Camera* cam = Camera::main();
    if (!ps || !cam)
        return;
    // Where the pointer's ray meets the hall, or far along it.
    const Ray ray = cam->ScreenPointToRay(Input::mousePosition());
    RaycastHit hit;
    const Vec3 aim =
        Physics::Raycast(ray.origin, ray.direction, hit, 50.0f) ? hit.point : ray.GetPoint(20.0f);
    ps->transform()->LookAt(aim);
    ps->Emit(12);
    if (ObjectOverallAudio* a = zap_.Get())
        a->PlaySound(0);
}

void ToolkitPhysicsDemo::Update() {
    if (Input::GetKeyDown(KeyCode::F))
        Fire("Chest", 12);
    if (Input::GetMouseButtonDown(0))
        FireAtPointer();
    // A single spark, to try a cut with the smallest possible hit.
    if (Input::GetKeyDown(KeyCode::G))
        Fire("RightForearm", 1);
    if (Input::GetKeyDown(KeyCode::L))
        GoLimp();
    // Position in this array equals position in kCuts: key 1 cuts "Head", key 5 "RightShin".
    // Changing one list's length means changing the other and the loop bound.
    const KeyCode digits[6] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3,
                               KeyCode::Alpha4, KeyCode::Alpha5, KeyCode::Alpha6};
    for (int i = 0; i < 6; ++i)
        if (Input::GetKeyDown(digits[i]))
            if (RagdollDismembermentVisual* v = visual_.Get())
                v->Dismember(kCuts[static_cast<std::size_t>(i)]);
    if (Input::GetKeyDown(KeyCode::T))
        if (ObjectTeleportableController* o = orb_.Get())
            o->Teleport();
    // Slow motion at a fifth of normal speed; X below sets the scale back to 1.
    if (Input::GetKeyDown(KeyCode::Z))
        if (WorldTimeController* w = clock_.Get())
            w->SetTimeScale(0.2f);
    if (Input::GetKeyDown(KeyCode::X))
        if (WorldTimeController* w = clock_.Get())
            w->SetTimeScale(1.0f);
}

}  // namespace sd::toolkit
