#include "toolkit/ragdoll/ToolkitPhysicsDemo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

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
#include "toolkit/physics/CollisionHealthController.h"
#include "toolkit/physics/ObjectHealthController.h"
#include "toolkit/physics/ObjectImpulsePhysics.h"
#include "toolkit/physics/ObjectParticlePhysics.h"
#include "toolkit/physics/ObjectTeleportableController.h"
#include "toolkit/physics/ObjectTriggerPhysics.h"
#include "toolkit/physics/WorldTimeController.h"
#include "toolkit/ragdoll/CharacterRagdollPhysics.h"
#include "toolkit/ragdoll/JointDismemberPhysics.h"
#include "toolkit/ragdoll/RagdollDismembermentVisual.h"
#include "toolkit/ragdoll/TransformExtensions.h"

namespace sd::toolkit {

namespace {

// One bone of the dummy: where it stands (world, standing at the origin), where its limb
// ends, how thick it is, what it weighs and which part of the skin it belongs to.
struct BoneSpec {
    const char* name;
    int parent;  // index in kBones, -1 for the hips
    Vec3 at;
    Vec3 end;
    float radius;
    float mass;  // kilograms
    int part;    // 0 body, 1 arms, 2 legs: the skin's sub-meshes
    bool fragment;
};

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

int AxisOf(const Vec3& d) {
    const Vec3 a = glm::abs(d);
    return a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
}

std::shared_ptr<Material> Paint(const Vec4& colour, const Vec4& glow = Vec4(0, 0, 0, 1),
                                MaterialMode mode = MaterialMode::Lit) {
    auto m = std::make_shared<Material>();
    m->color = colour;
    m->emissionColor = glow;
    m->emissionPower = glow.x + glow.y + glow.z > 0 ? 2.5f : 1.0f;
    m->mode = mode;
    return m;
}

// The skin: one capsule per bone, weighted wholly to it, at the given detail.
std::shared_ptr<Mesh> Skin(int longitudes, int latitudes, const std::vector<Transform*>& bones) {
    MeshArrays a;
    a.submeshes.resize(3);
    for (std::size_t b = 0; b < kBones.size(); ++b) {
        const BoneSpec& s = kBones[b];
        const Vec3 seg = s.end - s.at;
        PrimitiveMesh c = MakeCapsule(s.radius, glm::length(seg) + 2 * s.radius, AxisOf(seg),
                                      longitudes, latitudes, (s.at + s.end) * 0.5f);
        const auto base = static_cast<std::uint32_t>(a.positions.size());
        a.positions.insert(a.positions.end(), c.positions.begin(), c.positions.end());
        a.normals.insert(a.normals.end(), c.normals.begin(), c.normals.end());
        a.uvs[0].insert(a.uvs[0].end(), c.uvs[0].begin(), c.uvs[0].end());
        BoneWeight w;
        w.index[0] = static_cast<std::uint32_t>(b);
        w.weight[0] = 1.0f;
        a.boneWeights.insert(a.boneWeights.end(), c.positions.size(), w);
        auto& tris = a.submeshes[static_cast<std::size_t>(s.part)];
        for (std::uint32_t i : c.submeshes[0]) tris.push_back(base + i);
    }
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
        Transform* parent = s.parent < 0 ? root : bones[static_cast<std::size_t>(s.parent)];
        GameObject* b = GameObject::Create(s.name, parent);
        b->transform()->SetPosition(root->TransformPoint(s.at));
        bones.push_back(b->transform());
    }
    return bones;
}

// Sways the spine of the animated skeleton: the dummy breathes while it stands.
class IdleSway : public Behaviour {
public:
    Ref<Transform> spine, chest;
    void Update() override {
        const float t = static_cast<float>(Time::time);
        if (Transform* s = spine.Get())
            s->SetLocalEulerAngles({0, 0, 3.0f * std::sin(t * 1.3f)});
        if (Transform* c = chest.Get())
            c->SetLocalEulerAngles({2.0f * std::sin(t * 0.9f), 0, 0});
    }
};

GameObject* Template(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->SetActive(false);
    return go;
}

}  // namespace

