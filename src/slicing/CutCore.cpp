#include "slicing/CutCore.h"

#include <algorithm>
#include <limits>

namespace sd::slicing {

void RunMeshCut(CutProcedures& cut, SmMeshDatas& meshCopy) {
    meshCopy.ComputeVerticesWorldPos();
    cut.SliceMesh(meshCopy);
}

CutReport DivideCollider(const CutProcedures& cut, SmMeshDatas& shape) {
    shape.ComputeVerticesWorldPos();
    // Collider items of one cut run at once on several workers: each divides with its own
    // working lists.
    CutScratch scratch;
    return cut.DistinguishBothSideIndexes(shape, scratch);
}

std::vector<Vec3> PiecePositions(const SmMeshDatas& copy, bool positive) {
    const auto& points = positive ? copy.posPoints : copy.negPoints;
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (std::int32_t v : points) out.push_back(copy.Vertices[static_cast<std::size_t>(v)]);
    return out;
}

}  // namespace sd::slicing
