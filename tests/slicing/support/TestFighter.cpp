/*
 * Supplies physical subjects for slicing. The floor and the fighter are passed on to the shared
 * builder, while the tube is put together here: first a chain of nested bones with physics parts,
 * then a mesh of rings bound to those bones, then the slicing components on the root. Vertices and
 * bones are laid out in the same coordinates, and the finished tube is moved into place at the
 * very end.
 */
#include "slicing/support/TestFighter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/anim/SpringBone.h"
#include "platform/meshgen/PrimitiveMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "slicing/SliceWeapon.h"

namespace sd::test {

GameObject* MakeFloor() {
    return slicing::MakeTestFloor();
}

TestFighter MakeFighter(const FighterOptions& options, Vec3 at) {
    return slicing::BuildTestFighter(options, at);
}

// `boneCount` must be at least 1, since the bone length divides by it and Bone0 is looked up
// afterwards. `triangles` is a target: 10000 gives 156 rings, so 155 * 64 = 9920 side triangles
// plus 64 in the ends, 9984 in total.
TestFighter MakeTube(int boneCount, int triangles, Vec3 at) {
    TestFighter f;
    f.root = GameObject::Create("Tube");
    const int ragdoll = std::max(0, LayerMask::NameToLayer("Ragdoll"));
    const float length = 1.6f / static_cast<float>(boneCount), radius = 0.08f;
    Transform* parent = f.root->transform();
    Rigidbody* parentBody = nullptr;
    GameObject* bodyObject = GameObject::Create("Body", f.root->transform());
    f.body = bodyObject->AddComponent<SkinnedMeshRenderer>();
    for (int i = 0; i < boneCount; ++i) {
        GameObject* go = GameObject::Create("Bone" + std::to_string(i), parent);
        // Heights are absolute although the bones are nested: four bones stand at 0.1, 0.5, 0.9
        // and 1.3.
        go->transform()->SetPosition({0, 0.1f + length * static_cast<float>(i), 0});
        go->layer = ragdoll;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->radius = radius;
        cap->height = length + 2 * radius;
        cap->centre = {0, length * 0.5f, 0};
        if (parentBody)
            go->AddComponent<CharacterJoint>()->SetConnectedBody(parentBody);
        parentBody = rb;
        parent = go->transform();
        f.bones[go->name] = go->transform();
        f.body->bones.emplace_back(go->transform());
    }
    f.body->rootBone = f.bones.at("Bone0");
    // Rings round the tube, each bound to the bone it lies on; a fan closes each end.
    const int around = 32;
    // The lower bound keeps at least as many bands between rings as there are bones, however low
    // the triangle target.
    const int rings = std::max(boneCount + 1, triangles / (2 * around));
    MeshArrays m;
    std::vector<std::uint32_t>& indices = m.submeshes.emplace_back();
    for (int r = 0; r < rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings - 1);
        const float y = 0.1f + 1.6f * t;
        // The last ring has t = 1, which would give index `boneCount`, hence the clamp.
        const auto bone = static_cast<std::uint32_t>(
            std::min(boneCount - 1, static_cast<int>(t * static_cast<float>(boneCount))));
        for (int k = 0; k < around; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / around;
            m.positions.emplace_back(radius * std::cos(a), y, radius * std::sin(a));
            m.normals.emplace_back(std::cos(a), 0, std::sin(a));
            m.uvs[0].emplace_back(static_cast<float>(k) / around, t);
            m.boneWeights.push_back({{bone, 0, 0, 0}, {1, 0, 0, 0}});
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < around; ++k) {
            const auto a = static_cast<std::uint32_t>(r * around + k);
            // Wraps from the last column to the first, so the side closes without duplicate
            // vertices.
            const auto b = static_cast<std::uint32_t>(r * around + (k + 1) % around);
            const auto c = a + around, d = b + around;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    for (int end = 0; end < 2; ++end) {
        const auto centre = static_cast<std::uint32_t>(m.positions.size());
        m.positions.emplace_back(0, end ? 1.7f : 0.1f, 0);
        m.normals.emplace_back(0, end ? 1 : -1, 0);
        m.uvs[0].emplace_back(0.5f, 0.5f);
        m.boneWeights.push_back(
            {{end ? static_cast<std::uint32_t>(boneCount - 1) : 0u, 0, 0, 0}, {1, 0, 0, 0}});
        // The end fans reuse the outermost rings, which keeps the surface closed; the index order
        // flips between the ends so that both face outwards.
        const auto ring = static_cast<std::uint32_t>(end ? (rings - 1) * around : 0);
        for (int k = 0; k < around; ++k) {
            const auto a = ring + static_cast<std::uint32_t>(k),
                       b = ring + static_cast<std::uint32_t>((k + 1) % around);
            if (end)
                indices.insert(indices.end(), {centre, b, a});
            else
                indices.insert(indices.end(), {centre, a, b});
        }
    }
    // The vertices were laid out against the bones' rest pose, so nothing may pose the bones
    // before this point.
    m.bindposes = slicing::BindPoses(f.body->bones, bodyObject->transform());
    f.body->sharedMesh = std::make_shared<Mesh>();
    f.body->sharedMesh->SetArrays(std::move(m));
    f.victim = f.root->AddComponent<slicing::SliceVictim>();
    f.slicer = f.root->AddComponent<slicing::SkeletonMeshSlicer>();
    f.slicer->character = f.victim;
    f.slicer->RootBone = f.bones.at("Bone0");
    f.slicer->capMaterial = std::make_shared<Material>();
    f.root->transform()->SetPosition(at);
    return f;
}

}  // namespace sd::test