void ToolkitPhysicsDemo::Awake() {
    BuildDummy();
    BuildGun();
    BuildOrb();
    BuildYard();
    clock_ = Ref<WorldTimeController>(gameObject()->AddComponent<WorldTimeController>());
}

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
        c->radius = s.radius;
        c->height = glm::length(seg) + 2 * s.radius;
        c->direction = AxisOf(seg);
        c->centre = seg * 0.5f;
        if (s.parent >= 0) {
            auto* j = b->AddComponent<CharacterJoint>();
            j->axis = glm::normalize(seg);
            j->swingAxis = std::fabs(seg.y) > std::fabs(seg.x) ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
            // Knees and elbows bend one way, shoulders and hips swing wide, the spine little.
            const bool limb = s.part != 0;
            j->lowTwistLimit = limb ? -30.0f : -10.0f;
            j->highTwistLimit = limb ? 30.0f : 10.0f;
            j->swing1Limit = limb ? 70.0f : 20.0f;
            j->swing2Limit = limb ? 40.0f : 15.0f;
            j->SetConnectedBody(
                bones[static_cast<std::size_t>(s.parent)]->gameObject()->GetComponent<Rigidbody>());
        }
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
    const int detail[2][2] = {{16, 8}, {8, 4}};
    for (int lod = 0; lod < 2; ++lod) {
        GameObject* go = GameObject::Create("Dummy_LOD" + std::to_string(lod), root);
        auto* r = go->AddComponent<SkinnedMeshRenderer>();
        r->sharedMesh = Skin(detail[lod][0], detail[lod][1], bones);
        r->sharedMaterials.assign(paint.begin(), paint.end());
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
    ps->burstCount = 40;
    ps->rateOverTime = 0;
    ps->shapeAngle = 180;
    ps->startSpeedMin = 0.5f;
    ps->startSpeedMax = 2.0f;
    ps->startSize = 0.03f;
    ps->gravityModifier = 0.6f;
    ps->startColor = {1.0f, 0.7f, 0.2f, 1};
    ps->endColor = {1.0f, 0.2f, 0.0f, 0};
    GameObject* glow = Template("StumpGlow", transform());
    glow->AddComponent<ProceduralMesh>()->shape = ProceduralShape::Sphere;
    glow->GetComponent<ProceduralMesh>()->size = {0.06f, 0.06f, 0.06f};
    glow->AddComponent<MeshRenderer>()->SetSharedMaterial(
        Paint({1.0f, 0.45f, 0.1f, 1}, {1.0f, 0.4f, 0.05f, 1}, MaterialMode::Unlit));

    auto* visual = dummy->AddComponent<RagdollDismembermentVisual>();
    visual_ = Ref<RagdollDismembermentVisual>(visual);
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
        Vec3 seg = s.end - s.at;
        if (forearm)
            seg *= 1.5f;
        const int axis = AxisOf(seg);
        BodyFragment f;
        f.Name = s.name;
        f.bone = Ref<Transform>(bones[i]);
        f.Position = seg * 0.5f;
        f.Size = Vec3(s.radius * 3.0f);
        f.Size[axis] = glm::length(seg) + s.radius;
        f.BoneEffect = Ref<GameObject>(sparks);
        f.BoneParentEffect = Ref<GameObject>(glow);
        f.BoneParentEffectPosition = s.at - kBones[static_cast<std::size_t>(s.parent)].at;
        f.BoneParentEffectSize = Vec3(1.0f);
        f.BoneParentEffectSize[axis] = 0.3f;  // a flat disc across the limb
        visual->Fragments.push_back(std::move(f));
    }

    auto* ragdoll = dummy->AddComponent<CharacterRagdollPhysics>();
    ragdoll->ragdollInstance = Ref<GameObject>(ragdollObject);
    ragdoll->RagdollRootBonePath = "Hips";
    ragdoll->AnimatorRootBone =
        Ref<Transform>(TransformExtensions::FindByPath(root, "Animated/Hips"));
    ragdoll->DisableCollidersWhenKinematic = false;  // sparks hit it standing
    ragdoll_ = Ref<CharacterRagdollPhysics>(ragdoll);

    // A limb cut off stops following the animation and falls.
    Ref<RagdollDismembermentVisual> cuts(visual);
    visual->OnDismemberCompleted.AddListener(
        [limp = Ref<CharacterRagdollPhysics>(ragdoll), cuts](const std::string& name) {
            if (!limp || !cuts)
                return;
            for (const BodyFragment& f : cuts->Fragments)
                if (f.Name == name && f.bone)
                    limp->DetachCollider(f.bone->gameObject()->GetComponent<Collider>());
        });

    auto* health = dummy->AddComponent<ObjectHealthController>();
    health->health = health->maxHealth = 100;
    Ref<CharacterRagdollPhysics> limp(ragdoll);
    health->OnDeath.AddListener([limp] {
        if (limp)
            limp->SetEnabled(false);
    });
    dummy->SetActive(true);
}

void ToolkitPhysicsDemo::BuildGun() {
    GameObject* gun = GameObject::Create("Gun", transform());
    gun->transform()->SetPosition({0, 1.5f, -4});
    auto* ps = gun->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->Stop();
    ps->shapeAngle = 0.8f;  // a tight burst: chest shots stay on the chest
    ps->startSpeedMin = ps->startSpeedMax = 14;
    ps->startLifetimeMin = ps->startLifetimeMax = 1.0f;
    ps->startSize = 0.05f;
    ps->startColor = {0.3f, 0.95f, 1.0f, 1};
    ps->endColor = {0.2f, 0.6f, 1.0f, 0.4f};
    // Sparks pass what is cast-transparent (the drone's sphere) and burn everything else.
    const int transparent = LayerMask::NameToLayer("CastTransparent");
    ps->collision = {.enabled = true,
                     .collidesWith = transparent >= 0 ? ~(1 << transparent) : LayerMask::AllLayers,
                     .bounce = 0.3f,
                     .lifetimeLoss = 1.0f};
    gun_ = Ref<ParticleSystem>(ps);
    auto* damage = gun->AddComponent<CollisionHealthController>();
    damage->HealthDelta = -2;
    auto* cutter = gun->AddComponent<CollisionDismembermentPhysics>();
    auto* hits = gun->AddComponent<ObjectParticlePhysics>();
    Ref<CollisionHealthController> d(damage);
    Ref<CollisionDismembermentPhysics> c(cutter);
    hits->OnCollisionEnterEvent.AddListener([d, c](const CollisionData& data) {
        if (d)
            d->SetHealth(data);
        if (c)
            c->Dismember(data);
    });
}

