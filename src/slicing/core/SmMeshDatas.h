#pragma once
/// The editable, engine-independent copy of one mesh on which a cut works.
///
/// Every per-vertex list is either absent (empty; the source mesh had no such attribute) or
/// exactly as long as `Vertices`; every operation that adds a vertex adds one entry to each
/// present list. Bones, the root transform and materials are opaque handles; matrices come in
/// as a `PoseSnapshot` that the main thread copies, so everything here is plain data.
///
/// Threads: not synchronised. One thread at a time: the main thread builds it and takes the
/// pose snapshot, one worker runs the cut, the main thread reads the results.
///
/// Usage (engine-facing slicer):
///     SmMeshDatas data(mesh.CopyArrays(), rootId, materialIds, boneIds);   // main thread, once
///     data.TakePoseSnapshot(pose);                   // main thread: copies matrices only
///     queue([&] { data.ComputeVerticesWorldPos(); target.SliceMesh(data); }); // worker
///     MeshArrays result = data.GenerateMesh();       // main thread, after the job's flag

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "slicing/core/IndexVector.h"
#include "slicing/core/SectionTriangle.h"
#include "slicing/core/SliceTypes.h"

namespace sd::slicing {

/// The matrices a cut needs, copied on the main thread (the stand-in for reading transforms).
struct PoseSnapshot {
    /// Current local-to-world matrix of every entry of `Bones`, same order (empty entries ignored).
    std::vector<Mat4> boneLocalToWorld;
    /// Current local-to-world matrix of `RootTransform` (used when the mesh is unskinned).
    Mat4 rootLocalToWorld{1.0f};
};

/// How many bone slots of the vertices name each bone index (slot 0 always, slots 1-3 when
/// weighted: the slots the rebinding and the bone marks read), over the first `vertices`
/// vertices. The cut keeps it true through the vertices it adds and rebinds, so that it finds the
/// bones the staying piece still uses without reading that piece's weights.
struct BoneUseCounts {
    std::vector<std::uint32_t> uses;  ///< per bone index below `uses.size()`
    std::size_t vertices = 0;         ///< the vertices counted
    std::size_t outOfRange = 0;       ///< counted slots naming an index at or past `uses.size()`
    bool counted = false;             ///< false: nothing counted yet, or the counts are stale
};

class SmMeshDatas {
public:
    /// An empty copy (the constructor given no mesh): every list absent.
    SmMeshDatas() = default;
    /// Copies `initMesh`; `newMaterials` and `newBones` may be absent. Bones are kept only when the
    /// mesh has at least one bind pose. Lists are pre-sized with room for the vertices of a cut.
    SmMeshDatas(MeshArrays initMesh, TransformId newRoot,
                std::optional<std::vector<MaterialId>> newMaterials,
                std::optional<std::vector<BoneId>> newBones);

    // ----- Fields, in their declared order -----
    std::vector<Vec3> Vertices;                  ///< positions in mesh space; always present
    std::vector<Vec3> Normals;                   ///< empty: absent
    std::vector<Vec4> Colors;                    ///< empty: absent
    std::vector<Color32> Colors32;               ///< empty: absent
    std::vector<Vec2> UV, UV2, UV3, UV4;         ///< empty: absent
    std::vector<Vec4> Tangents;                  ///< empty: absent
    std::vector<BoneWeight> BoneWeights;         ///< empty: absent (unskinned)
    std::optional<std::vector<Mat4>> Bindposes;  ///< parallel to `Bones`
    std::vector<Mat4> PointsLtoW;                ///< per bone: local-to-world times bind pose
    std::vector<Vec3> VerticesWorldPos;          ///< world position of each vertex, once computed
    /// The longest side of the bounding box of `VerticesWorldPos` when `ComputeVerticesWorldPos`
    /// last ran (0 before): the size the cut's on-plane tolerance is relative to.
    float worldSize = 0.0f;
    std::vector<std::vector<std::int32_t>> SubMeshes;  ///< three indexes per triangle
    std::optional<std::vector<BoneId>> Bones;          ///< skinning bones; entries may be kNoBone
    TransformId RootTransform = 0;                     ///< places an unskinned mesh in the world
    Mat4 LtoW{1.0f};  ///< local-to-world of `RootTransform` (unskinned only)
    std::optional<std::vector<MaterialId>> Materials;  ///< one per submesh, when given
    // The pieces of the most recent cut (the cut's other working lists are its `CutScratch`).
    IndexList posPoints, negPoints;        ///< vertices of each piece
    IndexList posTriangles, negTriangles;  ///< triangles of each piece
    /// The bone slots' uses, counted when the copy is made and kept by the cut. Whoever changes
    /// the weights of existing vertices in place, other than by a cut, sets `counted` to false.
    BoneUseCounts boneUses;

    bool NormalsExists() const { return !Normals.empty(); }
    bool ColorsExists() const { return !Colors.empty(); }
    bool Colors32Exists() const { return !Colors32.empty(); }
    bool UVExists() const { return !UV.empty(); }
    bool UV2Exists() const { return !UV2.empty(); }
    bool UV3Exists() const { return !UV3.empty(); }
    bool UV4Exists() const { return !UV4.empty(); }
    bool TangentsExists() const { return !Tangents.empty(); }
    bool BoneWeightsExists() const { return !BoneWeights.empty(); }
    bool MaterialsExists() const { return Materials.has_value(); }

