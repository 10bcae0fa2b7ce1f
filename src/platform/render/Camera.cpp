#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Screen.h"
#include "platform/render/detail/RenderLists.h"

namespace sd {

Camera* Camera::main() {
    SD_ASSERT_MAIN_THREAD();
    const auto& cams = detail::RenderLists::Get().cameras;
    for (Camera* c : cams)
        if (c->gameObject()->CompareTag("MainCamera"))
            return c;
    return cams.empty() ? nullptr : cams.front();
}

float Camera::aspect() const {
    SD_ASSERT_MAIN_THREAD();
    if (targetTexture)
        return static_cast<float>(std::max(targetTexture->width(), 1)) /
               static_cast<float>(std::max(targetTexture->height(), 1));
    return static_cast<float>(Screen::width) / static_cast<float>(std::max(Screen::height, 1));
}

Mat4 Camera::worldToCameraMatrix() const {
    SD_ASSERT_MAIN_THREAD();
    // The game's axes put X right with Z forward; GL's view looks down -Z with X right, so
    // the camera's own Z is flipped (the view mirrors, and front faces wind clockwise).
    const Transform* t = transform();
    Mat4 pose = glm::translate(Mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
    SD_ASSERT_MAIN_THREAD();
    // A view eased towards 0 or past a half turn still projects: the angle stays in 1e-5..179.
    const float fov = std::clamp(fieldOfView, 1e-5f, 179.0f);
    return glm::perspective(fov * math::Deg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    SD_ASSERT_MAIN_THREAD();
    Vec2 ndc(screen.x / static_cast<float>(Screen::width) * 2.0f - 1.0f,
             screen.y / static_cast<float>(Screen::height) * 2.0f - 1.0f);
    Mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    Vec4 a = inv * Vec4(ndc, -1.0f, 1.0f);
    Vec4 b = inv * Vec4(ndc, 1.0f, 1.0f);
    Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    return {pa, math::Normalize(pb - pa)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    SD_ASSERT_MAIN_THREAD();
    Vec4 v = worldToCameraMatrix() * Vec4(world, 1.0f);
    Vec4 c = projectionMatrix() * v;
    if (c.w == 0.0f)
        return Vec3(0.0f);
    Vec3 ndc = Vec3(c) / c.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::width),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::height), -v.z};
}

void Camera::OnEnable() {
    detail::RenderLists::Add(detail::RenderLists::Get().cameras, this);
}
void Camera::OnDisable() {
    detail::RenderLists::Remove(detail::RenderLists::Get().cameras, this);
}

}  // namespace sd
