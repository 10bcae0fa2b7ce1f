/*
 * Builds box, sphere and capsule surfaces from a few numbers. A maker first turns away negative or
 * non-finite sizes with an empty mesh, then pushes position, normal and UV together for one vertex
 * at a time, so that a single index serves the three arrays. Triangles join those vertices by
 * index in submesh 0, and the order of their corners decides which way they face. ComputeBounds
 * comes last because it reads the finished positions. Nothing is kept between calls.
 */
#include "platform/meshgen/PrimitiveMesh.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace sd {
namespace {

constexpr int kMaxIcosphereLevel = 6;  // 40962 vertices: far beyond any collider's need
constexpr int kMaxLongitudes = 256;
constexpr int kMaxLatitudes = 128;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

bool Finite(float v) {
    return std::isfinite(v);
}

// Both corners start at the first position rather than at zero, so a small box centred at (5, 5,
// 5) does not get bounds that stretch back to the origin. An empty mesh keeps the bounds it came
// with.
void ComputeBounds(PrimitiveMesh& mesh) {
    if (mesh.positions.empty())
        return;
    mesh.boundsMin = mesh.boundsMax = mesh.positions.front();
    for (const Vec3& p : mesh.positions) {
        mesh.boundsMin = glm::min(mesh.boundsMin, p);
        mesh.boundsMax = glm::max(mesh.boundsMax, p);
    }
}

// Needs submesh 0 to exist, which the constructor of PrimitiveMesh sees to. Swapping two of the
// three corners would turn the face inward.
void AddTriangle(PrimitiveMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.submeshes[0].insert(mesh.submeshes[0].end(), {a, b, c});
}

// Spherical projection of a unit direction; u wraps once around `up`.
Vec2 SphereUv(Vec3 dir, int upAxis) {
    // A normalised component can round to just above 1, where asin gives NaN.
    float up = std::clamp(dir[upAxis], -1.0f, 1.0f);
    float x = dir[(upAxis + 1) % 3];
    float y = dir[(upAxis + 2) % 3];
    // atan2 covers -pi..pi, which maps to 0..1. For upAxis 1, +Z gives an angle of 0 and u = 0.5,
    // +X gives pi / 2 and u = 0.75, and +Y gives v = 1.
    float u = 0.5f + std::atan2(y, x) / kTwoPi;
    float v = 0.5f + std::asin(up) / std::numbers::pi_v<float>;
    return {std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)};
}

int Clamped(int value, int low, int high, const char* what) {
    int clamped = std::clamp(value, low, high);
    if (clamped != value) {
        log::Warning("Primitive mesh: {} {} is out of range {}..{}; using {}", what, value, low,
                     high, clamped);
    }
    return clamped;
}

}  // namespace

PrimitiveMesh MakeBox(Vec3 size, Vec3 centre) {
    PrimitiveMesh mesh;
    // A comparison with NaN is false, so the < 0 tests alone would let it through.
    if (!Finite(size.x) || !Finite(size.y) || !Finite(size.z) || size.x < 0.0f || size.y < 0.0f ||
        size.z < 0.0f || !Finite(centre.x) || !Finite(centre.y) || !Finite(centre.z)) {
        log::Error("Box mesh: bad size ({}, {}, {}) or centre; no mesh made", size.x, size.y,
                   size.z);
        return mesh;
    }
    Vec3 half = size * 0.5f;
    // Corner i has bit 0 set for +X, bit 1 for +Y, bit 2 for +Z.
    for (int i = 0; i < 8; ++i) {
        Vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        mesh.positions.push_back(centre + sign * half);
        // Taken from the signs, not from the scaled offset, so a size of 0 still gives a unit
        // normal.
        mesh.normals.push_back(glm::normalize(sign));
        mesh.uvs[0].push_back({(sign.x + 1.0f) * 0.5f, (sign.y + 1.0f) * 0.5f});
    }
    // Undoes the bit numbering above: (1, -1, 1) gives 1 | 4 = 5.
    auto cornerOf = [](Vec3 sign) {
        return static_cast<std::uint32_t>((sign.x > 0 ? 1 : 0) | (sign.y > 0 ? 2 : 0) |
                                          (sign.z > 0 ? 4 : 0));
    };
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            Vec3 n(0.0f), u(0.0f), v(0.0f);
            n[axis] = side;
            u[(axis + 1) % 3] = 1.0f;
            v[(axis + 2) % 3] = 1.0f;
            if (side < 0.0f)
                std::swap(u, v);  // keeps cross(u, v) == n, so faces wind outward
            // The corners go round the face in the order -u-v, +u-v, +u+v, -u+v. For axis 0 and
            // side +1, u is +Y and v is +Z, so they are 1, 3, 7, 5 and the triangles are (1, 3, 7)
            // and (1, 7, 5).
            std::uint32_t c0 = cornerOf(n - u - v), c1 = cornerOf(n + u - v);
            std::uint32_t c2 = cornerOf(n + u + v), c3 = cornerOf(n - u + v);
            AddTriangle(mesh, c0, c1, c2);
            AddTriangle(mesh, c0, c2, c3);
        }
    }
    ComputeBounds(mesh);
    return mesh;
}

