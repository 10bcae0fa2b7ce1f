/*
 * Generates test geometry as plain vertex and index arrays. The shape functions append positions
 * and put their triangles into submesh 0; the wavy sphere and the capsule chain are built on the
 * simpler shapes. A result can then be transformed, given attributes or spread over submeshes, and
 * the skinning functions add bones, bind poses, weights and a pose. Randomness comes from the
 * generator the caller passes in, so an added draw shifts the values that follow it.
 */
#include "slicing/support/TestMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace sd::slicing::testing {

namespace {
constexpr float kPi = 3.14159265358979f;

void Tri(MeshArrays& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (m.submeshes.empty())
        m.submeshes.emplace_back();
    m.submeshes[0].insert(m.submeshes[0].end(), {a, b, c});
}

// A closed surface of `rings` rings of `lon` vertices between two poles: a fan round each pole
// and two triangles per quad in between; id(j, i) is vertex i of ring j (i may reach lon).
template <typename Id>
void PoleToPole(MeshArrays& m, int top, int bottom, int rings, int lon, Id id) {
    // Rings must run from top to bottom, since the winding depends on it. The fans give 2 * lon
    // triangles and the bands 2 * lon * (rings - 1): 8 columns and 3 rings make 48.
    for (int i = 0; i < lon; ++i) Tri(m, top, id(0, i), id(0, i + 1));
    for (int j = 0; j + 1 < rings; ++j)
        for (int i = 0; i < lon; ++i) {
            Tri(m, id(j, i), id(j + 1, i), id(j + 1, i + 1));
            Tri(m, id(j, i), id(j + 1, i + 1), id(j, i + 1));
        }
    for (int i = 0; i < lon; ++i) Tri(m, bottom, id(rings - 1, i + 1), id(rings - 1, i));
}
}  // namespace

MeshArrays UvSphere(int lon, int lat, bool seam) {
    MeshArrays m;
    const int cols = seam ? lon + 1 : lon;
    m.positions.push_back({0, 1, 0});
    m.uvs[0].push_back({0.5f, 1});
    for (int j = 1; j < lat; ++j) {
        const float th = kPi * j / lat;
        for (int i = 0; i < cols; ++i) {
            // `i % lon` sends the duplicate column back to angle 0, so it matches the first to the
            // bit, where computing a full turn would leave rounding error. Its texture coordinate
            // uses the plain `i` and reaches 1.
            const float ph = 2 * kPi * (i % lon) / lon;
            m.positions.push_back(
                {std::sin(th) * std::cos(ph), std::cos(th), -std::sin(th) * std::sin(ph)});
            m.uvs[0].push_back({static_cast<float>(i) / lon, 1.0f - static_cast<float>(j) / lat});
        }
    }
    const int bottom = static_cast<int>(m.positions.size());
    m.positions.push_back({0, -1, 0});
    m.uvs[0].push_back({0.5f, 0});
    // Index 0 is the top pole and ring j starts at 1 + j * cols. An `i` equal to `lon` is the
    // extra column with a seam and wraps to column 0 without one.
    PoleToPole(m, 0, bottom, lat - 1, lon,
               [&](int j, int i) { return 1 + j * cols + (seam ? i : i % lon); });
    return m;
}

