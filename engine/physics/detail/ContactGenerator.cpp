/*
 * Turns a pair of placed shapes into a few contact points, each with a signed separation and a
 * normal from the second shape towards the first. Collide picks a routine by the two shape types.
 * Pairs of round shapes reduce to two spheres at nearby points of their core segments, a capsule
 * against a box is sampled as spheres along its segment, and two boxes go through a separating
 * axis search followed by face clipping. Each routine fills `out` from its start and returns the
 * count, with 0 meaning no contact within `margin`. Nothing is kept between calls.
 */
#include "engine/physics/detail/ContactGenerator.h"

#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace Engine {

namespace {

// Keeps the four points that hold a face contact best: the deepest, the one farthest from it, and the two
// farthest on either side of the line through those.
int ReducePoints(ContactPoint* points, int count, ContactPoint* out)
{
    // A small set, even an empty one, goes through unchanged and in order, so the selection below
    // can count on at least five points.
    if (count <= ContactGenerator::MAX_POINTS) {
        std::copy(points, points + count, out);
        return count;
    }
    int first = 0;
    for (int i = 1; i < count; ++i)
        if (points[i].separation < points[first].separation)
            first = i;
    int second = -1;
    // Starting below zero lets a point that coincides with the first still be chosen. Without
    // that, `second` could stay -1 and be used as an index just below.
    float far = -1.0f;
    for (int i = 0; i < count; ++i) {
        const Vector3 d = points[i].point - points[first].point;
        if (i != first && glm::dot(d, d) > far) {
            far = glm::dot(d, d);
            second = i;
        }
    }
    const Vector3 edge = points[second].point - points[first].point;
    const Vector3 n = points[first].normal;
    int third = -1;
    int fourth = -1;
    float best3 = 0.0f;
    float best4 = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (i == first || i == second)
            continue;
        // The sign tells on which side of the edge a point lies, and the size grows with its
        // distance from the edge. With edge (2,0,0), normal (0,1,0) and an offset of (1,0,1), the
        // cross product is (0,-2,0) and side is -2, so the point competes for `fourth`.
        const float side = glm::dot(glm::cross(edge, points[i].point - points[first].point), n);
        if (side > best3) {
            best3 = side;
            third = i;
        } else if (side < best4) {
            best4 = side;
            fourth = i;
        }
    }
    int kept = 0;
    // An index stays -1 when no point lies on that side of the line, so a set of collinear points
    // shrinks to two.
    for (int index : {first, second, third, fourth})
        if (index >= 0)
            out[kept++] = points[index];
    return kept;
}

} // namespace

// Serves the pairs that Collide computes with the shapes swapped. Only the normal depends on which
// shape comes first; the point and the separation hold for both orders.
int ContactGenerator::Flip(int count, ContactPoint* out)
{
    for (int i = 0; i < count; ++i)
        out[i].normal = -out[i].normal;
    return count;
}

int ContactGenerator::SphereSphere(const Vector3& ca, float ra, const Vector3& cb, float rb, float margin,
                                   ContactPoint* out)
{
    const Vector3 d = ca - cb;
    const float dist = glm::length(d);
    const float separation = dist - ra - rb;
    if (separation > margin)
        return 0;
    // Coinciding centres give no direction, so straight up stands in and the division by zero is
    // avoided.
    const Vector3 n = dist > 1e-9f ? d / dist : Vector3(0, 1, 0);
    out[0].normal = n;
    out[0].separation = separation;
    // The point lies midway between the two surfaces. With both radii 1 and centres 1.5 apart,
    // separation is -0.5 and the point sits 1 - 0.25 = 0.75 from cb, halfway between the centres.
    out[0].point = cb + n * (rb + separation * 0.5f);
    return 1;
}

