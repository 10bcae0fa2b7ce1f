#pragma once
/// The reference cut: the division, the caps and the worker bone steps written the
/// straightforward way, linear searches, rescans and deletions from the middle of lists included
/// (quadratic on purpose), against which the core's output is compared bit for bit.
/// It shares with the fast core only the mesh container (`SmMeshDatas`) and the
/// numeric predicates (`SlicePredicates.h`), so that the two agree to the bit.
///
/// The one deliberate departure from orientation-only clipping, applied to both: an ear is rejected
/// when another loop point lies strictly inside it (`mendEars`; off gives orientation-only clipping
/// exactly).

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "slicing/core/CutScratch.h"
#include "slicing/core/SlicePlane.h"
#include "slicing/core/SliceTypes.h"
#include "slicing/core/SmMeshDatas.h"

namespace sd::slicing::reference {

class ReferenceSliceTarget {
public:
    SlicePlane plane;
    CapMode nowCapMode = CapMode::ONLY_ADD_LOOP;
    MaterialId capMaterial = 0;
    std::unordered_map<BoneId, int> mapedBones;
    int boneSliceIndex = 0;
    bool mendEars = true;

    bool posGoesOld = false;
    std::vector<BoneId> posInvisibleBones, negInvisibleBones;
    /// The lists of the last cut that the core's `CutScratch` also holds.
    CutScratch scratch;
    /// The cap loops of the last cut, projected onto the plane (for tests).
    std::vector<std::vector<Vec2>> lastProjectedLoops;

    void SliceMesh(SmMeshDatas& d);
    void DistinguishBothSideIndexes(SmMeshDatas& d);
    void SeparateVerticesWeights(SmMeshDatas& d, std::span<const std::int32_t> sideVertices);
    void GetAllInvisableBones(const SmMeshDatas& d, std::span<const std::int32_t> sideVertices,
                              std::vector<BoneId>& invisibleBones, bool isPos) const;

    /// The clipping of one loop (with the ear mend when `mend`).
    static std::vector<std::int32_t> FillCapByTriangles(std::vector<std::int32_t> capEdge,
                                                        std::vector<Vec2> capVertices2D,
                                                        bool clockWise, bool mend);

private:
    void DivideByPlane(int s, std::int32_t i1, std::int32_t i2, std::int32_t i3, std::uint8_t f1,
                       std::uint8_t f2, std::uint8_t f3);
    void OneNeg(std::int32_t neg, std::int32_t posA, std::int32_t posB, int s);
    void TwoNeg(std::int32_t pos, std::int32_t negA, std::int32_t negB, int s);
    int CutEdgeNumber(std::int32_t x, std::int32_t y);
    int AddNewSectionVertices(SmMeshDatas& d, int from, int to);
    void AddSectionTrianglesInMesh(const std::vector<std::int32_t>& points,
                                   const std::vector<std::vector<SectionTriangle>>& tris,
                                   IndexList& side, SmMeshDatas& d);
    void Caps(SmMeshDatas& d, std::vector<IndexVector> E);
    void DivideDifferentEdge(std::vector<IndexVector>& edges,
                             std::vector<std::vector<std::int32_t>>& loops, const SmMeshDatas& d);
    std::vector<std::vector<Vec2>> CreateAllCaps(
        const std::vector<std::vector<std::int32_t>>& loops,
        std::vector<std::vector<std::int32_t>>& Tp, std::vector<std::vector<std::int32_t>>& Tn,
        const SmMeshDatas& d);
    void Normals(std::vector<std::vector<std::int32_t>>& Tp,
                 std::vector<std::vector<std::int32_t>>& Tn, std::vector<Vec3>& Np,
                 std::vector<Vec3>& Nn, std::vector<std::vector<std::int32_t>>& Lp,
                 std::vector<std::vector<std::int32_t>>& Ln, const SmMeshDatas& d);
};

}  // namespace sd::slicing::reference
