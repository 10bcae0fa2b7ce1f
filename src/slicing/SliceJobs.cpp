/*
 * Does the heavy work of a cut away from the scene and then installs it. The mesh job cuts the
 * copied mesh, builds the new arrays and sets its finish flag; the collider job gives each
 * collider its own work item, and the item that ends last sets the flag. Work items write to the
 * job's own members, which the two OnSliceFinish methods later carry over to the target. The mesh
 * job must be installed first, because it sets the target's divided and posGoesOld, which the
 * collider install reads.
 */
#include "slicing/SliceJobs.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/jobs/ThreadPool.h"
#include "platform/meshgen/PrimitiveMesh.h"
#include "platform/physics/MeshCollider.h"
#include "slicing/CutDump.h"

namespace sd::slicing {

namespace {

double MsBetween(SliceThread::Clock::time_point a, SliceThread::Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// One NaN or infinite component fails the whole vector, so Snapshot can refuse such a shape before
// a mesh is made from it.
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The bones a list of vertices is bound to: slot 0 always, the others when weighted.
template <typename F>
void ForEachBoundSlot(const BoneWeight& w, F&& f) {
    // Weights {0.7, 0.3, 0, 0} with indices {4, 9, 0, 0} report bones 4 and 9; the index 0 in the
    // empty slots is not reported. A bone named by two weighted slots is reported twice, so
    // callers that count must filter repeats.
    f(w.index[0]);
    for (std::size_t s = 1; s < 4; ++s)
        if (w.weight[s] > 0.0f)
            f(w.index[s]);
}

}  // namespace

void SliceThread::SliceMesh() {
    const auto start = Clock::now();
    SmMeshDatas& d = *meshCopy;
    RunMeshCut(cut, d);
    // When the plane misses the mesh, the outputs stay empty but the flag below is still set, and
    // OnSliceFinish tests this same value before it installs anything.
    if (cut.lastCut.divided) {
        if (!dumpDir.empty()) {
            // The queued lambda shares ownership of the dump, which therefore lives until it is
            // written, while this job goes on without waiting for the file output.
            auto dump = std::make_shared<CutDump>(CutDump::Gather(d, cut.plane));
            dump->dir = dumpDir;
            dump->cut = dumpCut;
            dump->target = dumpTarget;
            ThreadPool::Instance().Queue([dump] { dump->Write(); });
        }
        ready = d.GenerateMesh();
        readyBounds = BoundsOf(ready.positions);
        if (d.BoneWeightsExists() && d.Bones) {
            const std::size_t nb = d.Bones->size();
            // One mark per bone index, so a bone enters drawn once however many vertices use it.
            // Indices beyond the bone list are ignored.
            std::vector<std::uint8_t> used(nb, 0);
            for (const BoneWeight& w : d.BoneWeights)
                ForEachBoundSlot(w, [&](std::uint32_t b) {
                    if (b < nb)
                        used[b] = 1;
                });
            for (std::size_t b = 0; b < nb; ++b)
                if (used[b] && (*d.Bones)[b] != kNoBone)
                    drawn.push_back((*d.Bones)[b]);
            if (cut.lastCut.unmappedBones > 0) {
                // Old bones the moving piece still uses: each vertex counts once per bone.
                std::vector<int> count(nb, 0);
                // Holds the last vertex counted for each bone; -1 matches no vertex. The slots of
                // one vertex come in succession, so this is enough to drop repeats: if vertex 7
                // names bone 3 twice, the first slot stores 7 and counts, and the second finds 7
                // and is skipped.
                std::vector<std::int32_t> seenBy(nb, -1);
                // The moving piece is the side that does not stay on the old bones, hence the
                // negative points when posGoesOld is true.
                const auto& moving = cut.posGoesOld ? d.negPoints : d.posPoints;
                for (std::int32_t v : moving)
                    ForEachBoundSlot(d.BoneWeights[static_cast<std::size_t>(v)],
                                     [&](std::uint32_t b) {
                                         if (static_cast<std::int64_t>(b) < cut.boneSliceIndex &&
                                             seenBy[static_cast<std::size_t>(b)] != v) {
                                             seenBy[static_cast<std::size_t>(b)] = v;
                                             ++count[static_cast<std::size_t>(b)];
                                         }
                                     });
                for (std::size_t b = 0; b < nb; ++b)
                    if (count[b] > 0 && (*d.Bones)[b] != kNoBone)
                        uncloned.emplace_back((*d.Bones)[b], count[b]);
            }
        }
    }
    // Both times must be written before Set: once the flag is seen, the main thread may read every
    // member of the job.
    doneAt = Clock::now();
    workMs = MsBetween(start, doneAt);
    sliceFinish.Set();
}

// If the target is gone the results are simply dropped. If the mesh was not divided, the target's
// divided flag is left untouched, which also keeps the collider job from installing its pieces.
void SliceThread::OnSliceFinish() {
    auto target = sliceTarget.lock();
    if (!target || !cut.lastCut.divided)
        return;
    // These fields are filled before the renderer is looked up, so the collider job can still
    // install its hulls when the renderer no longer exists.
    target->divided = true;
    target->capLoops = cut.lastCut.loops;
    target->posGoesOld = cut.posGoesOld;
    target->drawnAfterCut = {drawn.begin(), drawn.end()};
    // Turning ids into transforms waits until now because it reads live objects. An id with no
    // transform is left out, so the result can be shorter than the id list.
    auto toRefs = [&](const std::vector<BoneId>& ids, std::vector<Ref<Transform>>& out) {
        out.clear();
        for (BoneId id : ids)
            if (Transform* t = target->BoneOf(id))
                out.emplace_back(t);
    };
    toRefs(cut.posInvisibleBones, target->posInvisibleBones);
    toRefs(cut.negInvisibleBones, target->negInvisibleBones);

    SkinnedMeshRenderer* renderer = target->_sMRender.Get();
    if (!renderer)
        return;
    const SmMeshDatas& d = *meshCopy;
    // The bone list changes together with the mesh, since the vertex weights of the new arrays are
    // indices into it.
    renderer->bones = target->BoneTransforms();
    if (d.Materials) {
        renderer->sharedMaterials.clear();
        for (MaterialId id : *d.Materials)
            renderer->sharedMaterials.push_back(target->MaterialOf(id));
    }
    // A fresh mesh replaces the shared one instead of changing it in place, so other holders of
    // the old mesh keep it whole.
    auto mesh = std::make_shared<Mesh>();
    if (renderer->sharedMesh)
        mesh->name = renderer->sharedMesh->name;
    // The arrays are moved out of the job, which is why this install can run only once.
    mesh->SetArrays(std::move(ready), readyBounds);
    renderer->sharedMesh = std::move(mesh);

    if (SkeletonMeshSlicer* slicer = target->_sMSlicer.Get())
        for (const auto& [bone, n] : uncloned)
            if (Transform* t = target->BoneOf(bone))
                log::Warning("Cut {} of {}: bone {} has no clone; {} vertices stay on it",
                             slicer->CutNumber(), slicer->gameObject()->name, t->gameObject()->name,
                             n);
}

// Copies the shape into plain data, so that the work items need not read the live collider. When
// the result is false, out may be partly filled and must not be used.
bool SliceColliderHelper::Snapshot(const Collider& collider, const Mat4& boneLocalToWorld,
                                   ColliderShot& out) {
    using Kind = ColliderShot::Kind;
    out.boneLocalToWorld = boneLocalToWorld;
    out.centre = collider.centre;
    if (!Finite(out.centre))
        return false;
    if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        out.kind = Kind::Box;
        out.size = box->size;
        // A box may be flat, with a size of zero on an axis, whereas spheres and capsules need a
        // radius above zero.
        return Finite(out.size) && out.size.x >= 0 && out.size.y >= 0 && out.size.z >= 0;
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        out.kind = Kind::Sphere;
        out.radius = sphere->radius;
        return std::isfinite(out.radius) && out.radius > 0;
    }
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        out.kind = Kind::Capsule;
        out.radius = capsule->radius;
        out.height = capsule->height;
        out.direction = capsule->direction;
        return std::isfinite(out.radius) && out.radius > 0 && std::isfinite(out.height) &&
               out.height >= 0 && out.direction >= 0 && out.direction <= 2;
    }
    if (auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        out.kind = Kind::Mesh;
        out.vertices = mesh->vertices;
        out.triangles = mesh->triangles;
        // Only whole triangles are accepted. The range of the indices is not checked here;
        // SliceOneColMesh deals with that.
        return !out.triangles.empty() && out.triangles.size() % 3 == 0;
    }
    return false;
}

