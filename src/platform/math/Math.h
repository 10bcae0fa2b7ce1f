#pragma once
/// The game's math conventions over glm: Y up, Z forward, X right; angles in degrees
/// wherever a designer types them. Any thread.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace sd {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

namespace math {

/// World axes: up (0, 1, 0), forward (0, 0, 1), right (1, 0, 0).
inline constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Down{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 Back{0.0f, 0.0f, -1.0f};
inline constexpr Vec3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Left{-1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 One{1.0f, 1.0f, 1.0f};
/// The identity rotation.
inline const Quat Identity{1.0f, 0.0f, 0.0f, 0.0f};

inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;

/// Two vectors are equal when the squared length of their difference is below 1e-10.
bool Equal(const Vec3& a, const Vec3& b);
bool Equal(const Vec2& a, const Vec2& b);

/// Unit vector along v; the zero vector when |v| <= 1e-5.
Vec3 Normalize(const Vec3& v);
Vec2 Normalize(const Vec2& v);

/// Rotation from Euler angles in degrees, applied Z first, then X, then Y.
Quat Euler(const Vec3& degrees);
/// Euler angles in degrees (each in 0..360) of a rotation, the inverse of Euler().
Vec3 ToEuler(const Quat& q);
/// Rotation of `degrees` about `axis` (any length).
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation that maps +Z to `forward` and keeps +Y as close to `up` as it can.
/// A zero forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Up);
/// The least rotation that takes direction `from` to direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
/// Rotates `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Angle between two rotations, degrees.
float Angle(const Quat& a, const Quat& b);
/// Angle between two directions, degrees (0..180); 0 when either is zero.
float Angle(const Vec3& a, const Vec3& b);
/// Signed angle from a to b about axis, degrees (-180..180).
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);

/// Spherical interpolation of vectors: direction turns by the angle fraction t (clamped 0..1),
/// length goes linearly.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t);
/// Linear interpolation, t clamped to 0..1.
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float Lerp(float a, float b, float t);
/// Rotation interpolation, t clamped to 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Moves a value towards a target by at most maxDelta.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
/// Clamps to 0..1.
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
/// Inverse of Lerp: where v lies between a and b, clamped 0..1 (0 when a == b).
float InverseLerp(float a, float b, float v);

/// v with its component along the plane normal removed.
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
/// v projected onto the line through the origin along `onNormal`.
Vec3 Project(const Vec3& v, const Vec3& onNormal);

/// Critically damped spring towards a target. `velocity` is carried between calls;
/// smoothTime in seconds (at least 0.0001), deltaTime in seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed = 1e30f);

/// Transform matrix from translation, rotation and scale.
Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);
/// Applies a matrix to a point (w = 1).
Vec3 MultiplyPoint(const Mat4& m, const Vec3& p);
/// Applies a matrix to a direction (w = 0).
Vec3 MultiplyVector(const Mat4& m, const Vec3& v);

}  // namespace math

/// A ray from a point along a unit direction, world space. Plain data; any thread.
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// The game's one seedable random generator. Main thread only (workers get no randomness).
class Random {
public:
    /// Restarts the sequence from a seed.
    static void Seed(std::uint64_t seed);
    /// The seed in use.
    static std::uint64_t CurrentSeed();
    /// A whole number drawn uniformly from min up to max - 1; min when max <= min.
    static int Range(int min, int max);
    /// A real number drawn uniformly from min to max, both ends included.
    static float Range(float min, float max);
    /// A real number from 0 to 1, both ends included.
    static float Value();
    /// A point inside the unit sphere.
    static Vec3 InsideUnitSphere();
};

}  // namespace sd
