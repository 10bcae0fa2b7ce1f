#pragma once
/// RagdollDismembermentVisual: cuts an avatar's skinned meshes into pieces along boxes put
/// around bones (fragments) and hands each cut-off piece to its bone, which then leaves the
/// skeleton. Requests queue and are served one at a time, in order, by a routine that looks at
/// the queue once per frame; the triangle filtering runs on the job pool. Main thread only.
///
///     visual->Dismember("LeftForearm");   // OnDismemberCompleted("LeftForearm") follows

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "toolkit/ragdoll/MeshExtensions.h"

namespace sd {
class GameObject;
class LodGroup;
}  // namespace sd

namespace sd::toolkit {

/// One piece of the body: a bone's subtree and the box (in the bone's bind-pose space) whose
/// triangles it takes along when cut off.
struct BodyFragment {
    bool ShowWireframe = true;
    bool ShowProperties = false;
    /// The name requests use.
    std::string Name;
    Ref<Transform> bone;
    bool BoundsDetails = false;
    /// Centre of the box, bind-pose space of `bone`.
    Vec3 Position{0.0f};
    /// Euler angles of the box, degrees.
    Vec3 Rotation{0.0f};
    /// Edge lengths of the box; a zero edge selects nothing.
    Vec3 Size{0.0f};
    /// Made on the cut-off bone (sparks); may be empty.
    Ref<GameObject> BoneEffect;
    bool BoneEffectDetails = false;
    Vec3 BoneEffectPosition{0.0f};
    Vec3 BoneEffectRotation{0.0f};
    Vec3 BoneEffectSize{1.0f};
    /// Made on the stump, the bone's parent (a glowing cap); may be empty.
    Ref<GameObject> BoneParentEffect;
    bool BoneParentEffectDetails = false;
    Vec3 BoneParentEffectPosition{0.0f};
    Vec3 BoneParentEffectRotation{0.0f};
    Vec3 BoneParentEffectSize{1.0f};
    Vec4 color{1.0f};
    /// The renderers this fragment owns now.
    std::vector<Ref<SkinnedMeshRenderer>> SkinnedMeshes;

    /// Index in `Parents` of the nearest fragment above this one's bone that owns a mesh, or
    /// -1.
    int GetNearestParent(const std::vector<BodyFragment>& Parents) const;
};

/// One fragment name.
using DismemberOperationEvent = Event<const std::string&>;

class RagdollDismembermentVisual : public Behaviour {
public:
    enum class BindposeReplacementMode : int { ReplaceParents = 0, ReplaceChildren = 1 };
    enum class SelectionMode : int { Add = 0, Replace = 1 };
    enum class SelectionStatus : int { Empty = 0, Mixed = 1, Full = 2 };

    /// Called with a fragment's name once it is cut off.
    DismemberOperationEvent OnDismemberCompleted;
    /// Entry 0 is the whole body ("ROOT").
    std::vector<BodyFragment> Fragments;
    bool isInitialized = false;
    /// Requests waiting, as indexes into `Fragments`, in request order.
    std::vector<int> operations;
    /// One flag per vertex of the mesh examined; grows, never shrinks.
    std::vector<bool> SelectionMask;
    std::int32_t SelectionMaskLength = 0;

    /// Queues the cut of the named fragment; an unknown name is logged and ignored.
    void Dismember(const std::string& FragmentName);

    /// Marks the triangles whose centre lies in the fragment's box (see SelectionMask).
    void GetSelection(const SkinnedMeshRenderer& skinnedMesh, const BodyFragment& fragment,
                      SelectionMode mode);
    SelectionStatus GetSelectionStatus() const;
    /// Points the bone slots of the piece that no longer follows `CrackedBone`'s side at the
    /// other side's bone, so those vertices move with the piece they now belong to.
    void ReplaceBindposes(SkinnedMeshRenderer& skinnedMesh, Transform* CrackedBone,
                          BindposeReplacementMode mode);
    /// Gives the fragment's bone a level-of-detail group like `group`, over its own renderers.
    void CloneLODGroupForFragment(const BodyFragment& fragment, const LodGroup& group);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Init();
    Routine C_DismemberManager();
    Routine C_CutSkinnedMesh(Ref<SkinnedMeshRenderer> skinnedMesh, int fragment, bool* whole);
    bool managerRunning_ = false;
    // The split being filtered on the pool; its items own their data, so dropping it (the
    // component going) leaves them to finish alone.
    std::shared_ptr<MeshExtensions::SplitJob> split_;
};

}  // namespace sd::toolkit
