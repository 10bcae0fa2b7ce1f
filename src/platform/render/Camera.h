#pragma once
/// Camera: a perspective view of the scene. Cameras draw in order of `depth` (lowest first);
/// the first clears to its colour, later ones draw over it. Main thread only.

#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace sd {

class Camera : public Behaviour {
public:
    /// Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    /// Near and far clip distances, units.
    float nearClipPlane = 0.1f;
    float farClipPlane = 200.0f;
    /// Colour the first camera clears to.
    Vec4 backgroundColor{0.1f, 0.12f, 0.16f, 1.0f};
    /// Draw order among cameras (lowest first).
    float depth = 0.0f;
    /// Draws into this texture (8-bit colour, 16-bit depth, read back each frame) instead of
    /// the screen; null: the screen.
    std::shared_ptr<Texture> targetTexture;

    /// The first enabled camera tagged "MainCamera", else the first enabled camera; or null.
    static Camera* main();

    /// Width / height of the screen, or of the target texture.
    float aspect() const;
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    /// A screen point (pixels, origin bottom-left) to a world ray.
    Ray ScreenPointToRay(const Vec2& screen) const;
    /// A world point to the screen: x, y in pixels (origin bottom-left), z the distance
    /// in front of the camera, units.
    Vec3 WorldToScreenPoint(const Vec3& world) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sd
