#pragma once

#include "engine/base/Math.h"
#include "engine/physics/detail/ContactGenerator.h"

#include <glm/mat3x3.hpp>
#include <vector>

namespace Engine {

/// Sequential impulses over the contacts of one step: non-penetration and Coulomb friction on the velocities,
/// then restitution for the contacts that took a fast impact (also those still a little apart, which would
/// otherwise absorb the bounce), then a separate pass that pushes overlapping bodies apart without adding
/// speed to them (split impulses), so resting pieces stay at rest.
class ContactSolver {
public:
    struct Body {
        Vector3 velocity{0.0f};
        Vector3 angularVelocity{0.0f};
        Vector3 pseudoVelocity{0.0f};
        Vector3 pseudoAngularVelocity{0.0f};
        Vector3 centerOfMass{0.0f};
        glm::mat3 inverseInertia{0.0f}; // world axes
        float inverseMass = 0.0f;       // 0: static or kinematic, moves with its given velocity
    };

    static constexpr int STATIC_BODY = 0;

    float friction = 0.6f;
    float restitution = 0.2f;
    float bounceThreshold = 1.0f;   // impacts slower than this (m/s) do not bounce
    float penetrationSlop = 0.005f; // overlap left alone, so contacts persist from step to step
    float correctionRate = 0.4f;    // share of the overlap removed per step
    float maxCorrectionSpeed = 5.0f;
    int velocityIterations = 8;
    int positionIterations = 4;

    /// Forgets bodies and contacts; the static body (index 0) is always there.
    void Clear();
    int AddBody(const Body& body);
    Body& GetBody(int index) { return _bodies[static_cast<size_t>(index)]; }
    /// `contact.normal` points from b towards a.
    void AddContact(int a, int b, const ContactPoint& contact);
    void Solve(float dt);
    size_t ContactCount() const { return _constraints.size(); }

private:
    // One direction of a contact with what the iterations need precomputed: r × axis for each body, the
    // angular response to a unit impulse, and the effective mass.
    struct Axis {
        Vector3 direction;
        Vector3 crossA;
        Vector3 crossB;
        Vector3 turnA;
        Vector3 turnB;
        float mass;
    };
    struct Constraint {
        int a;
        int b;
        Axis normal;
        Axis tangent1;
        Axis tangent2;
        float separation;
        float approachSpeed; // normal speed before solving; negative when closing
        float normalImpulse;
        float tangentImpulse1;
        float tangentImpulse2;
        float pseudoImpulse;
    };

    Axis MakeAxis(const Body& a, const Body& b, const Vector3& rA, const Vector3& rB, const Vector3& direction) const;
    static float Speed(const Axis& axis, const Body& a, const Body& b);
    static float PseudoSpeed(const Axis& axis, const Body& a, const Body& b);
    static void Push(const Axis& axis, Body& a, Body& b, float impulse);
    static void PushPseudo(const Axis& axis, Body& a, Body& b, float impulse);

    std::vector<Body> _bodies;
    std::vector<Constraint> _constraints;
};

} // namespace Engine
