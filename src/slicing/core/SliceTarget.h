#pragma once
/// The plain-data cut procedures of one slice target:
/// dividing a mesh copy by the plane, closing the openings with caps, rebinding the moving piece
/// to the cloned bones and finding the bones each piece no longer uses.
///
/// The engine-facing `SliceTarget` of the slicer component holds one of these (or
/// derives from it) and fills the plane, cap mode, cap material, `mapedBones` and `boneSliceIndex`
/// on the main thread before queuing `SliceMesh`. While a job runs, those inputs are read-only; the
/// job writes only the mesh copy, `posGoesOld`, the two invisible-bone lists, `lastCut` and
/// `scratch`.
///
/// Names: the types, procedures and fields the game's design names (`SmMeshDatas`,
/// `DistinguishBothSideIndexes`, `GetAllInvisableBones`, `mapedBones`, `posGoesOld`, ...) keep
/// the design's spelling, so the two read side by side; the core's own names are PascalCase for
/// types and functions and camelCase for fields and variables (`CutScratch`, `worldSize`).
///
/// Every step is linear or n-log-n in the size of the mesh and of the cut, and produces exactly the
/// output of the reference cut in `tests/slicing/support` (cut-edge numbers, vertex order,
/// triangle order per submesh, loops, cap triangles).
///
/// Threads: worker; touches plain data only.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "slicing/core/CutScratch.h"
#include "slicing/core/IndexVector.h"
#include "slicing/core/SectionTriangle.h"
#include "slicing/core/SlicePlane.h"
#include "slicing/core/SliceTypes.h"

namespace sd::slicing {

class SmMeshDatas;

/// Counts and times of the most recent cut, for statistics and benchmarks.
struct CutReport {
    bool divided = false;     ///< the plane crossed the mesh
    int cutEdges = 0;         ///< entries of `slicedCrossEdges`
    int outlineSegments = 0;  ///< entries of `slicedSectionEdgeIndexes`
    int loops = 0;            ///< cap loops (each closes both pieces)
    int capTrianglesPos = 0;  ///< triangles of the positive piece's caps
    int capTrianglesNeg = 0;  ///< triangles of the negative piece's caps
    int unmappedBones = 0;    ///< old bones without clone the moving piece still uses (kept)
    double classifyMs = 0;    ///< side flags and triangle walk (milliseconds)
    double sectionMs = 0;     ///< section vertices and piece triangles
    double capsMs = 0;        ///< loops, clipping, cap vertices
    double bonesMs = 0;       ///< rebinding and invisible bones
};

class SliceTarget {
public:
    // ----- Inputs, set on the main thread before the job -----
    SlicePlane plane;  ///< the slicer's plane of this cut (world space)
    CapMode nowCapMode = CapMode::ONLY_ADD_LOOP;
    MaterialId capMaterial = 0;                  ///< appended for each cap submesh
    std::unordered_map<BoneId, int> mapedBones;  ///< old bone -> index in `Bones` of its clone
    int boneSliceIndex = 0;                      ///< `Bones` below it are old, from it on new

    // ----- Outputs of the mesh job -----
    bool posGoesOld = false;  ///< the positive piece stays with the old bones
    /// Bones of the positive piece's skeleton that it no longer uses.
    std::vector<BoneId> posInvisibleBones;
    std::vector<BoneId> negInvisibleBones;  ///< the same for the negative piece
    CutReport lastCut;                      ///< statistics of the last `SliceMesh`
    /// The working lists of the mesh job's cuts, kept from cut to cut for their room.
    CutScratch scratch;

    /// The mesh job of a cut without its completion flag: divide and cap `meshCopy`, choose the
    /// piece that keeps the old bones, rebind the other, find the invisible bones. The caller
    /// publishes completion (release store) after it returns.
    void SliceMesh(SmMeshDatas& meshCopy);

    /// Divides the mesh copy by the plane (and caps it unless `nowCapMode` is FORCE_NOT_ADD). Needs
    /// `VerticesWorldPos` and `worldSize` of the current pose (`ComputeVerticesWorldPos`); returns
    /// the cut's counts and times. Const: it
    /// writes only `nowDataBase` and `cut`, so the collider work items of one target may run it
    /// at the same time, each on its own mesh copy and scratch.
    CutReport DistinguishBothSideIndexes(SmMeshDatas& nowDataBase, CutScratch& cut) const;
    /// The same with this target's own `scratch` (the mesh job's).
    CutReport DistinguishBothSideIndexes(SmMeshDatas& nowDataBase) {
        return DistinguishBothSideIndexes(nowDataBase, scratch);
    }

    /// Makes the section vertex of cut edge (from = negative end, to = positive end); its index.
    int AddNewSectionVertices(SmMeshDatas& nowDataBase, int from, int to) const;

    /// Rebinds the listed vertices (the piece that moves) to the cloned bones of `mapedBones`.
    void SeparateVerticesWeights(SmMeshDatas& meshCopy,
                                 std::span<const std::int32_t> sideVertices) const;

    /// Appends the bones of the piece's skeleton that none of `sideVertices` uses.
    void GetAllInvisableBones(const SmMeshDatas& meshCopy,
                              std::span<const std::int32_t> sideVertices,
                              std::vector<BoneId>& invisibleBones, bool isPos) const;

