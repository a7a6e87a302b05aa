#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/base/Bounds.h"
#include "engine/physics/WorldShape.h"

namespace Engine {

class Rigidbody;
struct RaycastHit;

/// A solid or trigger volume of a game object. It takes part in physics while it is enabled and its object
/// is active: queries see it, bodies collide with it, and with a trigger flag it reports enters and exits
/// instead of colliding. Its layer is its object's layer; its pose follows the transform, scale included.
class Collider : public Behaviour {
    QV_COMPONENT(Collider, Behaviour)
public:
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);
    int Layer() const { return GetGameObject().Layer(); }

    /// The world-space box around the collider at its current pose.
    Engine::Bounds Bounds() const;
    /// The body that moves this collider: the nearest rigid body on this object or above it that takes part
    /// in physics; nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;

    /// The shape as placed by the current transform.
    WorldShape ComputeWorldShape() const { return BuildWorldShape(); }
    /// The nearest point on the collider; the point itself when it lies inside.
    Vector3 ClosestPoint(const Vector3& position) const;
    /// A ray against this collider alone (layers and the trigger flag do not matter here).
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) const;

    /// Whether the collider currently takes part in physics (enabled, on an active object).
    bool IsInWorld() const { return _slot >= 0; }

protected:
    Collider() = default;
    virtual WorldShape BuildWorldShape() const = 0;
    /// Shape parameters changed: the world takes the new shape at once.
    void ShapeChanged();

    // These add the collider to the world and take it out: a subclass that overrides them calls them too.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class ColliderIndex;
    bool _isTrigger = false;
    int _slot = -1; // place in the physics world while taking part
};

} // namespace Engine
