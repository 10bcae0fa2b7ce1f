/*
 * Cuts limbs off a skinned avatar. Dismember puts a fragment's index in `operations`; the manager
 * routine takes the front one, finds the fragment above that owns the meshes and runs
 * C_CutSkinnedMesh on each of them. A cut marks vertices in SelectionMask, then leaves, hands over
 * or splits the renderer, and ReplaceBindposes ties each half to bones on its own side. The mask
 * and `split_` are shared between cuts, so cuts must run one after another. Indexes into Fragments
 * are held across waits, so entries must not be removed or reordered while a request is pending.
 */
#include "toolkit/ragdoll/RagdollDismembermentVisual.h"

#include <algorithm>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/LodGroup.h"
#include "toolkit/ragdoll/MeshExtensions.h"

namespace sd::toolkit {

namespace {

// Returns the first slot holding `bone`, or -1. ReplaceBindposes can leave one bone in several
// slots, but gives them the same bind pose, so the first stands for the rest.
int BoneIndex(const SkinnedMeshRenderer& r, const Transform* bone) {
    for (std::size_t i = 0; i < r.bones.size(); ++i)
        if (r.bones[i].Get() == bone)
            return static_cast<int>(i);
    return -1;
}

// Erases references whose renderer is gone, so that a non-empty list means the fragment still owns
// a mesh.
void PruneGone(std::vector<Ref<SkinnedMeshRenderer>>& list) {
    std::erase_if(list, [](const Ref<SkinnedMeshRenderer>& r) { return !r; });
}

// The pose is local to `under`. The copy is switched on because the effect may be an inactive
// template.
void PlaceEffect(const Ref<GameObject>& effect, Transform* under, const Vec3& position,
                 const Vec3& rotation, const Vec3& scale) {
    if (!effect || !under)
        return;
    GameObject* copy = Instantiate(*effect, under);
    copy->SetActive(true);
    copy->transform()->SetLocalPose(position, math::Euler(rotation), scale);
}

}  // namespace

int BodyFragment::GetNearestParent(const std::vector<BodyFragment>& Parents) const {
    // A fragment above that owns nothing yet (the thigh, when the shin is cut first) is passed
    // over: the meshes to cut are further up, still with the body.
    const Transform* b = bone.Get();
    // Climbs one bone at a time and searches the whole list at each step, so the closest owner
    // wins whatever the list order. Starting at the parent keeps a fragment from finding itself.
    for (const Transform* up = b ? b->parent() : nullptr; up; up = up->parent())
        for (std::size_t i = 0; i < Parents.size(); ++i)
            if (Parents[i].bone.Get() == up && !Parents[i].SkinnedMeshes.empty())
                return static_cast<int>(i);
    return -1;
}

// Init reads entry 0 through `front()`, so the list must not stay empty. A list filled beforehand
// is left as it is.
void RagdollDismembermentVisual::Awake() {
    if (Fragments.empty()) {
        BodyFragment root;
        root.Name = "ROOT";
        root.bone = Ref<Transform>(transform());
        root.color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
        Fragments.push_back(std::move(root));
    }
}

// The flag keeps a component that is switched off and on again, while its object stays active,
// from starting a second manager on the same queue.
void RagdollDismembermentVisual::OnEnable() {
    if (!managerRunning_) {
        managerRunning_ = true;
        StartRoutine(C_DismemberManager());
    }
}

void RagdollDismembermentVisual::OnDisable() {
    // Switching the object off stops the manager; switching the component off does not.
    if (!gameObject()->activeInHierarchy())
        managerRunning_ = false;
}

void RagdollDismembermentVisual::Dismember(const std::string& FragmentName) {
    auto it = std::find_if(Fragments.begin(), Fragments.end(),
                           [&](const BodyFragment& f) { return f.Name == FragmentName; });
    if (it == Fragments.end()) {
        log::Error("Fragment with name {} not found!", FragmentName);
        return;
    }
    // Waits for the first known name, so an avatar that is never cut keeps its shared mesh assets.
    if (!isInitialized) {
        Init();
        isInitialized = true;
    }
    operations.push_back(static_cast<int>(it - Fragments.begin()));
}

void RagdollDismembermentVisual::Init() {
    BodyFragment& root = Fragments.front();
    if (!root.bone)
        root.bone = Ref<Transform>(transform());
    root.SkinnedMeshes.clear();
    for (SkinnedMeshRenderer* r :
         root.bone->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        // Cuts change the mesh: each renderer gets its own, the asset stays whole.
        if (r->sharedMesh)
            r->sharedMesh = MeshExtensions::Copy(*r->sharedMesh);
        root.SkinnedMeshes.emplace_back(r);
    }
}

Routine RagdollDismembermentVisual::C_DismemberManager() {
    for (;;) {
        if (operations.empty()) {
            co_await NextFrame{};
            continue;
        }
        // The request stays at the front until it is served or dropped; `fi` is an index because
        // references into Fragments are not kept across the waits below.
        const int fi = operations.front();
        Transform* bone = Fragments[static_cast<std::size_t>(fi)].bone.Get();
        // Nothing to cut unless a fragment at or above this bone still owns a mesh.
        bool owned = false;
        // The loop does not stop at the first owner: each list has to be pruned before
        // GetNearestParent tests it for emptiness.
        for (std::size_t g = 0; g < Fragments.size() && bone; ++g) {
            BodyFragment& other = Fragments[g];
            PruneGone(other.SkinnedMeshes);
            if (static_cast<int>(g) != fi && other.bone && bone->IsChildOf(other.bone.Get()) &&
                !other.SkinnedMeshes.empty())
                owned = true;
        }
        const int pi =
            owned ? Fragments[static_cast<std::size_t>(fi)].GetNearestParent(Fragments) : -1;
        // Covers the root itself, a destroyed bone and a limb already cut off, which no longer
        // hangs below another fragment. The request is dropped without an event.
        if (pi < 0) {
            operations.erase(operations.begin());
            continue;
        }
        // Fragments is indexed afresh on each pass because the cut can suspend. A renderer handed
        // over whole is erased and `i` stays: with two renderers, erasing 0 brings the second to
        // 0.
        for (std::size_t i = 0; i < Fragments[static_cast<std::size_t>(pi)].SkinnedMeshes.size();) {
            bool whole = false;
            co_await C_CutSkinnedMesh(Fragments[static_cast<std::size_t>(pi)].SkinnedMeshes[i], fi,
                                      &whole);
            auto& owner = Fragments[static_cast<std::size_t>(pi)].SkinnedMeshes;
            if (whole && i < owner.size())
                owner.erase(owner.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
        BodyFragment& f = Fragments[static_cast<std::size_t>(fi)];
        bone = f.bone.Get();
        if (bone) {
            // Both effects are placed before the bone is re-parented, while `bone->parent()` is
            // still the stump.
            PlaceEffect(f.BoneEffect, bone, f.BoneEffectPosition, f.BoneEffectRotation,
                        f.BoneEffectSize);
            PlaceEffect(f.BoneParentEffect, bone->parent(), f.BoneParentEffectPosition,
                        f.BoneParentEffectRotation, f.BoneParentEffectSize);
            if (const LodGroup* group = gameObject()->GetComponentInChildren<LodGroup>(true))
                CloneLODGroupForFragment(f, *group);
            // The limb leaves the skeleton, where it is now.
            const Transform* rootBone = Fragments.front().bone.Get();
            bone->SetParent(rootBone ? rootBone->parent() : nullptr, true);
        }
        // The name is copied and the request removed before the event, so a listener may call
        // Dismember without disturbing the entry just served.
        const std::string name = f.Name;
        operations.erase(operations.begin());
        OnDismemberCompleted.Invoke(name);
    }
}

// Cuts one renderer; `whole` reports that the source was handed over entirely, and points into the
// awaiting manager's frame. References are looked up again after the wait, since objects may be
// destroyed meanwhile.
Routine RagdollDismembermentVisual::C_CutSkinnedMesh(Ref<SkinnedMeshRenderer> skinnedMesh,
                                                     int fragment, bool* whole) {
    *whole = false;
    SkinnedMeshRenderer* source = skinnedMesh.Get();
    Transform* bone = Fragments[static_cast<std::size_t>(fragment)].bone.Get();
    if (!source || !source->sharedMesh || !bone)
        co_return;
    // The fragment's selection includes the boxes of every fragment below it.
    bool first = true;
    // Cutting the upper arm also takes the forearm's box while the forearm is attached; a forearm
    // cut earlier has left the subtree and is skipped.
    for (const BodyFragment& f : Fragments) {
        if (!f.bone || !f.bone->IsChildOf(bone))
            continue;
        GetSelection(*source, f, first ? SelectionMode::Replace : SelectionMode::Add);
        first = false;
    }
    const SelectionStatus status = GetSelectionStatus();
    // Nothing of this mesh leaves, yet its slots below the bone would follow the falling limb, so
    // they are tied to the bone's parent.
    if (status == SelectionStatus::Empty) {
        ReplaceBindposes(*source, bone, BindposeReplacementMode::ReplaceChildren);
        co_return;
    }
    SkinnedMeshRenderer* c = MeshExtensions::Copy(*source, bone);
    c->rootBone = Ref<Transform>(bone);
    Ref<SkinnedMeshRenderer> piece(c);
    Fragments[static_cast<std::size_t>(fragment)].SkinnedMeshes.push_back(piece);
    if (status == SelectionStatus::Full) {
        Object::Destroy(source);
        ReplaceBindposes(*c, bone, BindposeReplacementMode::ReplaceParents);
        *whole = true;
        co_return;
    }
    // Mixed: the piece gets the selected triangles, the body keeps the rest.
    split_ = MeshExtensions::SimpleSplit(source->sharedMesh, SelectionMask, SelectionMaskLength);
    co_await Until([this] { return !split_ || split_->Ready(); });
    std::shared_ptr<Mesh> cut = split_ ? split_->Install() : nullptr;
    split_.reset();
    c = piece.Get();
    if (!cut || !c)
        co_return;
    c->sharedMesh = cut;
    bone = Fragments[static_cast<std::size_t>(fragment)].bone.Get();
    if (!bone)
        co_return;
    // Bind poses live in the mesh, and the two renderers share one until the cut mesh is assigned.
    // Rewriting them earlier would alter both halves.
    if (SkinnedMeshRenderer* body = skinnedMesh.Get())
        ReplaceBindposes(*body, bone, BindposeReplacementMode::ReplaceChildren);
    ReplaceBindposes(*c, bone, BindposeReplacementMode::ReplaceParents);
}

void RagdollDismembermentVisual::GetSelection(const SkinnedMeshRenderer& skinnedMesh,
                                              const BodyFragment& fragment, SelectionMode mode) {
    const Mesh* mesh = skinnedMesh.sharedMesh.get();
    const std::size_t n = mesh ? static_cast<std::size_t>(mesh->vertexCount()) : 0;
    // Growing wipes old flags too. Within one cut only the first call can grow the mask, so later
    // Add calls keep what was marked.
    if (SelectionMask.size() < n)
        SelectionMask.assign(n, false);
    SelectionMaskLength = static_cast<std::int32_t>(n);
    if (mode == SelectionMode::Replace)
        std::fill(SelectionMask.begin(), SelectionMask.begin() + static_cast<std::ptrdiff_t>(n),
                  false);
    // A zero edge would make the box matrix impossible to invert. In Replace mode the mask is
    // already cleared by now, so the selection ends empty.
    const Vec3& size = fragment.Size;
    if (!mesh || !fragment.bone || size.x == 0.0f || size.y == 0.0f || size.z == 0.0f)
        return;
    const int b = BoneIndex(skinnedMesh, fragment.bone.Get());
    if (b < 0 || static_cast<std::size_t>(b) >= mesh->bindposes().size())
        return;
    const Mat4 box = math::TRS(fragment.Position, math::Euler(fragment.Rotation), size);
    // Takes mesh space to the bone's bind space and on into a unit cube, so the current pose has
    // no influence. With an edge of 0.2 a centre 0.08 off the middle maps to 0.4, inside; 0.12
    // maps to 0.6, outside.
    const Mat4 m = glm::inverse(box) * mesh->bindposes()[static_cast<std::size_t>(b)];
    const auto& p = mesh->positions();
    const auto& idx = mesh->indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const std::uint32_t a = idx[i], bb = idx[i + 1], c = idx[i + 2];
        if (a >= n || bb >= n || c >= n)
            continue;
        const Vec3 q = math::MultiplyPoint(m, (p[a] + p[bb] + p[c]) / 3.0f);
        if (std::fabs(q.x) < 0.5f && std::fabs(q.y) < 0.5f && std::fabs(q.z) < 0.5f) {
            SelectionMask[a] = true;
            SelectionMask[bb] = true;
            SelectionMask[c] = true;
        }
    }
}

RagdollDismembermentVisual::SelectionStatus RagdollDismembermentVisual::GetSelectionStatus() const {
    const std::size_t n =
        std::min(SelectionMask.size(), static_cast<std::size_t>(std::max(SelectionMaskLength, 0)));
    std::size_t set = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (SelectionMask[i])
            ++set;
    // Empty is tested first, so a mesh without vertices is Empty, not Full. Of 500 vertices, 120
    // set give Mixed.
    if (set == 0)
        return SelectionStatus::Empty;
    return set == n ? SelectionStatus::Full : SelectionStatus::Mixed;
}

void RagdollDismembermentVisual::ReplaceBindposes(SkinnedMeshRenderer& skinnedMesh,
                                                  Transform* CrackedBone,
                                                  BindposeReplacementMode mode) {
    Mesh* mesh = skinnedMesh.sharedMesh.get();
    if (!mesh || !CrackedBone)
        return;
    const bool parents = mode == BindposeReplacementMode::ReplaceParents;
    Transform* t = parents ? CrackedBone : CrackedBone->parent();
    if (!t)
        return;
    std::vector<Mat4> bindposes = mesh->bindposes();
    std::vector<Ref<Transform>>& bones = skinnedMesh.bones;
    // Every slot needs a matrix before slots are used as indexes below.
    bindposes.resize(std::max(bindposes.size(), bones.size()), Mat4(1.0f));
    int k = BoneIndex(skinnedMesh, t);
    if (k < 0) {
        // A bone the renderer does not list gets a slot whose skinning matches its nearest
        // listed ancestor's where they stand now (the renderer's own object if none), so the
        // vertices moved onto it stay in place.
        Mat4 anchor = skinnedMesh.transform()->localToWorldMatrix();
        for (const Transform* a = t->parent(); a; a = a->parent()) {
            const int ai = BoneIndex(skinnedMesh, a);
            if (ai >= 0) {
                anchor = a->localToWorldMatrix() * bindposes[static_cast<std::size_t>(ai)];
                break;
            }
        }
        // Trims surplus matrices so that the new bone and its matrix land at the same index.
        bindposes.resize(bones.size());
        bones.emplace_back(t);
        bindposes.push_back(glm::inverse(t->localToWorldMatrix()) * anchor);
        k = static_cast<int>(bones.size()) - 1;
    }
    const Mat4 bindK = bindposes[static_cast<std::size_t>(k)];
    Transform* redirect = parents ? CrackedBone : CrackedBone->parent();
    for (std::size_t j = 0; j < bones.size(); ++j) {
        const Transform* bj = bones[j].Get();
        const bool below = bj && bj->IsChildOf(CrackedBone);
        // ReplaceParents redirects slots not below the bone, ReplaceChildren those below it.
        // Cutting a forearm ties the body's forearm and hand slots to the upper arm, and the
        // piece's other slots to the forearm. An empty slot counts as not below.
        if (parents != below) {
            bones[j] = Ref<Transform>(redirect);
            bindposes[j] = bindK;
        }
    }
    mesh->SetBindposes(std::move(bindposes));
}

void RagdollDismembermentVisual::CloneLODGroupForFragment(const BodyFragment& fragment,
                                                          const LodGroup& group) {
    Transform* bone = fragment.bone.Get();
    if (!bone)
        return;
    LodGroup* clone = bone->gameObject()->GetComponent<LodGroup>();
    if (!clone)
        clone = bone->gameObject()->AddComponent<LodGroup>();
    std::vector<LodLevel> levels = group.levels;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Keeps the level's threshold but refills its renderers by the last digit of their names:
        // "Dummy_LOD1" goes to level 1.
        levels[i].renderers.clear();
        if (i >= 10)
            continue;  // a name ends in one digit
        const char digit = static_cast<char>('0' + i);
        for (const Ref<SkinnedMeshRenderer>& r : fragment.SkinnedMeshes) {
            const SkinnedMeshRenderer* sr = r.Get();
            if (sr && !sr->gameObject()->name.empty() && sr->gameObject()->name.back() == digit)
                levels[i].renderers.emplace_back(r.Get());
        }
    }
    clone->SetLevels(std::move(levels));
}

}  // namespace sd::toolkit
