#pragma once
/// The jobs of a cut. The mesh job (SliceThread) divides a target's mesh copy and builds the
/// finished engine arrays on a worker; a collider job (SliceColliderHelper) divides each cut
/// collider's shape mesh in its own work item and builds the convex hull of each piece. Both
/// touch plain data only on the workers and publish their end with a release store; the main
/// thread installs the results (OnSliceFinish) after it has seen that.
///
/// A job is a shared pointer held by its target's `sliceThreads` and by every queued item, and
/// reaches its target through a weak pointer on the main thread only: a fighter destroyed
/// mid-cut leaves its jobs to finish on their own data, and the last item frees them.

#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/jobs/CompletionFlag.h"
#include "platform/jobs/Countdown.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConvexHull.h"
#include "slicing/CutCore.h"
#include "slicing/SkeletonMeshSlicer.h"

namespace sd::slicing {

class SliceThread {
public:
    using Clock = std::chrono::steady_clock;

    SliceThread() = default;
    virtual ~SliceThread() = default;
    SliceThread(const SliceThread&) = delete;
    SliceThread& operator=(const SliceThread&) = delete;

    /// The target this job works for (main thread only).
    std::weak_ptr<SkeletonMeshSlicer::SliceTarget> sliceTarget;
    /// Set, as the job's very last action, when all its work is done.
    CompletionFlag sliceFinish;
    /// Worker time of the job's work, and when it ended (written before `sliceFinish`).
    double workMs = 0;
    Clock::time_point doneAt{};

    /// Installs what the job made; once, in AfterProcess. Main thread.
    virtual void OnSliceFinish();

    // ----- The mesh job -----
    /// The target's mesh copy, shared so that it outlives a target destroyed mid-cut.
    std::shared_ptr<SmMeshDatas> meshCopy;
    /// Inputs of the cut (copied at the request) and the job's outputs.
    CutProcedures cut;
    /// The finished arrays of the cut mesh and their box (when divided).
    sd::MeshArrays ready;
    MeshBounds readyBounds;
    /// Bones the cut mesh's vertices are bound to.
    std::vector<BoneId> drawn;
    /// Old bones without clone that vertices of the moving piece keep, with the vertex count.
    std::vector<std::pair<BoneId, int>> uncloned;
    /// Where the sides of this cut are written (empty: nowhere), and the cut and target numbers.
    std::filesystem::path dumpDir;
    int dumpCut = 0, dumpTarget = 0;

    /// The mesh job's work. Worker (or the request, in synchronous mode).
    void SliceMesh();
};

class SliceColliderHelper final : public SliceThread {
public:
    /// What the request snapshots of one collider: its shape and its bone's matrix.
    struct ColliderShot {
        enum class Kind { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
        Vec3 size{0.0f}, centre{0.0f};
        float radius = 0.0f, height = 0.0f;
        int direction = 1;
        std::vector<Vec3> vertices;  // mesh colliders
        std::vector<int> triangles;
        Mat4 boneLocalToWorld{1.0f};
    };
    /// One collider's work: its copy, the pieces' hulls.
    struct Piece {
        ColliderShot shot;
        int colliderIndex = 0;  ///< position among the bone's colliders, component order
        bool divided = false;
        ConvexHull pos, neg;
    };

    /// One per convertible collider of the bone, in collider order.
    std::vector<Piece> colMeshDatas;
    /// The convertible colliders of the section bone, parallel to `colMeshDatas`.
    std::vector<Ref<Collider>> oldCols;
    /// The section bone (an old bone).
    Ref<Transform> sectionBone;

    /// The snapshot of `collider` (on a bone whose matrix is `boneLocalToWorld`), or false for
    /// a kind or shape that gives no mesh. Main thread.
    static bool Snapshot(const Collider& collider, const Mat4& boneLocalToWorld, ColliderShot& out);
    /// Starts one work item per entry (or runs them here in synchronous mode). Main thread.
    static void SliceMesh(const std::shared_ptr<SliceColliderHelper>& job, bool async);
    /// One work item: entry i divided, its pieces' hulls built. Worker.
    void SliceOneColMesh(int i);
    void OnSliceFinish() override;

private:
    std::unique_ptr<Countdown> left_;
    std::atomic<std::int64_t> workNs_{0};
};

}  // namespace sd::slicing