// Splits the icosahedron's faces into triangular grids and pushes the grid points onto the unit
// sphere. Points on shared edges are found again through `index`, so the surface is welded, with
// 10 f^2 + 2 vertices: 162 for f = 4.
MeshArrays Icosphere(int f) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const std::array<Vec3, 12> v0 = {Vec3{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                     {0, -1, t},     {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                     {t, 0, -1},     {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    MeshArrays m;
    m.submeshes.emplace_back();
    std::unordered_map<std::uint64_t, int> index;
    index.reserve(static_cast<std::size_t>(10 * f * f + 2) * 2);
    auto vertex = [&](int A, int B, int C, int a, int b, int c) {
        // Canonical key: (corner id, weight) pairs sorted by id, zero weights dropped.
        std::array<std::pair<int, int>, 3> w = {{{A, a}, {B, b}, {C, c}}};
        std::sort(w.begin(), w.end());
        std::uint64_t key = 0;
        glm::dvec3 p(0.0);
        for (auto [id, wt] : w) {
            if (wt == 0)
                continue;
            // Two faces name a shared edge point in different corner order, and sorting makes
            // their keys equal. With f = 4, the midpoint of corners 0 and 5 gives 2 * 4096 + 5 *
            // 256 + 2 = 9474. Weights below 256 keep clear of the corner id.
            key =
                key * 4096 + static_cast<std::uint64_t>(id) * 256 + static_cast<std::uint64_t>(wt);
            p += glm::dvec3(v0[id]) * static_cast<double>(wt);
        }
        auto [it, isNew] = index.emplace(key, static_cast<int>(m.positions.size()));
        if (isNew)
            m.positions.push_back(Vec3(glm::normalize(p)));
        return it->second;
    };
    for (const auto& fc : faces) {
        for (int i = 0; i < f; ++i)
            for (int j = 0; j < f - i; ++j) {
                // Barycentric steps: i toward B, j toward C.
                const std::uint32_t a = vertex(fc[0], fc[1], fc[2], f - i - j, i, j);
                const std::uint32_t b = vertex(fc[0], fc[1], fc[2], f - i - j - 1, i + 1, j);
                const std::uint32_t c = vertex(fc[0], fc[1], fc[2], f - i - j - 1, i, j + 1);
                m.submeshes[0].insert(m.submeshes[0].end(), {a, b, c});
                // A cell has a second, inverted triangle except along the edge opposite corner A.
                // For f = 4 a face gets 10 upright and 6 inverted ones, 16 in total.
                if (j + i + 1 < f) {
                    const std::uint32_t d =
                        vertex(fc[0], fc[1], fc[2], f - i - j - 2, i + 1, j + 1);
                    m.submeshes[0].insert(m.submeshes[0].end(), {b, d, c});
                }
            }
    }
    return m;
}

// Moves the points of an icosphere and leaves its indices alone, so the surface stays closed. A
// `petalAmp` below 1 keeps the radius factor positive; 0.3 lets it swing between 0.7 and 1.3.
MeshArrays WavySphere(int frequency, int petals, float petalAmp, float waveFreq, float waveAmp) {
    MeshArrays m = Icosphere(frequency);
    for (Vec3& p : m.positions) {
        const float w = 1.0f - p.y * p.y;
        const float y = p.y + waveAmp * std::sin(waveFreq * p.x) * std::sin(waveFreq * p.z) * w;
        // The angle jumps by a full turn at the negative x axis; a whole number of petals makes
        // the sine agree on both sides.
        const float phi = std::atan2(p.z, p.x);
        const float r = 1.0f + petalAmp * std::sin(petals * phi);
        p = Vec3(p.x * r, y, p.z * r);
    }
    return m;
}

// The grid wraps in both directions, giving nu * nv vertices and twice as many triangles. `R` must
// exceed `r`, or the tube runs into itself at the axis.
MeshArrays Torus(int nu, int nv, float R, float r) {
    MeshArrays m;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const float u = 2 * kPi * i / nu, v = 2 * kPi * j / nv;
            m.positions.push_back({(R + r * std::cos(v)) * std::cos(u), r * std::sin(v),
                                   -(R + r * std::cos(v)) * std::sin(u)});
        }
    auto id = [&](int i, int j) { return (i % nu) * nv + (j % nv); };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            Tri(m, id(i, j), id(i + 1, j), id(i + 1, j + 1));
            Tri(m, id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    return m;
}

MeshArrays GridBox(int nx, int ny, int nz) {
    MeshArrays m;
    // One face: origin o, axes u (nu steps) and v (nv steps), outward normal = u x v.
    auto face = [&](Vec3 o, Vec3 u, int nu, Vec3 v, int nv) {
        const int base = static_cast<int>(m.positions.size());
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i) m.positions.push_back(o + u * float(i) + v * float(j));
        auto id = [&](int i, int j) { return base + j * (nu + 1) + i; };
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                Tri(m, id(i, j), id(i + 1, j), id(i + 1, j + 1));
                Tri(m, id(i, j), id(i + 1, j + 1), id(i, j + 1));
            }
    };
    const float X = float(nx), Y = float(ny), Z = float(nz);
    // The order of the two axes sets the facing: y cross x is -z, and swapping them would turn the
    // face inside out.
    face({0, 0, 0}, {0, 1, 0}, ny, {1, 0, 0}, nx);  // z = 0, normal -z
    face({0, 0, Z}, {1, 0, 0}, nx, {0, 1, 0}, ny);  // z = Z, normal +z
    face({0, 0, 0}, {0, 0, 1}, nz, {0, 1, 0}, ny);  // x = 0, normal -x
    face({X, 0, 0}, {0, 1, 0}, ny, {0, 0, 1}, nz);  // x = X, normal +x
    face({0, 0, 0}, {1, 0, 0}, nx, {0, 0, 1}, nz);  // y = 0, normal -y
    face({0, Y, 0}, {0, 0, 1}, nz, {1, 0, 0}, nx);  // y = Y, normal +y
    return m;
}

MeshArrays OpenPatch(int nx, int nz, float h, std::mt19937_64& rng) {
    MeshArrays m;
    std::uniform_real_distribution<float> U(-h, h);
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) m.positions.push_back({float(i), U(rng), float(j)});
    auto id = [&](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            Tri(m, id(i, j), id(i, j + 1), id(i + 1, j + 1));
            Tri(m, id(i, j), id(i + 1, j + 1), id(i + 1, j));
        }
    return m;
}

