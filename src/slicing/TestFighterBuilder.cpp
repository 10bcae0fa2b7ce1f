/*
 * Builds a simple skinned fighter with ragdoll parts, a slicer and an optional helmet and weapon,
 * and a floor box. BuildTestFighter walks one bone table several times: to create the transforms,
 * to add bodies and colliders, to list the renderer's bones and to append a capsule per bone to
 * the mesh. A row's position in the table is also its bone index in the vertex weights, so the
 * order of rows matters. All parts are made with the fighter at the origin and unturned; placing
 * and posing come last, once the bind poses are taken.
 */
#include "slicing/TestFighterBuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/anim/SpringBone.h"
#include "platform/meshgen/PrimitiveMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"

namespace sd::slicing {

namespace {

// One row of the bone table. A parent must stand in an earlier row, because it is looked up among
// the bones made so far; a null parent hangs the bone on the fighter's root. The radius serves
// both the mesh capsule and the collider, and a bone with Shape::None gets no body or joint
// either.
struct BoneSpec {
    const char* name;
    const char* parent;
    Vec3 position;  // world, at bind, fighter at the origin
    float radius;
    enum class Shape { None, Box, Capsule, Sphere } collider;
    bool leg;
};

using S = BoneSpec::Shape;
// clang-format off
const BoneSpec kBones[] = {
    {"Hips", nullptr, {0, 1.00f, 0}, 0.13f, S::Box, true},
    {"Spine", "Hips", {0, 1.12f, 0}, 0.12f, S::Capsule, false},
    {"Chest", "Spine", {0, 1.25f, 0}, 0.13f, S::Box, false},
    {"UpperChest", "Chest", {0, 1.38f, 0}, 0.13f, S::None, false},
    {"Neck", "UpperChest", {0, 1.52f, 0}, 0.05f, S::None, false},
    {"Head", "Neck", {0, 1.60f, 0}, 0.10f, S::Sphere, false},
    {"Jaw", "Head", {0, 1.62f, 0.06f}, 0.03f, S::None, false},
    {"LeftShoulder", "UpperChest", {0.06f, 1.45f, 0}, 0.05f, S::None, false},
    {"LeftUpperArm", "LeftShoulder", {0.18f, 1.45f, 0}, 0.05f, S::Capsule, false},
    {"LeftLowerArm", "LeftUpperArm", {0.45f, 1.45f, 0}, 0.045f, S::Capsule, false},
    {"LeftHand", "LeftLowerArm", {0.70f, 1.45f, 0}, 0.04f, S::Capsule, false},
    {"LeftFingers", "LeftHand", {0.80f, 1.45f, 0}, 0.02f, S::None, false},
    {"RightShoulder", "UpperChest", {-0.06f, 1.45f, 0}, 0.05f, S::None, false},
    {"RightUpperArm", "RightShoulder", {-0.18f, 1.45f, 0}, 0.05f, S::Capsule, false},
    {"RightLowerArm", "RightUpperArm", {-0.45f, 1.45f, 0}, 0.045f, S::Capsule, false},
    {"RightHand", "RightLowerArm", {-0.70f, 1.45f, 0}, 0.04f, S::Capsule, false},
    {"RightFingers", "RightHand", {-0.80f, 1.45f, 0}, 0.02f, S::None, false},
    {"LeftUpperLeg", "Hips", {0.1f, 0.95f, 0}, 0.07f, S::Capsule, true},
    {"LeftLowerLeg", "LeftUpperLeg", {0.1f, 0.52f, 0}, 0.055f, S::Capsule, true},
    {"LeftFoot", "LeftLowerLeg", {0.1f, 0.08f, 0}, 0.045f, S::Box, true},
    {"LeftToes", "LeftFoot", {0.1f, 0.03f, 0.12f}, 0.03f, S::None, false},
    {"RightUpperLeg", "Hips", {-0.1f, 0.95f, 0}, 0.07f, S::Capsule, true},
    {"RightLowerLeg", "RightUpperLeg", {-0.1f, 0.52f, 0}, 0.055f, S::Capsule, true},
    {"RightFoot", "RightLowerLeg", {-0.1f, 0.08f, 0}, 0.045f, S::Box, true},
    {"RightToes", "RightFoot", {-0.1f, 0.03f, 0.12f}, 0.03f, S::None, false},
};
// clang-format on

int Dominant(const Vec3& v) {
    // Only the size of a component counts, not its sign: (0, -0.43, 0) gives 1. Ties go to the
    // earlier axis, so a zero vector gives 0.
    const Vec3 a = glm::abs(v);
    return a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
}

// The vertex streams of a mesh being built, handed to the engine's Mesh at the end.
struct Streams {
    // The vertex streams grow together: entry k of positions, normals, uvs and weights describes
    // the same vertex.
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<sd::BoneWeight> weights;
    std::vector<std::uint32_t> indices;

