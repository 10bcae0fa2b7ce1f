// Bullet shapes from the colliders' plain shape descriptions, scaled by the object's scale.
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/ConvexHull.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd::detail {

namespace {
// Turns a collider's ShapeDesc into the Bullet shape and volume kept in its ColliderState.
// BuildShape clears the previous result, then makes boxes, spheres and capsules from scaled sizes,
// triangle meshes from copied vertex and index lists, and hulls through InstallHull. Sizes or mesh
// data it cannot use log a warning and return false, which leaves no shape and a volume of 0. The
// scale is worked into the sizes and points instead of being set on the Bullet shape, so a new
// scale needs a new build.
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A finished hull goes into Bullet as it is: its pulled-in corners, scaled, padded back out by
// the margin. Under a scale that differs per axis the faces end up within margin * (largest -
// smallest scale) of where they should be, a millimetre or two.
bool InstallHull(ColliderState& s, const ConvexHull& hull, const Vec3& scale) {
    auto shape = std::make_unique<btConvexHullShape>();
    const bool inset = !hull.insetPoints.empty();
    const std::vector<Vec3>& corners = inset ? hull.insetPoints : hull.points;
    // Passing false puts off the bounds update for each point; recalcLocalAabb does it once at the
    // end, after setMargin because the bounds include the margin.
    for (const Vec3& p : corners) shape->addPoint(ToBt(p * scale), false);
    // The margin is one number for all axes, so the smallest scale is used and no face is padded
    // too far: margin 0.01 at scale (1, 2, 1) stays 0.01. Corners that were not pulled in get only
    // a sliver.
    shape->setMargin(inset ? hull.margin * std::min({scale.x, scale.y, scale.z}) : 0.001f);
    shape->recalcLocalAabb();
    s.shape = std::move(shape);
    // This is the volume of the bounding box, not of the hull. The floor keeps a flat hull, such
    // as 1 x 0 x 1, from having no volume at all.
    const Vec3 ext = (hull.boundsMax - hull.boundsMin) * scale;
    s.volume = std::max(ext.x * ext.y * ext.z, 1e-9f);
    return true;
}
}  // namespace

bool WorldState::BuildShape(Collider& c, const ShapeDesc& d, const Vec3& scale, bool asConvex) {
    auto& s = c.State();
    // The shape goes before the mesh array because a triangle mesh shape points into it.
    s.shape.reset();
    s.meshArray.reset();
    s.volume = 0.0f;
    // The object path is only for warning lines: a cut rebuilds many shapes at once.
    auto path = [&c] { return c.gameObject()->Path(); };
    const float maxScale = std::max({scale.x, scale.y, scale.z});
    switch (d.kind) {
        case ShapeDesc::Kind::None:
            return false;
        case ShapeDesc::Kind::Box: {
            Vec3 size = d.size * scale;
            // Written as a negated "above 0" test so that NaN fails it as well; Finite then
            // catches infinity.
            if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !Finite(size)) {
                log::Warning(
                    "BoxCollider on '{}': size ({}, {}, {}) must be above 0 on every axis; it has "
                    "no shape",
                    path(), d.size.x, d.size.y, d.size.z);
                return false;
            }
            auto box = std::make_unique<btBoxShape>(ToBt(size * 0.5f));
            // Thin boxes need a thin margin, or Bullet rounds them into pillows.
            box->setMargin(std::min(0.04f, 0.2f * std::min({size.x, size.y, size.z})));
            s.shape = std::move(box);
            s.volume = size.x * size.y * size.z;
            return true;
        }
        case ShapeDesc::Kind::Sphere: {
            // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 1)
            // becomes 1.
            float r = d.radius * maxScale;
            if (!(r > 0.0f) || !std::isfinite(r)) {
                log::Warning("SphereCollider on '{}': radius {} must be above 0; it has no shape",
                             path(), d.radius);
                return false;
            }
            s.shape = std::make_unique<btSphereShape>(r);
            s.volume = 4.18879f * r * r * r;
            return true;
        }
        case ShapeDesc::Kind::Capsule: {
            int dir = d.direction;
            if (dir < 0 || dir > 2) {
                log::Warning("CapsuleCollider on '{}': direction {} is not 0, 1 or 2; using 1 (Y)",
                             path(), dir);
                dir = 1;
            }
            float axisScale = scale[dir];
            // The modulo picks the two axes across the capsule: for direction 1 these are 2 and 0.
            float sideScale = std::max(scale[(dir + 1) % 3], scale[(dir + 2) % 3]);
            float r = d.radius * sideScale;
            float h = d.height * axisScale;
            if (!(r > 0.0f) || !(h > 0.0f) || !std::isfinite(r) || !std::isfinite(h)) {
                log::Warning(
                    "CapsuleCollider on '{}': radius {} and height {} must be above 0; it has no "
                    "shape",
                    path(), d.radius, d.height);
                return false;
            }
            // The height includes both round ends, while Bullet wants only the distance between
            // their centres. Radius 0.5 and height 2 give 1; height 0.8 gives 0, which is a
            // sphere.
            float cylinder = std::max(0.0f, h - 2.0f * r);
            if (dir == 0)
                s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (dir == 1)
                s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else
                s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            s.volume = 3.14159f * r * r * cylinder + 4.18879f * r * r * r;
            return true;
        }
        case ShapeDesc::Kind::ConvexPoints:
        case ShapeDesc::Kind::TriangleMesh: {
            if (d.kind == ShapeDesc::Kind::ConvexPoints && d.hull) {
                if (!d.hull->valid) {
                    log::Warning("MeshCollider on '{}': {}; it has no shape", path(),
                                 d.hull->error);
                    return false;
                }
                return InstallHull(s, *d.hull, scale);
            }
            std::vector<Vec3> pts;
            if (d.points) {
                pts.reserve(d.points->size());
                for (const Vec3& p : *d.points) pts.push_back(p * scale);
            }
            if (d.kind == ShapeDesc::Kind::TriangleMesh && !asConvex) {
                const auto& tris = d.triangles ? *d.triangles : std::vector<int>{};
                bool ok = !tris.empty() && tris.size() % 3 == 0 && !pts.empty();
                // Bullet reads vertices by these indices without checking them, so a single bad
                // one rejects the whole mesh.
                for (int i : tris) ok = ok && i >= 0 && i < static_cast<int>(pts.size());
                if (!ok) {
                    log::Warning(
                        "MeshCollider on '{}': the triangle list is empty or points outside the {} "
                        "vertices; "
                        "it has no shape",
                        path(), pts.size());
                    return false;
                }
                // Bullet's vertex array keeps pointers, not copies. Both lists therefore live in
                // the collider's state and must not be resized while the shape exists.
                s.meshVertices.clear();
                for (const Vec3& p : pts)
                    s.meshVertices.insert(s.meshVertices.end(), {p.x, p.y, p.z});
                s.meshIndices = tris;
                s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(tris.size() / 3), s.meshIndices.data(),
                    3 * static_cast<int>(sizeof(int)), static_cast<int>(pts.size()),
                    s.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
                s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
                // The volume stays 0 here, as nothing measures what a triangle mesh encloses.
                return true;
            }
            // Loose points: their hull, made here at the collider's scale.
            ConvexHull hull = BuildConvexHull(pts);
            if (!hull.valid) {
                log::Warning("MeshCollider on '{}': {}; it has no shape", path(), hull.error);
                return false;
            }
            // The points were scaled before the hull was built, so the scale here is 1; passing it
            // again would turn a scale of 2 into 4.
            return InstallHull(s, hull, Vec3(1.0f));
        }
    }
    return false;
}

}  // namespace sd::detail
