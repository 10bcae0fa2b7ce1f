#pragma once
/// One triangle of a mesh copy and its division by the plane. Worker; plain data.

#include <cstdint>
#include <vector>

#include "slicing/core/SlicePredicates.h"

#include "slicing/core/CutScratch.h"

namespace sd::slicing {

class SliceableTriangle {
public:
    SliceableTriangle(std::int32_t i1_, std::int32_t i2_, std::int32_t i3_)
        : i1(i1_), i2(i2_), i3(i3_) {}

    std::int32_t i1, i2, i3;  ///< vertex indexes in winding order

    /// Divides this triangle given its corners' sides (`kPositive`, `kNegative`, `kOnPlane`):
    /// emits the pieces into `sectionPosTriangles[subMeshIndex]` /
    /// `sectionNegTriangles[subMeshIndex]`, the cut edges through `edgeTable` and its outline
    /// segments. A triangle with no positive corner, or with only positive ones, is a programming
    /// error (it stays whole).
    void DivideByPlane(CutScratch& cut, int subMeshIndex, std::uint8_t side1, std::uint8_t side2,
                       std::uint8_t side3) const;

    /// One corner negative: the negative triangle and the two positive pieces.
    static void CalculateWithOneNegTriangle(std::int32_t neg, std::int32_t posA, std::int32_t posB,
                                            CutScratch& cut, int subMeshIndex);
    /// One corner positive: the two negative pieces and the positive triangle.
    static void CalculateWithTwoNegTriangle(std::int32_t pos, std::int32_t negA, std::int32_t negB,
                                            CutScratch& cut, int subMeshIndex);

    /// A corner on the plane, then the negative and positive corners in winding order (when
    /// `negativeFirst`) or the positive and negative ones: one piece on each side, divided at the
    /// on-plane corner and the crossed edge.
    static void CalculateWithOnPlaneCorner(std::int32_t onPlane, std::int32_t next,
                                           std::int32_t last, bool negativeFirst, CutScratch& cut,
                                           int subMeshIndex);
    /// Positive corners and one or two on the plane: the triangle stays whole on the positive
    /// side, its on-plane corners taking their positive copies; an edge in the plane is an
    /// outline segment.
    static void CalculateTouchingPositive(const std::int32_t (&corners)[3],
                                          const std::uint8_t (&sides)[3], CutScratch& cut,
                                          int subMeshIndex);

    /// The first triangle of the list with exactly two corners in common with this one, or null.
    /// Not used by the cut.
    const SliceableTriangle* FindEdgeSharedTriangle(
        const std::vector<SliceableTriangle>& slicedTrangles) const;
    /// Whether `i` is one of the corners.
    bool IsSharePoint(std::int32_t i) const { return i == i1 || i == i2 || i == i3; }
};

}  // namespace sd::slicing
