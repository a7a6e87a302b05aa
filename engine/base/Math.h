#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

/// The engine's maths conventions: left-handed axes (+x right, +y up, +z forward), angles in degrees at every
/// interface, Euler angles applied z first, then x, then y (rotation = Ry * Rx * Rz).
class Math {
public:
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float DEG2RAD = PI / 180.0f;
    static constexpr float RAD2DEG = 180.0f / PI;

    static Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }
    static Quaternion Euler(const Vector3& degrees);
    static Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
    /// Canonical angles of a rotation: each in [0, 360), x taken from [-90, 90].
    static Vector3 ToEuler(const Quaternion& rotation);
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    /// Rotation whose forward is `forward` and whose up lies in the plane of `forward` and `up`.
    /// A zero forward logs an error and gives identity; a forward parallel to up gives the shortest turn from +z.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
    /// Spherical interpolation along the short arc; t is clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t);
    static Quaternion Normalize(const Quaternion& q);
    static float Angle(const Quaternion& a, const Quaternion& b);

    static float Clamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }
    static int Clamp(int value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : value); }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
    /// Interpolation with t clamped to [0, 1].
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float value);
    /// Moves toward the target by at most maxDelta, never overshooting; a negative maxDelta pushes away.
    static float MoveTowards(float current, float target, float maxDelta);
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
    /// Wraps t into [0, length).
    static float Repeat(float t, float length);
    /// Shortest signed difference between two angles, in (-180, 180].
    static float DeltaAngle(float current, float target);
    /// Rounds to the nearest integer, halves to the even neighbour (10.5 -> 10, 11.5 -> 12).
    static float Round(float value);
    static int RoundToInt(float value) { return static_cast<int>(Round(value)); }
    static bool Approximately(float a, float b);
    static float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

    static Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
};

} // namespace Engine
