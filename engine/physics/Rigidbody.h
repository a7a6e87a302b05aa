#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"

namespace Engine {

/// How AddForce and AddTorque turn their argument into a change of velocity at the next simulation step
/// (Δ = the fixed step, m = mass; torques use the inertia instead of the mass).
enum class ForceMode {
    Force,          // F·Δ/m
    Acceleration,   // F·Δ
    Impulse,        // F/m
    VelocityChange, // F
};

/// Makes its object (and the colliders on it and below it) a moving body. A dynamic body falls, is pushed by
/// forces and rests on other colliders; a kinematic one only moves when its transform is moved and pushes
/// dynamic ones without being pushed. Either kind lets its colliders report trigger contacts. Disabled, or on
/// an inactive object, it takes no part and its colliders count as static. Angular velocity is in radians per
/// second about world axes.
class Rigidbody : public Behaviour {
    QV_COMPONENT(Rigidbody, Behaviour)
public:
    float mass = 1.0f;
    bool useGravity = true;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    Vector3 velocity{0.0f};
    Vector3 angularVelocity{0.0f};

    bool IsKinematic() const { return _isKinematic; }
    /// A body made dynamic starts at rest; forces and gravity act from the next step.
    void SetIsKinematic(bool isKinematic);

    /// Accumulates until the next simulation step, which applies it once; ignored on kinematic bodies and
    /// on bodies that do not take part (inactive or disabled).
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// A force through a world point: the part off the centre of mass also turns the body.
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);

    /// A resting body sleeps: it costs nothing until something touches, moves or pushes it.
    bool IsSleeping() const;
    void WakeUp();
    Vector3 WorldCenterOfMass() const;
    bool IsInWorld() const { return _slot >= 0; }

    static void Describe(TypeDescription<Rigidbody>& d);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    bool CanTakeForces() const { return _slot >= 0 && !_isKinematic; }

    bool _isKinematic = false;
    int _slot = -1; // place in the physics world while taking part
    // Pending until the next step, one sum per force mode.
    Vector3 _pendingForce[4] = {Vector3(0.0f), Vector3(0.0f), Vector3(0.0f), Vector3(0.0f)};
    Vector3 _pendingTorque[4] = {Vector3(0.0f), Vector3(0.0f), Vector3(0.0f), Vector3(0.0f)};
    bool _hasPending = false;
};

} // namespace Engine
