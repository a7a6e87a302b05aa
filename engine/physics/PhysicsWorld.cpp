/*
 * Drives the physics steps of the frame and keeps the links between components and their slots in
 * the collider index and the body simulation. Components join, leave and report changes here, and
 * a slot of -1 means a component is not taking part. Each change is passed on in an order that
 * keeps collider slots, body collider lists and trigger pairs consistent, and sleeping bodies near
 * a changed solid collider are woken. Ray, sphere cast and overlap queries check their input here,
 * then run in the index against the shapes stored there.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace Engine {

PhysicsWorld& PhysicsWorld::Instance()
{
    static PhysicsWorld world;
    return world;
}

PhysicsWorld::PhysicsWorld() : _index(*this), _simulation(_index), _triggers(_index, _simulation)
{}

void PhysicsWorld::OnStage(FrameStage stage)
{
    if (stage == FrameStage::Simulate)
        Simulate(Time::DeltaTime());
    else if (stage == FrameStage::Triggers)
        UpdateTriggers();
}

void PhysicsWorld::OnEngineReset()
{
    // Components that outlive the reset must forget their slots, or a later AddCollider or AddBody
    // would take them for members and return early. The records are the way to reach them, so this
    // runs before the parts are cleared. The id is checked first because a record's pointer may
    // refer to a destroyed component.
    for (size_t slot = 0; slot < _index.SlotCount(); ++slot) {
        const ColliderIndex::Record& rec = _index[static_cast<uint32_t>(slot)];
        if (rec.collider && ObjectTable::IsAlive(rec.id))
            rec.collider->_slot = -1;
    }
    for (size_t slot = 0; slot < _simulation.SlotCount(); ++slot) {
        const BodySimulation::Record& rec = _simulation[static_cast<uint32_t>(slot)];
        if (rec.body && ObjectTable::IsAlive(rec.id))
            rec.body->_slot = -1;
    }
    _index.Clear();
    _simulation.Clear();
    _triggers.Clear();
    _queriesHitTriggers = true;
}

void PhysicsWorld::Step(float dt)
{
    Simulate(dt);
    UpdateTriggers();
}

void PhysicsWorld::Simulate(float dt)
{
    // PrepareBodies divides displacements by dt, so a paused frame must not reach the step.
    if (dt <= 0.0f)
        return;
    // The step reads the bounds and shapes stored in the index, so these are brought up to date
    // first.
    _index.SyncAll();
    _simulation.Step(dt);
}

void PhysicsWorld::UpdateTriggers()
{
    _triggers.Update();
}

// ---- membership ----

void PhysicsWorld::AddCollider(Collider& collider)
{
    if (collider._slot >= 0)
        return;
    const uint32_t slot = _index.Add(collider);
    collider._slot = static_cast<int>(slot);
    // FindBody gives -1 for a collider with no body on or above it, which leaves it static.
    _simulation.Attach(slot, FindBody(collider));
    const ColliderIndex::Record& rec = _index[slot];
    // Triggers make no contacts, so a new one gives sleeping bodies nothing to react to. A solid
    // one may now touch or overlap them.
    if (!rec.isTrigger)
        _simulation.WakeNear(rec.min, rec.max);
}

void PhysicsWorld::RemoveCollider(Collider& collider)
{
    if (collider._slot < 0)
        return;
    const uint32_t slot = static_cast<uint32_t>(collider._slot);
    QV_ASSERT_MSG(_index.At(slot).collider == &collider, "a collider's slot holds another collider");
    // The slot must stay valid until the last line: the tracker and the owning body's list drop it
    // first, and then the index gives it up.
    _triggers.ColliderRemoved(slot);
    _simulation.Attach(slot, -1);
    _index.Remove(slot);
    collider._slot = -1;
}

void PhysicsWorld::ColliderChanged(Collider& collider)
{
    if (collider._slot < 0)
        return;
    const uint32_t slot = static_cast<uint32_t>(collider._slot);
    const ColliderIndex::Record& rec = _index.At(slot);
    QV_ASSERT_MSG(rec.collider == &collider, "a collider's slot holds another collider");
    // Copies, because rec refers to the live record and would show the new bounds after Reshape.
    const Vector3 oldMin = rec.min;
    const Vector3 oldMax = rec.max;
    _index.Reshape(slot);
    // The body's mass properties depend on its collider shapes and are recomputed just for awake
    // bodies, so it is woken.
    if (rec.body >= 0)
        _simulation.Wake(static_cast<uint32_t>(rec.body));
    // The joined box also reaches bodies that rested on the old surface. If a box spanning y 0 to
    // 2 shrinks to 0 to 1, a sleeper lying on it at y 2 still wakes and falls.
    _simulation.WakeNear(glm::min(oldMin, rec.min), glm::max(oldMax, rec.max));
}

void PhysicsWorld::AddBody(Rigidbody& body)
{
    if (body._slot >= 0)
        return;
    // The slot is set before the search below, since FindBody passes over bodies without one.
    body._slot = static_cast<int>(_simulation.Add(body));
    // Colliders below that had no nearer body now move with this one.
    for (Collider* collider : body.GetGameObject().GetComponentsInChildren<Collider>())
        if (collider->_slot >= 0)
            _simulation.Attach(static_cast<uint32_t>(collider->_slot), FindBody(*collider));
}

void PhysicsWorld::RemoveBody(Rigidbody& body)
{
    if (body._slot < 0)
        return;
    const uint32_t slot = static_cast<uint32_t>(body._slot);
    QV_ASSERT_MSG(_simulation.At(slot).body == &body, "a body's slot holds another body");
    body._slot = -1; // FindBody no longer sees it
    // A copy, because Attach erases from the body's own list while this loop runs.
    const std::vector<uint32_t> colliders = _simulation[slot].colliders;
    for (uint32_t c : colliders)
        _simulation.Attach(c, FindBody(*_index[c].collider));
    // Remove asserts that the list is empty, so each collider has to move to the next body above,
    // or to none, before this.
    _simulation.Remove(slot);
}

void PhysicsWorld::BodyKindChanged(Rigidbody& body)
{
    if (body._slot >= 0)
        _simulation.KindChanged(static_cast<uint32_t>(body._slot));
}

Rigidbody* PhysicsWorld::BodyOf(const Collider& collider) const
{
    if (collider._slot < 0)
        return nullptr;
    const int body = _index.At(static_cast<uint32_t>(collider._slot)).body;
    return body >= 0 ? _simulation[static_cast<uint32_t>(body)].body : nullptr;
}

bool PhysicsWorld::IsSleeping(const Rigidbody& body) const
{
    return body._slot >= 0 && _simulation.At(static_cast<uint32_t>(body._slot)).sleeping;
}

void PhysicsWorld::WakeUp(Rigidbody& body)
{
    if (body._slot >= 0)
        _simulation.Wake(static_cast<uint32_t>(body._slot));
}

// Combines the transform's present pose with the offset computed in the last step that had the
// body awake. The offset is in world units along the body's axes, so it is rotated but not scaled:
// offset (0,1,0) on a body at (5,0,0) turned 90 degrees about z gives (4,0,0).
Vector3 PhysicsWorld::CenterOfMass(const Rigidbody& body) const
{
    const Transform& t = body.GetTransform();
    if (body._slot < 0)
        return t.Position();
    return t.Position() + t.Rotation() * _simulation.At(static_cast<uint32_t>(body._slot)).centerOfMassLocal;
}

// Walks from the collider's own object towards the root and stops at the first body that has a
// slot. A disabled body has given its slot up, so the search goes on to the one above it.
int PhysicsWorld::FindBody(const Collider& collider) const
{
    for (const Transform* t = &collider.GetTransform(); t; t = t->Parent())
        for (const auto& component : t->GetGameObject().Components())
            if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->_slot >= 0 && body->IsAlive())
                return body->_slot;
    return -1;
}

void PhysicsWorld::CollidersMoved(const Vector3& min, const Vector3& max)
{
    _simulation.WakeNear(min, max);
}

// Attach returns at once if the nearest body is still the same, so a move within one body's
// hierarchy changes nothing.
void PhysicsWorld::ParentChanged(uint32_t slot)
{
    _simulation.Attach(slot, FindBody(*_index[slot].collider));
}

// ---- what the parts may see of the components ----

bool PhysicsWorld::HasPendingForces(const Rigidbody& body)
{
    return body._hasPending;
}

void PhysicsWorld::TakePendingForces(Rigidbody& body, Vector3 (&force)[4], Vector3 (&torque)[4])
{
    // The index is the ForceMode value. Clearing each sum as it is read makes a push count for a
    // single step.
    for (int i = 0; i < 4; ++i) {
        force[i] = body._pendingForce[i];
        torque[i] = body._pendingTorque[i];
        body._pendingForce[i] = body._pendingTorque[i] = Vector3(0.0f);
    }
    body._hasPending = false;
}

void PhysicsWorld::CallTriggerHook(Behaviour& behaviour, Collider& other, bool enter)
{
    if (enter)
        behaviour.OnTriggerEnter(other);
    else
        behaviour.OnTriggerExit(other);
}

// ---- queries ----

bool PhysicsWorld::HitsTriggers(QueryTriggerInteraction triggers) const
{
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && _queriesHitTriggers);
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers, RaycastHit* hit)
{
    const float length = glm::length(direction);
    // The comparisons are negated so that NaN fails them as well. An infinite maxDistance passes.
    if (!(length > 1e-12f) || !(maxDistance >= 0.0f) || _index.Count() == 0)
        return false;
    ColliderIndex::Cast cast;
    cast.origin = origin;
    // With a unit direction, distances are in world units whatever length the caller passed.
    cast.direction = direction / length;
    // A hit computed exactly at the limit may come out a rounding error beyond it.
    cast.limit = maxDistance + 1e-6f * std::max(1.0f, maxDistance);
    cast.hitTriggers = HitsTriggers(triggers);
    ColliderIndex::CastHit best;
    const int slot = _index.NearestHit(
        cast, layerMask, best, [&](const WorldShape& shape, float reach, ColliderIndex::CastHit& out) {
            return Geometry::Raycast(shape, cast.origin, cast.direction, reach, out.distance, out.normal);
        });
    if (slot < 0)
        return false;
    // A null hit means the caller just wants to know whether something was struck.
    if (hit) {
        hit->collider = _index[static_cast<uint32_t>(slot)].collider;
        // The widened limit can let in a hit slightly too far: with maxDistance 10 the limit is
        // 10.00001. The reported distance is held to what the caller asked for.
        hit->distance = std::min(best.distance, maxDistance);
        hit->point = origin + cast.direction * best.distance;
        hit->normal = best.normal;
    }
    return true;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                              uint32_t layerMask, QueryTriggerInteraction triggers, RaycastHit* hit)
{
    const float length = glm::length(direction);
    // Radius zero is accepted; a negative or NaN radius reports no hit.
    if (!(length > 1e-12f) || !(maxDistance >= 0.0f) || !(radius >= 0.0f) || _index.Count() == 0)
        return false;
    ColliderIndex::Cast cast;
    cast.origin = origin;
    cast.direction = direction / length;
    cast.radius = radius;
    // The same rounding slack as in Raycast: 100 becomes 100.0001.
    cast.limit = maxDistance + 1e-6f * std::max(1.0f, maxDistance);
    cast.hitTriggers = HitsTriggers(triggers);
    ColliderIndex::CastHit best;
    const int slot = _index.NearestHit(cast, layerMask, best,
                                       [&](const WorldShape& shape, float reach, ColliderIndex::CastHit& out) {
                                           return Geometry::SphereCast(shape, cast.origin, radius, cast.direction,
                                                                       reach, out.distance, out.normal, out.point);
                                       });
    if (slot < 0)
        return false;
    if (hit) {
        hit->collider = _index[static_cast<uint32_t>(slot)].collider;
        hit->distance = std::min(best.distance, maxDistance);
        // The contact lies on the sphere's surface, not in general on the path of its centre, so
        // it comes from the geometry test instead of from the distance.
        hit->point = best.point;
        hit->normal = best.normal;
    }
    return true;
}

bool PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                 QueryTriggerInteraction triggers, std::vector<Collider*>& out, bool firstOnly)
{
    // Returning here leaves out as the caller passed it.
    if (!(radius >= 0.0f) || _index.Count() == 0)
        return false;
    return _index.OverlapSphere(center, radius, layerMask, HitsTriggers(triggers), out, firstOnly);
}

PhysicsWorld::Stats PhysicsWorld::GetStats() const
{
    Stats s;
    s.colliders = _index.Count();
    // The order list holds one entry per member body, asleep or awake, and no freed slots.
    s.bodies = _simulation.Order().size();
    s.movingColliders = _index.MoverCount();
    s.gridCells = _index.GridCells();
    s.largeColliders = _index.LargeColliders();
    s.contacts = _simulation.LastContacts();
    s.triggerPairs = _triggers.PairCount();
    s.triggerEnters = _triggers.Enters();
    s.triggerExits = _triggers.Exits();
    return s;
}

} // namespace Engine