void SliceColliderHelper::SliceMesh(const std::shared_ptr<SliceColliderHelper>& job, bool async) {
    const int n = static_cast<int>(job->colMeshDatas.size());
    // The callback gets a plain pointer because a shared one would form a ring (job, countdown,
    // callback, job) that is never freed. The queued items own the job, so the pointer holds while
    // they run.
    SliceColliderHelper* self = job.get();
    // The item that brings the count to zero finishes the job; every item counts down on
    // every way out, so a failing one cannot leave the slicer in cut state for good.
    job->left_ = std::make_unique<Countdown>(n, [self] {
        // This is the sum over the items, which can exceed the elapsed time when they run side by
        // side: two items of 1,500,000 ns give 3 ms.
        self->workMs = static_cast<double>(self->workNs_.load(std::memory_order_relaxed)) * 1e-6;
        self->doneAt = Clock::now();
        self->sliceFinish.Set();
    });
    for (int i = 0; i < n; ++i) {
        if (async)
            ThreadPool::Instance().Queue([job, i] { job->SliceOneColMesh(i); });
        else
            job->SliceOneColMesh(i);
    }
}

void SliceColliderHelper::SliceOneColMesh(int i) {
    // Declared ahead of the other locals so that it is destroyed last, after the piece is written
    // and the time added. Signalling earlier could finish the job while this item still writes.
    struct CountDownOnExit {
        Countdown& left;
        ~CountDownOnExit() { left.Signal(); }
    } countDown{*left_};
    const auto start = Clock::now();
    // Each item writes only its own entry, so no lock is needed, but the vector must not be
    // resized while items run.
    Piece& piece = colMeshDatas[static_cast<std::size_t>(i)];
    const ColliderShot& s = piece.shot;
    using Kind = ColliderShot::Kind;
    MeshArrays arrays;
    switch (s.kind) {
        case Kind::Box:
            arrays = MakeBox(s.size, s.centre);
            break;
        case Kind::Sphere:
            arrays = MakeIcosphere(s.radius, 1, s.centre);
            break;
        case Kind::Capsule:
            arrays = MakeCapsule(s.radius, s.height, s.direction, 12, 4, s.centre);
            break;
        case Kind::Mesh: {
            arrays.positions = s.vertices;
            auto& sm = arrays.submeshes.emplace_back();
            const auto nv = static_cast<int>(s.vertices.size());
            // A bad index becomes 0 rather than being dropped, which would shift all later
            // triangles out of step. With 8 vertices, both -1 and 8 turn into 0. If there are no
            // vertices, the check below rejects the shape.
            for (int v : s.triangles)
                sm.push_back(v >= 0 && v < nv ? static_cast<std::uint32_t>(v) : 0u);
            break;
        }
    }
    if (!arrays.positions.empty() && !arrays.submeshes.empty() && !arrays.submeshes[0].empty()) {
        SmMeshDatas shape(std::move(arrays), 0, std::nullopt, std::nullopt);
        // The pose comes from the matrix stored in the shot, so a bone that has moved since the
        // request does not change the cut.
        shape.TakePoseSnapshot({.rootLocalToWorld = s.boneLocalToWorld});
        piece.divided = DivideCollider(cut, shape).divided;
        if (piece.divided) {
            // Both hulls are built here; which one stays on the old bone is decided in
            // OnSliceFinish.
            piece.pos = BuildConvexHull(PiecePositions(shape, true));
            piece.neg = BuildConvexHull(PiecePositions(shape, false));
        }
    }
    workNs_.fetch_add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count(),
        std::memory_order_relaxed);
}

