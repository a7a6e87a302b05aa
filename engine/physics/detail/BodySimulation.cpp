/*
 * Moves the dynamic bodies by one step and decides which of them may sleep. A step gathers the
 * awake bodies, wakes sleepers within their reach, updates mass and velocity, solves contacts, and
 * then writes poses back to the transforms and collider index. Kinematic bodies are not
 * integrated; their velocity is derived from how far their transform moved. Bodies live in
 * reusable slots, while a separate list keeps them in creation order, and loops follow that list
 * so that results don't depend on slot numbers. A transform version remembered for each body tells
 * outside moves from the simulation's own writes.
 */
#include "engine/physics/detail/BodySimulation.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/ColliderIndex.h"
#include "engine/physics/detail/ContactGenerator.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>
#include <limits>

namespace Engine {

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float SLEEP_LINEAR_SPEED = 0.08f; // m/s
constexpr float SLEEP_ANGULAR_SPEED = 0.1f; // rad/s
constexpr float SLEEP_TIME = 0.5f;          // s below both speeds before a body sleeps
constexpr float CONTACT_MARGIN = 0.02f;     // contacts are kept from this far apart
// Wider than CONTACT_MARGIN, so a sleeper close enough for a resting contact is also close enough
// to be woken.
constexpr float WAKE_MARGIN = 0.05f;
// Keeps the inverse mass finite when a body's mass is zero or negative.
constexpr float MIN_MASS = 1e-7f;
constexpr float MAX_KINEMATIC_SPEED = 100.0f; // m/s; a kinematic body moved faster was teleported

// Boxes that share just a face, edge or corner count as touching.
bool Touch(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB)
{
    return minA.x <= maxB.x && maxA.x >= minB.x && minA.y <= maxB.y && maxA.y >= minB.y && minA.z <= maxB.z &&
           maxA.z >= minB.z;
}

// The turn from one orientation to the next as an angular velocity.
Vector3 AngularVelocityBetween(const Quaternion& from, const Quaternion& to, float dt)
{
    Quaternion delta = to * glm::inverse(from);
    // A quaternion and its negative are the same rotation. Choosing w >= 0 takes the turn of at
    // most 180 degrees.
    if (delta.w < 0.0f)
        delta = -delta;
    const Vector3 axis(delta.x, delta.y, delta.z);
    const float s = glm::length(axis);
    // For a tiny turn the vector part is about half the angle times the axis, so doubling it is
    // accurate and avoids dividing by a length near zero.
    if (s < 1e-7f)
        return axis * (2.0f / dt);
    // A quarter turn in 0.02 s has s and w both near 0.707, so the angle is 1.571 and the speed
    // about 78.5 rad/s.
    const float angle = 2.0f * std::atan2(s, delta.w);
    return axis * (angle / (s * dt));
}

// Multiplying the result by a vector v gives a scaled by dot(b, v). With a unit axis for both
// arguments it picks out the part of v along that axis.
glm::mat3 Outer(const Vector3& a, const Vector3& b)
{
    return glm::mat3(a * b.x, a * b.y, a * b.z);
}

} // namespace

BodySimulation::BodySimulation(ColliderIndex& colliders) : _colliders(colliders)
{
    _solver.Clear();
}

void BodySimulation::Clear()
{
    _bodies.clear();
    _free.clear();
    _order.clear();
    _sleepingCount = 0;
    _solver.Clear();
    _candidates.clear();
    _active.clear();
    _touchedBodies.clear();
    _lastContacts = 0;
    // Gravity goes back to its default too, so a reset undoes SetGravity.
    _gravity = Vector3(0.0f, -9.81f, 0.0f);
}

uint32_t BodySimulation::Add(Rigidbody& body)
{
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
        QV_ASSERT_MSG(!_bodies[slot].body, "a free body slot is still in use");
    } else {
        slot = static_cast<uint32_t>(_bodies.size());
        _bodies.emplace_back();
    }
    // The reference is taken after emplace_back, which may move the whole array.
    Record& rec = _bodies[slot];
    rec = Record{};
    rec.body = &body;
    rec.id = body.Id();
    rec.order = body.CreationIndex();
    rec.transform = &body.GetTransform();
    rec.position = rec.transform->Position();
    rec.rotation = rec.transform->Rotation();
    // Later steps compare this with the transform's version to notice that something else has
    // moved it.
    rec.writtenVersion = rec.transform->WorldVersion();
    rec.lastVelocity = body.velocity;
    rec.lastAngularVelocity = body.angularVelocity;
    // A reused slot can have a low number and a young body, so the place is found by creation
    // order and not by slot.
    const auto at = std::upper_bound(_order.begin(), _order.end(), rec.order,
                                     [this](uint64_t order, uint32_t b) { return order < _bodies[b].order; });
    _order.insert(at, slot);
    return slot;
}

