/*
 * Changes body velocities so that contacts stop closing, resist sliding and bounce, and works out
 * separate velocities that undo overlap. A step runs Clear, AddBody, AddContact, Solve, and the
 * results are then read through GetBody. AddContact takes lever arms and approach speed from the
 * bodies as they are at that moment, so their velocities must be set before it is called. The
 * running impulse totals live in each constraint and carry over between the iterations of a pass.
 */
#include "engine/physics/detail/ContactSolver.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace Engine {

// Puts a default body with zero inverse mass at index 0, so the first AddBody returns 1. A newly
// built solver has an empty list, so this must run before a contact can refer to STATIC_BODY.
void ContactSolver::Clear()
{
    _bodies.clear();
    _constraints.clear();
    _bodies.push_back(Body{});
}

int ContactSolver::AddBody(const Body& body)
{
    _bodies.push_back(body);
    return static_cast<int>(_bodies.size() - 1);
}

ContactSolver::Axis ContactSolver::MakeAxis(const Body& a, const Body& b, const Vector3& rA, const Vector3& rB,
                                            const Vector3& direction) const
{
    Axis axis;
    axis.direction = direction;
    axis.crossA = glm::cross(rA, direction);
    axis.crossB = glm::cross(rB, direction);
    axis.turnA = a.inverseInertia * axis.crossA;
    axis.turnB = b.inverseInertia * axis.crossB;
    // k is the change in relative speed along the axis per unit of impulse, turning included. With
    // inverse masses 0.5 and 0 and no lever arm, k is 0.5 and the effective mass 2. Two immovable
    // bodies give k = 0, and a mass of 0 then makes their impulses zero instead of dividing by
    // zero.
    const float k = a.inverseMass + b.inverseMass + glm::dot(axis.crossA, axis.turnA) + glm::dot(axis.crossB, axis.turnB);
    axis.mass = k > 1e-12f ? 1.0f / k : 0.0f;
    return axis;
}

// (ω × r)·u = ω·(r × u): the speed of the contact point of a relative to b along the axis.
float ContactSolver::Speed(const Axis& axis, const Body& a, const Body& b)
{
    return glm::dot(a.velocity - b.velocity, axis.direction) + glm::dot(a.angularVelocity, axis.crossA) -
           glm::dot(b.angularVelocity, axis.crossB);
}

float ContactSolver::PseudoSpeed(const Axis& axis, const Body& a, const Body& b)
{
    return glm::dot(a.pseudoVelocity - b.pseudoVelocity, axis.direction) +
           glm::dot(a.pseudoAngularVelocity, axis.crossA) - glm::dot(b.pseudoAngularVelocity, axis.crossB);
}

// Static and kinematic bodies have no inverse mass or inertia, so they keep their velocity.
void ContactSolver::Push(const Axis& axis, Body& a, Body& b, float impulse)
{
    a.velocity += axis.direction * (impulse * a.inverseMass);
    a.angularVelocity += axis.turnA * impulse;
    b.velocity -= axis.direction * (impulse * b.inverseMass);
    b.angularVelocity -= axis.turnB * impulse;
}

// Mirrors Push on the pseudo velocities, which keeps the overlap correction out of the real
// motion.
void ContactSolver::PushPseudo(const Axis& axis, Body& a, Body& b, float impulse)
{
    a.pseudoVelocity += axis.direction * (impulse * a.inverseMass);
    a.pseudoAngularVelocity += axis.turnA * impulse;
    b.pseudoVelocity -= axis.direction * (impulse * b.inverseMass);
    b.pseudoAngularVelocity -= axis.turnB * impulse;
}