// Needs y1 above y0, so that the profile runs downwards as `PoleToPole` expects. It has 2 *
// latPerCap + rings - 1 rings: 4 per cap and 3 along the side make 10.
MeshArrays Capsule(float radius, float y0, float y1, int lon, int latPerCap, int rings) {
    // Profile from the top pole to the bottom pole: (ring radius, y).
    std::vector<std::pair<float, float>> prof;
    for (int k = 1; k <= latPerCap; ++k) {
        const float a = 0.5f * kPi * k / latPerCap;
        prof.push_back({radius * std::sin(a), y1 + radius * std::cos(a)});
    }
    // The caps already supply the rings at y1 and y0, so this adds those strictly between; with
    // `rings` = 1 there are none.
    for (int k = 1; k < rings; ++k) prof.push_back({radius, y1 + (y0 - y1) * k / rings});
    for (int k = 0; k < latPerCap; ++k) {
        const float a = 0.5f * kPi * k / latPerCap;
        prof.push_back({radius * std::cos(a), y0 - radius * std::sin(a)});
    }
    MeshArrays m;
    m.positions.push_back({0, y1 + radius, 0});
    for (auto [r, y] : prof)
        for (int i = 0; i < lon; ++i) {
            const float ph = 2 * kPi * i / lon;
            m.positions.push_back({r * std::cos(ph), y, -r * std::sin(ph)});
        }
    const int bottom = static_cast<int>(m.positions.size());
    m.positions.push_back({0, y0 - radius, 0});
    const int nr = static_cast<int>(prof.size());
    PoleToPole(m, 0, bottom, nr, lon, [&](int j, int i) { return 1 + j * lon + (i % lon); });
    return m;
}

// Copies positions and triangles, and drops other attributes and the submesh split. Indices shift
// by the vertices already present: after a part of 12 vertices, index 0 of the next becomes 12.
// Touching parts aren't welded.
MeshArrays Merge(const std::vector<MeshArrays>& parts) {
    MeshArrays m;
    m.submeshes.emplace_back();
    for (const auto& p : parts) {
        const int base = static_cast<int>(m.positions.size());
        m.positions.insert(m.positions.end(), p.positions.begin(), p.positions.end());
        for (const auto& sm : p.submeshes)
            for (int i : sm) m.submeshes[0].push_back(base + i);
    }
    return m;
}

