#pragma once

#include "engine/base/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/BodySimulation.h"
#include "engine/physics/detail/ColliderIndex.h"
#include "engine/physics/detail/TriggerTracker.h"
#include "engine/scene/FrameSystem.h"

#include <vector>

namespace Engine {

class Behaviour;
class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// The collision world, a thin front over its three parts: the collider index and its queries
/// (detail/ColliderIndex), the rigid bodies and their step (detail/BodySimulation) and the trigger pairs and
/// their events (detail/TriggerTracker). It keeps the components' membership, the only place that writes
/// their slots, and the global settings.
///
/// Each physics step (stage Simulate) takes the poses of moved transforms, integrates the dynamic bodies,
/// resolves their contacts and writes their poses back; stage Triggers then reports trigger contacts, by the
/// rules written at TriggerTracker. Every result is ordered by creation order, never by the grid's layout or
/// by addresses, so equal scenes give equal results frame for frame.
class PhysicsWorld final : public FrameSystem, private ColliderIndex::Listener {
public:
    static PhysicsWorld& Instance();

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override;

    /// One whole physics step by hand (benchmarks, tools): the simulation, then the trigger contacts.
    void Step(float dt);
    void Simulate(float dt);
    void UpdateTriggers();

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                 QueryTriggerInteraction triggers, RaycastHit* hit);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                    uint32_t layerMask, QueryTriggerInteraction triggers, RaycastHit* hit);
    /// Appends the colliders touching the sphere, in creation order; with firstOnly, stops at one.
    bool OverlapSphere(const Vector3& center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers,
                       std::vector<Collider*>& out, bool firstOnly);

    Vector3 Gravity() const { return _simulation.Gravity(); }
    void SetGravity(const Vector3& gravity) { _simulation.SetGravity(gravity); }
    bool QueriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { _queriesHitTriggers = hit; }

    // Membership, kept by the components themselves.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodyKindChanged(Rigidbody& body);
    Rigidbody* BodyOf(const Collider& collider) const;
    bool IsSleeping(const Rigidbody& body) const;
    void WakeUp(Rigidbody& body);
    Vector3 CenterOfMass(const Rigidbody& body) const;

    struct Stats {
        size_t colliders = 0;
        size_t bodies = 0;
        size_t movingColliders = 0;
        size_t gridCells = 0;
        size_t largeColliders = 0;
        size_t contacts = 0;      // in the last step
        size_t triggerPairs = 0;  // overlapping now
        size_t triggerEnters = 0; // pairs that began in the last step
        size_t triggerExits = 0;  // pairs that ended in it
    };
    Stats GetStats() const;

private:
    PhysicsWorld();

    // ColliderIndex::Listener
    void CollidersMoved(const Vector3& min, const Vector3& max) override;
    void ParentChanged(uint32_t slot) override;

    bool HitsTriggers(QueryTriggerInteraction triggers) const;
    /// The body slot that moves the collider: the nearest body in the world on its object or above it.
    int FindBody(const Collider& collider) const;

    // The components show their physics state to the world alone; its parts reach it through these.
    friend class BodySimulation;
    friend class TriggerTracker;
    static bool HasPendingForces(const Rigidbody& body);
    /// Hands over the forces and torques added since the last step, one sum per force mode, and clears them.
    static void TakePendingForces(Rigidbody& body, Vector3 (&force)[4], Vector3 (&torque)[4]);
    static void CallTriggerHook(Behaviour& behaviour, Collider& other, bool enter);

    // In this order: each part is made from the ones before it.
    ColliderIndex _index;
    BodySimulation _simulation;
    TriggerTracker _triggers;
    bool _queriesHitTriggers = true;
};

} // namespace Engine
