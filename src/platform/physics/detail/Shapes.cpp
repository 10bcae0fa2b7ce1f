// Bullet shapes from the colliders' plain shape descriptions, scaled by the object's scale.
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btGeometryUtil.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/ConvexHull.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd::detail {

namespace {
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

bool WorldState::BuildShape(Collider& c, const ShapeDesc& d, const Vec3& scale, bool asConvex) {
    auto& s = c.State();
    s.shape.reset();
    s.meshArray.reset();
    s.volume = 0.0f;
    const std::string path = c.gameObject()->Path();
    const float maxScale = std::max({scale.x, scale.y, scale.z});
    switch (d.kind) {
        case ShapeDesc::Kind::None:
            return false;
        case ShapeDesc::Kind::Box: {
            Vec3 size = d.size * scale;
            if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !Finite(size)) {
                log::Warning(
                    "BoxCollider on '{}': size ({}, {}, {}) must be above 0 on every axis; it has "
                    "no shape",
                    path, d.size.x, d.size.y, d.size.z);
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
            float r = d.radius * maxScale;
            if (!(r > 0.0f) || !std::isfinite(r)) {
                log::Warning("SphereCollider on '{}': radius {} must be above 0; it has no shape",
                             path, d.radius);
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
                             path, dir);
                dir = 1;
            }
            float axisScale = scale[dir];
            float sideScale = std::max(scale[(dir + 1) % 3], scale[(dir + 2) % 3]);
            float r = d.radius * sideScale;
            float h = d.height * axisScale;
            if (!(r > 0.0f) || !(h > 0.0f) || !std::isfinite(r) || !std::isfinite(h)) {
                log::Warning(
                    "CapsuleCollider on '{}': radius {} and height {} must be above 0; it has no "
                    "shape",
                    path, d.radius, d.height);
                return false;
            }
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
            std::vector<Vec3> pts;
            if (d.points) {
                pts.reserve(d.points->size());
                for (const Vec3& p : *d.points) pts.push_back(p * scale);
            }
            if (d.kind == ShapeDesc::Kind::TriangleMesh && !asConvex) {
                const auto& tris = d.triangles ? *d.triangles : std::vector<int>{};
                bool ok = !tris.empty() && tris.size() % 3 == 0 && !pts.empty();
                for (int i : tris) ok = ok && i >= 0 && i < static_cast<int>(pts.size());
                if (!ok) {
                    log::Warning(
                        "MeshCollider on '{}': the triangle list is empty or points outside the {} "
                        "vertices; "
                        "it has no shape",
                        path, pts.size());
                    return false;
                }
                s.meshVertices.clear();
                for (const Vec3& p : pts)
                    s.meshVertices.insert(s.meshVertices.end(), {p.x, p.y, p.z});
                s.meshIndices = tris;
                s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(tris.size() / 3), s.meshIndices.data(),
                    3 * static_cast<int>(sizeof(int)), static_cast<int>(pts.size()),
                    s.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
                s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
                return true;
            }
            ConvexHull hull = BuildConvexHull(pts);
            if (!hull.valid) {
                log::Warning("MeshCollider on '{}': {}; it has no shape", path, hull.error);
                return false;
            }
            // Bullet pads a hull by its margin; pull the faces in by that much so a hull of a box
            // rests where a box collider of the same size would.
            Vec3 lo = hull.points[0], hi = hull.points[0];
            for (const Vec3& p : hull.points) lo = glm::min(lo, p), hi = glm::max(hi, p);
            Vec3 ext = hi - lo;
            float margin = std::min(0.02f, 0.1f * std::min({ext.x, ext.y, ext.z}));
            btAlignedObjectArray<btVector3> planes, verts;
            for (const Vec4& pl : hull.planes) planes.push_back(btVector3(pl.x, pl.y, pl.z));
            for (int i = 0; i < planes.size(); ++i)
                planes[i][3] = hull.planes[static_cast<std::size_t>(i)].w + margin;
            btGeometryUtil::getVerticesFromPlaneEquations(planes, verts);
            auto shape = std::make_unique<btConvexHullShape>();
            if (verts.size() >= 4) {
                for (int i = 0; i < verts.size(); ++i) shape->addPoint(verts[i], false);
                shape->setMargin(margin);
            } else {
                for (const Vec3& p : hull.points) shape->addPoint(ToBt(p), false);
                shape->setMargin(0.001f);
            }
            shape->recalcLocalAabb();
            s.shape = std::move(shape);
            s.volume = std::max(ext.x * ext.y * ext.z, 1e-9f);
            return true;
        }
    }
    return false;
}

}  // namespace sd::detail
