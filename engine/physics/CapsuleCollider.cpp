/*
 * A capsule volume described by centre, radius, height and axis in local space. Each setter that
 * accepts its value stores it and reports the change; BuildWorldShape then reduces the capsule to
 * a world-space segment and a radius around it.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine {

QV_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::Describe(TypeDescription<CapsuleCollider>& d)
{
    d.Property("center", &CapsuleCollider::SetCenter)
        .Property("radius", &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::SetDirection)
        .Property("isTrigger", static_cast<void (CapsuleCollider::*)(bool)>(&CapsuleCollider::SetIsTrigger));
}

void CapsuleCollider::SetCenter(const Vector3& center)
{
    _center = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius)
{
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    _height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction)
{
    // The direction indexes vector components in BuildWorldShape, so a value outside 0 to 2 must
    // never be stored.
    if (direction < X_AXIS || direction > Z_AXIS) {
        Log::Error("Capsule collider direction must be 0 (x), 1 (y) or 2 (z), not " + std::to_string(direction));
        return;
    }
    _direction = direction;
    ShapeChanged();
}

WorldShape CapsuleCollider::BuildWorldShape() const
{
    const Transform& t = GetTransform();
    const Vector3 scale = glm::abs(t.LossyScale());
    // The two axes across the capsule: direction 1 gives 2 and 0.
    const int a1 = (_direction + 1) % 3;
    const int a2 = (_direction + 2) % 3;
    const float radius = std::fabs(_radius) * std::max(scale[a1], scale[a2]);
    // The segment leaves out the rounded ends: at scale 1, height 2 and radius 0.5 give 0.5.
    // Height 0.5 would give -0.25, so it is clamped to 0, a sphere.
    const float halfSegment = std::max(std::fabs(_height * scale[_direction]) * 0.5f - radius, 0.0f);
    Vector3 localAxis(0.0f);
    localAxis[_direction] = 1.0f;
    const Vector3 axis = t.Rotation() * localAxis;
    const Vector3 center = t.TransformPoint(_center);
    return WorldShape::Capsule(center - axis * halfSegment, center + axis * halfSegment, radius);
}

} // namespace Engine
