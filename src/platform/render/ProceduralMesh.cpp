/*
 * Generates simple shapes as mesh arrays and hands them to an object's filter or skinned renderer.
 * Build picks the shape: boxes and the bar come from AddBox, spheres and capsules from AddLathe,
 * and the plane is written out directly. The helpers append to one MeshArrays and index from the
 * vertex count they find, and all triangles go into a single submesh. Awake runs Build with the
 * component's fields, so each object gets a mesh of its own.
 */
#include "platform/render/ProceduralMesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sd {
namespace {

// The one submesh's triangles of a shape being built.
std::vector<std::uint32_t>& Triangles(MeshArrays& a) {
    if (a.submeshes.empty())
        a.submeshes.emplace_back();
    return a.submeshes[0];
}

// Flat-shaded box: each face has its own four vertices so edges stay crisp under the light.
void AddBox(MeshArrays& a, const Vec3& size, int rows, bool skinned) {
    Vec3 h = size * 0.5f;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    rows = std::max(rows, 1);
    for (const Vec3& n : normals) {
        // `u` must not be parallel to the normal, or the cross product would vanish. On the side
        // faces it is Y, so the rows stack along the height.
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        Vec3 v = glm::cross(n, u);
        // Side faces along Y get several rows so the bones can bend them.
        bool alongY = std::abs(n.y) < 0.5f;
        int r = alongY ? rows : 1;
        auto base = static_cast<std::uint32_t>(a.positions.size());
        for (int i = 0; i <= r; ++i)
            for (int j = 0; j <= 1; ++j) {
                float s = static_cast<float>(i) / static_cast<float>(r) * 2.0f - 1.0f;
                float t = static_cast<float>(j) * 2.0f - 1.0f;
                // `h` scales each axis separately: for normal +X and size (2, 4, 6) this gives x =
                // 1, y = 2s and z = 3t.
                Vec3 p = n * h + u * h * s + v * h * t;
                a.positions.push_back(p);
                a.normals.push_back(n);
                a.uvs[0].push_back(
                    {static_cast<float>(j), static_cast<float>(i) / static_cast<float>(r)});
            }
        for (int i = 0; i < r; ++i) {
            auto q = base + static_cast<std::uint32_t>(i * 2);
            // Two triangles per row, wound anticlockwise seen from outside, in line with the
            // normal.
            Triangles(a).insert(Triangles(a).end(), {q, q + 2, q + 1, q + 1, q + 2, q + 3});
        }
    }
    (void)skinned;
}

// `cylinder` is the length of the straight middle, 0 for a sphere. Each ring repeats its first
// vertex at the end so U can run to 1 at the seam.
void AddLathe(MeshArrays& a, float radius, float cylinder, int rings, int sides) {
    // Rings from the bottom pole to the top pole; a capsule's middle stretches by `cylinder`.
    auto base = static_cast<std::uint32_t>(a.positions.size());
    for (int i = 0; i <= rings; ++i) {
        float phi = static_cast<float>(i) / static_cast<float>(rings) * 3.14159265f;
        // Lower rings move down and upper ones up by half the middle. With 13 rings, 0 to 6 go
        // down and 7 to 13 go up, so the band between 6 and 7 becomes the straight wall; radius
        // 0.5 and cylinder 1 span y from -1 to 1.
        float y = -std::cos(phi) * radius + (i > rings / 2 ? cylinder * 0.5f : -cylinder * 0.5f);
        float r = std::sin(phi) * radius;
        for (int j = 0; j <= sides; ++j) {
            float th = static_cast<float>(j) / static_cast<float>(sides) * 6.2831853f;
            Vec3 n(std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th));
            a.positions.push_back({r * std::cos(th), y, r * std::sin(th)});
            a.normals.push_back(n);
            a.uvs[0].push_back({static_cast<float>(j) / static_cast<float>(sides),
                                static_cast<float>(i) / static_cast<float>(rings)});
        }
    }
    // Vertices per ring, so p + w is the vertex straight above p.
    auto w = static_cast<std::uint32_t>(sides + 1);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            std::uint32_t p =
                base + static_cast<std::uint32_t>(i) * w + static_cast<std::uint32_t>(j);
            Triangles(a).insert(Triangles(a).end(), {p, p + w, p + 1, p + 1, p + w, p + w + 1});
        }
}

}  // namespace