void TransformMesh(MeshArrays& m, const Mat4& t) {
    const Mat3 l(t);
    for (Vec3& p : m.positions) p = Vec3(t * Vec4(p, 1.0f));
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling; it
    // needs an invertible matrix.
    for (Vec3& n : m.normals) n = glm::normalize(glm::transpose(glm::inverse(l)) * n);
    for (Vec4& tg : m.tangents) tg = Vec4(l * Vec3(tg), tg.w);
}

// Arrays other than uv 0 are appended to, so they must be empty on entry to stay parallel to the
// positions. The number of draws depends on `mask`.
void AddAttributes(MeshArrays& m, unsigned mask, std::mt19937_64& rng) {
    std::uniform_real_distribution<float> U(0.0f, 1.0f);
    const float phase = U(rng) * 6.0f;
    const std::size_t n = m.positions.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 p = m.positions[i];
        const float s = std::sin(p.x * 1.7f + phase), c = std::cos(p.z * 1.3f - phase);
        if (mask & 1)
            m.normals.push_back(glm::length(p) > 1e-6f ? glm::normalize(p) : Vec3(0, 1, 0));
        if (mask & 2)
            m.colors.push_back({0.5f + 0.5f * s, 0.5f + 0.5f * c, U(rng), 1.0f});
        if (mask & 4)
            m.colors32.push_back({static_cast<std::uint8_t>(U(rng) * 255),
                                  static_cast<std::uint8_t>(i % 256),
                                  static_cast<std::uint8_t>(127 + 127 * s), 255});
        if ((mask & 8) && m.uvs[0].size() < n)
            m.uvs[0].push_back({0.5f + 0.5f * s, 0.5f + 0.5f * c});
        if (mask & 16)
            m.uvs[1].push_back({p.x, p.y});
        if (mask & 32)
            m.uvs[2].push_back({U(rng), U(rng)});
        if (mask & 64)
            m.uvs[3].push_back({p.z, s});
        if (mask & 128)
            m.tangents.push_back({c, 0.0f, s, U(rng) < 0.5f ? -1.0f : 1.0f});
    }
    // Without bit 8 the mesh ends up with no uv 0, even if the shape made one.
    if (!(mask & 8))
        m.uvs[0].clear();
}

void SplitSubmeshes(MeshArrays& m, int count, std::mt19937_64& rng) {
    if (count <= 1 || m.submeshes.empty())
        return;
    // The list is taken out before `assign` wipes the submeshes. Triangles move whole and keep
    // their relative order; with few of them a submesh can stay empty.
    std::vector<std::uint32_t> all = std::move(m.submeshes[0]);
    m.submeshes.assign(count, {});
    std::uniform_int_distribution<int> pick(0, count - 1);
    for (std::size_t k = 0; k + 2 < all.size(); k += 3) {
        auto& sm = m.submeshes[pick(rng)];
        sm.insert(sm.end(), {all[k], all[k + 1], all[k + 2]});
    }
}

namespace {
// Bind poses and weights from bone rest positions: four nearest bones, inverse-distance weights.
void SkinToBones(SkinnedMesh& s, const std::vector<Vec3>& restPos, int influences) {
    const int nb = static_cast<int>(restPos.size());
    for (int b = 0; b < nb; ++b) {
        s.bones.push_back(static_cast<BoneId>(1000 + b));
        s.mesh.bindposes.push_back(glm::inverse(glm::translate(Mat4(1.0f), restPos[b])));
    }
    for (const Vec3& p : s.mesh.positions) {
        std::vector<std::pair<float, int>> d;
        for (int b = 0; b < nb; ++b) d.push_back({glm::length(p - restPos[b]), b});
        std::sort(d.begin(), d.end());
        BoneWeight w;
        float sum = 0;
        const int k = std::min(influences, nb);
        for (int i = 0; i < k; ++i) {
            w.index[i] = d[i].second;
            // The 0.05 keeps the weight finite for a vertex right on a bone. With two influences
            // at distances 0.3 and 0.6, the raw 2.86 and 1.54 become about 0.65 and 0.35.
            w.weight[i] = 1.0f / (d[i].first + 0.05f);
            sum += w.weight[i];
        }
        for (int i = 0; i < k; ++i) w.weight[i] /= sum;
        s.mesh.boneWeights.push_back(w);
    }
}
}  // namespace