int ContactGenerator::SphereBox(const Vector3& c, float r, const WorldShape& box, float margin, ContactPoint* out)
{
    const Vector3 p = c - box.center;
    float local[3];
    bool inside = true;
    // Projecting on the axes gives the centre in box coordinates, which relies on the axes being
    // unit length and perpendicular. A centre exactly on a face still counts as inside.
    for (int i = 0; i < 3; ++i) {
        local[i] = glm::dot(p, box.axes[i]);
        inside = inside && std::fabs(local[i]) <= box.halfExtents[i];
    }
    if (!inside) {
        const Vector3 q = Geometry::ClosestPoint(box, c);
        const Vector3 d = c - q;
        const float dist = glm::length(d);
        const float separation = dist - r;
        if (separation > margin)
            return 0;
        out[0].normal = dist > 1e-9f ? d / dist : Vector3(0, 1, 0);
        out[0].separation = separation;
        // The sphere's nearest surface point is q + normal * separation, so half of that offset
        // again lands midway between the surfaces.
        out[0].point = q + out[0].normal * (separation * 0.5f);
        return 1;
    }
    // Centre inside the box: push out through the nearest face.
    int axis = 0;
    float depth = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float faceDepth = box.halfExtents[i] - std::fabs(local[i]);
        if (faceDepth < depth) {
            depth = faceDepth;
            axis = i;
        }
    }
    // A centre exactly in the middle of the box takes the positive side, so the normal never
    // becomes zero.
    const float sign = local[axis] >= 0.0f ? 1.0f : -1.0f;
    out[0].normal = box.axes[axis] * sign;
    // To get clear, the sphere must travel to the face and then a full radius beyond it. With a
    // half extent of 2, a local coordinate of 1.5 and a radius of 0.5, depth is 0.5 and separation
    // is -1. The contact point is put on the face itself.
    out[0].separation = -depth - r;
    out[0].point = c + out[0].normal * depth;
    return 1;
}

// Places a sphere on each segment at the closest pair of points and collides those. Nearly
// parallel capsules may get a second point, so the result is 0, 1 or 2.
int ContactGenerator::CapsuleCapsule(const WorldShape& a, const WorldShape& b, float margin, ContactPoint* out)
{
    Vector3 pa;
    Vector3 pb;
    Geometry::ClosestPointsOfSegments(a.segmentA, a.segmentB, b.segmentA, b.segmentB, pa, pb);
    int count = SphereSphere(pa, a.radius, pb, b.radius, margin, out);
    const Vector3 da = a.segmentB - a.segmentA;
    const Vector3 db = b.segmentB - b.segmentA;
    const float la = glm::length(da);
    const float lb = glm::length(db);
    // Comparing with 0.98 * la * lb tests the cosine without dividing: the segments must be within
    // about 11.5 degrees of parallel, in either direction. A segment of almost no length has no
    // direction to compare and is left with its single contact.
    if (count == 0 || la < 1e-6f || lb < 1e-6f || std::fabs(glm::dot(da, db)) < 0.98f * la * lb)
        return count;
    // Lying along each other: one more point at the far end of the shared stretch keeps them from rocking.
    ContactPoint candidates[4];
    int found = 0;
    float t;
    for (const Vector3& end : {a.segmentA, a.segmentB}) {
        const Vector3 q = Geometry::ClosestPointOnSegment(b.segmentA, b.segmentB, end, t);
        found += SphereSphere(end, a.radius, q, b.radius, margin, candidates + found);
    }
    // The ends of b go in as the second sphere, so these normals also point towards a. `found`
    // advances only on a hit, which keeps the candidates packed and within their four places.
    for (const Vector3& end : {b.segmentA, b.segmentB}) {
        const Vector3 q = Geometry::ClosestPointOnSegment(a.segmentA, a.segmentB, end, t);
        found += SphereSphere(q, a.radius, end, b.radius, margin, candidates + found);
    }
    // The second point must lie more than 0.01 from the first; a nearer one would only repeat it
    // and give no support against rocking.
    float far = 0.01f;
    int pick = -1;
    for (int i = 0; i < found; ++i) {
        const float d = glm::length(candidates[i].point - out[0].point);
        if (d > far) {
            far = d;
            pick = i;
        }
    }
    if (pick >= 0)
        out[count++] = candidates[pick];
    return count;
}