std::shared_ptr<Mesh> ProceduralMesh::Build(ProceduralShape shape, const Vec3& size, int segments) {
    SD_ASSERT_MAIN_THREAD();
    MeshArrays a;
    switch (shape) {
        case ProceduralShape::Box:
            AddBox(a, size, 1, false);
            break;
        case ProceduralShape::Plane: {
            Vec3 h(size.x * 0.5f, 0.0f, size.z * 0.5f);
            a.positions = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
            a.normals.assign(4, Vec3(0, 1, 0));
            a.uvs[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            a.submeshes = {{0, 2, 1, 0, 3, 2}};
            break;
        }
        case ProceduralShape::Sphere:
            AddLathe(a, size.x, 0.0f, 12, 24);
            break;
        case ProceduralShape::Capsule:
            // The height includes both caps: radius 0.5 and height 2 leave a middle of 1. A height
            // below the diameter gives a plain sphere.
            AddLathe(a, size.x, std::max(0.0f, size.y - 2.0f * size.x), 13, 24);
            break;
        case ProceduralShape::BentBar: {
            // A bar standing on the origin, `segments` bones stacked along Y, each bone's
            // bind pose at the bottom of its segment.
            int bones = std::max(segments, 2);
            // Two rows per bone put vertices on every joint and halfway between joints, which the
            // weights below rely on.
            AddBox(a, size, bones * 2, true);
            float len = size.y / static_cast<float>(bones);
            // AddBox centres the bar; the weights need y to start at 0, so the shift comes first.
            for (auto& p : a.positions) p.y += size.y * 0.5f;
            // Each bind pose moves its joint, at y = len * b, to the bone's origin.
            for (int b = 0; b < bones; ++b)
                a.bindposes.push_back(
                    glm::translate(Mat4(1.0f), Vec3(0.0f, -len * static_cast<float>(b), 0.0f)));
            for (const auto& p : a.positions) {
                // The upper limit keeps the top row, where y / len equals `bones`, on the last
                // bone instead of one past it.
                float f = std::clamp(p.y / len, 0.0f, static_cast<float>(bones) - 1e-4f);
                auto b0 = static_cast<std::uint32_t>(f);
                float t = f - static_cast<float>(b0);
                BoneWeight w;
                // Vertices near a joint share it with the bone below, so the bend is smooth.
                if (t < 0.5f && b0 > 0) {
                    // A vertex on a joint (t = 0) is split 0.5 to 0.5 between its two bones;
                    // halfway up the segment (t = 0.5) its own bone has it alone.
                    float s = 0.5f + t;
                    w.index = {b0, b0 - 1, 0, 0};
                    w.weight = {s, 1.0f - s, 0.0f, 0.0f};
                } else {
                    w.index = {b0, 0, 0, 0};
                    w.weight = {1.0f, 0.0f, 0.0f, 0.0f};
                }
                a.boneWeights.push_back(w);
            }
            break;
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetArrays(std::move(a));
    return mesh;
}

// A skinned renderer wins over a filter, and an object with neither gets a filter. Any mesh
// already set there is replaced.
void ProceduralMesh::Awake() {
    auto mesh = Build(shape, size, segments);
    mesh->name = gameObject()->name;
    if (auto* s = GetComponent<SkinnedMeshRenderer>())
        s->sharedMesh = mesh;
    else if (auto* f = GetComponent<MeshFilter>())
        f->sharedMesh = mesh;
    else
        gameObject()->AddComponent<MeshFilter>()->sharedMesh = mesh;
}

}  // namespace sd
