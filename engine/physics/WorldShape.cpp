/*
 * Builds world-space boxes, spheres and capsules and computes their bounds and volume. Each
 * factory fills only the fields its type uses and leaves the rest at their defaults, so type has
 * to be checked before the others are read.
 */
#include "engine/physics/WorldShape.h"

#include <glm/geometric.hpp>

namespace Engine {

WorldShape WorldShape::Box(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents)
{
    WorldShape s;
    s.type = ShapeType::Box;
    s.center = center;
    // These are unit axes only if the rotation is normalised, which ComputeAabb relies on.
    s.axes[0] = rotation * Vector3(1, 0, 0);
    s.axes[1] = rotation * Vector3(0, 1, 0);
    s.axes[2] = rotation * Vector3(0, 0, 1);
    s.halfExtents = halfExtents;
    return s;
}

WorldShape WorldShape::Sphere(const Vector3& center, float radius)
{
    WorldShape s;
    s.type = ShapeType::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

WorldShape WorldShape::Capsule(const Vector3& a, const Vector3& b, float radius)
{
    WorldShape s;
    s.type = ShapeType::Capsule;
    s.center = (a + b) * 0.5f;
    s.segmentA = a;
    s.segmentB = b;
    s.radius = radius;
    return s;
}

void WorldShape::ComputeAabb(Vector3& min, Vector3& max) const
{
    switch (type) {
    case ShapeType::Box: {
        // Adds up how far each box axis reaches along each world axis. Half sizes (2, 1, 1) turned
        // 45 degrees about y reach 0.707·2 + 0.707·1 ≈ 2.12 along x.
        const Vector3 e = glm::abs(axes[0]) * halfExtents.x + glm::abs(axes[1]) * halfExtents.y +
                          glm::abs(axes[2]) * halfExtents.z;
        min = center - e;
        max = center + e;
        break;
    }
    case ShapeType::Sphere:
        min = center - Vector3(radius);
        max = center + Vector3(radius);
        break;
    case ShapeType::Capsule:
        min = glm::min(segmentA, segmentB) - Vector3(radius);
        max = glm::max(segmentA, segmentB) + Vector3(radius);
        break;
    }
}

float WorldShape::Volume() const
{
    switch (type) {
    case ShapeType::Box: return 8.0f * halfExtents.x * halfExtents.y * halfExtents.z;
    case ShapeType::Sphere: return 4.0f / 3.0f * Math::PI * radius * radius * radius;
    case ShapeType::Capsule:
        // A cylinder plus two half spheres: radius 1 and a segment of length 2 give π·(2 + 4/3) ≈
        // 10.47. With both end points equal, the sphere's volume remains.
        return Math::PI * radius * radius * (glm::length(segmentB - segmentA) + 4.0f / 3.0f * radius);
    }
    return 0.0f;
}

} // namespace Engine
