/*
 * Holds a body's settings and gathers the pushes it receives until the next physics step. AddForce
 * and AddTorque change no velocity themselves: they add to one sum per mode, which the simulation
 * takes and clears. Enabling the component joins it to the physics world and disabling it leaves,
 * and without a slot pushes are dropped.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/assets/TypeDescription.h"
#include "engine/physics/PhysicsWorld.h"

#include <glm/geometric.hpp>

namespace Engine {

QV_REGISTER_COMPONENT(Rigidbody)

void Rigidbody::Describe(TypeDescription<Rigidbody>& d)
{
    d.Field("mass", &Rigidbody::mass)
        .Field("useGravity", &Rigidbody::useGravity)
        .Property("isKinematic", &Rigidbody::SetIsKinematic)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("freezeRotation", &Rigidbody::freezeRotation)
        .Field("velocity", &Rigidbody::velocity)
        .Field("angularVelocity", &Rigidbody::angularVelocity);
}

void Rigidbody::SetIsKinematic(bool isKinematic)
{
    if (_isKinematic == isKinematic)
        return;
    _isKinematic = isKinematic;
    // The velocities are cleared before the world is told, because it records them as the last
    // known values.
    if (!isKinematic) {
        velocity = Vector3(0.0f);
        angularVelocity = Vector3(0.0f);
    }
    if (_slot >= 0)
        PhysicsWorld::Instance().BodyKindChanged(*this);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode)
{
    if (!CanTakeForces())
        return;
    _pendingForce[static_cast<int>(mode)] += force;
    _hasPending = true;
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode)
{
    if (!CanTakeForces())
        return;
    _pendingTorque[static_cast<int>(mode)] += torque;
    _hasPending = true;
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode)
{
    if (!CanTakeForces())
        return;
    AddForce(force, mode);
    // The lever arm crossed with the force gives the torque: (0,10,0) applied 2 units along x from
    // the centre gives (0,0,20).
    AddTorque(glm::cross(position - WorldCenterOfMass(), force), mode);
}

bool Rigidbody::IsSleeping() const { return _slot >= 0 && PhysicsWorld::Instance().IsSleeping(*this); }

void Rigidbody::WakeUp()
{
    if (_slot >= 0)
        PhysicsWorld::Instance().WakeUp(*this);
}

Vector3 Rigidbody::WorldCenterOfMass() const
{
    return _slot >= 0 ? PhysicsWorld::Instance().CenterOfMass(*this) : GetTransform().Position();
}

void Rigidbody::OnEnable() { PhysicsWorld::Instance().AddBody(*this); }

void Rigidbody::OnDisable()
{
    // Pushes not yet applied are dropped, so they cannot act when the body is enabled again.
    for (Vector3& v : _pendingForce)
        v = Vector3(0.0f);
    for (Vector3& v : _pendingTorque)
        v = Vector3(0.0f);
    _hasPending = false;
    PhysicsWorld::Instance().RemoveBody(*this);
}

} // namespace Engine
