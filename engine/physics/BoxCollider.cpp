/*
 * A box volume whose setters store local values and then report the change, while BuildWorldShape
 * places the box by the current transform.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/assets/TypeDescription.h"

namespace Engine {

QV_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::Describe(TypeDescription<BoxCollider>& d)
{
    d.Property("center", &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::SetSize)
        .Property("isTrigger", static_cast<void (BoxCollider::*)(bool)>(&BoxCollider::SetIsTrigger));
}

void BoxCollider::SetCenter(const Vector3& center)
{
    _center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size)
{
    _size = size;
    ShapeChanged();
}

WorldShape BoxCollider::BuildWorldShape() const
{
    const Transform& t = GetTransform();
    // Taking the absolute value after the product keeps half extents positive: size 2 at scale -3
    // gives 3.
    const Vector3 half = glm::abs(_size * t.LossyScale()) * 0.5f;
    return WorldShape::Box(t.TransformPoint(_center), t.Rotation(), half);
}

} // namespace Engine
