#include "slicing/core/SliceableTriangle.h"

#include <cassert>
#include <cstdlib>

namespace sd::slicing {

void SliceableTriangle::DivideByPlane(CutScratch& d, int s, bool side1, bool side2,
                                      bool side3) const {
    const int code = (side1 ? 1 : 0) | (side2 ? 2 : 0) | (side3 ? 4 : 0);
    switch (code) {
        case 0b110:
            CalculateWithOneNegTriangle(i1, i2, i3, d, s);
            break;  // - + +
        case 0b101:
            CalculateWithOneNegTriangle(i2, i3, i1, d, s);
            break;  // + - +
        case 0b011:
            CalculateWithOneNegTriangle(i3, i1, i2, d, s);
            break;  // + + -
        case 0b001:
            CalculateWithTwoNegTriangle(i1, i2, i3, d, s);
            break;  // + - -
        case 0b010:
            CalculateWithTwoNegTriangle(i2, i3, i1, d, s);
            break;  // - + -
        case 0b100:
            CalculateWithTwoNegTriangle(i3, i1, i2, d, s);
            break;  // - - +
        default:
            assert(false && "DivideByPlane: all three corners on one side");
            std::abort();
    }
}

void SliceableTriangle::CalculateWithOneNegTriangle(std::int32_t neg, std::int32_t posA,
                                                    std::int32_t posB, CutScratch& d, int s) {
    const int a = d.edgeTable.GetOrAdd(neg, posA);
    const int b = d.edgeTable.GetOrAdd(neg, posB);
    d.sectionNegTriangles[s].emplace_back(neg, a, b, CornerList{1, 2}, CornerList{0});
    d.sectionPosTriangles[s].emplace_back(posA, b, a, CornerList{1, 2}, CornerList{0});
    d.sectionPosTriangles[s].emplace_back(posA, posB, b, CornerList{2}, CornerList{0, 1});
    d.slicedSectionEdgeIndexes.emplace_back(a, b);
}

void SliceableTriangle::CalculateWithTwoNegTriangle(std::int32_t pos, std::int32_t negA,
                                                    std::int32_t negB, CutScratch& d, int s) {
    const int a = d.edgeTable.GetOrAdd(negA, pos);
    const int b = d.edgeTable.GetOrAdd(negB, pos);
    d.sectionNegTriangles[s].emplace_back(negA, negB, b, CornerList{2}, CornerList{0, 1});
    d.sectionNegTriangles[s].emplace_back(negA, b, a, CornerList{1, 2}, CornerList{0});
    d.sectionPosTriangles[s].emplace_back(pos, a, b, CornerList{1, 2}, CornerList{0});
    d.slicedSectionEdgeIndexes.emplace_back(b, a);
}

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