void BodySimulation::Remove(uint32_t slot)
{
    Record& rec = Checked(slot);
    QV_ASSERT_MSG(rec.colliders.empty(), "a body leaves with colliders still attached");
    if (rec.sleeping)
        --_sleepingCount;
    std::erase(_order, slot);
    rec = Record{};
    _free.push_back(slot);
}

void BodySimulation::KindChanged(uint32_t slot)
{
    Record& rec = Checked(slot);
    const Rigidbody& body = *rec.body;
    // The pose is taken afresh so that a move made before the change of kind is not read as
    // kinematic velocity in the next step.
    rec.position = rec.transform->Position();
    rec.rotation = rec.transform->Rotation();
    rec.writtenVersion = rec.transform->WorldVersion();
    rec.kinematicVelocity = Vector3(0.0f);
    rec.kinematicAngularVelocity = Vector3(0.0f);
    rec.lastVelocity = body.velocity;
    rec.lastAngularVelocity = body.angularVelocity;
    Wake(rec);
}

void BodySimulation::Attach(uint32_t slot, int body)
{
    ColliderIndex::Record& rec = _colliders.At(slot);
    // Callers may attach again without checking; the lists and the record then stay as they are.
    if (rec.body == body)
        return;
    QV_ASSERT_MSG(body < 0 || (static_cast<size_t>(body) < _bodies.size() && _bodies[static_cast<size_t>(body)].body),
                  "a collider attached to a free body slot");
    // The record's body and the body's collider list mirror each other, so both sides change here
    // together.
    if (rec.body >= 0) {
        Record& old = Checked(static_cast<uint32_t>(rec.body));
        const size_t removed = std::erase(old.colliders, slot);
        QV_ASSERT_MSG(removed == 1, "a body did not list its collider");
    }
    rec.body = body;
    if (body >= 0) {
        std::vector<uint32_t>& list = _bodies[static_cast<size_t>(body)].colliders;
        // Kept in creation order, because contacts are generated in the order of this list.
        const auto at = std::upper_bound(list.begin(), list.end(), rec.order,
                                         [this](uint64_t order, uint32_t c) { return order < _colliders[c].order; });
        list.insert(at, slot);
        _colliders.Promote(slot);
    }
}

// Clearing the still time gives the body the full waiting period before it can sleep again. The
// body does not join a running step through this call; the caller has to add it to the active
// list.
void BodySimulation::Wake(Record& body)
{
    if (!body.sleeping)
        return;
    body.sleeping = false;
    body.stillTime = 0.0f;
    --_sleepingCount;
}

void BodySimulation::BodyBounds(const Record& body, Vector3& min, Vector3& max) const
{
    // Starting from an inverted infinite box lets the first collider set both corners. A body
    // without colliders becomes a point at its position. Trigger colliders count here as well.
    min = Vector3(INF);
    max = Vector3(-INF);
    for (uint32_t c : body.colliders) {
        min = glm::min(min, _colliders[c].min);
        max = glm::max(max, _colliders[c].max);
    }
    if (body.colliders.empty())
        min = max = body.position;
}

void BodySimulation::WakeNear(const Vector3& min, const Vector3& max)
{
    if (_sleepingCount == 0)
        return;
    for (uint32_t b : _order) {
        Record& body = _bodies[b];
        if (!body.sleeping)
            continue;
        Vector3 bmin;
        Vector3 bmax;
        BodyBounds(body, bmin, bmax);
        if (Touch(min - Vector3(WAKE_MARGIN), max + Vector3(WAKE_MARGIN), bmin, bmax))
            Wake(body);
    }
}