    // Moves the streams into the mesh, so a Streams object can be finished only once.
    std::shared_ptr<Mesh> Finish(std::string name, std::vector<Mat4> bindposes) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = std::move(name);
        mesh->SetPositions(std::move(positions));
        mesh->SetNormals(std::move(normals));
        mesh->SetUv(0, std::move(uvs));
        mesh->SetBoneWeights(std::move(weights));
        mesh->SetBindposes(std::move(bindposes));
        mesh->SetIndices(std::move(indices));
        mesh->RecalculateBounds();
        return mesh;
    }
};

// Appends a capsule around the segment from a to b, every vertex bound to `bone` alone.
void AddCapsule(Streams& m, Vec3 a, Vec3 b, float r, std::uint32_t bone, int lon, int lat) {
    const Vec3 d = b - a;
    const float len = glm::length(d);
    // The height includes both round ends, hence 2 * r: a segment of 0.43 with radius 0.07 makes a
    // capsule 0.57 long.
    PrimitiveMesh c = MakeCapsule(r, len + 2 * r, 1, lon, lat);
    // Turns the capsule's y axis onto the segment. The points a and b must differ, since the
    // direction is divided by their distance.
    const Quat q = math::FromToRotation({0, 1, 0}, d / len);
    const Vec3 mid = (a + b) * 0.5f;
    // Taken before the new vertices are added, so that this capsule's indices, which start at 0,
    // are shifted past the vertices already there.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
        m.positions.push_back(mid + q * c.positions[i]);
        m.normals.push_back(q * c.normals[i]);
        m.uvs.push_back(c.uvs[0][i]);
        sd::BoneWeight w;
        w.index = {bone, 0, 0, 0};
        w.weight = {1.0f, 0, 0, 0};
        m.weights.push_back(w);
    }
    for (std::uint32_t i : c.Triangles()) m.indices.push_back(base + i);
}

// The segment is a world offset but is used in the bone's local space. That holds only while the
// bones are unturned, so this must run before the fighter is posed.
void AddRagdollPart(GameObject* go, const BoneSpec& s, const Vec3& segment, Rigidbody* parentBody) {
    if (s.collider == S::None)
        return;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    const Vec3 centre = segment * 0.5f;
    switch (s.collider) {
        case S::Box: {
            auto* box = go->AddComponent<BoxCollider>();
            box->centre = centre;
            // The absolute value keeps the size positive for segments that point down. LeftFoot
            // has segment (0, -0.05, 0.12) and radius 0.045, which gives a box of (0.09, 0.14,
            // 0.21).
            box->size = glm::abs(segment) + Vec3(2 * s.radius);
            break;
        }
        case S::Capsule: {
            auto* cap = go->AddComponent<CapsuleCollider>();
            cap->centre = centre;
            cap->radius = s.radius;
            // A capsule collider can only lie along a local axis, so the one nearest to the
            // segment is taken.
            cap->direction = Dominant(segment);
            cap->height = glm::length(segment) + 2 * s.radius;
            break;
        }
        case S::Sphere: {
            auto* sphere = go->AddComponent<SphereCollider>();
            sphere->centre = centre;
            sphere->radius = s.radius;
            break;
        }
        case S::None:
            break;
    }
    // Hips has no body above it and therefore gets no joint; it is the root of the ragdoll.
    if (parentBody) {
        auto* joint = go->AddComponent<CharacterJoint>();
        joint->SetConnectedBody(parentBody);
    }
}

SliceVictim* AddVictim(const TestFighterOptions& o, GameObject* go) {
    return o.victim ? o.victim(go) : go->AddComponent<SliceVictim>();
}

