/*
 * Splits one triangle by a plane, given a side flag for each corner, and appends the resulting
 * pieces to the lists in a shared CutScratch. DivideByPlane picks the case and rotates the
 * corners, and one helper per case writes the triangles. New corners come from the scratch's edge
 * table, and each piece records which corner slots hold such entries and which hold original
 * vertices. Segments lying in the plane are collected too, directed as the negative piece runs
 * along them.
 */
#include "slicing/core/SliceableTriangle.h"

#include <cassert>
#include <cstdlib>

namespace sd::slicing {

void SliceableTriangle::DivideByPlane(CutScratch& cut, int s, std::uint8_t side1,
                                      std::uint8_t side2, std::uint8_t side3) const {
    // On-plane corners must be handled first: the code built below has bits for positive corners
    // only, so an on-plane corner would count as negative there.
    if ((side1 | side2 | side3) & kOnPlane) {
        const std::int32_t c[3] = {i1, i2, i3};
        const std::uint8_t f[3] = {side1, side2, side3};
        if (!((side1 | side2 | side3) & kNegative)) {
            CalculateTouchingPositive(c, f, cut, s);
            return;
        }
        // One corner of each kind: the on-plane one first, the others in winding order.
        const int z = side1 == kOnPlane ? 0 : side2 == kOnPlane ? 1 : 2;
        assert(f[(z + 1) % 3] != f[(z + 2) % 3] && "DivideByPlane: not one corner of each side");
        // Sides (-, on, +) give z = 1, so the call receives i2, i3, i1 with negativeFirst false.
        CalculateWithOnPlaneCorner(c[z], c[(z + 1) % 3], c[(z + 2) % 3],
                                   f[(z + 1) % 3] == kNegative, cut, s);
        return;
    }
    // Bit j is set when corner j+1 is positive. Each case passes the lone corner first and the
    // others by cyclic rotation, which keeps the winding: (+, -, +) gives 0b101 and the order i2,
    // i3, i1.
    const int code =
        (side1 == kPositive ? 1 : 0) | (side2 == kPositive ? 2 : 0) | (side3 == kPositive ? 4 : 0);
    switch (code) {
        case 0b110:
            CalculateWithOneNegTriangle(i1, i2, i3, cut, s);
            break;  // - + +
        case 0b101:
            CalculateWithOneNegTriangle(i2, i3, i1, cut, s);
            break;  // + - +
        case 0b011:
            CalculateWithOneNegTriangle(i3, i1, i2, cut, s);
            break;  // + + -
        case 0b001:
            CalculateWithTwoNegTriangle(i1, i2, i3, cut, s);
            break;  // + - -
        case 0b010:
            CalculateWithTwoNegTriangle(i2, i3, i1, cut, s);
            break;  // - + -
        case 0b100:
            CalculateWithTwoNegTriangle(i3, i1, i2, cut, s);
            break;  // - - +
        default:
            assert(false && "DivideByPlane: all three corners on one side");
            std::abort();
    }
}

// The positive part is the quad a, posA, posB, b, split along posA-b. The negative end goes first
// in each lookup, here and in the other helpers, so two triangles sharing a cut edge ask with the
// same pair.
void SliceableTriangle::CalculateWithOneNegTriangle(std::int32_t neg, std::int32_t posA,
                                                    std::int32_t posB, CutScratch& cut, int s) {
    const int a = cut.edgeTable.GetOrAdd(neg, posA);
    const int b = cut.edgeTable.GetOrAdd(neg, posB);
    cut.sectionNegTriangles[s].emplace_back(neg, a, b, CornerList{1, 2}, CornerList{0});
    cut.sectionPosTriangles[s].emplace_back(posA, b, a, CornerList{1, 2}, CornerList{0});
    cut.sectionPosTriangles[s].emplace_back(posA, posB, b, CornerList{2}, CornerList{0, 1});
    cut.slicedSectionEdgeIndexes.emplace_back(a, b);
}

// Mirror case: the quad is on the negative side, split along negA-b. The segment is b to a because
// the negative piece runs that way here.
void SliceableTriangle::CalculateWithTwoNegTriangle(std::int32_t pos, std::int32_t negA,
                                                    std::int32_t negB, CutScratch& cut, int s) {
    const int a = cut.edgeTable.GetOrAdd(negA, pos);
    const int b = cut.edgeTable.GetOrAdd(negB, pos);
    cut.sectionNegTriangles[s].emplace_back(negA, negB, b, CornerList{2}, CornerList{0, 1});
    cut.sectionNegTriangles[s].emplace_back(negA, b, a, CornerList{1, 2}, CornerList{0});
    cut.sectionPosTriangles[s].emplace_back(pos, a, b, CornerList{1, 2}, CornerList{0});
    cut.slicedSectionEdgeIndexes.emplace_back(b, a);
}

void SliceableTriangle::CalculateWithOnPlaneCorner(std::int32_t z, std::int32_t next,
                                                   std::int32_t last, bool negativeFirst,
                                                   CutScratch& cut, int s) {
    const std::int32_t neg = negativeFirst ? next : last;
    const std::int32_t pos = negativeFirst ? last : next;
    const int kz = cut.edgeTable.GetOrAdd(z, z);
    // Only the edge opposite z is crossed, so each side gets a single triangle.
    const int e = cut.edgeTable.GetOrAdd(neg, pos);
    // The negative piece keeps the vertex itself; the positive one takes its copy.
    if (negativeFirst) {  // z, neg, pos
        cut.sectionNegTriangles[s].emplace_back(z, neg, e, CornerList{2}, CornerList{0, 1});
        cut.sectionPosTriangles[s].emplace_back(kz, e, pos, CornerList{0, 1}, CornerList{2});
        cut.slicedSectionEdgeIndexes.emplace_back(e, kz);
    } else {  // z, pos, neg
        cut.sectionNegTriangles[s].emplace_back(z, e, neg, CornerList{1}, CornerList{0, 2});
        cut.sectionPosTriangles[s].emplace_back(kz, pos, e, CornerList{0, 2}, CornerList{1});
        cut.slicedSectionEdgeIndexes.emplace_back(kz, e);
    }
}

// No negative triangle is written. With sides (on, on, +), slots 0 and 1 become table entries,
// slot 2 keeps its vertex, and the plane edge is (k[1], k[0]).
void SliceableTriangle::CalculateTouchingPositive(const std::int32_t (&c)[3],
                                                  const std::uint8_t (&f)[3], CutScratch& cut,
                                                  int s) {
    std::int32_t k[3];
    CornerList dynamic, fixed;
    std::uint8_t onPlane[3];
    int count = 0;
    for (int j = 0; j < 3; ++j) {
        if (f[j] == kOnPlane) {
            k[j] = cut.edgeTable.GetOrAdd(c[j], c[j]);
            onPlane[count++] = static_cast<std::uint8_t>(j);
        } else {
            k[j] = c[j];
        }
    }
    assert((count == 1 || count == 2) && "CalculateTouchingPositive: no positive corner");
    dynamic = count == 1 ? CornerList{onPlane[0]} : CornerList{onPlane[0], onPlane[1]};
    for (int j = 0; j < 3; ++j)
        if (f[j] != kOnPlane)
            fixed = fixed.size() == 0 ? CornerList{j} : CornerList{fixed[0], j};
    cut.sectionPosTriangles[s].emplace_back(k[0], k[1], k[2], dynamic, fixed);
    // The edge in the plane, reversed as the crossing segments are.
    for (int j = 0; j < 3; ++j) {
        // The wrap covers the edge from corner 2 to corner 0. A single on-plane corner yields no
        // edge.
        const int j1 = (j + 1) % 3;
        if (f[j] == kOnPlane && f[j1] == kOnPlane)
            cut.planeEdges.emplace_back(k[j1], k[j]);
    }
}

// Linear search for the first triangle with exactly two shared corners; one matching in all three
// is passed over. The result points into the given vector, so it lasts only while those elements
// stay put, and is null when nothing matches.
const SliceableTriangle* SliceableTriangle::FindEdgeSharedTriangle(
    const std::vector<SliceableTriangle>& slicedTrangles) const {
    for (const auto& t : slicedTrangles) {
        const int shared = (IsSharePoint(t.i1) ? 1 : 0) + (IsSharePoint(t.i2) ? 1 : 0) +
                           (IsSharePoint(t.i3) ? 1 : 0);
        if (shared == 2)
            return &t;
    }
    return nullptr;
}

}  // namespace sd::slicing
