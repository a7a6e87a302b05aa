#pragma once

#include "engine/base/Math.h"
#include "engine/physics/WorldShape.h"

namespace Engine {

/// Exact tests between placed shapes, rays and spheres. Directions are unit length; touching counts as
/// overlapping (within TOUCH_TOLERANCE); a ray or a swept sphere that starts inside a shape does not hit it.
class Geometry {
public:
    static constexpr float TOUCH_TOLERANCE = 1e-5f;

    /// First entry of the ray into the shape within [0, maxDistance].
    static bool Raycast(const WorldShape& shape, const Vector3& origin, const Vector3& direction, float maxDistance,
                        float& distance, Vector3& normal);
    /// First touch of a sphere moving along the ray; `point` lies on the shape's surface.
    static bool SphereCast(const WorldShape& shape, const Vector3& origin, float radius, const Vector3& direction,
                           float maxDistance, float& distance, Vector3& normal, Vector3& point);
    /// The nearest point of the shape; the point itself when it lies inside.
    static Vector3 ClosestPoint(const WorldShape& shape, const Vector3& point);
    /// Strictly inside (points on the surface are not).
    static bool ContainsPoint(const WorldShape& shape, const Vector3& point);
    static bool OverlapsSphere(const WorldShape& shape, const Vector3& center, float radius);
    static bool Overlaps(const WorldShape& a, const WorldShape& b);

    static Vector3 ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& point, float& t);
    static void ClosestPointsOfSegments(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2,
                                        Vector3& onFirst, Vector3& onSecond);
    /// Squared distance between a segment and a box (0 when they cross), with the two nearest points.
    static float SegmentBoxDistanceSquared(const Vector3& a, const Vector3& b, const WorldShape& box,
                                           Vector3& onSegment, Vector3& onBox);
    static bool BoxesOverlap(const WorldShape& a, const WorldShape& b, float tolerance);
    /// Whether a capsule (segment and radius) touches a box, without searching for the nearest points.
    static bool CapsuleOverlapsBox(const Vector3& a, const Vector3& b, float radius, const WorldShape& box);

    static bool RaySphere(const Vector3& origin, const Vector3& direction, const Vector3& center, float radius,
                          float maxDistance, float& distance);
    static bool RayCapsule(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
                           float radius, float maxDistance, float& distance);
    static bool RayBox(const Vector3& origin, const Vector3& direction, const Vector3& center, const Vector3* axes,
                       const Vector3& halfExtents, float maxDistance, float& distance, Vector3& normal);
};

} // namespace Engine
