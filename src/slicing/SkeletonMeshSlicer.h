#pragma once
/// SkeletonMeshSlicer: makes one fighter cuttable. It keeps a slice target per skinned mesh
/// renderer below it; a saber asks for a cut with RobSlice and a plane in world space. The
/// request sorts the bones against the plane, clones the skeleton for the part that comes off
/// and snapshots the pose; the mesh and collider work runs on the job pool on plain data; the
/// first frame step that finds every job of the cut done installs the results and turns the
/// cut-off parts (and, after a leg cut, the whole body) into a ragdoll.
///
/// Ownership: each target owns its mesh copy (a shared pointer it shares with the cut's mesh
/// job); jobs are shared pointers held by the target and by their queued items, and reach
/// their target by weak pointer on the main thread only. A fighter or scene that goes mid-cut
/// leaves the workers finishing on their own data; nothing is applied.
///
/// Main thread only, except what the jobs (SliceJobs.h) do on plain data.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "slicing/SliceVictim.h"
#include "slicing/core/SlicePlane.h"
#include "slicing/core/SliceTypes.h"
#include "slicing/core/SmMeshDatas.h"

namespace sd {
class Joint;
class MeshCollider;
class Rigidbody;
struct ConvexHull;
}  // namespace sd

namespace sd::slicing {

class SliceThread;

/// Main-thread and worker times of the most recently applied cut, in milliseconds.
struct CutStats {
    int cut = 0;                 ///< the slicer's cut number
    double robSliceMainMs = 0;   ///< the request on the main thread (classify, clone, snapshot)
    double applyMainMs = 0;      ///< installing the results in the frame step
    double meshJobMs = 0;        ///< the longest mesh job, on its worker
    double colliderItemsMs = 0;  ///< all collider work items together, on their workers
    double requestToDoneMs = 0;  ///< from the request until the last job of the cut ended
    int targetsCut = 0;          ///< targets this cut divided
};

class SkeletonMeshSlicer : public Behaviour {
public:
    class SliceTarget;

    SkeletonMeshSlicer();
    ~SkeletonMeshSlicer() override;

    // ----- Members, in their declared order -----
    /// The fighter this slicer cuts.
    Ref<SliceVictim> character;
    /// Seconds of game time during which RobSlice refuses new requests after an accepted one.
    float delay = 1.0f;
    /// Every live slicer.
    static inline std::vector<Ref<SkeletonMeshSlicer>> Instances;
    /// When set (`--cut-dump DIR`), each cut's world-space sides are written there.
    static inline std::filesystem::path cutDumpDir;
    /// Top of the fighter's ragdoll hierarchy.
    Ref<Transform> RootBone;
    /// Tag of the leg bones: a cut through one kills the fighter.
    std::string LegTag = "Leg";
    /// Run the mesh work on the job pool; false runs it inside the request.
    bool Asynchronously = true;
    /// True while the refusal period runs.
    bool waitDelay = false;
    /// How cut openings are closed.
    CapMode nowCapMode = CapMode::ONLY_ADD_LOOP;
    /// Material of the cap surfaces.
    std::shared_ptr<Material> capMaterial;
    /// Smallest extent, on every axis, of a cut collider piece that replaces a collider.
    float minBoundsLength = 0.05f;
    /// Holder of the roots of cut-off parts (made before the first frame when not set).
    Ref<Transform> cutOffParts;
    /// The plane of the current cut.
    SlicePlane _slicePlane;
    /// The renderers this slicer cuts.
    std::vector<Ref<SkinnedMeshRenderer>> sMRenders;
    /// One per renderer, same order.
    const std::vector<std::shared_ptr<SliceTarget>>& sliceTargets() const { return sliceTargets_; }
    /// Per target: mesh work of the current cut is in flight.
    std::vector<char> isInCut;
    /// What runs once the current cut has been applied.
    std::function<void()> SliceFinishAction;
    /// A cut was started on at least one target and has not been applied yet.
    bool canSliceFinish = false;

    // ----- Operations -----
    /// The saber's cut request: refused during the refusal period and for a dead fighter;
    /// after a leg cut the fighter dies.
    void RobSlice(Vec3 planeNormal, Vec3 planePosition);
    /// Starts a cut with a caller-chosen completion callback (dropped while a cut is in flight).
    void SliceByMeshPlane(Vec3 planeNormal, Vec3 planePosition,
                          std::function<void()> whenSliceFinish);
    /// Every rigid body on `newRootBone` (or `RootBone` when null) and its active descendants:
    /// dynamic, continuous-dynamic collision detection.
    void ActiveRagdollInHierarchy(Transform* newRootBone);
    /// The same search; every body found turns kinematic.
    void SetKinematicHierarchy(Transform* newRootBone);
    /// Times of the most recently applied cut.
    const CutStats& LastCutStats() const { return lastStats_; }
    /// The cut number of the current (or last) cut, for report lines.
    int CutNumber() const { return cutNumber_; }
    /// True while no cut is in flight.
    bool IsIdle() const { return !canSliceFinish; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class SliceTarget;
    friend class SliceColliderHelper;
    using Clock = std::chrono::steady_clock;

    void ActiveRagdollWhenNeeded();
    Routine C_WaitDelay();
    /// Warns once per bone that keeps cuts from coming out right (outside the root, inactive,
    /// moving no vertex).
    void CheckSetup() const;
    /// Whether every job of target i has finished.
    bool JobsFinished(std::size_t i) const;
    /// Waits for the jobs of the cut in flight (lockstep runs).
    void WaitForJobs() const;
    void ApplyCut();

    /// A convex collider a cut installed, with its hull: a copy of the collider's object carries
    /// the points only, so the copies the next cut makes get the ready hull from here rather
    /// than have it rebuilt on the main thread.
    struct InstalledHull {
        Ref<MeshCollider> collider;
        std::shared_ptr<const ConvexHull> hull;
    };
    /// Records a hull a cut installed on `collider`.
    void RememberHull(MeshCollider* collider, std::shared_ptr<const ConvexHull> hull);
    /// Gives each convex collider of the copy `copyRoot` of `originalRoot` its original's hull.
    void CopyHulls(Transform* originalRoot, Transform* copyRoot);

    std::vector<std::shared_ptr<SliceTarget>> sliceTargets_;
    std::unordered_map<std::uint64_t, InstalledHull> hulls_;
    int cutNumber_ = 0;
    bool targetsMade_ = false;  // Start has looked for the renderers
    bool numberTaken_ = false;  // the current request already has its cut number
    Clock::time_point requestedAt_{};
    CutStats pendingStats_;
    CutStats lastStats_;
};

/// The bookkeeping of one renderer: its mesh copy and the state of one cut.
class SkeletonMeshSlicer::SliceTarget {
public:
    SliceTarget(SkeletonMeshSlicer* sMSlicer, SkinnedMeshRenderer* sMRender, int i);
    ~SliceTarget();