// Refreshes the pose of each body and lists the dynamic ones that are awake, in creation order.
// Kinematic bodies get their velocity here and stay off the list.
void BodySimulation::PrepareBodies(float dt, std::vector<uint32_t>& active)
{
    for (uint32_t b : _order) {
        Record& rec = _bodies[b];
        Rigidbody& body = *rec.body;
        Transform& t = *rec.transform;
        const bool moved = t.WorldVersion() != rec.writtenVersion;
        if (body.IsKinematic()) {
            // Moved by script: the step's displacement is its velocity when it pushes dynamic bodies.
            const Vector3 position = moved ? t.Position() : rec.position;
            const Quaternion rotation = moved ? t.Rotation() : rec.rotation;
            // A move of 0.1 m in a 0.02 s step gives 5 m/s and pushes what it meets. A move of 3 m
            // would give 150 m/s, above the limit, and counts as a teleport.
            rec.kinematicVelocity = (position - rec.position) / dt;
            rec.kinematicAngularVelocity = AngularVelocityBetween(rec.rotation, rotation, dt);
            if (glm::dot(rec.kinematicVelocity, rec.kinematicVelocity) > MAX_KINEMATIC_SPEED * MAX_KINEMATIC_SPEED) {
                // Put somewhere else (a reset, a wrap-around), not moving: it should not hit anything.
                rec.kinematicVelocity = Vector3(0.0f);
                rec.kinematicAngularVelocity = Vector3(0.0f);
            }
            rec.position = position;
            rec.rotation = rotation;
            rec.writtenVersion = t.WorldVersion();
            continue;
        }
        if (moved) {
            // Teleported by script: take the new pose, keep the velocity.
            rec.position = t.Position();
            rec.rotation = t.Rotation();
            rec.writtenVersion = t.WorldVersion();
        }
        if (rec.sleeping) {
            // Scripts can write the public velocity fields directly, without any call that would
            // wake the body. Comparing with the values stored when it fell asleep reveals that.
            const bool disturbed = moved || PhysicsWorld::HasPendingForces(body) || body.velocity != rec.lastVelocity ||
                                   body.angularVelocity != rec.lastAngularVelocity;
            if (!disturbed)
                continue;
            Wake(rec);
        }
        active.push_back(b);
    }
}

// Wakes the sleepers that awake bodies may reach in this step. A woken body is appended to the
// list that the outer loop is walking, so waking spreads through a pile at once: if A reaches B
// and B reaches C, all three are simulated.
void BodySimulation::WakeTouched(std::vector<uint32_t>& active, float dt)
{
    if (_sleepingCount == 0)
        return;
    for (size_t i = 0; i < active.size() && _sleepingCount > 0; ++i) {
        Vector3 min;
        Vector3 max;
        // This refers into the body array and not into active, so the push_back below cannot
        // invalidate it.
        const Record& mover = _bodies[active[i]];
        BodyBounds(mover, min, max);
        const Vector3 reach(WAKE_MARGIN + glm::length(mover.body->velocity) * dt);
        for (uint32_t b : _order) {
            Record& other = _bodies[b];
            if (!other.sleeping)
                continue;
            Vector3 omin;
            Vector3 omax;
            BodyBounds(other, omin, omax);
            if (Touch(min - reach, max + reach, omin, omax)) {
                Wake(other);
                active.push_back(b);
            }
        }
    }
    // Woken bodies were added at the end; sorting restores creation order for the solver.
    std::sort(active.begin(), active.end(),
              [this](uint32_t a, uint32_t b) { return _bodies[a].order < _bodies[b].order; });
}

