#include "slicing/core/NormalSlerp.h"

namespace sd::slicing {

namespace {

// Slerp of unit directions na and nb at more than some 11 degrees apart (or at an obtuse angle):
// trigonometric weights, or a turn about an axis when they are nearly opposite. `axis` is
// na x nb, `s2` its squared length and `c` na . nb.
Vec3 SlerpApart(const Vec3& na, const Vec3& nb, Vec3 axis, float s2, float c, float t, float len) {
    const float s = std::sqrt(s2);
    const float theta = std::atan2(s, c);
    if (s < 1e-3f) {
        // Nearly opposite: the weights lose their precision; turn about an axis instead (any
        // perpendicular one when they are exactly opposite).
        if (s2 < 1e-12f)
            axis = glm::cross(std::abs(na.y) < 0.99f ? math::Up : math::Right, na);
        const Quat q = glm::angleAxis(theta * t, glm::normalize(axis));
        return (q * na) * len;
    }
    // sin((1 - t) theta) = sin theta cos(t theta) - cos theta sin(t theta): one sine and cosine of
    // t theta serve both weights.
    const float st = std::sin(t * theta), ct = std::cos(t * theta);
    const float wb = st / s;
    const float wa = ct - c * wb;
    return (na * wa + nb * wb) * len;
}

}  // namespace

Vec3 detail::SlerpNormalGeneral(const Vec3& a, const Vec3& b, float t) {
    t = math::Clamp01(t);
    const float aa = glm::dot(a, a), bb = glm::dot(b, b);
    const Vec3 cross = glm::cross(a, b);
    const float dot = glm::dot(a, b);
    const float la = std::sqrt(aa), lb = std::sqrt(bb);
    if (la < 1e-5f || lb < 1e-5f)
        return math::Lerp(a, b, t);
    const float len = la + (lb - la) * t;
    // The unit directions are a / la = a (lb inv) and b / lb = b (la inv), with one division for
    // both; their products are those of a and b, scaled once.
    const float inv = 1.0f / (la * lb);
    const float ia = lb * inv, ib = la * inv;
    const Vec3 axis = cross * inv;          // na x nb
    const float s2 = glm::dot(axis, axis);  // sine squared of the angle between them
    const float c = dot * inv;              // na . nb
    if (!(c > 0.0f && s2 < 0.04f))
        return SlerpApart(a * ia, b * ib, axis, s2, c, t, len);
    if (s2 < 1e-10f)
        return a * (ia * len);  // the same direction
    return a * (ia * (len * detail::SineRatio(s2, 1.0f - t))) +
           b * (ib * (len * detail::SineRatio(s2, t)));
}

}  // namespace sd::slicing
