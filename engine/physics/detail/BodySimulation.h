#pragma once

#include "engine/base/Assert.h"
#include "engine/base/Math.h"
#include "engine/physics/detail/ContactSolver.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <glm/mat3x3.hpp>
#include <vector>

namespace Engine {

class ColliderIndex;
class Rigidbody;
class Transform;

/// The rigid bodies, by slot, and their step: poses moved by script are taken in, forces and gravity are
/// applied, contacts with the colliders of the index are built and solved, the awake bodies are integrated
/// and their poses written back. Resting bodies sleep until something touches, moves or pushes them.
/// Bodies are always visited in creation order.
class BodySimulation {
public:
    struct Record {
        Rigidbody* body = nullptr;
        ObjectId id;
        uint64_t order = 0;
        Transform* transform = nullptr;
        std::vector<uint32_t> colliders; // collider slots, by creation order
        uint32_t writtenVersion = 0;     // transform version after our last write or read
        Vector3 position{0.0f};
        Quaternion rotation = Math::Identity();
        Vector3 kinematicVelocity{0.0f};
        Vector3 kinematicAngularVelocity{0.0f};
        Vector3 lastVelocity{0.0f};
        Vector3 lastAngularVelocity{0.0f};
        Vector3 centerOfMassLocal{0.0f};
        glm::mat3 inverseInertiaLocal{1.0f};
        float inverseMass = 1.0f;
        float stillTime = 0.0f;
        bool sleeping = false;
        int solverIndex = -1;
    };

    explicit BodySimulation(ColliderIndex& colliders);

    void Clear();

    uint32_t Add(Rigidbody& body);
    /// Takes the body out; its colliders must have been attached elsewhere already.
    void Remove(uint32_t slot);
    /// Switched between kinematic and dynamic: starts again from the transform's pose.
    void KindChanged(uint32_t slot);
    /// Makes the collider move with the body in `body` (-1: with none).
    void Attach(uint32_t collider, int body);

    void Wake(uint32_t slot) { Wake(Checked(slot)); }
    /// Wakes the sleeping bodies whose colliders come near [min, max].
    void WakeNear(const Vector3& min, const Vector3& max);

    /// One step of dt: the colliders' moves must have been taken in already (ColliderIndex::SyncAll).
    void Step(float dt);

    const Record& operator[](uint32_t slot) const { return _bodies[slot]; }
    /// The same, for slots that come from outside (a component's own record of its place).
    const Record& At(uint32_t slot) const
    {
        QV_ASSERT_MSG(slot < _bodies.size() && _bodies[slot].body, "no body in this slot");
        return _bodies[slot];
    }
    size_t SlotCount() const { return _bodies.size(); }
    /// Live body slots by creation order.
    const std::vector<uint32_t>& Order() const { return _order; }
    size_t LastContacts() const { return _lastContacts; }
    Vector3 Gravity() const { return _gravity; }
    void SetGravity(const Vector3& gravity) { _gravity = gravity; }

private:
    Record& Checked(uint32_t slot) { return const_cast<Record&>(At(slot)); }
    void Wake(Record& body);
    void PrepareBodies(float dt, std::vector<uint32_t>& active);
    void WakeTouched(std::vector<uint32_t>& active, float dt);
    void UpdateMassProperties(Record& body);
    void IntegrateVelocity(Record& body, float dt);
    /// Builds the contacts of the awake bodies and solves them.
    void FindContacts(const std::vector<uint32_t>& active, float dt);
    void Integrate(const std::vector<uint32_t>& active, float dt);
    void BodyBounds(const Record& body, Vector3& min, Vector3& max) const;

    ColliderIndex& _colliders;
    std::vector<Record> _bodies; // by slot
    std::vector<uint32_t> _free;
    std::vector<uint32_t> _order;
    size_t _sleepingCount = 0;

    ContactSolver _solver;
    std::vector<uint32_t> _candidates;
    std::vector<uint32_t> _active;
    std::vector<uint32_t> _touchedBodies; // bodies with a solver index this step
    size_t _lastContacts = 0;
    Vector3 _gravity{0.0f, -9.81f, 0.0f};
};

} // namespace Engine
