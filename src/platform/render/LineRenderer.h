#pragma once
/// LineRenderer: a camera-facing strip through a list of points, its width and colour going
/// from start to end (motion trails, aim lines). Main thread only.

#include <memory>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace sd {

class LineRenderer : public Renderer {
public:
    /// The points, in world space or (without `useWorldSpace`) in this object's space.
    std::vector<Vec3> positions;
    bool useWorldSpace = true;
    /// Width at the first and last point, units.
    float startWidth = 0.05f;
    float endWidth = 0.05f;
    /// Colour at the first and last point (times the material colour).
    Vec4 startColor{1.0f};
    Vec4 endColor{1.0f};

    void SetPosition(int index, const Vec3& p);
    int positionCount() const { return static_cast<int>(positions.size()); }
    /// Builds the strip of this frame (world space) facing `cameraPosition`.
    const std::shared_ptr<Mesh>& BuildMesh(const Vec3& cameraPosition);

    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace sd