    /// Turns the section triangles of one side into mesh triangles: dynamic corners become that
    /// side's section vertices (`nowSectionPoints[cut-edge number]`); appended to each submesh
    /// and to `nowSideTriangles`.
    static void AddSectionTrianglesInMesh(
        const std::vector<std::int32_t>& nowSectionPoints,
        const std::vector<std::vector<SectionTriangle>>& nowDiffSectionTriangles,
        IndexList& nowSideTriangles, SmMeshDatas& nowDataBase);

    // ----- The cap procedure (SliceTargetCaps.cpp) -----
    /// Closes both pieces along the outline `sectionEdges` (pairs of positive section vertices).
    void AddCaps(SmMeshDatas& nowDataBase, std::vector<IndexVector>& sectionEdges,
                 CutReport& report) const;
    /// The same with the buffers of a cut's scratch.
    void AddCaps(SmMeshDatas& nowDataBase, std::vector<IndexVector>& sectionEdges,
                 CutReport& report, JoinBuffers& buffers) const;
    /// Joins the outline segments by position into cap loops (consumes `sectionEdges`).
    void DivideDifferentEdge(std::vector<IndexVector>& sectionEdges,
                             std::vector<std::vector<std::int32_t>>& orderedCapEdges,
                             const SmMeshDatas& nowDataBase) const;
    /// The same with the buffers of a cut's scratch.
    void DivideDifferentEdge(std::vector<IndexVector>& sectionEdges,
                             std::vector<std::vector<std::int32_t>>& orderedCapEdges,
                             const SmMeshDatas& nowDataBase, JoinBuffers& buffers) const;
    /// Triangulates every loop into both triangle lists; returns the cap texture coordinates.
    std::vector<std::vector<Vec2>> CreateAllCaps(
        const std::vector<std::vector<std::int32_t>>& posOrderedCapEdges,
        std::vector<std::vector<std::int32_t>>& posCapsTriangles,
        std::vector<std::vector<std::int32_t>>& negCapsTriangles,
        const SmMeshDatas& nowDataBase) const;
    /// The loop's world positions seen along the plane normal.
    std::vector<Vec2> ConvertModalV3ToPlaneV2(const std::vector<std::int32_t>& pointsIndexes,
                                              const SmMeshDatas& nowDataBase) const;
    /// Clips one loop into triangles (three indexes each) for one corner orientation.
    static std::vector<std::int32_t> FillCapByTriangles(const std::vector<std::int32_t>& capEdge,
                                                        const std::vector<Vec2>& capVertices2D,
                                                        bool clockWise);
    /// Chooses which copy closes which piece and computes the flat cap normals.
    void CalculateCapNormalsAndSwitchCapSide(
        std::vector<std::vector<std::int32_t>>& posCapsTriangles,
        std::vector<std::vector<std::int32_t>>& negCapsTriangles, std::vector<Vec3>& posCapNormals,
        std::vector<Vec3>& negCapNormals,
        std::vector<std::vector<std::int32_t>>& posOrderedCapEdges,
        std::vector<std::vector<std::int32_t>>& negOrderedCapEdges,
        const SmMeshDatas& nowDataBase) const;
    /// Texture coordinates of one projected loop: its bounding square mapped to the unit square
    /// ((0.5, 0.5) for every point of a loop with no extent).
    static std::vector<Vec2> CapTextureCoordinates(const std::vector<Vec2>& q);

private:
    /// Where the plane crosses cut edge (from, to), as the fraction of the way from `from`.
    float SectionRatio(const SmMeshDatas& nowDataBase, int from, int to) const;
    /// What the rebinding of the moving piece did to the bone-use counts of the vertices the cut
    /// found (those below `oldVertices`): their uses per bone index before and after.
    struct MovedUses {
        std::size_t oldVertices = 0;
        std::vector<std::uint32_t> before, after;
    };
    /// Rebinding that also marks the bones the rebound vertices use (when `used` is given) and
    /// counts the moved uses (when `moved` is given); returns the number of old bones without
    /// clone that they still use.
    int SeparateVerticesWeights(SmMeshDatas& meshCopy, std::span<const std::int32_t> sideVertices,
                                std::vector<std::uint8_t>* used, MovedUses* moved) const;
    /// used[b] = the staying piece still uses bone index b, from the copy's bone-use counts less
    /// the moved uses and from its vertices this cut added; then the counts are made true for
    /// the mesh as the cut leaves it.
    void StayingUsesFromCounts(SmMeshDatas& meshCopy, std::span<const std::int32_t> staying,
                               const MovedUses& moved, std::vector<std::uint8_t>& used) const;
    /// used[b] = some listed vertex references bone index b (slot 0 always, others when weighted).
    void MarkUsedBones(const SmMeshDatas& meshCopy, std::span<const std::int32_t> sideVertices,
                       std::vector<std::uint8_t>& used) const;
    /// The scanned bones of a piece's skeleton that are not empty and not used.
    void ListInvisibleBones(const SmMeshDatas& meshCopy, const std::vector<std::uint8_t>& used,
                            std::vector<BoneId>& invisibleBones, bool isPos) const;
};

}  // namespace sd::slicing