// Splits the mass among the solid colliders by volume and sums their inertia about the common
// centre of mass, in the body's own axes. With mass 8, volumes of 3 and 1 get 6 and 2. It runs in
// each step for awake bodies, so edits to mass or shape need no separate notice.
void BodySimulation::UpdateMassProperties(Record& rec)
{
    const Rigidbody& body = *rec.body;
    const float mass = std::max(body.mass, MIN_MASS);
    rec.inverseMass = 1.0f / mass;
    const glm::mat3 rotation = glm::mat3_cast(rec.rotation);
    // For a rotation matrix the transpose is the inverse.
    const glm::mat3 toLocal = glm::transpose(rotation);
    float totalVolume = 0.0f;
    for (uint32_t c : rec.colliders)
        if (!_colliders[c].isTrigger)
            totalVolume += std::max(_colliders[c].shape.Volume(), 1e-9f);
    glm::mat3 inertia(0.0f);
    Vector3 center(0.0f);
    // The floor on each volume keeps the sum above zero if there is a solid collider at all, so
    // this is the case of none. The value is 0.4 · mass · 0.5².
    if (totalVolume <= 0.0f) {
        inertia = glm::mat3(0.1f * mass); // a ball of half a unit
    } else {
        for (uint32_t c : rec.colliders)
            if (!_colliders[c].isTrigger)
                center += toLocal * (_colliders[c].shape.center - rec.position) *
                          (std::max(_colliders[c].shape.Volume(), 1e-9f) / totalVolume);
        for (uint32_t c : rec.colliders) {
            const ColliderIndex::Record& col = _colliders[c];
            if (col.isTrigger)
                continue;
            const WorldShape& s = col.shape;
            const float m = mass * std::max(s.Volume(), 1e-9f) / totalVolume;
            glm::mat3 own(0.0f);
            switch (s.type) {
            case ShapeType::Box: {
                const Vector3 h2 = s.halfExtents * s.halfExtents;
                // These are the solid box moments written with half sizes: a unit cube of mass 6
                // gets 6 / 3 · (0.25 + 0.25) = 1 about each axis.
                const float moments[3] = {m / 3.0f * (h2.y + h2.z), m / 3.0f * (h2.x + h2.z), m / 3.0f * (h2.x + h2.y)};
                for (int k = 0; k < 3; ++k) {
                    const Vector3 axis = toLocal * s.axes[k];
                    // Summing each moment along its own axis gives the tensor of a box turned in
                    // any way within the body.
                    own += Outer(axis, axis) * moments[k];
                }
                break;
            }
            case ShapeType::Sphere:
                own = glm::mat3(0.4f * m * s.radius * s.radius);
                break;
            case ShapeType::Capsule: {
                const Vector3 segment = s.segmentB - s.segmentA;
                const float length = glm::length(segment);
                const float r2 = s.radius * s.radius;
                // An approximation: about its long axis the capsule counts as a solid ball, and
                // across it as a solid cylinder as long as the whole capsule.
                const float along = 0.4f * m * r2;
                // With its end points together the capsule is a sphere and has no axis to
                // normalise.
                if (length < 1e-6f) {
                    own = glm::mat3(along);
                    break;
                }
                const float full = length + 2.0f * s.radius;
                const float across = m * (full * full / 12.0f + r2 / 4.0f);
                const Vector3 axis = toLocal * (segment / length);
                own = glm::mat3(across) + Outer(axis, axis) * (along - across);
                break;
            }
            }
            const Vector3 d = toLocal * (s.center - rec.position) - center;
            // The parallel axis rule moves each shape's inertia from its own centre to the body's:
            // mass 2 at (3,0,0) adds nothing about x and 18 about y and z.
            inertia += own + (glm::mat3(glm::dot(d, d)) - Outer(d, d)) * m;
        }
    }
    rec.centerOfMassLocal = center;
    // Degenerate shapes (flat boxes, points) still get a little inertia so the inverse exists.
    inertia += glm::mat3(1e-6f * mass);
    rec.inverseInertiaLocal = glm::inverse(inertia);
}

void BodySimulation::IntegrateVelocity(Record& rec, float dt)
{
    Rigidbody& body = *rec.body;
    const float mass = std::max(body.mass, MIN_MASS);
    Vector3 f[4];
    Vector3 tq[4];
    PhysicsWorld::TakePendingForces(body, f, tq);
    constexpr int FORCE = static_cast<int>(ForceMode::Force);
    constexpr int ACCELERATION = static_cast<int>(ForceMode::Acceleration);
    constexpr int IMPULSE = static_cast<int>(ForceMode::Impulse);
    constexpr int VELOCITY_CHANGE = static_cast<int>(ForceMode::VelocityChange);
    // With mass 2, dt 0.02 and an argument of 10, the modes add 0.1 as Force, 0.2 as Acceleration,
    // 5 as Impulse and 10 as VelocityChange.
    Vector3 dv = f[FORCE] * (dt / mass) + f[ACCELERATION] * dt + f[IMPULSE] / mass + f[VELOCITY_CHANGE];
    if (body.useGravity)
        dv += _gravity * dt;
    body.velocity += dv;
    // Torques were already taken above, so those sent to a frozen body are lost and not saved for
    // when it is released.
    if (body.freezeRotation) {
        body.angularVelocity = Vector3(0.0f);
    } else {
        const glm::mat3 rotation = glm::mat3_cast(rec.rotation);
        // Turns the inverse inertia from the body's axes into world axes, where torque and angular
        // velocity are given.
        const glm::mat3 inverseInertia = rotation * rec.inverseInertiaLocal * glm::transpose(rotation);
        body.angularVelocity +=
            inverseInertia * (tq[FORCE] * dt + tq[IMPULSE]) + tq[ACCELERATION] * dt + tq[VELOCITY_CHANGE];
    }
    // Dividing by 1 + drag · dt slows the body without reversing it, however large the drag: drag
    // 100 with dt 0.02 leaves a third of the speed.
    body.velocity *= 1.0f / (1.0f + std::max(body.drag, 0.0f) * dt);
    body.angularVelocity *= 1.0f / (1.0f + std::max(body.angularDrag, 0.0f) * dt);
}

