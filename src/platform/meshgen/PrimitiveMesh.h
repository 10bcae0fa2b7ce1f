#pragma once
/// Closed primitive meshes (box, icosphere, capsule) as plain arrays: the slicer turns a
/// collider being cut into one of these, divides it on a worker and builds a convex collider
/// from each piece. Pure functions of their arguments; any thread, workers included.
///
/// Every mesh is welded: each position appears once, so each edge is shared by exactly two
/// triangles by vertex index and a cut through it finds matching neighbours on both sides.
/// The price of welding is paid in looks, not in shape: normals are averaged (the box's
/// corner normals point diagonally out) and UVs are a simple projection with one wrapping
/// column on the round shapes. Triangles are wound so that cross(b - a, c - a) points out of
/// the shape.
///
///     PrimitiveMesh capsule = MakeCapsule(0.1f, 0.6f, 1, 12, 4, collider.centre);

#include "platform/math/Math.h"
#include "platform/mesh/MeshArrays.h"

#include <cstdint>
#include <vector>

namespace sd {

/// A triangle mesh as the engine's plain arrays: positions (units of the caller's space), unit
/// normals pointing out, UV set 0 (each in [0, 1]) and one submesh; with the positions' box.
struct PrimitiveMesh : MeshArrays {
    PrimitiveMesh() { submeshes.resize(1); }
    Vec3 boundsMin{0.0f};  ///< smallest corner of the positions' box
    Vec3 boundsMax{0.0f};  ///< largest corner of the positions' box

    /// The one submesh's triangles, three indices each.
    [[nodiscard]] const std::vector<std::uint32_t>& Triangles() const { return submeshes[0]; }
    /// True when there is no triangle (what bad arguments produce).
    [[nodiscard]] bool Empty() const { return submeshes[0].empty(); }
};

/// A closed box of `size` (full edge lengths per axis, >= 0) centred at `centre`: 8 vertices,
/// 12 triangles. A negative or non-finite argument logs an error and gives an empty mesh.
/// Any thread.
[[nodiscard]] PrimitiveMesh MakeBox(Vec3 size, Vec3 centre = Vec3(0.0f));

/// A closed sphere of `radius` (>= 0) around `centre`, made from an icosahedron split `level`
/// times (0 to 6; outside that it is clamped with a warning): 10 * 4^level + 2 vertices.
/// A negative or non-finite radius logs an error and gives an empty mesh. Any thread.
[[nodiscard]] PrimitiveMesh MakeIcosphere(float radius, int level, Vec3 centre = Vec3(0.0f));

/// A closed capsule of `radius` and total `height` (end to end, caps included; a height
/// below twice the radius gives a sphere) along `axis` (0 = X, 1 = Y, 2 = Z) around
/// `centre`. `longitudes` vertices go round each ring (at least 3) and `latitudes` rings
/// make each cap, the rim included (at least 1). Counts out of range are clamped and a bad
/// axis falls back to Y, each with a warning; a negative or non-finite size logs an error
/// and gives an empty mesh. Any thread.
[[nodiscard]] PrimitiveMesh MakeCapsule(float radius, float height, int axis, int longitudes,
                                        int latitudes, Vec3 centre = Vec3(0.0f));

}  // namespace sd