// With its round ends, capsule c spans c - 0.3 to c + 1.2, so neighbours overlap as separate
// closed surfaces. Three capsules get four bones, at heights 0 to 3.
SkinnedMesh CapsuleChain(int count, int lon, int latPerCap, int rings, float bendDegrees) {
    SkinnedMesh s;
    std::vector<MeshArrays> parts;
    std::vector<Vec3> rest;
    for (int c = 0; c < count; ++c)
        parts.push_back(Capsule(0.3f, float(c), float(c) + 0.9f, lon, latPerCap, rings));
    for (int b = 0; b <= count; ++b) rest.push_back({0.0f, float(b), 0.0f});
    s.mesh = Merge(parts);
    SkinToBones(s, rest, 4);
    // Pose: every joint bent about Z by bendDegrees, accumulated along the chain.
    Mat4 parent(1.0f);
    for (int b = 0; b <= count; ++b) {
        // The one-unit step equals the rest spacing, so a bend of 0 reproduces the rest pose.
        // Rotations add up from bone 0 on: at 10 degrees, bone 2 is turned by 30.
        const Mat4 local = glm::translate(Mat4(1.0f), b == 0 ? rest[0] : Vec3(0, 1, 0)) *
                           glm::rotate(Mat4(1.0f), bendDegrees * math::Deg2Rad, Vec3(0, 0, 1));
        parent = parent * local;
        s.pose.boneLocalToWorld.push_back(parent);
    }
    return s;
}

SkinnedMesh SkinRandomly(MeshArrays m, int boneCount, std::mt19937_64& rng) {
    SkinnedMesh s;
    s.mesh = std::move(m);
    std::uniform_real_distribution<float> U(0.0f, 1.0f);
    std::uniform_int_distribution<int> bone(0, boneCount - 1), infl(1, 4);
    for (int b = 0; b < boneCount; ++b) {
        s.bones.push_back(static_cast<BoneId>(500 + b));
        const Mat4 bind = glm::translate(Mat4(1.0f), Vec3(U(rng), U(rng), U(rng)) - 0.5f);
        s.mesh.bindposes.push_back(bind);
        // Ending with the inverse bind makes pose times bind a small motion, at most 0.1 per axis
        // and 0.2 radians, so the skinned mesh stays near its rest shape.
        const Mat4 pose = glm::translate(Mat4(1.0f), Vec3(U(rng), U(rng), U(rng)) * 0.2f - 0.1f) *
                          glm::rotate(Mat4(1.0f), (U(rng) - 0.5f) * 0.4f,
                                      glm::normalize(Vec3(U(rng), 1.0f, U(rng)))) *
                          glm::inverse(bind);
        s.pose.boneLocalToWorld.push_back(pose);
    }
    for (std::size_t i = 0; i < s.mesh.positions.size(); ++i) {
        BoneWeight w;
        // With more influences than bones, the search for distinct bones below would not end.
        const int k = std::min(infl(rng), boneCount);
        float sum = 0;
        for (int j = 0; j < k; ++j) {
            // A taken bone steps to the next index and the scan restarts (-1 becomes 0). With 4
            // bones and 2 and 3 in use, a draw of 2 moves to 3, then to 0.
            int b = bone(rng);
            // distinct bones inside one vertex
            for (int t = 0; t < j; ++t)
                if (w.index[t] == static_cast<std::uint32_t>(b))
                    b = (b + 1) % boneCount, t = -1;
            w.index[j] = b;
            w.weight[j] = 0.1f + U(rng);
            sum += w.weight[j];
        }
        for (int j = 0; j < k; ++j) w.weight[j] /= sum;
        s.mesh.boneWeights.push_back(w);
    }
    return s;
}

}  // namespace sd::slicing::testing
