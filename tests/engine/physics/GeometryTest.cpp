/*
 * Checks the low-level shape maths without a scene or physics world. The capsule-box overlap test
 * is compared with a separate distance search over random poses, and the contact generator is
 * given shapes resting on a floor whose contacts can be worked out by hand. The random cases use a
 * fixed seed, so a failing case number can be reproduced.
 */
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/physics/detail/ContactGenerator.h"
#include "engine/physics/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

// The last argument holds half extents, so the top face lies at -0.5 + 0.5 = 0, and the height of
// a shape's lowest point is directly its separation from the floor.
WorldShape Floor() { return WorldShape::Box({0, -0.5f, 0}, Math::Identity(), {10, 0.5f, 10}); }

TEST(Geometry, CapsuleBoxTestAgreesWithTheNearestPoints)
{
    // The quick capsule-box test against the distance found by searching along the segment.
    RandomGenerator random(5);
    // Counts the overlapping cases, so that the test cannot pass on misses alone.
    int overlapping = 0;
    for (int i = 0; i < 4000; ++i) {
        const WorldShape box = WorldShape::Box(
            {random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)},
            Math::Euler(random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f)),
            {random.Range(0.1f, 1.5f), random.Range(0.1f, 1.5f), random.Range(0.1f, 1.5f)});
        const Vector3 a(random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f));
        // The second end lies at most 3 units from the first, so long and very short segments both
        // occur.
        const Vector3 b = a + random.InsideUnitSphere() * 3.0f;
        const float radius = random.Range(0.05f, 1.0f);
        Vector3 onSegment;
        Vector3 onBox;
        // The search returns a squared distance, so the root is needed before comparing it with
        // the radius.
        const float distance = std::sqrt(Geometry::SegmentBoxDistanceSquared(a, b, box, onSegment, onBox));
        if (std::fabs(distance - radius) < 1e-3f)
            continue; // too close to call for the search
        const bool expected = distance < radius;
        overlapping += expected;
        ASSERT_EQ(Geometry::CapsuleOverlapsBox(a, b, radius, box), expected) << "case " << i;
    }
    EXPECT_GT(overlapping, 500); // both answers well represented
}

TEST(ContactGenerator, RestingShapesGetTheirSupportPoints)
{
    struct Case {
        const char* name;
        WorldShape shape;
        int points;
        float separation;
    };
    // The separation is the lowest point's height: 0.49 - 0.5 = -0.01 for the flat box and 0.29 -
    // 0.3 = -0.01 for the capsules. The box on its edge reaches sqrt(0.5) below its centre, which
    // is placed 0.01 lower than that. The box just above has a gap of 0.01, inside the 0.02
    // margin, so it still gets its four points.
    const Case cases[] = {
        {"flat box", WorldShape::Box({0, 0.49f, 0}, Math::Identity(), Vector3(0.5f)), 4, -0.01f},
        {"turned flat box", WorldShape::Box({0, 0.49f, 0}, Math::Euler(0, 30, 0), Vector3(0.5f)), 4, -0.01f},
        {"box on its edge", WorldShape::Box({0, std::sqrt(0.5f) - 0.01f, 0}, Math::Euler(0, 0, 45), Vector3(0.5f)), 2,
         -0.01f},
        {"box just above", WorldShape::Box({0, 0.51f, 0}, Math::Identity(), Vector3(0.5f)), 4, 0.01f},
        {"sphere", WorldShape::Sphere({0, 0.49f, 0}, 0.5f), 1, -0.01f},
        {"lying capsule", WorldShape::Capsule({-1, 0.29f, 0}, {1, 0.29f, 0}, 0.3f), 2, -0.01f},
        {"standing capsule", WorldShape::Capsule({0, 0.29f, 0}, {0, 2, 0}, 0.3f), 1, -0.01f},
    };
    for (const Case& c : cases) {
        ContactPoint points[ContactGenerator::MAX_POINTS];
        const int count = ContactGenerator::Collide(c.shape, Floor(), 0.02f, points);
        ASSERT_EQ(count, c.points) << c.name;
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(points[i].normal.y, 1.0f, 1e-4f) << c.name; // from the floor towards the shape
            EXPECT_NEAR(points[i].separation, c.separation, 1e-4f) << c.name;
            // The contact point lies midway between the two surfaces: with the floor at 0 and the
            // shape at -0.01, at y = -0.005.
            EXPECT_NEAR(points[i].point.y, c.separation * 0.5f, 1e-3f) << c.name;
        }
        // Swapped, the normal turns round.
        ContactPoint swapped[ContactGenerator::MAX_POINTS];
        // The order of the arguments must not change the number of points, and the ASSERT
        // guarantees that swapped[0] was filled.
        ASSERT_EQ(ContactGenerator::Collide(Floor(), c.shape, 0.02f, swapped), c.points) << c.name;
        EXPECT_NEAR(swapped[0].normal.y, -1.0f, 1e-4f) << c.name;
    }
    // Beyond the margin there is nothing.
    ContactPoint points[ContactGenerator::MAX_POINTS];
    // The gap is 0.6 - 0.5 = 0.1, twice the margin of 0.05.
    EXPECT_EQ(ContactGenerator::Collide(WorldShape::Box({0, 0.6f, 0}, Math::Identity(), Vector3(0.5f)), Floor(), 0.05f,
                                        points),
              0);
}

} // namespace
