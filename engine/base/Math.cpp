/*
 * Converts between quaternions, Euler angles, axes and matrices, and supplies interpolation,
 * wrapping and comparison helpers. It holds no state, so calls can come in any order. Angles enter
 * and leave in degrees and become radians just around the trigonometry. Degenerate input, such as
 * a zero axis or an empty range, gets a fixed fallback.
 */
#include "engine/base/Math.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace Engine {
namespace {

float WrapDegrees(float degrees)
{
    // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    // fmod of a tiny negative value can land exactly on 360 after the addition.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

} // namespace

Quaternion Math::Euler(const Vector3& degrees)
{
    const Quaternion qx = glm::angleAxis(degrees.x * DEG2RAD, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(degrees.y * DEG2RAD, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(degrees.z * DEG2RAD, Vector3(0, 0, 1));
    // ToEuler reads matrix elements that fit this product order, so the two must change together.
    return qy * qx * qz;
}

Vector3 Math::ToEuler(const Quaternion& rotation)
{
    // glm matrices are column-major: m[column][row].
    const glm::mat3 m = glm::mat3_cast(Normalize(rotation));
    const float m12 = m[2][1];
    const float sx = Clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    // Past this limit, about 0.26 degrees from vertical, cos x nearly vanishes and the y and z
    // terms below are mostly rounding noise. Euler(90, 30, 10) comes back as about (90, 20, 0),
    // the same rotation.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: z and y turn about the same axis, so put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {WrapDegrees(x * RAD2DEG), WrapDegrees(y * RAD2DEG), WrapDegrees(z * RAD2DEG)};
}

Quaternion Math::AngleAxis(float degrees, const Vector3& axis)
{
    const float length = glm::length(axis);
    if (length < 1e-9f)
        return Identity();
    return glm::angleAxis(degrees * DEG2RAD, axis / length);
}

Quaternion Math::LookRotation(const Vector3& forward, const Vector3& up)
{
    const float length = glm::length(forward);
    if (length < 1e-9f) {
        Log::Error("Look rotation viewing vector is zero");
        return Identity();
    }
    const Vector3 z = forward / length;
    Vector3 x = glm::cross(up, z);
    // A zero cross product means up is parallel to forward or is itself zero, so there is no
    // sideways axis to build from.
    if (glm::length(x) < 1e-6f)
        return glm::rotation(Vector3(0, 0, 1), z);
    x = glm::normalize(x);
    const Vector3 y = glm::cross(z, x);
    return Normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quaternion Math::Slerp(const Quaternion& from, const Quaternion& to, float t)
{
    t = Clamp01(t);
    Quaternion target = to;
    if (glm::dot(from, to) < 0.0f)
        target = -to;
    return Normalize(glm::slerp(from, target, t));
}

Quaternion Math::Normalize(const Quaternion& q)
{
    const float length = glm::length(q);
    if (length < 1e-12f)
        return Identity();
    return q / length;
}

float Math::Angle(const Quaternion& a, const Quaternion& b)
{
    // The absolute value treats q and -q as the same rotation, and the cap keeps rounding from
    // pushing acos above 1 into NaN.
    const float d = std::min(std::fabs(glm::dot(Normalize(a), Normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * RAD2DEG;
}

float Math::InverseLerp(float a, float b, float value)
{
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Math::MoveTowards(float current, float target, float maxDelta)
{
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}

Vector3 Math::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta)
{
    const Vector3 delta = target - current;
    const float distance = glm::length(delta);
    if (distance <= maxDelta || distance == 0.0f)
        return target;
    return current + delta / distance * maxDelta;
}

float Math::Repeat(float t, float length)
{
    if (length == 0.0f)
        return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Math::DeltaAngle(float current, float target)
{
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, more than half a turn, so it becomes -20.
    if (delta > 180.0f)
        delta -= 360.0f;
    return delta;
}

float Math::Round(float value) { return std::nearbyint(value); }

bool Math::Approximately(float a, float b)
{
    // The tolerance grows with the larger magnitude, about 0.001 at 1000, but never falls below
    // 1e-6.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

Matrix4 Math::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    // Scaling the rotation's columns means a point is scaled first, then rotated, then moved.
    Matrix4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(position, 1.0f);
    return m;
}

} // namespace Engine
