/*
 * Turns a local centre and radius into a world sphere, and reports a shape change whenever a
 * setter writes either one.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/assets/TypeDescription.h"

#include <algorithm>
#include <cmath>

namespace Engine {

QV_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::Describe(TypeDescription<SphereCollider>& d)
{
    d.Property("center", &SphereCollider::SetCenter)
        .Property("radius", &SphereCollider::SetRadius)
        .Property("isTrigger", static_cast<void (SphereCollider::*)(bool)>(&SphereCollider::SetIsTrigger));
}

void SphereCollider::SetCenter(const Vector3& center)
{
    _center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius)
{
    _radius = radius;
    ShapeChanged();
}

WorldShape SphereCollider::BuildWorldShape() const
{
    const Transform& t = GetTransform();
    const Vector3 scale = glm::abs(t.LossyScale());
    // A sphere stays a sphere under uneven scale, and mirrored axes or a negative radius count by
    // their size: radius 0.5 with scale (1,-3,2) gives 1.5.
    return WorldShape::Sphere(t.TransformPoint(_center), std::fabs(_radius) * std::max({scale.x, scale.y, scale.z}));
}

} // namespace Engine