void SliceColliderHelper::OnSliceFinish() {
    auto target = sliceTarget.lock();
    SkeletonMeshSlicer* slicer = target ? target->_sMSlicer.Get() : nullptr;
    Transform* oldBone = sectionBone.Get();
    if (!target || !slicer || !target->divided || !oldBone)
        return;
    // The map leads from a bone's instance id to its clone's place in the target's bone list. With
    // no usable clone newBone stays null, and only the old bone's colliders can change.
    auto clone = target->mapedBones.find(oldBone->GetInstanceID());
    Transform* newBone = nullptr;
    if (clone != target->mapedBones.end() &&
        clone->second < static_cast<int>(target->BoneTransforms().size()))
        newBone = target->BoneTransforms()[static_cast<std::size_t>(clone->second)].Get();
    // Gathered before the loop, so that destroying and adding components does not shift the
    // positions that colliderIndex refers to.
    const std::vector<Collider*> newCols =
        newBone ? newBone->gameObject()->GetComponents<Collider>() : std::vector<Collider*>{};

    // Each side of the hull's box must exceed the minimum. With a minimum of 0.02, a hull of 0.3 x
    // 0.2 x 0.01 fails on z, and the collider it would replace stays.
    auto fits = [&](const ConvexHull& h) {
        const Vec3 e = h.boundsMax - h.boundsMin;
        const float m = slicer->minBoundsLength;
        return e.x > m && e.y > m && e.z > m;
    };
    // The order matters: the material is read before the old collider is destroyed, and the hull
    // is copied for the slicer before it is moved into the new collider.
    auto change = [&](Transform* bone, ConvexHull& hull, Collider* oldCol) {
        std::shared_ptr<PhysicsMaterial> material = oldCol->sharedMaterial;
        Object::Destroy(oldCol);
        auto* mc = bone->gameObject()->AddComponent<MeshCollider>();
        mc->sharedMaterial = std::move(material);
        auto kept = std::make_shared<const ConvexHull>(hull);
        mc->SetConvexHull(std::move(hull));
        slicer->RememberHull(mc, std::move(kept));
        ++target->collidersReplaced;
    };
    for (std::size_t i = 0; i < colMeshDatas.size(); ++i) {
        Piece& p = colMeshDatas[i];
        if (!p.divided)
            continue;  // the plane passes this collider by: it keeps its shape
        // One bad hull leaves both bones unchanged for this collider.
        if (!p.pos.valid || !p.neg.valid) {
            log::Warning("Cut {} of {}: collider {} of {} could not be cut; it keeps its shape",
                         slicer->CutNumber(), slicer->gameObject()->name, p.colliderIndex,
                         oldBone->gameObject()->name);
            continue;
        }
        ConvexHull& keep = target->posGoesOld ? p.pos : p.neg;
        ConvexHull& other = target->posGoesOld ? p.neg : p.pos;
        if (Collider* oldCol = oldCols[i].Get(); oldCol && fits(keep))
            change(oldBone, keep, oldCol);
        // The clone's list holds all its colliders, so it is indexed by component position and not
        // by i. If the second of three colliders was not convertible, entry i = 1 has
        // colliderIndex 2.
        const auto ci = static_cast<std::size_t>(p.colliderIndex);
        if (newBone && ci < newCols.size() && fits(other))
            change(newBone, other, newCols[ci]);
    }
}

}  // namespace sd::slicing