    /// The whole mesh copy as plain arrays (both pieces, every submesh). Any thread.
    MeshArrays GenerateMesh() const;
    /// Only the listed vertices (each once) and triangles (indexes into the listed vertices), in
    /// one submesh. Any thread.
    MeshArrays GeneratePartialMesh(std::span<const std::int32_t> verticeIndexes,
                                   std::span<const std::int32_t> triangleIndexes) const;

    /// Appends one vertex interpolated from `from` to `to` at fraction `ratioIn`.
    void AddNewPoint(int from, int to, float ratioIn);
    /// `AddNewPoint(edges[i].From, edges[i].To, ratios[i])` for every i, in order.
    void AddNewPoints(std::span<const IndexVector> edges, std::span<const float> ratios);
    /// Appends vectors[from] + (vectors[to] - vectors[from]) * clamp01(ratioL).
    static void AddValue(std::vector<Vec2>& vectors, int from, int to, float ratioL);
    /// Current world position of a vertex from the snapshot (`PointsLtoW` or `LtoW`).
    Vec3 GetVerticeWorldPos(int index) const;

    /// Main thread: stores the matrices of a snapshot (`PointsLtoW` or `LtoW`); O(bones).
    void TakePoseSnapshot(const PoseSnapshot& pose);
    /// Any thread (worker): recomputes `VerticesWorldPos` (and `worldSize`) from the stored
    /// matrices; O(vertices).
    void ComputeVerticesWorldPos();
    /// `TakePoseSnapshot` then `ComputeVerticesWorldPos`: `SetLtoWMatrix` on plain data.
    void SetLtoWMatrix(const PoseSnapshot& pose) {
        TakePoseSnapshot(pose);
        ComputeVerticesWorldPos();
    }

    /// Appends the concatenation of `addTriangles` as one submesh, and `capMaterial` to the
    /// materials when present.
    void AddNewSubmeshs(const std::vector<std::vector<std::int32_t>>& addTriangles,
                        MaterialId capMaterial);
    /// Registers the clones `newBones[i]` of `oldBones[i]` (parallel hierarchy listings) that are
    /// skinning bones: appended to `Bones` with the old bind pose, recorded in `mapedBones`.
    void AddNewBones(const std::vector<BoneId>& oldBones, const std::vector<BoneId>& newBones,
                     std::unordered_map<BoneId, int>& mapedBones);
    /// The same with the first position in `Bones` of each bone kept by the caller (`firstIndex`;
    /// a position that no longer holds its bone is searched for again), so that a cut cloning
    /// many hierarchies builds no table of `Bones` for each of them.
    void AddNewBones(const std::vector<BoneId>& oldBones, const std::vector<BoneId>& newBones,
                     std::unordered_map<BoneId, int>& mapedBones,
                     const std::unordered_map<BoneId, int>& firstIndex);
    /// The same for one pair; the new bone index, or -1 when `oldBone` is not a skinning bone.
    int AddNewBone(BoneId newBone, BoneId oldBone);
    /// Appends copies of the listed vertices (all attributes and world position); their indexes.
    std::vector<std::int32_t> DuplicateVerticesData(
        const std::vector<std::int32_t>& verticeIndexes);
    /// The same into `copies` (replaced; its room is reused).
    void DuplicateVerticesData(const std::vector<std::int32_t>& verticeIndexes,
                               std::vector<std::int32_t>& copies);
    /// The same group by group; the groups of copy indexes and the total number of indexes.
    std::pair<std::vector<std::vector<std::int32_t>>, int> DuplicateVerticesData(
        const std::vector<std::vector<std::int32_t>>& verticeIndexes);
    /// Appends two copies of the listed vertices, each in group order: all first copies, then all
    /// second ones (`total` entries in all); the index of the first.
    std::int32_t AppendCopiesTwice(const std::vector<std::vector<std::int32_t>>& groups,
                                   std::size_t total);
    /// Per group i: normal `newNormals[i]` (when not zero) and UV `capsUVList[i][j]` on its
    /// vertices.
    void SetVerticesNormalsAndUVs(const std::vector<std::vector<std::int32_t>>& verticeIndexes,
                                  const std::vector<Vec3>& newNormals,
                                  const std::vector<std::vector<Vec2>>& capsUVList);
    /// Adds `indexShift` to every entry of every list, in place.
    static void DuplicateTriangles(std::vector<std::vector<std::int32_t>>& newTriangleIndexes,
                                   int indexShift);

    /// Brings `boneUses` up to the current vertices and `Bones`: counts the vertices added since,
    /// or everything again when the counts are stale or an index they left out is now a bone.
    void UpdateBoneUses();

    /// Makes room for `extra` more vertices in every present per-vertex list without further
    /// reallocation (a cut calls it with its exact need before adding vertices).
    void ReserveVertices(std::size_t extra);
    /// Number of vertices.
    int VertexCount() const { return static_cast<int>(Vertices.size()); }

private:
    template <typename F>
    void ForEachVertexList(F&& f);
    /// VerticesWorldPos[i] for i in [begin, end), from the stored matrices.
    void WorldPositions(std::size_t begin, std::size_t end);
};

}  // namespace sd::slicing
