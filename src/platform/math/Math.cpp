/*
 * Vector, quaternion and matrix helpers built on glm, with angles in degrees at the interface and
 * radians inside. Degenerate input such as a zero axis or parallel vectors gets a fixed fallback
 * instead of a division by zero. The rotation builders rely on Normalize returning an exact zero
 * vector for tiny input, and test for that. The functions keep no state; SmoothDamp's velocity
 * belongs to the caller, who passes it back on the next step.
 */
#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>

namespace sd::math {

bool Equal(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    // Compares squared distance, so points closer than 1e-5 count as equal.
    return glm::dot(d, d) < 1e-10f;
}
bool Equal(const Vec2& a, const Vec2& b) {
    Vec2 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

Vec3 Normalize(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0.0f);
}
Vec2 Normalize(const Vec2& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec2(0.0f);
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = Normalize(axis);
    if (n == Vec3(0.0f))
        return Identity;
    return glm::angleAxis(degrees * Deg2Rad, n);
}

Quat Euler(const Vec3& degrees) {
    // Z first, then X, then Y: q = qy * qx * qz.
    Quat qx = glm::angleAxis(degrees.x * Deg2Rad, Right);
    Quat qy = glm::angleAxis(degrees.y * Deg2Rad, Up);
    Quat qz = glm::angleAxis(degrees.z * Deg2Rad, Forward);
    return qy * qx * qz;
}

namespace {
// Maps an angle into [0, 360), so -90 gives 270. A tiny negative such as -0.00001 rounds to 360
// after the addition, so values at the top end snap to 0.
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0)
        r += 360.0f;
    if (r >= 360.0f - 1e-4f)
        r = 0.0f;
    return r;
}
}  // namespace

// Inverts Euler up to equivalent angles: asin limits x to -90..90 before wrapping, so a pitch of
// 120 comes back as another triple for the same rotation.
Vec3 ToEuler(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    Mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; element m[col][row].
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Beyond about 89.2 degrees of pitch, the terms both atan2 calls read shrink towards zero and
    // yaw and roll can't be told apart.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        // With x = 90, y = 30 and z = 10, the yaw becomes 20 and the roll 0, which is the same
        // rotation.
        z = 0.0f;
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalize(forward);
    if (f == Vec3(0.0f))
        return Identity;
    // Up is only a hint: the real up is rebuilt below from forward and right, keeping the three
    // columns perpendicular.
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Up parallel to forward: pick any right that is perpendicular.
        r = glm::cross(std::abs(f.y) < 0.99f ? Up : Forward, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    Mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalize(from), b = Normalize(to);
    if (a == Vec3(0.0f) || b == Vec3(0.0f))
        return Identity;
    float d = glm::dot(a, b);
    if (d >= 1.0f - 1e-7f)
        return Identity;
    // For opposite vectors the general formula would divide by a vanishing s, so this makes a half
    // turn about an axis perpendicular to a.
    if (d <= -1.0f + 1e-7f) {
        Vec3 axis = glm::cross(Right, a);
        if (glm::dot(axis, axis) < 1e-10f)
            axis = glm::cross(Up, a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    Vec3 axis = glm::cross(a, b);
    // s is twice the cosine of the half angle, so no trigonometric call is needed. At 90 degrees d
    // = 0, s = 1.414 and w = 0.707.
    float s = std::sqrt((1.0f + d) * 2.0f);
    return glm::normalize(Quat(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Differences under about 0.16 degrees report as 0, which makes RotateTowards land exactly on
    // its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    // With 90 degrees between them and a 30 degree limit, t is 1/3. A negative limit is clamped to
    // 0 by Slerp, so it never turns away.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f)
        return 0.0f;
    float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * Rad2Deg;
}

// From (1,0,0) to (0,1,0) the result is 90 about (0,0,1) and -90 about (0,0,-1). A zero dot
// product counts as positive.
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    float unsignedAngle = Angle(a, b);
    float sign = glm::dot(axis, glm::cross(a, b)) < 0.0f ? -1.0f : 1.0f;
    return unsignedAngle * sign;
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
float InverseLerp(float a, float b, float v) {
    // Also works when b is below a: a = 10, b = 0, v = 2.5 gives 0.75.
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(glm::normalize(a), glm::normalize(b), Clamp01(t)));
}

// Turns the direction by angle while the length changes linearly; if either vector is too short to
// have a direction, it falls back to Lerp.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-5f || lb < 1e-5f)
        return Lerp(a, b, t);
    const Vec3 na = a / la, nb = b / lb;
    const float len = la + (lb - la) * t;
    Vec3 axis = glm::cross(na, nb);
    const float s = glm::length(axis);
    const float c = glm::dot(na, nb);
    if (s == 0.0f && c > 0.0f)
        return na * len;  // the same direction
    // atan2 stays accurate near 0 and 180 degrees, where acos of the dot product would not.
    const float theta = std::atan2(s, c);
    if (s < 1e-3f && c < 0.0f) {
        // Nearly opposite: the weights below lose their precision; turn about an axis instead
        // (any perpendicular one when they are exactly opposite).
        if (s < 1e-6f)
            axis = glm::cross(std::abs(na.y) < 0.99f ? Up : Right, na);
        return (glm::angleAxis(theta * t, glm::normalize(axis)) * na) * len;
    }
    const float sine = std::sin(theta);
    return (na * (std::sin((1.0f - t) * theta) / sine) + nb * (std::sin(t * theta) / sine)) * len;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters only for a negative maxDelta, where the first test fails and the
    // division below would be by zero.
    if (len <= maxDelta || len == 0.0f)
        return target;
    return current + d / len * maxDelta;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& n) {
    float nn = glm::dot(n, n);
    if (nn < 1e-15f)
        return v;
    // Dividing by nn lets n have any length; this and Project add up to v.
    return v - n * (glm::dot(v, n) / nn);
}

Vec3 Project(const Vec3& v, const Vec3& n) {
    float nn = glm::dot(n, n);
    if (nn < 1e-15f)
        return Vec3(0.0f);
    return n * (glm::dot(v, n) / nn);
}

// Steps a critically damped spring towards the target; velocity is read and updated, so the caller
// must keep it between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates e^-x without calling exp: at x = 1 it gives 0.368.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits speed by pulling the target closer: maxSpeed 5 and smoothTime 0.2 let it lie at most
    // 1 away.
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = dt > 0.0f ? (out - original) / dt : 0.0f;
    }
    return out;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 original = target;
    float maxChange = maxSpeed * smoothTime;
    float len = glm::length(change);
    // Limits the length rather than each axis, so the direction is kept.
    if (len > maxChange)
        change = change / len * maxChange;
    Vec3 tgt = current - change;
    Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    Vec3 out = tgt + (change + temp) * exp;
    // A positive dot product means the step went past the target along the line of travel.
    if (glm::dot(original - current, out - original) > 0.0f) {
        out = original;
        velocity = dt > 0.0f ? (out - original) / dt : Vec3(0.0f);
    }
    return out;
}

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the rotation's columns applies scale first, then rotation, then translation.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}

Vec3 MultiplyPoint(const Mat4& m, const Vec3& p) {
    Vec4 r = m * Vec4(p, 1.0f);
    // Divides by w for projective matrices; a w of 0 leaves the result undivided.
    return Vec3(r) / (r.w != 0.0f ? r.w : 1.0f);
}

Vec3 MultiplyVector(const Mat4& m, const Vec3& v) {
    // A w of 0 drops the translation, while rotation and scale still apply.
    return Vec3(m * Vec4(v, 0.0f));
}

}  // namespace sd::math
