#pragma once

#include "engine/base/Math.h"
#include "engine/physics/WorldShape.h"

namespace Engine {

/// One point of contact between two shapes. The normal points from the second shape towards the first;
/// a negative separation is a penetration depth.
struct ContactPoint {
    Vector3 point{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float separation = 0.0f;
};

/// Builds contact manifolds between two placed shapes, including points that are still apart by up to
/// `margin` (the solver uses those to stop fast pieces before they pass through).
class ContactGenerator {
public:
    static constexpr int MAX_POINTS = 4;

    /// Writes up to MAX_POINTS contacts to `out` and returns how many.
    static int Collide(const WorldShape& a, const WorldShape& b, float margin, ContactPoint* out);

private:
    static int SphereSphere(const Vector3& ca, float ra, const Vector3& cb, float rb, float margin, ContactPoint* out);
    static int SphereBox(const Vector3& c, float r, const WorldShape& box, float margin, ContactPoint* out);
    static int CapsuleCapsule(const WorldShape& a, const WorldShape& b, float margin, ContactPoint* out);
    static int CapsuleBox(const WorldShape& capsule, const WorldShape& box, float margin, ContactPoint* out);
    static int BoxBox(const WorldShape& a, const WorldShape& b, float margin, ContactPoint* out);
    static int Flip(int count, ContactPoint* out);
};

} // namespace Engine
