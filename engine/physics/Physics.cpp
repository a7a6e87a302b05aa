/*
 * Forwards the static queries and settings to the single PhysicsWorld and keeps no state of its
 * own. Whether a cast fills in a hit depends on the pointer passed on: with null the world still
 * searches for the nearest collider but reports only whether there was one.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

// Asks the collider at call time instead of storing the body in the hit; null while no collider is
// set.
Rigidbody* RaycastHit::GetRigidbody() const { return collider ? collider->AttachedRigidbody() : nullptr; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers)
{
    return PhysicsWorld::Instance().Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers)
{
    return PhysicsWorld::Instance().Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers)
{
    return PhysicsWorld::Instance().SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, &hit);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers)
{
    std::vector<Collider*> out;
    PhysicsWorld::Instance().OverlapSphere(center, radius, layerMask, triggers, out, false);
    return out;
}

bool Physics::CheckSphere(const Vector3& center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers)
{
    // The list is only working space for the call. The final true makes the world skip further
    // exact tests after the first match, which OverlapSphere above cannot do since it wants them
    // all.
    std::vector<Collider*> out;
    return PhysicsWorld::Instance().OverlapSphere(center, radius, layerMask, triggers, out, true);
}

Vector3 Physics::Gravity() { return PhysicsWorld::Instance().Gravity(); }

void Physics::SetGravity(const Vector3& gravity) { PhysicsWorld::Instance().SetGravity(gravity); }

bool Physics::QueriesHitTriggers() { return PhysicsWorld::Instance().QueriesHitTriggers(); }

void Physics::SetQueriesHitTriggers(bool hit) { PhysicsWorld::Instance().SetQueriesHitTriggers(hit); }

} // namespace Engine