    Ref<SkinnedMeshRenderer> _sMRender;
    Ref<SkeletonMeshSlicer> _sMSlicer;
    /// The editable copy of the renderer's mesh, mutated by every cut; shared with a mesh job.
    std::shared_ptr<SmMeshDatas> _sMDataBase;
    std::vector<Ref<Transform>> sectionsBones;
    std::vector<Ref<Transform>> posNoneSectionBones, negNoneSectionBones;
    std::vector<Ref<Transform>> posInvisibleBones, negInvisibleBones;
    /// Roots of every skeleton hierarchy this target drives; entry 0 is the renderer's root bone.
    std::vector<Ref<Transform>> allRootBones;
    /// For the current cut: old bone -> index in `Bones` of its clone.
    std::unordered_map<BoneId, int> mapedBones;
    /// The jobs of the current cut.
    std::vector<std::shared_ptr<SliceThread>> sliceThreads;
    int targetIndex = 0;
    int boneSliceIndex = 0;
    bool posGoesOld = false;

    /// Classifies the bones and, when the plane passes through one, clones the skeleton,
    /// snapshots the pose and starts the jobs; true when this target is cut.
    bool SliceTargetByPlane();
    /// Installs the results of a finished cut (nothing for a target this cut did not cut).
    void AfterProcess();

    // ----- What the jobs and the slicer read back (main thread) -----
    /// The transforms of the mesh copy's `Bones`, same order (empty where the entry is empty).
    const std::vector<Ref<Transform>>& BoneTransforms() const { return bones_; }
    /// The transform of a bone id this target has registered, or null.
    Transform* BoneOf(BoneId id) const;
    /// The material of a material id of the mesh copy, or null.
    std::shared_ptr<Material> MaterialOf(MaterialId id) const;
    /// Whether this target's vertices are bound to `bone`.
    bool Draws(BoneId bone) const { return drawnBones_.contains(bone); }
    /// Whether the current cut cut this target.
    bool CutThisTime() const { return cutThisTime_; }

    // Written by the jobs' OnSliceFinish during AfterProcess.
    bool divided = false;                      ///< the mesh job divided the mesh
    int collidersReplaced = 0;                 ///< colliders this cut replaced
    int capLoops = 0;                          ///< cap loops of the mesh cut
    std::unordered_set<BoneId> drawnAfterCut;  ///< bones the cut mesh is bound to

private:
    using BoneList = std::vector<Ref<Transform>>;
    /// A list with a hash index of what it holds, so adding keeps the first entry of a bone.
    struct BoneSet {
        BoneList* list;
        std::unordered_set<BoneId> ids;
    };
    void GetSectionsBones();
    void PlaneCrossCheck(Transform* bone);
    void PlaneCrossBoneCheck(Transform* bone);
    static void AddBoneToList(BoneSet& set, Transform* bone);
    void AddBoneToList(bool isPos, Transform* bone);
    void SeparateBones(int cutNumber);
    void SliceBonesColliders();
    /// `hidden`: the bones this cut hides, counted as inactive though their flags are set later.
    void FindNewRootInChilds(Transform* parentBone, std::unordered_set<BoneId>& roots,
                             const std::unordered_set<BoneId>& hidden);
    void DisableBonesPhysical(const BoneList& list, const std::unordered_set<BoneId>& roots);
    static Rigidbody* FindRbForJoint(const Joint& joint);
    void UndoClones();
    void RegisterBone(Transform* t);

    std::vector<Ref<Transform>> bones_;                      // parallel to the copy's Bones
    std::unordered_map<BoneId, Ref<Transform>> transforms_;  // every bone ever registered
    std::unordered_map<BoneId, int> boneIndex_;              // first entry in Bones of a bone
    std::unordered_map<MaterialId, std::shared_ptr<Material>> materials_;
    std::unordered_set<BoneId> drawnBones_;
    BoneSet sections_{&sectionsBones, {}}, posNone_{&posNoneSectionBones, {}},
        negNone_{&negNoneSectionBones, {}};
    std::vector<Ref<Transform>> newRoots_;  // this cut's clone roots
    bool cutThisTime_ = false;
};

/// Registers the slicing components with the type registry.
void RegisterSlicingTypes();

}  // namespace sd::slicing
