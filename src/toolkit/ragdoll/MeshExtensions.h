#pragma once
/// MeshExtensions: mesh copies and the two ways the dismemberment separates a mesh: by a mask
/// of vertices, the filtering on the job pool (`SimpleSplit`), or by a vertex list at once
/// (`SeparateVerts`). Free functions; main thread only unless a line says otherwise.
///
///     auto split = MeshExtensions::SimpleSplit(mesh, mask);      // queued now
///     co_await Until([split] { return split->Ready(); });
///     std::shared_ptr<Mesh> piece = split->Install();           // both meshes updated

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/jobs/CompletionFlag.h"
#include "platform/jobs/ThreadPool.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sd::toolkit::MeshExtensions {

/// One vertex of `SeparateVerts`.
struct Vertex {
    /// Index in the output mesh.
    std::int32_t IDX = -1;
    /// 0: stays; 1: goes to the new mesh.
    std::int32_t GroupID = 0;
    Vec3 Coord{0.0f};
    Vec2 UVCoord{0.0f};
    BoneWeight boneWeight;
    Vec3 Normal{0.0f};
};

/// One triangle of `SeparateVerts`.
struct Triangle {
    Vertex first, second, third;
    std::int32_t SubMeshIndex = 0;
};

/// The filtering of one sub-mesh: a worker moves every triangle whose three vertices are set
/// in the mask from `source` to `moved`, the rest to `kept`, both in order. The item owns
/// everything it reads, so the mesh or its renderer may go meanwhile.
struct SubMeshSplit {
    std::vector<std::uint32_t> source;
    std::vector<std::uint8_t> mask;
    std::vector<std::uint32_t> moved;
    std::vector<std::uint32_t> kept;
    /// Set by the worker after its last write.
    CompletionFlag done;
    /// Worker; touches plain data only.
    static void Run(const std::shared_ptr<SubMeshSplit>& item);
};

/// A queued `SimpleSplit`: the items of every sub-mesh and the meshes to give them to.
class SplitJob {
public:
    /// True once every item has finished. Under `Time::lockstep` with a real pool it waits
    /// for them first, so a `--fixed-dt` run installs in the same frame every time.
    [[nodiscard]] bool Ready() const;
    /// Gives the moved triangles to a copy of the mesh and the kept ones to the mesh itself
    /// (bounds recalculated); returns the copy, or null when the mesh is gone or an item has not
    /// finished.
    std::shared_ptr<Mesh> Install();

private:
    friend std::shared_ptr<SplitJob> SimpleSplit(const std::shared_ptr<Mesh>&,
                                                 const std::vector<bool>&, std::int32_t);
    std::weak_ptr<Mesh> mesh_;
    std::vector<std::shared_ptr<SubMeshSplit>> items_;
    std::vector<JobHandle> handles_;
    bool installed_ = false;
};

/// A new mesh with every array of `mesh`.
std::shared_ptr<Mesh> Copy(const Mesh& mesh);
/// A new object named like the renderer under `destination`, with a new skinned renderer
/// taking the source's materials, mesh, bone list and root bone. Borrowed.
SkinnedMeshRenderer* Copy(const SkinnedMeshRenderer& skinnedMesh, Transform* destination);
/// Queues the separation of the triangles whose three vertices are set in the first
/// `maskLength` entries of `mask` (the rest count as unset): one item per sub-mesh.
std::shared_ptr<SplitJob> SimpleSplit(const std::shared_ptr<Mesh>& mesh,
                                      const std::vector<bool>& mask, std::int32_t maskLength);
/// Moves the triangles of the listed vertices to a new mesh, returned; `mesh` keeps the
/// triangles of the others; triangles of both are dropped. Each side's vertices keep their
/// order and are renumbered; bind poses and sub-mesh count stay on both. A repeated index
/// counts once; an index out of range is ignored with a warning.
std::shared_ptr<Mesh> SeparateVerts(Mesh& mesh, const std::vector<std::int32_t>& indices);

}  // namespace sd::toolkit::MeshExtensions
