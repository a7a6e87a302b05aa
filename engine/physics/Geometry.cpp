/*
 * Answers ray, sweep, closest-point and overlap queries on spheres, capsules and oriented boxes.
 * The public queries pick a routine by shape type, and most of them reduce to closest points on
 * segments or to clipping against a box's slabs in its own axes. A moving sphere is handled as a
 * ray against the shape grown by the sphere's radius. Nothing is stored between calls; results
 * come back through reference parameters, which a cast fills meaningfully only when it returns
 * true. Ray directions must have unit length and box axes must be orthonormal, because the
 * formulas leave out the divisions that other lengths would need.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace Engine {

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

// Whether the segment p + (q - p)·t, t in [0, 1], meets the box |x_i| <= e_i (local coordinates).
bool SegmentMeetsLocalBox(const Vector3& p, const Vector3& q, const Vector3& e)
{
    // [t0, t1] is the part of the segment inside all slabs handled so far. From x = -3 to x = 1
    // with e = 1, the x slab leaves [0.5, 1]. A single shared value still counts as meeting.
    float t0 = 0.0f;
    float t1 = 1.0f;
    const Vector3 d = q - p;
    for (int i = 0; i < 3; ++i) {
        // Along an axis with no movement the segment is inside the slab for its whole length or
        // not at all, so the position decides and the division is avoided.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(p[i]) > e[i])
                return false;
            continue;
        }
        float tLow = (-e[i] - p[i]) / d[i];
        float tHigh = (e[i] - p[i]) / d[i];
        // A segment running towards the negative side meets the high face first, so the two values
        // are put in order.
        if (tLow > tHigh)
            std::swap(tLow, tHigh);
        t0 = std::max(t0, tLow);
        t1 = std::min(t1, tHigh);
        if (t0 > t1)
            return false;
    }
    return true;
}

float DistanceSquaredToSegment(const Vector3& a, const Vector3& b, const Vector3& p)
{
    float t;
    const Vector3 q = Geometry::ClosestPointOnSegment(a, b, p, t);
    const Vector3 d = p - q;
    return glm::dot(d, d);
}

// Normalizes v, or returns the fallback as it is when v is shorter than about 1e-10 and has no
// usable direction. The fallback is not normalized, so callers must pass a unit vector.
Vector3 SafeNormal(const Vector3& v, const Vector3& fallback)
{
    const float len2 = glm::dot(v, v);
    return len2 > 1e-20f ? v / std::sqrt(len2) : fallback;
}

} // namespace

Vector3 Geometry::ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& point, float& t)
{
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Projects the point on the line and clamps to the ends: on a segment from x = 0 to x = 4, a
    // point at x = 6 gives 24 / 16 = 1.5, clamped to 1. A segment without length yields a and t =
    // 0.
    t = len2 > 1e-20f ? Math::Clamp01(glm::dot(point - a, ab) / len2) : 0.0f;
    return a + ab * t;
}

// Minimizes the distance between p1 + d1·s and p2 + d2·t with both parameters held in [0, 1].
// Segments that have shrunk to points are split off first, since a and e are used as divisors.
void Geometry::ClosestPointsOfSegments(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2,
                                       Vector3& onFirst, Vector3& onSecond)
{
    const Vector3 d1 = q1 - p1;
    const Vector3 d2 = q2 - p2;
    const Vector3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    constexpr float EPS = 1e-12f;
    if (a <= EPS && e <= EPS) {
        // Both degenerate to points.
    } else if (a <= EPS) {
        t = Math::Clamp01(f / e);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= EPS) {
            s = Math::Clamp01(-c / a);
        } else {
            const float b = glm::dot(d1, d2);
            // This equals a·e times the squared sine of the angle between the segments. It is
            // compared with a·e, so the parallel test does not depend on their lengths.
            const float denom = a * e - b * b;
            // Parallel segments: any s works; take the start and let t follow.
            s = denom > EPS * a * e ? Math::Clamp01((b * f - c * e) / denom) : 0.0f;
            // The best t for the chosen s. If it falls outside [0, 1] it is moved to the nearer
            // end and s is solved again for that end; clamping t alone would leave s belonging to
            // a point beyond the segment.
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = Math::Clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Math::Clamp01((b - c) / a);
            }
        }
    }
    onFirst = p1 + d1 * s;
    onSecond = p2 + d2 * t;
}

// Finds where a ray enters a sphere, with distances measured from the origin along the unit
// direction. Starting exactly on the surface and heading inwards is a hit at distance 0.
bool Geometry::RaySphere(const Vector3& origin, const Vector3& direction, const Vector3& center, float radius,
                         float maxDistance, float& distance)
{
    const Vector3 m = origin - center;
    const float c = glm::dot(m, m) - radius * radius;
    if (c < 0.0f)
        return false; // starts inside
    const float b = glm::dot(m, direction);
    if (b > 0.0f)
        return false; // outside and moving away
    // From the distance of the ray's closest point rather than b² - c, which loses the digits at grazing hits.
    const Vector3 l = m - direction * b;
    // Squared half length of the chord that the ray cuts through the sphere. From 5 away, aimed at
    // the center of a sphere of radius 1, b is -5 and disc is 1, so the entry is at 4.
    const float disc = radius * radius - glm::dot(l, l);
    if (disc < 0.0f)
        return false;
    // Rounding can push a start on the surface slightly below zero, hence the lower bound.
    const float t = std::max(-b - std::sqrt(disc), 0.0f);
    if (t > maxDistance)
        return false;
    distance = t;
    return true;
}

bool Geometry::RayCapsule(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
                          float radius, float maxDistance, float& distance)
{
    // Tests the whole capsule at once. The sphere tests below refuse only starts inside their own
    // sphere, so a start in the middle of the capsule could otherwise be reported as a hit on an
    // end.
    if (DistanceSquaredToSegment(a, b, origin) < radius * radius)
        return false;
    const Vector3 ba = b - a;
    const float baba = glm::dot(ba, ba);
    float best = INF;
    if (baba > 1e-12f) {
        // The side of the cylinder around the segment; the ends are covered by the two spheres.
        const Vector3 oa = origin - a;
        const float bard = glm::dot(ba, direction);
        const float baoa = glm::dot(ba, oa);
        const float rdoa = glm::dot(direction, oa);
        const float oaoa = glm::dot(oa, oa);
        // Coefficients of qa·t² + 2·qb·t + qc = 0 for the infinite cylinder, all multiplied by
        // baba to avoid dividing by the squared length.
        const float qa = baba - bard * bard;
        const float qb = baba * rdoa - baoa * bard;
        const float qc = baba * oaoa - baoa * baoa - radius * radius * baba;
        // qa / baba is the squared sine of the angle between ray and capsule axis. Near zero the
        // ray runs along the side, and only the end spheres can be entered.
        if (qa > 1e-9f * baba) {
            const float h = qb * qb - qa * qc;
            if (h >= 0.0f) {
                // Only the smaller root, the entry, is wanted. If it lies behind the origin, the
                // ray starts within the infinite cylinder but beyond an end, and a sphere gives
                // the hit.
                const float t = (-qb - std::sqrt(h)) / qa;
                // Position along the segment times baba, so 0 is at a and baba is at b. Hits
                // outside that range belong to the spheres.
                const float y = baoa + t * bard;
                if (t >= 0.0f && y > 0.0f && y < baba)
                    best = t;
            }
        }
    }
    float t;
    // Part of each sphere lies within the cylinder, but a hit there comes no earlier than the true
    // entry, so taking the minimum stays right.
    if (RaySphere(origin, direction, a, radius, maxDistance, t))
        best = std::min(best, t);
    if (baba > 1e-12f && RaySphere(origin, direction, b, radius, maxDistance, t))
        best = std::min(best, t);
    if (best == INF || best > maxDistance)
        return false;
    distance = best;
    return true;
}

bool Geometry::RayBox(const Vector3& origin, const Vector3& direction, const Vector3& center, const Vector3* axes,
                      const Vector3& halfExtents, float maxDistance, float& distance, Vector3& normal)
{
    const Vector3 p = origin - center;
    float o[3];
    float d[3];
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        o[i] = glm::dot(p, axes[i]);
        d[i] = glm::dot(direction, axes[i]);
        inside = inside && std::fabs(o[i]) < halfExtents[i];
    }
    // The comparison is strict, so a start on a face goes on to the slab test: heading inwards it
    // hits at 0, heading outwards its entry time is negative and it is rejected.
    if (inside)
        return false;
    float tEnter = -INF;
    float tExit = INF;
    int enterAxis = -1;
    float enterSign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float e = halfExtents[i];
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > e)
                return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        const float tLow = (-e - o[i]) * inv;
        const float tHigh = (e - o[i]) * inv;
        const float tNear = std::min(tLow, tHigh);
        const float tFar = std::max(tLow, tHigh);
        // The ray is in the box once it has entered every slab, so the last slab entered gives the
        // face that was hit. On a tie the earlier axis is kept.
        if (tNear > tEnter) {
            tEnter = tNear;
            enterAxis = i;
            // Moving in the positive direction the ray comes in through the negative face, whose
            // outward normal is minus the axis. With o = -5, d = 1 and e = 1 the times are 4 and
            // 6, so the sign is -1.
            enterSign = tLow < tHigh ? -1.0f : 1.0f;
        }
        tExit = std::min(tExit, tFar);
        if (tEnter > tExit)
            return false;
    }
    // enterAxis stays -1 when the direction has no usable component along any axis. A negative
    // entry time means the box is behind the ray or was left at its start.
    if (enterAxis < 0 || tEnter < 0.0f || tEnter > maxDistance)
        return false;
    distance = tEnter;
    normal = axes[enterAxis] * enterSign;
    return true;
}

bool Geometry::Raycast(const WorldShape& shape, const Vector3& origin, const Vector3& direction, float maxDistance,
                       float& distance, Vector3& normal)
{
    switch (shape.type) {
    case ShapeType::Box:
        return RayBox(origin, direction, shape.center, shape.axes, shape.halfExtents, maxDistance, distance, normal);
    case ShapeType::Sphere:
        if (!RaySphere(origin, direction, shape.center, shape.radius, maxDistance, distance))
            return false;
        // A sphere of zero radius puts the hit on its center, where no outward direction exists;
        // the normal then faces back along the ray.
        normal = SafeNormal(origin + direction * distance - shape.center, -direction);
        return true;
    case ShapeType::Capsule: {
        if (!RayCapsule(origin, direction, shape.segmentA, shape.segmentB, shape.radius, maxDistance, distance))
            return false;
        const Vector3 p = origin + direction * distance;
        float t;
        normal = SafeNormal(p - ClosestPointOnSegment(shape.segmentA, shape.segmentB, p, t), -direction);
        return true;
    }
    }
    return false;
}

bool Geometry::SphereCast(const WorldShape& shape, const Vector3& origin, float radius, const Vector3& direction,
                          float maxDistance, float& distance, Vector3& normal, Vector3& point)
{
    // This also keeps the pieces below consistent: RayBox and RayCapsule each refuse a start
    // inside themselves, so a center starting within one piece could otherwise report a later hit
    // on another.
    if (OverlapsSphere(shape, origin, radius))
        return false; // overlapping at the start: not a hit, as for rays starting inside
    float best = INF;
    switch (shape.type) {
    case ShapeType::Sphere:
        if (!RaySphere(origin, direction, shape.center, shape.radius + radius, maxDistance, best))
            return false;
        break;
    case ShapeType::Capsule:
        if (!RayCapsule(origin, direction, shape.segmentA, shape.segmentB, shape.radius + radius, maxDistance, best))
            return false;
        break;
    case ShapeType::Box: {
        // The box grown by the radius is the union of three slabs and twelve edge capsules.
        const Vector3* ax = shape.axes;
        const Vector3& e = shape.halfExtents;
        float t;
        Vector3 n;
        // Each pass grows the box along one axis only, which covers a pair of faces. Growing all
        // three at once would leave sharp corners, and the sphere would stop before reaching the
        // real edges and corners.
        for (int i = 0; i < 3; ++i) {
            Vector3 grown = e;
            grown[i] += radius;
            if (RayBox(origin, direction, shape.center, ax, grown, maxDistance, t, n))
                best = std::min(best, t);
        }
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const int k = (i + 2) % 3;
            // The two low bits of corner choose the signs: 0 is (-, -), 1 is (+, -), 2 is (-, +),
            // 3 is (+, +). That gives the four edges parallel to axis i, and their round ends
            // cover the box corners.
            for (int corner = 0; corner < 4; ++corner) {
                const float sj = (corner & 1) ? 1.0f : -1.0f;
                const float sk = (corner & 2) ? 1.0f : -1.0f;
                const Vector3 mid = shape.center + ax[j] * (e[j] * sj) + ax[k] * (e[k] * sk);
                if (RayCapsule(origin, direction, mid - ax[i] * e[i], mid + ax[i] * e[i], radius, maxDistance, t))
                    best = std::min(best, t);
            }
        }
        if (best == INF || best > maxDistance)
            return false;
        break;
    }
    }
    distance = best;
    const Vector3 centerAtHit = origin + direction * best;
    // The distance is how far the sphere's center travels, so the contact is found by going back
    // to the original shape. Near an edge this gives a slanted normal instead of a face normal.
    // With radius 0 the two points can coincide, and the fallback applies.
    point = ClosestPoint(shape, centerAtHit);
    normal = SafeNormal(centerAtHit - point, -direction);
    return true;
}

// Treats shapes as solid: a point inside is returned unchanged, so its distance is exactly 0 and
// callers cannot read a penetration depth from it.
Vector3 Geometry::ClosestPoint(const WorldShape& shape, const Vector3& point)
{
    switch (shape.type) {
    case ShapeType::Box: {
        if (ContainsPoint(shape, point))
            return point;
        const Vector3 p = point - shape.center;
        Vector3 q = shape.center;
        // Clamps each local coordinate to the box and adds the parts back up in world space. With
        // half extents of 1, local (3, 0.5, 0) becomes (1, 0.5, 0).
        for (int i = 0; i < 3; ++i)
            q += shape.axes[i] * Math::Clamp(glm::dot(p, shape.axes[i]), -shape.halfExtents[i], shape.halfExtents[i]);
        return q;
    }
    case ShapeType::Sphere: {
        const Vector3 d = point - shape.center;
        const float len2 = glm::dot(d, d);
        if (len2 <= shape.radius * shape.radius)
            return point;
        // len2 is above the squared radius here, so it is positive and the division is valid even
        // for a radius of 0.
        return shape.center + d * (shape.radius / std::sqrt(len2));
    }
    case ShapeType::Capsule: {
        float t;
        const Vector3 q = ClosestPointOnSegment(shape.segmentA, shape.segmentB, point, t);
        const Vector3 d = point - q;
        const float len2 = glm::dot(d, d);
        if (len2 <= shape.radius * shape.radius)
            return point;
        return q + d * (shape.radius / std::sqrt(len2));
    }
    }
    return point;
}

// Comparisons are strict for each shape, so a point on the surface is outside, and a box with a
// zero half extent contains nothing.
bool Geometry::ContainsPoint(const WorldShape& shape, const Vector3& point)
{
    switch (shape.type) {
    case ShapeType::Box: {
        const Vector3 p = point - shape.center;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(glm::dot(p, shape.axes[i])) >= shape.halfExtents[i])
                return false;
        return true;
    }
    case ShapeType::Sphere: {
        const Vector3 d = point - shape.center;
        return glm::dot(d, d) < shape.radius * shape.radius;
    }
    case ShapeType::Capsule:
        return DistanceSquaredToSegment(shape.segmentA, shape.segmentB, point) < shape.radius * shape.radius;
    }
    return false;
}

bool Geometry::OverlapsSphere(const WorldShape& shape, const Vector3& center, float radius)
{
    const float r = radius + TOUCH_TOLERANCE;
    switch (shape.type) {
    case ShapeType::Box: {
        const Vector3 p = center - shape.center;
        float dist2 = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // Only the part sticking out beyond a face counts, which makes dist2 the squared
            // distance to the box. With half extents of 1, a center at local (4, 5, 0) gives 9 +
            // 16 = 25, touching once r reaches 5. Inside the box it is 0.
            const float excess = std::fabs(glm::dot(p, shape.axes[i])) - shape.halfExtents[i];
            if (excess > 0.0f)
                dist2 += excess * excess;
        }
        return dist2 <= r * r;
    }
    case ShapeType::Sphere: {
        const Vector3 d = center - shape.center;
        const float reach = shape.radius + r;
        return glm::dot(d, d) <= reach * reach;
    }
    case ShapeType::Capsule: {
        const float reach = shape.radius + r;
        return DistanceSquaredToSegment(shape.segmentA, shape.segmentB, center) <= reach * reach;
    }
    }
    return false;
}

float Geometry::SegmentBoxDistanceSquared(const Vector3& a, const Vector3& b, const WorldShape& box,
                                          Vector3& onSegment, Vector3& onBox)
{
    // Crossing: clip the segment against the box's slabs.
    {
        const Vector3 pa = a - box.center;
        const Vector3 ab = b - a;
        float t0 = 0.0f;
        float t1 = 1.0f;
        bool crosses = true;
        for (int i = 0; i < 3 && crosses; ++i) {
            const float o = glm::dot(pa, box.axes[i]);
            const float d = glm::dot(ab, box.axes[i]);
            const float e = box.halfExtents[i];
            if (std::fabs(d) < 1e-12f) {
                crosses = std::fabs(o) <= e;
                continue;
            }
            float tLow = (-e - o) / d;
            float tHigh = (e - o) / d;
            if (tLow > tHigh)
                std::swap(tLow, tHigh);
            t0 = std::max(t0, tLow);
            t1 = std::min(t1, tHigh);
            crosses = t0 <= t1;
        }
        if (crosses) {
            // Both outputs are the point where the segment enters the box, or a itself when it
            // starts inside. The return of 0 tells that they meet, not how deep.
            onSegment = onBox = a + ab * t0;
            return 0.0f;
        }
    }
    // Otherwise the squared distance along the segment is convex: golden-section search finds its minimum.
    auto distanceAt = [&](float t, Vector3& p, Vector3& q) {
        p = a + (b - a) * t;
        q = ClosestPoint(box, p);
        const Vector3 d = p - q;
        return glm::dot(d, d);
    };
    // With this ratio, one of the two inner samples can be reused after each cut, so a round costs
    // a single new distance.
    constexpr float GOLDEN = 0.6180339887f;
    float lo = 0.0f;
    float hi = 1.0f;
    Vector3 p;
    Vector3 q;
    float x1 = hi - GOLDEN * (hi - lo);
    float x2 = lo + GOLDEN * (hi - lo);
    float f1 = distanceAt(x1, p, q);
    float f2 = distanceAt(x2, p, q);
    // Each round keeps about 0.618 of the range; after 40 rounds some 4e-9 is left, finer than a
    // float can resolve near 1.
    for (int i = 0; i < 40; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - GOLDEN * (hi - lo);
            f1 = distanceAt(x1, p, q);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + GOLDEN * (hi - lo);
            f2 = distanceAt(x2, p, q);
        }
    }
    float best = distanceAt((lo + hi) * 0.5f, onSegment, onBox);
    // The ends are where the minimum sits most often; the search only approaches them.
    for (float end : {0.0f, 1.0f}) {
        const float f = distanceAt(end, p, q);
        // An end wins only when strictly nearer. If the segment runs parallel to a face and many
        // points tie, the point found by the search may remain.
        if (f < best) {
            best = f;
            onSegment = p;
            onBox = q;
        }
    }
    return best;
}

// Separating axis test: two boxes are apart exactly when some axis among the three of a, the three
// of b and the nine edge cross products shows a gap. The first gap ends the test, and the cheap
// face axes come first.
bool Geometry::BoxesOverlap(const WorldShape& a, const WorldShape& b, float tolerance)
{
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Holds the axes of b in the frame of a, so later projections need only products of
            // these entries.
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + 1e-6f; // near-parallel edges would give a zero cross product
        }
    const Vector3 d = b.center - a.center;
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const Vector3& ea = a.halfExtents;
    const Vector3& eb = b.halfExtents;
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        // Along this axis a reaches ea[i] from its center and b reaches rb. Aligned boxes with
        // half extents of 1 and centers 2.5 apart have a gap of about 0.5, and are apart if
        // tolerance is smaller.
        if (std::fabs(t[i]) > ea[i] + rb + tolerance)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(proj) > ra + eb[j] + tolerance)
            return false;
    }
    // Face axes alone miss boxes that cross edge against edge. The axis here is a's axis i crossed
    // with b's axis j; it is perpendicular to both, so those two extents drop out and only the i1,
    // i2 and j1, j2 terms remain. It is not normalized, and the projection and both radii carry
    // the same length factor.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(proj) > ra + rb + tolerance)
                return false;
        }
    }
    return true;
}

bool Geometry::CapsuleOverlapsBox(const Vector3& a, const Vector3& b, float radius, const WorldShape& box)
{
    // The box grown by the radius is three slabs and twelve edge capsules; test the segment against those.
    const Vector3 pa = a - box.center;
    const Vector3 pb = b - box.center;
    // Moves both ends into the box's axes, where the slabs and edges are aligned with the
    // coordinates.
    const Vector3 p(glm::dot(pa, box.axes[0]), glm::dot(pa, box.axes[1]), glm::dot(pa, box.axes[2]));
    const Vector3 q(glm::dot(pb, box.axes[0]), glm::dot(pb, box.axes[1]), glm::dot(pb, box.axes[2]));
    const Vector3& e = box.halfExtents;
    // Quick way out: the fully grown box encloses the rounded one, so missing it rules out every
    // piece. Meeting it proves nothing yet, because its sharp corners stick out beyond the rounded
    // shape.
    if (!SegmentMeetsLocalBox(p, q, e + Vector3(radius)))
        return false;
    for (int i = 0; i < 3; ++i) {
        Vector3 slab = e;
        slab[i] += radius;
        if (SegmentMeetsLocalBox(p, q, slab))
            return true;
    }
    const float r2 = radius * radius;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            Vector3 mid(0.0f);
            mid[j] = (corner & 1) ? e[j] : -e[j];
            mid[k] = (corner & 2) ? e[k] : -e[k];
            // The edge runs along axis i through mid, from -e[i] to e[i]. Corners need no test of
            // their own, since they are ends of these edges.
            Vector3 from = mid;
            Vector3 to = mid;
            from[i] = -e[i];
            to[i] = e[i];
            Vector3 onSegment;
            Vector3 onEdge;
            ClosestPointsOfSegments(p, q, from, to, onSegment, onEdge);
            const Vector3 d = onSegment - onEdge;
            if (glm::dot(d, d) <= r2)
                return true;
        }
    }
    return false;
}

bool Geometry::Overlaps(const WorldShape& a, const WorldShape& b)
{
    // Spheres are taken first, whichever argument they are, which leaves only capsule and box
    // pairs below. OverlapsSphere adds TOUCH_TOLERANCE itself, so the plain radius is passed.
    if (a.type == ShapeType::Sphere)
        return OverlapsSphere(b, a.center, a.radius);
    if (b.type == ShapeType::Sphere)
        return OverlapsSphere(a, b.center, b.radius);
    const float tolerance = TOUCH_TOLERANCE;
    if (a.type == ShapeType::Capsule && b.type == ShapeType::Capsule) {
        Vector3 p;
        Vector3 q;
        ClosestPointsOfSegments(a.segmentA, a.segmentB, b.segmentA, b.segmentB, p, q);
        const float reach = a.radius + b.radius + tolerance;
        return glm::dot(p - q, p - q) <= reach * reach;
    }
    if (a.type == ShapeType::Box && b.type == ShapeType::Box)
        return BoxesOverlap(a, b, tolerance);
    const WorldShape& capsule = a.type == ShapeType::Capsule ? a : b;
    const WorldShape& box = a.type == ShapeType::Capsule ? b : a;
    // CapsuleOverlapsBox has no tolerance parameter, so the tolerance is given as extra radius.
    // The two references above make the result independent of argument order.
    return CapsuleOverlapsBox(capsule.segmentA, capsule.segmentB, capsule.radius + tolerance, box);
}

} // namespace Engine