// Tests a sphere at each end of the segment and one at the segment's point nearest the box, which
// gives up to three contacts. The middle sphere matters when the ends reach past the box and only
// the stretch between them touches.
int ContactGenerator::CapsuleBox(const WorldShape& capsule, const WorldShape& box, float margin, ContactPoint* out)
{
    int count = 0;
    count += SphereBox(capsule.segmentA, capsule.radius, box, margin, out + count);
    count += SphereBox(capsule.segmentB, capsule.radius, box, margin, out + count);
    Vector3 onSegment;
    Vector3 onBox;
    Geometry::SegmentBoxDistanceSquared(capsule.segmentA, capsule.segmentB, box, onSegment, onBox);
    ContactPoint middle;
    if (SphereBox(onSegment, capsule.radius, box, margin, &middle) == 1) {
        // The middle contact must be deeper than each end by more than 1e-4, which drops it when
        // the nearest point is itself an end. With no end contacts the flag stays true and the
        // middle one stands alone.
        bool deeper = true;
        for (int i = 0; i < count; ++i)
            deeper = deeper && middle.separation < out[i].separation - 1e-4f;
        if (deeper)
            out[count++] = middle;
    }
    return count;
}

// Searches the six face axes and up to nine edge cross products, and any axis with a gap above
// `margin` ends the search with no contact. The winning axis decides between a single edge contact
// and a clipped face manifold of up to four points.
int ContactGenerator::BoxBox(const WorldShape& a, const WorldShape& b, float margin, ContactPoint* out)
{
    const Vector3 d = b.center - a.center; // from a to b
    // Gives half the length of the box's shadow on a unit axis, by adding each half extent
    // weighted by how far its box axis leans along that axis.
    auto projectedRadius = [](const WorldShape& box, const Vector3& axis) {
        return box.halfExtents.x * std::fabs(glm::dot(box.axes[0], axis)) +
               box.halfExtents.y * std::fabs(glm::dot(box.axes[1], axis)) +
               box.halfExtents.z * std::fabs(glm::dot(box.axes[2], axis));
    };

    // Separating axis search: the axis of least penetration (or largest gap) wins.
    float faceSeparation = -std::numeric_limits<float>::infinity();
    int faceAxis = -1; // 0..2 an axis of a, 3..5 an axis of b
    for (int i = 0; i < 6; ++i) {
        const Vector3& axis = i < 3 ? a.axes[i] : b.axes[i - 3];
        // The distance between centres less both shadows is the gap along this axis. Two cubes
        // with half extents of 0.5 whose centres are 0.9 apart along x give 0.9 - 0.5 - 0.5 =
        // -0.1, an overlap of 0.1.
        const float separation = std::fabs(glm::dot(d, axis)) - projectedRadius(a, axis) - projectedRadius(b, axis);
        if (separation > margin)
            return 0;
        if (separation > faceSeparation) {
            faceSeparation = separation;
            faceAxis = i;
        }
    }
    // Edges are scored apart from faces because they must win by a tolerance. With the best face
    // at -0.10, an edge needs more than -0.10 + 0.01 + 0.005 = -0.085 to be chosen.
    float edgeSeparation = -std::numeric_limits<float>::infinity();
    int edgeA = -1;
    int edgeB = -1;
    Vector3 edgeNormal(0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Vector3 axis = glm::cross(a.axes[i], b.axes[j]);
            const float len = glm::length(axis);
            // Nearly parallel edges give a cross product close to zero, and normalizing it would
            // mostly magnify rounding error.
            if (len < 1e-4f)
                continue;
            axis /= len;
            const float separation =
                std::fabs(glm::dot(d, axis)) - projectedRadius(a, axis) - projectedRadius(b, axis);
            if (separation > margin)
                return 0;
            if (separation > edgeSeparation) {
                edgeSeparation = separation;
                edgeA = i;
                edgeB = j;
                edgeNormal = glm::dot(axis, d) < 0.0f ? -axis : axis;
            }
        }

    // Rebuilds the two touching edges from the winning axis pair. On the two axes other than the
    // edge's own, a moves to the side facing along edgeNormal and b to the side facing against it,
    // which gives the edge midpoints. The contact lies halfway between the closest points of those
    // edges, and the normal is negated because edgeNormal runs from a to b.
    auto edgeContact = [&]() {
        Vector3 pa = a.center;
        for (int k = 0; k < 3; ++k)
            if (k != edgeA)
                pa += a.axes[k] * (glm::dot(a.axes[k], edgeNormal) >= 0.0f ? a.halfExtents[k] : -a.halfExtents[k]);
        Vector3 pb = b.center;
        for (int k = 0; k < 3; ++k)
            if (k != edgeB)
                pb += b.axes[k] * (glm::dot(b.axes[k], edgeNormal) >= 0.0f ? -b.halfExtents[k] : b.halfExtents[k]);
        Vector3 ca;
        Vector3 cb;
        Geometry::ClosestPointsOfSegments(pa - a.axes[edgeA] * a.halfExtents[edgeA],
                                          pa + a.axes[edgeA] * a.halfExtents[edgeA],
                                          pb - b.axes[edgeB] * b.halfExtents[edgeB],
                                          pb + b.axes[edgeB] * b.halfExtents[edgeB], ca, cb);
        out[0].point = (ca + cb) * 0.5f;
        out[0].normal = -edgeNormal;
        out[0].separation = edgeSeparation;
        return 1;
    };
    // Faces are preferred unless an edge pair is clearly better: face manifolds are what let boxes rest.
    if (edgeA >= 0 && edgeSeparation > faceSeparation + 0.01f + 0.05f * std::fabs(faceSeparation))
        return edgeContact();

    // Face contact: clip the incident face of one box against the side planes of the reference face.
    const bool referenceIsA = faceAxis < 3;
    const WorldShape& ref = referenceIsA ? a : b;
    const WorldShape& inc = referenceIsA ? b : a;
    const int k = referenceIsA ? faceAxis : faceAxis - 3;
    const Vector3 toIncident = inc.center - ref.center;
    // Picks whichever of the two opposite faces looks towards the other box, so separations
    // measured along refNormal are negative inside the reference box.
    const Vector3 refNormal = glm::dot(ref.axes[k], toIncident) >= 0.0f ? ref.axes[k] : -ref.axes[k];

    int incAxis = 0;
    float most = -1.0f;
    for (int j = 0; j < 3; ++j) {
        const float alignment = std::fabs(glm::dot(inc.axes[j], refNormal));
        if (alignment > most) {
            most = alignment;
            incAxis = j;
        }
    }
    // The incident face is the one turned most directly against the reference face: its axis is
    // the best aligned one, with the sign chosen to oppose refNormal.
    const Vector3 incNormal = glm::dot(inc.axes[incAxis], refNormal) > 0.0f ? -inc.axes[incAxis] : inc.axes[incAxis];
    const Vector3 incCenter = inc.center + incNormal * inc.halfExtents[incAxis];
    const Vector3 u = inc.axes[(incAxis + 1) % 3] * inc.halfExtents[(incAxis + 1) % 3];
    const Vector3 v = inc.axes[(incAxis + 2) % 3] * inc.halfExtents[(incAxis + 2) % 3];

    // The corners run around the face in order, as the clipping below joins each one to the next.
    // Cutting a convex polygon by a plane adds at most one corner, so four planes turn 4 corners
    // into 8 at most.
    Vector3 polygon[16] = {incCenter + u + v, incCenter - u + v, incCenter - u - v, incCenter + u - v};
    int size = 4;
    Vector3 clipped[16];
    for (int side = 0; side < 4 && size > 0; ++side) {
        // Sides 0 and 1 are the opposite planes of one axis, and 2 and 3 those of the other. For k
        // = 1 they use axis 2 and then axis 0, never the reference axis itself.
        const int axis = (k + 1 + side / 2) % 3;
        const Vector3 planeNormal = (side % 2 == 0) ? ref.axes[axis] : -ref.axes[axis];
        const float planeOffset = glm::dot(planeNormal, ref.center) + ref.halfExtents[axis];
        int clippedSize = 0;
        for (int i = 0; i < size; ++i) {
            const Vector3& p = polygon[i];
            const Vector3& q = polygon[(i + 1) % size];
            const float dp = glm::dot(planeNormal, p) - planeOffset;
            const float dq = glm::dot(planeNormal, q) - planeOffset;
            if (dp <= 0.0f)
                clipped[clippedSize++] = p;
            // Only strictly opposite signs count as a crossing, so a corner exactly on the plane
            // is kept once and not emitted again as an intersection. With dp = -1 and dq = 3 the
            // factor is -1 / -4 = 0.25, a quarter of the way from p to q.
            if ((dp < 0.0f && dq > 0.0f) || (dp > 0.0f && dq < 0.0f))
                clipped[clippedSize++] = p + (q - p) * (dp / (dp - dq));
        }
        std::copy(clipped, clipped + clippedSize, polygon);
        size = clippedSize;
    }

    const float refOffset = glm::dot(refNormal, ref.center) + ref.halfExtents[k];
    const Vector3 normal = referenceIsA ? -refNormal : refNormal; // from b towards a
    ContactPoint points[16];
    int count = 0;
    for (int i = 0; i < size; ++i) {
        const float separation = glm::dot(refNormal, polygon[i]) - refOffset;
        if (separation > margin)
            continue;
        // Shifts the clipped corner by half its separation, midway between the incident face and
        // the reference plane, to match the midpoints of the other routines.
        points[count].point = polygon[i] - refNormal * (separation * 0.5f);
        points[count].normal = normal;
        points[count].separation = separation;
        ++count;
    }
    if (count == 0 && edgeA >= 0)
        return edgeContact(); // the face clipped away to nothing: the boxes meet edge first
    return ReducePoints(points, count, out);
}