// The capsule resolution that gives about `triangles` over `count` capsules.
std::pair<int, int> Resolution(int triangles, int count) {
    // Steps through finer capsules (8 and 2, then 12 and 3, and so on) and stops at the first
    // whose total reaches the wanted number, so the result is usually a little above it. For 5000
    // triangles over 25 capsules, each needs at least 200. If no step is enough, the last one, 800
    // and 200, is used.
    int lon = 6, lat = 2;
    for (int k = 1; k < 200; ++k) {
        lon = 4 + 4 * k;
        lat = 1 + k;
        if (MakeCapsule(0.1f, 0.5f, 1, lon, lat).TriangleCount() *
                static_cast<std::size_t>(count) >=
            static_cast<std::size_t>(triangles))
            break;
    }
    return {lon, lat};
}

}  // namespace

// Each matrix takes a vertex from the renderer's space to the bone's space as both stand now, so
// this must be called in the bind pose. With the renderer at the origin and a bone at height 1.60,
// a vertex at 1.70 lands at 0.10. The result keeps the order of the bones.
std::vector<Mat4> BindPoses(const std::vector<Ref<Transform>>& bones, const Transform* renderer) {
    std::vector<Mat4> out;
    for (const auto& b : bones)
        out.push_back(glm::inverse(b->localToWorldMatrix()) * renderer->localToWorldMatrix());
    return out;
}

GameObject* MakeTestFloor() {
    GameObject* go = GameObject::Create("Floor");
    // The box is 1 high and centred at -0.5, which puts its top at height 0.
    go->transform()->SetPosition({0, -0.5f, 0});
    go->AddComponent<BoxCollider>()->size = {40, 1, 40};
    return go;
}

