#pragma once
/// The interpolation of normals along a cut edge: the spherical interpolation of `math::Slerp`
/// tuned for what a cut feeds it, neighbouring unit directions (a mesh's normals), which take no
/// trigonometry, square root or division. Both the core and the reference cut in
/// `tests/slicing/support` interpolate through it, so their section normals agree to the bit.
/// Any thread.

#include <cmath>

#include "platform/math/Math.h"

namespace sd::slicing {

namespace detail {
/// sin(k theta) / sin theta for directions up to some 11 degrees apart (s2 = sin^2 theta < 0.04),
/// by its series in s2, free of trigonometry and square roots: k (1 + s2 A1 (1 + s2 A2 (1 + ...))),
/// A_n = ((2n - 1)^2 - k^2) / (2n (2n + 1)); the fifth term is below 3e-9.
inline float SineRatio(float s2, float k) {
    const float k2 = k * k;
    const float r4 = s2 * ((49.0f - k2) * (1.0f / 72.0f));
    const float r3 = s2 * ((25.0f - k2) * (1.0f / 42.0f));
    const float r2 = s2 * ((9.0f - k2) * (1.0f / 20.0f));
    const float r1 = s2 * ((1.0f - k2) * (1.0f / 6.0f));
    // 1 + r1 (1 + r2 (1 + r3 (1 + r4))), with its products formed side by side.
    return k * ((1.0f + r1) + (r1 * r2) * ((1.0f + r3) + r3 * r4));
}
/// Every case of `SlerpNormal` (the inline part takes neighbouring unit directions).
Vec3 SlerpNormalGeneral(const Vec3& a, const Vec3& b, float t);
}  // namespace detail

/// The direction along the great circle from a to b at the fraction t (clamped 0..1) of the
/// angle theta, with the length going linearly: a w(1 - t) + b w(t), w(k) = sin(k theta) /
/// sin theta. Within some 2e-6 of `math::Slerp`. Neighbouring unit directions are taken as of
/// length 1, which they are to some two float steps, and need no square root, division or
/// rescaling; inline, so that a cut's loop over its cut edges keeps the result in registers.
inline Vec3 SlerpNormal(const Vec3& a, const Vec3& b, float t) {
    const float aa = glm::dot(a, a), bb = glm::dot(b, b);
    if (std::fabs(aa - 1.0f) < 0x1p-21f && std::fabs(bb - 1.0f) < 0x1p-21f) {
        const Vec3 cross = glm::cross(a, b);
        const float s2 = glm::dot(cross, cross);
        if (glm::dot(a, b) > 0.0f && s2 < 0.04f) {
            t = math::Clamp01(t);
            return s2 < 1e-10f ? a
                               : a * detail::SineRatio(s2, 1.0f - t) + b * detail::SineRatio(s2, t);
        }
    }
    return detail::SlerpNormalGeneral(a, b, t);
}

}  // namespace sd::slicing