// A mixed pair has a routine for one order only; the other order swaps the arguments and flips the
// normals, so callers get the same convention either way.
int ContactGenerator::Collide(const WorldShape& a, const WorldShape& b, float margin, ContactPoint* out)
{
    switch (a.type) {
    case ShapeType::Sphere:
        switch (b.type) {
        case ShapeType::Sphere: return SphereSphere(a.center, a.radius, b.center, b.radius, margin, out);
        case ShapeType::Box: return SphereBox(a.center, a.radius, b, margin, out);
        case ShapeType::Capsule: {
            float t;
            // Against a sphere, a capsule acts like a sphere of its own radius centred at the
            // nearest point of its segment.
            const Vector3 q = Geometry::ClosestPointOnSegment(b.segmentA, b.segmentB, a.center, t);
            return SphereSphere(a.center, a.radius, q, b.radius, margin, out);
        }
        }
        break;
    case ShapeType::Capsule:
        switch (b.type) {
        case ShapeType::Sphere: {
            float t;
            const Vector3 q = Geometry::ClosestPointOnSegment(a.segmentA, a.segmentB, b.center, t);
            return SphereSphere(q, a.radius, b.center, b.radius, margin, out);
        }
        case ShapeType::Capsule: return CapsuleCapsule(a, b, margin, out);
        case ShapeType::Box: return CapsuleBox(a, b, margin, out);
        }
        break;
    case ShapeType::Box:
        switch (b.type) {
        // The inner call is an argument, so it has finished writing its contacts before Flip reads
        // them.
        case ShapeType::Sphere: return Flip(SphereBox(b.center, b.radius, a, margin, out), out);
        case ShapeType::Capsule: return Flip(CapsuleBox(b, a, margin, out), out);
        case ShapeType::Box: return BoxBox(a, b, margin, out);
        }
        break;
    }
    // Reached for a shape type that the switches do not list, which then never collides.
    return 0;
}

} // namespace Engine