// Gives the awake bodies to the solver, finds the solid colliders each may meet within the step,
// adds their contact points and solves. Resulting velocities stay in the solver until Integrate
// reads them.
void BodySimulation::FindContacts(const std::vector<uint32_t>& active, float dt)
{
    _solver.Clear();
    _touchedBodies.clear();
    // Enters a body into the solver at its first use and returns the same index afterwards, so all
    // its contacts act on one solver body.
    auto solverBody = [&](Record& rec) {
        if (rec.solverIndex >= 0)
            return rec.solverIndex;
        ContactSolver::Body s;
        const glm::mat3 rotation = glm::mat3_cast(rec.rotation);
        s.centerOfMass = rec.position + rotation * rec.centerOfMassLocal;
        if (rec.body->IsKinematic()) {
            s.velocity = rec.kinematicVelocity;
            s.angularVelocity = rec.kinematicAngularVelocity;
            // The kinematic velocity was measured at the transform's position, so the spin has to
            // be taken about that point too.
            s.centerOfMass = rec.position;
        } else {
            s.velocity = rec.body->velocity;
            s.angularVelocity = rec.body->angularVelocity;
            s.inverseMass = rec.inverseMass;
            if (!rec.body->freezeRotation)
                s.inverseInertia = rotation * rec.inverseInertiaLocal * glm::transpose(rotation);
        }
        rec.solverIndex = _solver.AddBody(s);
        // The slot is recovered from the record's place in the array. The list lets Integrate
        // reset the index of kinematic bodies as well, which are not in active.
        _touchedBodies.push_back(static_cast<uint32_t>(&rec - _bodies.data()));
        return rec.solverIndex;
    };
    auto reachOf = [&](const Record& rec) {
        // How far a point of the body may travel in this step.
        Vector3 min;
        Vector3 max;
        BodyBounds(rec, min, max);
        // Half the box diagonal bounds the distance that spin acts on. At 3 m/s and 2 rad/s with
        // radius 0.5, a step of 0.02 s gives a reach of 0.08.
        const float radius = glm::length(max - min) * 0.5f;
        if (rec.body->IsKinematic())
            return (glm::length(rec.kinematicVelocity) + glm::length(rec.kinematicAngularVelocity) * radius) * dt;
        return (glm::length(rec.body->velocity) + glm::length(rec.body->angularVelocity) * radius) * dt;
    };
    // Bodies without contacts are entered too, since Integrate reads every active body's result
    // from the solver.
    for (uint32_t b : active)
        solverBody(_bodies[b]);
    // The other body of a pair may come closer during the step too: look as far as the fastest one can.
    // Kinematic bodies have already moved, so they are found where they are.
    float otherReach = 0.0f;
    for (uint32_t b : active)
        otherReach = std::max(otherReach, reachOf(_bodies[b]));

    ContactPoint points[ContactGenerator::MAX_POINTS];
    for (uint32_t b : active) {
        Record& rec = _bodies[b];
        const float reach = reachOf(rec);
        for (uint32_t slot : rec.colliders) {
            const ColliderIndex::Record& col = _colliders[slot];
            if (col.isTrigger)
                continue;
            const Vector3 grow(reach + CONTACT_MARGIN + otherReach);
            _colliders.Collect(col.min - grow, col.max + grow, _candidates, [&](uint32_t c) {
                const ColliderIndex::Record& other = _colliders[c];
                // Triggers never push, and colliders of one body must not push each other apart.
                if (other.isTrigger || other.body == col.body)
                    return false;
                if (other.body >= 0) {
                    const Record& otherBody = _bodies[static_cast<size_t>(other.body)];
                    // A pair of awake dynamic bodies is handled once, from the older body.
                    if (!otherBody.body->IsKinematic() && !otherBody.sleeping && otherBody.order < rec.order)
                        return false;
                }
                return true;
            });
            for (uint32_t c : _candidates) {
                const ColliderIndex::Record& other = _colliders[c];
                // A collider with no body, or one whose body is still asleep, acts as an immovable
                // obstacle in this step.
                int otherIndex = ContactSolver::STATIC_BODY;
                float margin = CONTACT_MARGIN + reach;
                if (other.body >= 0) {
                    Record& otherBody = _bodies[static_cast<size_t>(other.body)];
                    if (otherBody.body->IsKinematic() || !otherBody.sleeping) {
                        otherIndex = solverBody(otherBody);
                        margin += reachOf(otherBody);
                    }
                }
                // The search box allowed for the fastest active body; this margin uses the reach
                // of the actual partner, so it can drop pairs before the costlier shape test.
                const Vector3 gap(margin);
                if (!Touch(col.min - gap, col.max + gap, other.min, other.max))
                    continue;
                const int count = ContactGenerator::Collide(col.shape, other.shape, margin, points);
                for (int i = 0; i < count; ++i)
                    _solver.AddContact(rec.solverIndex, otherIndex, points[i]);
            }
        }
    }
    _lastContacts = _solver.ContactCount();
    _solver.Solve(dt);
}