PrimitiveMesh MakeIcosphere(float radius, int level, Vec3 centre) {
    PrimitiveMesh mesh;
    if (!Finite(radius) || radius < 0.0f || !Finite(centre.x) || !Finite(centre.y) ||
        !Finite(centre.z)) {
        log::Error("Icosphere mesh: bad radius {} or centre; no mesh made", radius);
        return mesh;
    }
    level = Clamped(level, 0, kMaxIcosphereLevel, "icosphere level");

    // The twelve corners of an icosahedron are those of three rectangles at right angles to each
    // other, with sides in the golden ratio.
    const float t = std::numbers::phi_v<float>;
    std::vector<Vec3> dirs = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                              {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                              {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& d : dirs) d = glm::normalize(d);
    std::vector<std::uint32_t> tris = {0, 11, 5, 0, 5,  1,  0,  1,  7,  0,  7, 10, 0, 10, 11,
                                       1, 5,  9, 5, 11, 4,  11, 10, 2,  10, 7, 6,  7, 1,  8,
                                       3, 9,  4, 3, 4,  2,  3,  2,  6,  3,  6, 8,  3, 8,  9,
                                       4, 9,  5, 2, 4,  11, 6,  2,  10, 8,  6, 7,  9, 8,  1};
    for (int l = 0; l < level; ++l) {
        // One new vertex per edge, shared by the two triangles of that edge: this is what
        // keeps the sphere welded.
        std::unordered_map<std::uint64_t, std::uint32_t> midpoints;
        auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
            // The smaller index goes in the high half, so the edge gets one key whichever way it
            // is walked: 5-11 and 11-5 meet in the same entry.
            std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            // The stored index is the size of dirs before the push below, which is the place the
            // new direction then takes.
            auto [it, added] = midpoints.try_emplace(key, static_cast<std::uint32_t>(dirs.size()));
            if (added)
                dirs.push_back(glm::normalize(dirs[a] + dirs[b]));
            return it->second;
        };
        std::vector<std::uint32_t> split;
        split.reserve(tris.size() * 4);
        for (std::size_t i = 0; i < tris.size(); i += 3) {
            std::uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
            std::uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            // Three corner triangles and the middle one, each wound like its parent. The first
            // split turns 20 triangles into 80 and adds one vertex for each of the 30 edges, so 12
            // vertices become 42.
            split.insert(split.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        tris = std::move(split);
    }
    mesh.positions.reserve(dirs.size());
    for (const Vec3& d : dirs) {
        // The radius comes in only here. Splitting works on unit directions, so the normals stay
        // unit length even for radius 0.
        mesh.positions.push_back(centre + d * radius);
        mesh.normals.push_back(d);
        mesh.uvs[0].push_back(SphereUv(d, 1));
    }
    mesh.submeshes[0] = std::move(tris);
    ComputeBounds(mesh);
    return mesh;
}

PrimitiveMesh MakeCapsule(float radius, float height, int axis, int longitudes, int latitudes,
                          Vec3 centre) {
    PrimitiveMesh mesh;
    if (!Finite(radius) || !Finite(height) || radius < 0.0f || height < 0.0f || !Finite(centre.x) ||
        !Finite(centre.y) || !Finite(centre.z)) {
        log::Error("Capsule mesh: bad radius {} or height {} or centre; no mesh made", radius,
                   height);
        return mesh;
    }
    if (axis < 0 || axis > 2) {
        log::Warning("Capsule mesh: axis {} is not 0, 1 or 2; using 1 (Y)", axis);
        axis = 1;
    }
    longitudes = Clamped(longitudes, 3, kMaxLongitudes, "capsule longitudes");
    latitudes = Clamped(latitudes, 1, kMaxLatitudes, "capsule latitudes");

    Vec3 along(0.0f), across1(0.0f), across2(0.0f);
    along[axis] = 1.0f;
    across1[(axis + 1) % 3] = 1.0f;  // cross(across1, across2) == along: rings turn about it
    across2[(axis + 2) % 3] = 1.0f;
    // Height 0.6 with radius 0.1 leaves a half cylinder of 0.2 and a half length of 0.3. Height
    // 0.1 with the same radius would give -0.05, so it is held at 0 and the half length becomes
    // the radius.
    const float halfCylinder = std::max(0.0f, height * 0.5f - radius);
    const float halfLength = halfCylinder + radius;
    const float quarter = std::numbers::pi_v<float> * 0.5f;

    auto addVertex = [&](Vec3 offset, Vec3 normal) {
        mesh.positions.push_back(centre + offset);
        mesh.normals.push_back(normal);
        float u = 0.0f;
        float side = glm::dot(normal, across1) * glm::dot(normal, across1) +
                     glm::dot(normal, across2) * glm::dot(normal, across2);
        // A pole has no direction across the axis and so no angle round it; it keeps u = 0.
        if (side > 1e-12f) {
            u = 0.5f + std::atan2(glm::dot(normal, across2), glm::dot(normal, across1)) / kTwoPi;
        }
        // Runs from 0 at the bottom pole to 1 at the top one. Radius and height both 0 would
        // divide 0 by 0, hence the fixed 0.5.
        float v = halfLength > 0.0f ? 0.5f + glm::dot(offset, along) / (2.0f * halfLength) : 0.5f;
        mesh.uvs[0].push_back({std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)});
    };
    // One ring at polar angle `theta` from +along, on the cap whose centre sits at `capOffset`.
    auto addRing = [&](float theta, float capOffset) {
        for (int j = 0; j < longitudes; ++j) {
            float phi = kTwoPi * static_cast<float>(j) / static_cast<float>(longitudes);
            Vec3 out = std::cos(phi) * across1 + std::sin(phi) * across2;
            Vec3 normal = std::sin(theta) * out + std::cos(theta) * along;
            addVertex(along * capOffset + normal * radius, normal);
        }
    };

    // Vertices must be added as top pole, rings from top to bottom, bottom pole, because
    // ringVertex and the fans below work out indices from that order.
    addVertex(along * halfLength, along);  // top pole: vertex 0
    int rings = 0;
    // k starts at 1 because k = 0 would be the pole itself, and ends on the rim. Four latitudes
    // give rings at 22.5, 45, 67.5 and 90 degrees.
    for (int k = 1; k <= latitudes; ++k, ++rings) {
        addRing(quarter * static_cast<float>(k) / static_cast<float>(latitudes), halfCylinder);
    }
    // With no straight part the two rims would lie on top of each other and the band
    // between them would be made of zero-area triangles: share one rim instead.
    for (int k = halfCylinder > 0.0f ? 0 : 1; k < latitudes; ++k, ++rings) {
        addRing(quarter + quarter * static_cast<float>(k) / static_cast<float>(latitudes),
                -halfCylinder);
    }
    addVertex(-along * halfLength, -along);  // bottom pole: the last vertex

    const auto n = static_cast<std::uint32_t>(longitudes);
    // The 1 skips the top pole, and j % n closes the ring: with n = 12, j = 12 on ring 1 gives 13,
    // the same vertex as j = 0.
    auto ringVertex = [n](int ring, std::uint32_t j) {
        return 1u + static_cast<std::uint32_t>(ring) * n + j % n;
    };
    for (std::uint32_t j = 0; j < n; ++j)
        AddTriangle(mesh, 0, ringVertex(0, j), ringVertex(0, j + 1));
    // Joins neighbouring rings, the straight part included. One latitude and no straight part
    // leave a single ring, so this loop does nothing and the two fans share that rim.
    for (int r = 0; r + 1 < rings; ++r) {
        for (std::uint32_t j = 0; j < n; ++j) {
            std::uint32_t u0 = ringVertex(r, j), u1 = ringVertex(r, j + 1);
            std::uint32_t d0 = ringVertex(r + 1, j), d1 = ringVertex(r + 1, j + 1);
            AddTriangle(mesh, u0, d0, d1);
            AddTriangle(mesh, u0, d1, u1);
        }
    }
    const auto bottom = static_cast<std::uint32_t>(mesh.positions.size() - 1);
    for (std::uint32_t j = 0; j < n; ++j) {
        // j + 1 comes before j, the reverse of the top fan, because this one is seen from the
        // other end of the axis.
        AddTriangle(mesh, bottom, ringVertex(rings - 1, j + 1), ringVertex(rings - 1, j));
    }
    ComputeBounds(mesh);
    return mesh;
}

}  // namespace sd