TestFighter BuildTestFighter(const TestFighterOptions& o, Vec3 at) {
    TestFighter f;
    f.root = GameObject::Create("Fighter");
    const int ragdoll = std::max(0, LayerMask::NameToLayer("Ragdoll"));
    std::unordered_map<std::string, Rigidbody*> bodies;
    for (const BoneSpec& s : kBones) {
        Transform* parent = s.parent ? f.bones.at(s.parent) : f.root->transform();
        GameObject* go = GameObject::Create(s.name, parent);
        // Sets the world position, so a row's coordinates are not added to its parent's.
        go->transform()->SetPosition(s.position);
        go->layer = ragdoll;
        if (o.legTags && s.leg)
            go->tag = "Leg";
        f.bones[s.name] = go->transform();
    }
    // Each bone's segment: to its first child, or on along its parent's direction.
    auto segmentOf = [&](const BoneSpec& s) {
        Transform* t = f.bones.at(s.name);
        // The first child is the one created first, so the row order shapes the segments:
        // UpperChest points to Neck because Neck stands before the shoulders.
        if (t->childCount() > 0)
            return t->GetChild(0)->position() - t->position();
        // A bone without children goes on for 0.06 in the direction from its parent: LeftFingers,
        // straight out from LeftHand, gets (0.06, 0, 0).
        const Vec3 dir = math::Normalize(t->position() - t->parent()->position());
        return dir * 0.06f;
    };
    // A second pass is needed because segmentOf looks at children, which exist only once all bones
    // are made.
    for (const BoneSpec& s : kBones) {
        Rigidbody* parentBody = nullptr;
        // Bones without a body are passed over: LeftUpperArm skips LeftShoulder and UpperChest and
        // is joined to Chest. Parents come first in the table, so their bodies are already there.
        for (Transform* p = f.bones.at(s.name)->parent(); p && !parentBody; p = p->parent())
            parentBody = p->gameObject()->GetComponent<Rigidbody>();
        AddRagdollPart(f.bones.at(s.name)->gameObject(), s, segmentOf(s), parentBody);
    }

    GameObject* bodyObject = GameObject::Create("Body", f.root->transform());
    f.body = bodyObject->AddComponent<SkinnedMeshRenderer>();
    f.body->rootBone = f.bones.at("Hips");
    for (const BoneSpec& s : kBones) f.body->bones.emplace_back(f.bones.at(s.name));
    // Prop hangs on the root, outside the Hips hierarchy, and stands where RightFingers stands. It
    // is appended after the table's bones, so their indices do not change.
    if (o.outsideBone) {
        GameObject* prop = GameObject::Create("Prop", f.root->transform());
        prop->transform()->SetPosition({-0.8f, 1.45f, 0});
        f.bones["Prop"] = prop->transform();
        f.body->bones.emplace_back(prop->transform());
    }
    const auto [lon, lat] = Resolution(o.triangles, static_cast<int>(std::size(kBones)));
    Streams m;
    for (std::size_t i = 0; i < std::size(kBones); ++i) {
        const BoneSpec& s = kBones[i];
        const Vec3 a = f.bones.at(s.name)->position();
        std::uint32_t bone = static_cast<std::uint32_t>(i);
        // The RightFingers capsule is bound to Prop instead, whose index is the number of table
        // rows. This gives the body vertices on a bone that is not below rootBone.
        if (o.outsideBone && std::string(s.name) == "RightFingers")
            bone = static_cast<std::uint32_t>(std::size(kBones));
        AddCapsule(m, a, a + segmentOf(s), s.radius, bone, lon, lat);
    }
    f.body->sharedMesh = m.Finish("FighterBody", BindPoses(f.body->bones, bodyObject->transform()));

    if (o.helmet) {
        GameObject* h = GameObject::Create("Helmet", f.root->transform());
        f.helmet = h->AddComponent<SkinnedMeshRenderer>();
        f.helmet->rootBone = f.bones.at("Hips");
        f.helmet->bones = f.body->bones;
        Streams hm;
        const Vec3 head = f.bones.at("Head")->position();
        // The 5 is the bone index of Head, its row in the table counted from 0; a row inserted
        // before it would bind the helmet to another bone. The radius 0.12 exceeds the head's
        // 0.10, so the helmet encloses it.
        AddCapsule(hm, head + Vec3(0, 0.02f, 0), head + Vec3(0, 0.1f, 0), 0.12f, 5, 12, 4);
        f.helmet->sharedMesh = hm.Finish("Helmet", BindPoses(f.helmet->bones, h->transform()));
    }
    if (o.weapon) {
        f.weapon = GameObject::Create("Saber", f.bones.at("RightHand"));
        f.weapon->transform()->SetLocalPosition({-0.05f, 0, 0});
        f.weapon->layer = std::max(0, LayerMask::NameToLayer("Saber"));
        auto* rb = f.weapon->AddComponent<Rigidbody>();
        // The held weapon starts kinematic and with a trigger collider; SliceWeapon::Drop reverses
        // both.
        rb->isKinematic = true;
        auto* blade = f.weapon->AddComponent<BoxCollider>();
        blade->isTrigger = true;
        blade->size = {0.04f, 0.9f, 0.04f};
        // Half the length of 0.9, so the blade runs from the weapon's origin up to 0.9 along its y
        // axis.
        blade->centre = {0, 0.45f, 0};
        if (o.weaponType)
            o.weaponType(f.weapon);
        else
            f.weapon->AddComponent<SliceWeapon>();
    }

    f.victim = AddVictim(o, f.root);
    f.victim->springBone = f.root->AddComponent<SpringBone>();
    f.slicer = f.root->AddComponent<SkeletonMeshSlicer>();
    f.slicer->character = f.victim;
    f.slicer->RootBone = f.bones.at("Hips");
    f.slicer->Asynchronously = o.asynchronous;
    f.slicer->capMaterial = std::make_shared<Material>();

    // All parts hang below the root, so this moves the whole fighter and leaves the bind poses
    // valid.
    f.root->transform()->SetPosition(at);
    if (o.posed) {
        // Turning after the bind makes the skin really deform. The arms point along +x and -x, so
        // opposite angles about z lower both by 40 degrees.
        f.Bone("LeftUpperArm")->SetLocalRotation(math::AngleAxis(-40, {0, 0, 1}));
        f.Bone("RightUpperArm")->SetLocalRotation(math::AngleAxis(40, {0, 0, 1}));
        f.Bone("LeftLowerLeg")->SetLocalRotation(math::AngleAxis(10, {1, 0, 0}));
        f.Bone("Spine")->SetLocalRotation(math::AngleAxis(8, {0, 1, 0}));
    }
    return f;
}

}  // namespace sd::slicing