void ToolkitPhysicsDemo::BuildOrb() {
    std::vector<Ref<Transform>> rings;
    for (int i = 0; i < 3; ++i) {
        GameObject* ring = GameObject::Create("TeleportRing" + std::to_string(i + 1), transform());
        ring->SetActive(false);  // shaped before its mesh is built
        ring->transform()->SetPosition({-3.0f + 3.0f * static_cast<float>(i), 0.6f, 3.0f});
        auto* trigger = ring->AddComponent<SphereCollider>();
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
    auto* tp = orb->AddComponent<ObjectTeleportableController>();
    tp->Mode = TeleportMode::Random;
    tp->Teleports = rings;
    orb->SetActive(true);
    orb_ = Ref<ObjectTeleportableController>(tp);
}

void ToolkitPhysicsDemo::BuildYard() {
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
    lava->GetComponent<BoxCollider>()->size = {2.0f, 0.6f, 1.2f};
    auto* burn = lava->AddComponent<CollisionHealthController>();
    burn->HealthDelta = -0.4f;
    auto* heat = lava->AddComponent<ObjectTriggerPhysics>();
    Ref<CollisionHealthController> b(burn);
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
    pad->GetComponent<BoxCollider>()->size = {1.0f, 0.6f, 1.0f};
    auto* impulse = pad->AddComponent<ObjectImpulsePhysics>();
    impulse->Direction = {0, 1, 0.4f};
    impulse->Power = 11;
    pad->SetActive(true);

    // Crates with health: the lava burns them down, at 0 they go.
    const std::shared_ptr<Material> wood = Paint({0.55f, 0.38f, 0.2f, 1});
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
        Ref<GameObject> self(crate);
        health->OnDeath.AddListener([self] {
            if (self)
                Object::Destroy(self.Get());
        });
        crate->SetActive(true);
    }
}

void ToolkitPhysicsDemo::Fire(const std::string& bone, int sparks) {
    ParticleSystem* ps = gun_.Get();
    GameObject* dummy = dummy_.Get();
    if (!ps || !dummy)
        return;
    // The ragdoll's bone of that name, on the dummy or (cut off) loose in the scene.
    Transform* target = nullptr;
    std::vector<Transform*> open{TransformExtensions::FindByPath(dummy->transform(), "Ragdoll")};
    for (GameObject* root :
         dummy->scene() ? dummy->scene()->GetRootGameObjects() : std::vector<GameObject*>{})
        if (root->name == bone)
            open.push_back(root->transform());
    while (!open.empty() && !target) {
        Transform* t = open.back();
        open.pop_back();
        if (!t)
            continue;
        if (t->gameObject()->name == bone && t->gameObject()->GetComponent<CapsuleCollider>())
            target = t;
        for (int i = 0; i < t->childCount(); ++i) open.push_back(t->GetChild(i));
    }
    if (!target)
        return;
    const auto* c = target->gameObject()->GetComponent<CapsuleCollider>();
    ps->transform()->LookAt(target->TransformPoint(c ? c->centre : Vec3(0.0f)));
    ps->Emit(sparks);
}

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
}

void ToolkitPhysicsDemo::Update() {
    if (Input::GetKeyDown(KeyCode::F))
        Fire("Chest", 12);
    if (Input::GetMouseButtonDown(0))
        FireAtPointer();
    if (Input::GetKeyDown(KeyCode::G))
        Fire("RightForearm", 1);
    if (Input::GetKeyDown(KeyCode::L))
        if (CharacterRagdollPhysics* r = ragdoll_.Get())
            r->SetEnabled(false);
    const KeyCode digits[6] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3,
                               KeyCode::Alpha4, KeyCode::Alpha5, KeyCode::Alpha6};
    for (int i = 0; i < 6; ++i)
        if (Input::GetKeyDown(digits[i]))
            if (RagdollDismembermentVisual* v = visual_.Get())
                v->Dismember(kCuts[static_cast<std::size_t>(i)]);
    if (Input::GetKeyDown(KeyCode::T))
        if (ObjectTeleportableController* o = orb_.Get())
            o->Teleport();
    if (Input::GetKeyDown(KeyCode::Z))
        if (WorldTimeController* w = clock_.Get())
            w->SetTimeScale(0.2f);
    if (Input::GetKeyDown(KeyCode::X))
        if (WorldTimeController* w = clock_.Get())
            w->SetTimeScale(1.0f);
}

}  // namespace sd::toolkit
