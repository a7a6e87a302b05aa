/*
 * Connects a collider's shape to the physics world and answers geometric queries about it.
 * Enabling and disabling add and remove it, and a slot of zero or more marks it as present.
 * Bounds, ClosestPoint and Raycast build the shape afresh, so they work outside the world too.
 */
#include "engine/physics/Collider.h"

#include "engine/assets/TypeDescription.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace Engine {

QV_REGISTER_COMPONENT(Collider)

void Collider::SetIsTrigger(bool isTrigger)
{
    if (_isTrigger == isTrigger)
        return;
    _isTrigger = isTrigger;
    ShapeChanged();
}

Engine::Bounds Collider::Bounds() const
{
    Vector3 min;
    Vector3 max;
    BuildWorldShape().ComputeAabb(min, max);
    return Engine::Bounds::FromMinMax(min, max);
}

Rigidbody* Collider::AttachedRigidbody() const
{
    if (_slot >= 0)
        return PhysicsWorld::Instance().BodyOf(*this);
    return nullptr;
}

Vector3 Collider::ClosestPoint(const Vector3& position) const { return Geometry::ClosestPoint(BuildWorldShape(), position); }

bool Collider::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) const
{
    const float length = glm::length(direction);
    // The negated comparisons also reject NaN, as well as a direction too short to normalise.
    if (!(length > 1e-12f) || !(maxDistance >= 0.0f))
        return false;
    const Vector3 unit = direction / length;
    float distance;
    Vector3 normal;
    if (!Geometry::Raycast(BuildWorldShape(), origin, unit, maxDistance, distance, normal))
        return false;
    // The hit is filled only on success, so a miss leaves the caller's value untouched. Its
    // distance is in world units, whatever the length of direction.
    hit.collider = const_cast<Collider*>(this);
    hit.distance = distance;
    hit.point = origin + unit * distance;
    hit.normal = normal;
    return true;
}

void Collider::ShapeChanged()
{
    if (_slot >= 0)
        PhysicsWorld::Instance().ColliderChanged(*this);
}

void Collider::OnEnable() { PhysicsWorld::Instance().AddCollider(*this); }

void Collider::OnDisable() { PhysicsWorld::Instance().RemoveCollider(*this); }

} // namespace Engine
