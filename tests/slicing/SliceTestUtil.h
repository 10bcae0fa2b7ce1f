#pragma once
// Shared helpers of the slicing tests: random cases, piece geometry checks.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "slicing/core/SliceTarget.h"
#include "slicing/core/SmMeshDatas.h"
#include "slicing/support/TestMeshes.h"

namespace sd::slicing::testing {

/// The base seed of a randomised test: SD_SLICE_SEED from the environment, else `fallback`.
inline std::uint64_t BaseSeed(std::uint64_t fallback) {
    if (const char* s = std::getenv("SD_SLICE_SEED"))
        return std::strtoull(s, nullptr, 10);
    return fallback;
}

/// One cut to make: a mesh copy with world positions, the plane and the bone inputs.
struct CutCase {
    SmMeshDatas data;
    SlicePlane plane;
    CapMode mode = CapMode::ONLY_ADD_LOOP;
    std::unordered_map<BoneId, int> mapedBones;
    int boneSliceIndex = 0;
    bool convex = false;  ///< the mesh is convex (so every cut loop is convex)
    std::string what;
};

/// Signed volume enclosed by triangles (world positions), in double.
inline double Volume(const std::vector<Vec3>& W, std::span<const std::int32_t> tris) {
    double v = 0;
    for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
        const glm::dvec3 a(W[tris[k]]), b(W[tris[k + 1]]), c(W[tris[k + 2]]);
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

inline double MeshVolume(const SmMeshDatas& d) {
    double v = 0;
    for (const auto& sm : d.SubMeshes) v += Volume(d.VerticesWorldPos, sm);
    return v;
}

/// A vertex by position value (-0 and +0 alike), to match corners across duplicated vertices.
using PositionValue = std::tuple<float, float, float>;
inline PositionValue PositionOf(const Vec3& p) {
    return {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
}

/// Edges (by position value) not shared by exactly two triangles; triangles with two corners at
/// the same position are left out.
inline int OpenEdges(const std::vector<Vec3>& W, std::span<const std::int32_t> tris) {
    const auto key = [&](std::int32_t i) { return PositionOf(W[i]); };
    std::map<std::pair<PositionValue, PositionValue>, int> count;
    for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
        const PositionValue a = key(tris[k]), b = key(tris[k + 1]), c = key(tris[k + 2]);
        if (a == b || b == c || a == c)
            continue;
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
            if (q < p)
                std::swap(p, q);
            ++count[{p, q}];
        }
    }
    int bad = 0;
    for (const auto& [e, n] : count)
        if (n != 2)
            ++bad;
    return bad;
}

/// The vector area (double) enclosed by the boundary of a triangle set: the directed edges (by
/// position value) that no reverse edge matches. Zero for a closed piece, and also for a piece
/// whose only holes are zero-area slivers.
inline double OpenBoundaryArea(const std::vector<Vec3>& W, std::span<const std::int32_t> tris) {
    const auto key = [&](std::int32_t i) { return PositionOf(W[i]); };
    std::map<std::pair<PositionValue, PositionValue>, int> directed;
    for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
        const PositionValue a = key(tris[k]), b = key(tris[k + 1]), c = key(tris[k + 2]);
        ++directed[{a, b}];
        ++directed[{b, c}];
        ++directed[{c, a}];
    }
    glm::dvec3 area(0.0);
    for (const auto& [e, n] : directed) {
        auto back = directed.find({e.second, e.first});
        const int unmatched = n - (back == directed.end() ? 0 : back->second);
        if (unmatched <= 0)
            continue;
        const glm::dvec3 a(std::get<0>(e.first), std::get<1>(e.first), std::get<2>(e.first));
        const glm::dvec3 b(std::get<0>(e.second), std::get<1>(e.second), std::get<2>(e.second));
        area += 0.5 * unmatched * glm::cross(a, b);
    }
    return glm::length(area);
}

}  // namespace sd::slicing::testing
