#pragma once
// A small skinned arm on real physics: Dummy/Hips/UpperArm/Forearm/Hand bones along +X, one
// skinned strip over them (each quad weighted to the bone it lies on), and a ragdoll copy of
// the bones with bodies, colliders and joints.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Instantiate.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Skinning.h"
#include "toolkit/physics/ToolkitPhysicsFixture.h"
#include "toolkit/ragdoll/RagdollDismembermentVisual.h"

namespace sd::test {

class RagdollTest : public ToolkitPhysicsTest {
protected:
    void SetUp() override {
        ToolkitPhysicsTest::SetUp();
        // As in a --fixed-dt run: the frame after a split is queued waits for its workers, so
        // a test steps frames without racing them.
        Time::lockstep = true;
    }

    static constexpr const char* kBones[] = {"Hips", "UpperArm", "Forearm", "Hand"};

    /// Bones of an arm under `parent`, one metre apart along +X from x = 0; returns them.
    std::vector<Transform*> Arm(Transform* parent) {
        std::vector<Transform*> bones;
        Transform* at = parent;
        for (int i = 0; i < 4; ++i) {
            GameObject* b = Make(kBones[i], {static_cast<float>(i), 1, 0}, at);
            bones.push_back(b->transform());
            at = b->transform();
        }
        return bones;
    }

    /// A strip of `quads` quads per metre from x = 0 to 4, skinned to `bones` (quad over
    /// [i, i+1) to bone i), in `submeshes` sub-meshes taking the quads in turn.
    SkinnedMeshRenderer* Skin(GameObject* holder, const std::vector<Transform*>& bones,
                              int quadsPerMetre = 4, int submeshes = 1,
                              const std::string& name = "Body") {
        GameObject* go = Make(name, {0, 0, 0}, holder->transform());
        auto* r = go->AddComponent<SkinnedMeshRenderer>();
        MeshArrays a;
        a.submeshes.resize(static_cast<std::size_t>(submeshes));
        const int quads = 4 * quadsPerMetre;
        for (int q = 0; q < quads; ++q) {
            const float x0 = static_cast<float>(q) / static_cast<float>(quadsPerMetre);
            const float x1 = static_cast<float>(q + 1) / static_cast<float>(quadsPerMetre);
            const auto base = static_cast<std::uint32_t>(a.positions.size());
            for (Vec3 p :
                 {Vec3(x0, 0.9f, 0), Vec3(x1, 0.9f, 0), Vec3(x1, 1.1f, 0), Vec3(x0, 1.1f, 0)}) {
                a.positions.push_back(p);
                a.normals.push_back({0, 0, -1});
                a.uvs[0].push_back({p.x, p.y});
                BoneWeight w;
                w.index[0] = static_cast<std::uint32_t>(std::min(static_cast<int>(x0 + 1e-4f), 3));
                w.weight[0] = 1.0f;
                a.boneWeights.push_back(w);
            }
            auto& tris = a.submeshes[static_cast<std::size_t>(q % submeshes)];
            tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        for (Transform* b : bones) {
            a.bindposes.push_back(glm::inverse(b->localToWorldMatrix()));
            r->bones.emplace_back(b);
        }
        auto mesh = std::make_shared<Mesh>();
        mesh->SetArrays(std::move(a));
        r->sharedMesh = mesh;
        r->rootBone = Ref<Transform>(bones.front());
        return r;
    }

    /// World positions of a renderer's vertices as it would draw them now.
    static std::vector<Vec3> Posed(const SkinnedMeshRenderer& r) {
        std::vector<Mat4> skin;
        r.ComputeSkinMatrices(skin);
        const Mesh& m = *r.sharedMesh;
        std::vector<Vec3> out(m.positions().size());
        SkinPositions(m.positions(), m.boneWeights(), skin, r.transform()->localToWorldMatrix(),
                      out);
        return out;
    }

    /// A fragment around bone `b`'s metre of the strip (a box in its bind-pose space).
    static toolkit::BodyFragment Fragment(const std::string& name, Transform* b,
                                          float length = 1.0f) {
        toolkit::BodyFragment f;
        f.Name = name;
        f.bone = Ref<Transform>(b);
        f.Position = {length * 0.5f, 0, 0};
        f.Size = {length, 1, 1};
        return f;
    }

    /// Steps frames until `done` holds (at most `limit` frames); true when it did.
    template <typename F>
    bool StepUntil(F done, int limit = 100) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Steps(1);
        }
        return done();
    }
};

}  // namespace sd::test
