#pragma once
/// The slicer's one door into the plain-data slicing core: the two procedures a cut runs on a
/// worker and what the pieces of a mesh copy hold. Everything
/// else in this folder reaches the core through here. Pure functions of their arguments on
/// plain data; any thread unless a function says otherwise.

#include <cstdint>
#include <vector>

#include "slicing/core/SliceTarget.h"
#include "slicing/core/SmMeshDatas.h"

namespace sd::slicing {

/// The cut inputs (plane, cap mode, cap material, bone map, `boneSliceIndex`) and the mesh job's
/// outputs (`posGoesOld`, the invisible bones, `lastCut`) of one cut of one mesh copy.
using CutProcedures = sd::slicing::SliceTarget;

/// The mesh job on plain data: world positions from the snapshot taken at the request, then
/// division, caps, rebinding of the moving piece and the invisible bones.
void RunMeshCut(CutProcedures& cut, SmMeshDatas& meshCopy);
/// One collider's shape mesh divided (and capped) by the cut's plane; `shape` has its
/// `rootLocalToWorld` snapshot taken.
CutReport DivideCollider(const CutProcedures& cut, SmMeshDatas& shape);

/// The pieces of a divided mesh copy: positions of each side's vertices, in its own space.
std::vector<Vec3> PiecePositions(const SmMeshDatas& copy, bool positive);
/// Triangles of a piece (three per triangle).
inline std::size_t PieceTriangles(const SmMeshDatas& copy, bool positive) {
    return (positive ? copy.posTriangles.size() : copy.negTriangles.size()) / 3;
}
/// Vertices of a piece.
inline std::size_t PieceVertices(const SmMeshDatas& copy, bool positive) {
    return positive ? copy.posPoints.size() : copy.negPoints.size();
}

}  // namespace sd::slicing