void ContactSolver::AddContact(int a, int b, const ContactPoint& contact)
{
    // Value initialization zeroes the impulse totals, so each contact starts from no impulse.
    Constraint c{};
    c.a = a;
    c.b = b;
    const Body& ba = _bodies[static_cast<size_t>(a)];
    const Body& bb = _bodies[static_cast<size_t>(b)];
    const Vector3 rA = contact.point - ba.centerOfMass;
    const Vector3 rB = contact.point - bb.centerOfMass;
    const Vector3& n = contact.normal;
    const Vector3 relative = ba.velocity + glm::cross(ba.angularVelocity, rA) - bb.velocity - glm::cross(bb.angularVelocity, rB);
    const float normalSpeed = glm::dot(relative, n);
    // Friction acts along the sliding direction when there is one.
    const Vector3 slide = relative - n * normalSpeed;
    Vector3 t1;
    // Below a sliding speed of 0.001 the direction is mostly noise, so any perpendicular to the
    // normal serves. Switching to the y axis once |n.x| reaches 0.57 keeps the cross product well
    // away from zero length.
    if (glm::dot(slide, slide) > 1e-6f)
        t1 = glm::normalize(slide);
    else
        t1 = std::fabs(n.x) < 0.57f ? glm::normalize(glm::cross(n, Vector3(1, 0, 0)))
                                    : glm::normalize(glm::cross(n, Vector3(0, 1, 0)));
    c.normal = MakeAxis(ba, bb, rA, rB, n);
    c.tangent1 = MakeAxis(ba, bb, rA, rB, t1);
    c.tangent2 = MakeAxis(ba, bb, rA, rB, glm::cross(n, t1));
    c.separation = contact.separation;
    c.approachSpeed = normalSpeed;
    _constraints.push_back(c);
}

void ContactSolver::Solve(float dt)
{
    if (_constraints.empty() || dt <= 0.0f)
        return;
    const float invDt = 1.0f / dt;
    for (int iteration = 0; iteration < velocityIterations; ++iteration) {
        for (Constraint& c : _constraints) {
            Body& a = _bodies[static_cast<size_t>(c.a)];
            Body& b = _bodies[static_cast<size_t>(c.b)];
            // Friction, bounded by what the normal impulse holds.
            const float limit = friction * c.normalImpulse;
            // The clamp applies to the running total and only the difference is pushed, so a later
            // iteration can take back an earlier impulse. With a limit of 4, a total of 3 and a
            // wanted total of 5, next is 4 and the push is 1. In the first iteration the limit is
            // still 0, so friction starts to act in the second.
            float next = std::clamp(c.tangentImpulse1 - Speed(c.tangent1, a, b) * c.tangent1.mass, -limit, limit);
            Push(c.tangent1, a, b, next - c.tangentImpulse1);
            c.tangentImpulse1 = next;
            next = std::clamp(c.tangentImpulse2 - Speed(c.tangent2, a, b) * c.tangent2.mass, -limit, limit);
            Push(c.tangent2, a, b, next - c.tangentImpulse2);
            c.tangentImpulse2 = next;
            // A gap may close during this step but no further (speculative contact); touching points may
            // only separate.
            const float target = c.separation > 0.0f ? -c.separation * invDt : 0.0f;
            // With a gap of 0.02 and dt of 0.01 the target is -2: closing at 1 needs no impulse,
            // while closing at 5 is slowed towards 2. The floor of zero on the total keeps
            // contacts from pulling bodies together.
            next = std::max(c.normalImpulse + (target - Speed(c.normal, a, b)) * c.normal.mass, 0.0f);
            Push(c.normal, a, b, next - c.normalImpulse);
            c.normalImpulse = next;
        }
    }
    for (Constraint& c : _constraints) {
        if (c.approachSpeed > -bounceThreshold || c.normalImpulse <= 0.0f)
            continue;
        Body& a = _bodies[static_cast<size_t>(c.a)];
        Body& b = _bodies[static_cast<size_t>(c.b)];
        // Uses the speed recorded before solving, since the passes above have already removed it.
        // An approach speed of -4 with restitution 0.2 gives a target of 0.8 apart.
        const float target = -restitution * c.approachSpeed;
        const float next = std::max(c.normalImpulse + (target - Speed(c.normal, a, b)) * c.normal.mass, 0.0f);
        Push(c.normal, a, b, next - c.normalImpulse);
        c.normalImpulse = next;
    }
    for (int iteration = 0; iteration < positionIterations; ++iteration) {
        for (Constraint& c : _constraints) {
            if (c.separation >= -penetrationSlop)
                continue;
            Body& a = _bodies[static_cast<size_t>(c.a)];
            Body& b = _bodies[static_cast<size_t>(c.b)];
            // With an overlap of 0.025, slop 0.005, rate 0.4 and dt 0.01 the target is 0.4 * 0.02
            // * 100 = 0.8. The cap keeps deep overlaps from flinging bodies apart.
            const float target =
                std::min(correctionRate * (-c.separation - penetrationSlop) * invDt, maxCorrectionSpeed);
            const float next =
                std::max(c.pseudoImpulse + (target - PseudoSpeed(c.normal, a, b)) * c.normal.mass, 0.0f);
            PushPseudo(c.normal, a, b, next - c.pseudoImpulse);
            c.pseudoImpulse = next;
        }
    }
}

} // namespace Engine