// Takes the solved velocities, moves each body, writes its pose out and then decides whether it
// falls asleep.
void BodySimulation::Integrate(const std::vector<uint32_t>& active, float dt)
{
    for (uint32_t b : active) {
        Record& rec = _bodies[b];
        Rigidbody& body = *rec.body;
        const ContactSolver::Body& s = _solver.GetBody(rec.solverIndex);
        body.velocity = s.velocity;
        body.angularVelocity = body.freezeRotation ? Vector3(0.0f) : s.angularVelocity;
        // A body turns about its centre of mass, so that point is moved first and the position is
        // worked back from it with the new rotation.
        Vector3 center = rec.position + rec.rotation * rec.centerOfMassLocal;
        // The pseudo velocities shift the pose but are not copied to the body, so their push does
        // not remain as speed in later steps.
        center += (s.velocity + s.pseudoVelocity) * dt;
        if (!body.freezeRotation) {
            const Vector3 w = s.angularVelocity + s.pseudoAngularVelocity;
            const Quaternion spin(0.0f, w.x, w.y, w.z);
            Quaternion q = rec.rotation;
            // A first-order step of the rotation, which slightly lengthens the quaternion; hence
            // the normalising below.
            q = q + (spin * q) * (0.5f * dt);
            rec.rotation = glm::normalize(q);
        }
        rec.position = center - rec.rotation * rec.centerOfMassLocal;
        rec.transform->SetPositionAndRotation(rec.position, rec.rotation);
        // Read after the write above. An older version would make the next step take this move for
        // a script's and wake a body that has just gone to sleep.
        rec.writtenVersion = rec.transform->WorldVersion();
        // The index keeps its own copy of shapes and bounds, which must follow the new pose.
        for (uint32_t c : rec.colliders)
            _colliders.Refresh(c, true);

        const bool slow =
            glm::dot(body.velocity, body.velocity) < SLEEP_LINEAR_SPEED * SLEEP_LINEAR_SPEED &&
            glm::dot(body.angularVelocity, body.angularVelocity) < SLEEP_ANGULAR_SPEED * SLEEP_ANGULAR_SPEED;
        // One fast step starts the count again. At 0.02 s per step a body sleeps after about 25
        // slow steps in a row.
        rec.stillTime = slow ? rec.stillTime + dt : 0.0f;
        if (rec.stillTime >= SLEEP_TIME) {
            rec.sleeping = true;
            ++_sleepingCount;
            body.velocity = Vector3(0.0f);
            body.angularVelocity = Vector3(0.0f);
        }
        // Stored after the zeroing above, so a body put to sleep matches these values until
        // something changes its velocity.
        rec.lastVelocity = body.velocity;
        rec.lastAngularVelocity = body.angularVelocity;
    }
    // Indices hold for one solve; a leftover one would make the next step skip entering the body
    // into the solver.
    for (uint32_t b : _touchedBodies)
        _bodies[b].solverIndex = -1;
    _touchedBodies.clear();
}

void BodySimulation::Step(float dt)
{
    _active.clear();
    PrepareBodies(dt, _active);
    _lastContacts = 0;
    // Kinematic poses have been recorded by now, so leaving early does not add this step's
    // movement to the next one's velocity.
    if (_active.empty())
        return;
    // Waking comes first, so that woken bodies also get mass properties, which the torque and
    // contact steps below read.
    WakeTouched(_active, dt);
    for (uint32_t b : _active) {
        UpdateMassProperties(_bodies[b]);
        IntegrateVelocity(_bodies[b], dt);
    }
    FindContacts(_active, dt);
    Integrate(_active, dt);
}

} // namespace Engine
