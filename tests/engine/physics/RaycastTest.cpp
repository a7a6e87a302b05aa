/*
 * Checks ray casts, sphere casts, collider bounds and closest points against results worked out by
 * hand. Tables of cases each carry a function that builds a small scene, the query to run and the
 * expected distance, normal or point; a loop builds, queries and compares. Further tests cover
 * what decides whether a collider is seen at all: layer mask, trigger setting, activity and how
 * fresh its pose is. Queries mostly run without a step in between, since created, moved or
 * switched colliders are expected to count at once.
 */
#include "PhysicsTestKit.h"

#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Engine;
using namespace PhysicsTestKit;

namespace {

// Passed as the maximum distance when a ray should have no limit.
constexpr float INF = std::numeric_limits<float>::infinity();

// One ray against one built scene. Distance and normal have defaults because cases that expect a
// miss leave them out. The builder must name its object "target", since the checks look it up by
// that name.
struct RayCase {
    const char* name;
    std::function<void(TestScene&)> build;
    Vector3 origin;
    Vector3 direction;
    float maxDistance;
    bool hits;
    float distance = 0.0f;
    Vector3 normal{0.0f};
};

void ExpectCase(const RayCase& c, const RaycastHit& hit, bool hits)
{
    // An ASSERT leaves only this helper and not the calling test, so the loop goes on to its next
    // case after a failure.
    ASSERT_EQ(hits, c.hits) << c.name;
    if (!c.hits)
        return;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f) << c.name;
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f) << c.name;
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f) << c.name;
    // Distance is in world units along the normalised direction. The case with direction (0, 0,
    // 10) therefore still expects 4.5 and not 0.45.
    const Vector3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
    EXPECT_NEAR(glm::length(hit.point - expectedPoint), 0.0f, 1e-4f) << c.name;
    ASSERT_NE(hit.collider, nullptr) << c.name;
    EXPECT_EQ(hit.collider->Name(), "target") << c.name;
}

// Sine and cosine of 45 degrees, about 0.707. It is also the distance from the centre of a unit
// square to its corner, which the turned boxes need.
const float S = std::sqrt(0.5f);

// Capsule numbers: height 2 and radius 0.5 leave cap centres 0.5 above and below the middle. A ray
// at y 0.9 passes 0.4 above the upper one and meets the cap sqrt(0.25 - 0.16) = 0.3 before z 5, so
// at 4.7 with normal (0.4, -0.3) / 0.5 = (0.8, -0.6). Scale along the axis stretches the height: 2
// * 3 = 6, so the tip is at 3 and a ray from y 10 travels 7. Across the axis the larger scale sets
// the radius: 0.5 * 2 = 1, so 5 - 1 = 4.
std::vector<RayCase> ShapeCases()
{
    // Sphere numbers: a sphere stays round and takes the largest scale, so (1, 3, 1) makes the
    // radius 1.5 and the hit 3.5. Its centre is scaled as well: offset 1 at scale 2 puts it at z
    // 7, and radius 1 puts the hit at 6. A ray at x 0.5 only grazes the sphere, which still
    // counts, with the normal pointing sideways.
    const Vector3 Z(0, 0, 1);
    // Three rules run through the table: a hit exactly at the maximum distance counts (4.5 hits,
    // 4.49 does not), a ray that starts inside a shape does not hit it, and distances do not
    // depend on the length of the direction. For the box turned 45 degrees, the ray at x 0.2 meets
    // the face where S * 0.2 - S * (z - 5) = 0.5, which gives z = 5 - 0.507 = 4.493. The long box
    // has half length 4 / 2 = 2 and, once turned onto the ray, is hit at 10 - 2 = 8.
    return {
        {"unit box", [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 5}})); }, {0, 0, 0}, Z, INF, true, 4.5f,
         {0, 0, -1}},
        {"box scaled along the ray", [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 10}, {}, {1, 1, 3}}), {2, 2, 2}); },
         {0, 0, 0}, Z, INF, true, 7.0f, {0, 0, -1}},
        {"box turned 45 degrees, face hit",
         [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 5}, {0, 45, 0}})); }, {0.2f, 0, 0}, Z, INF, true,
         5.0f - (0.5f - 0.2f * S) / S, {S, 0, -S}},
        {"long box turned onto the ray",
         [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 10}, {0, 90, 0}, {4, 1, 1}})); }, {0, 0, 0}, Z, INF,
         true, 8.0f, {0, 0, -1}},
        {"box centre offset under a turned, scaled parent",
         [](TestScene& s) {
             // The quarter turn about x carries the child's y axis onto world z, and the scale of
             // 2 applies to both offset and size.
             GameObject* parent = Place(s, "parent", {{0, 0, 5}, {90, 0, 0}, {2, 2, 2}});
             // Offset 0.5 becomes 1, so the centre is at z 6. The half size becomes 1 too, which
             // puts the near face at 5.
             AddBox(s.Create("target", &parent->GetTransform())).SetCenter({0, 0.5f, 0});
         },
         {0, 0, 0}, Z, INF, true, 5.0f, {0, 0, -1}},
        {"ray passing beside a box", [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 5}})); }, {0.6f, 0, 0}, Z,
         INF, false},
        {"ray starting inside a box", [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 0.2f}})); }, {0, 0, 0}, Z,
         INF, false},
        {"ray pointing away", [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, -5}})); }, {0, 0, 0}, Z, INF, false},
        {"box exactly at max distance", [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 5}})); }, {0, 0, 0}, Z,
         4.5f, true, 4.5f, {0, 0, -1}},
        {"box just beyond max distance", [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 5}})); }, {0, 0, 0}, Z,
         4.49f, false},
        {"direction not unit length", [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 5}})); }, {0, 0, 0},
         {0, 0, 10}, INF, true, 4.5f, {0, 0, -1}},

        {"sphere", [](TestScene& s) { AddSphere(Place(s, "target", {{0, 0, 5}})); }, {0, 0, 0}, Z, INF, true, 4.5f,
         {0, 0, -1}},
        {"sphere radius grows with the largest scale",
         [](TestScene& s) { AddSphere(Place(s, "target", {{0, 0, 5}, {}, {1, 3, 1}})); }, {0, 0, 0}, Z, INF, true,
         3.5f, {0, 0, -1}},
        {"sphere centre in scaled local space",
         [](TestScene& s) { AddSphere(Place(s, "target", {{0, 0, 5}, {}, {2, 2, 2}})).SetCenter({0, 0, 1}); },
         {0, 0, 0}, Z, INF, true, 6.0f, {0, 0, -1}},
        {"sphere grazed", [](TestScene& s) { AddSphere(Place(s, "target", {{0, 0, 5}})); }, {0.5f, 0, 0}, Z, INF, true,
         5.0f, {1, 0, 0}},
        {"sphere exactly at max distance", [](TestScene& s) { AddSphere(Place(s, "target", {{0, 0, 5}})); }, {0, 0, 0},
         Z, 4.5f, true, 4.5f, {0, 0, -1}},
        {"ray starting inside a sphere", [](TestScene& s) { AddSphere(Place(s, "target", {{0, 0, 0.3f}})); },
         {0, 0, 0}, Z, INF, false},

        {"upright capsule, side", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 5}}), 0.5f, 2, 1); },
         {0, 0, 0}, Z, INF, true, 4.5f, {0, 0, -1}},
        {"upright capsule, upper cap", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 5}}), 0.5f, 2, 1); },
         {0, 0.9f, 0}, Z, INF, true, 4.7f, {0, 0.8f, -0.6f}},
        {"upright capsule from above", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 0}}), 0.5f, 2, 1); },
         {0, 5, 0}, {0, -1, 0}, INF, true, 4.0f, {0, 1, 0}},
        {"upright capsule along its axis from below",
         [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 0}}), 0.5f, 2, 1); }, {0, -5, 0}, {0, 1, 0}, INF,
         true, 4.0f, {0, -1, 0}},
        {"capsule along x, side", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 5}}), 0.5f, 4, 0); },
         {1, 0, 0}, Z, INF, true, 4.5f, {0, 0, -1}},
        {"capsule along x, end", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 5}}), 0.5f, 4, 0); },
         {10, 0, 5}, {-1, 0, 0}, INF, true, 8.0f, {1, 0, 0}},
        {"capsule along z, end", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 10}}), 0.5f, 4, 2); },
         {0, 0, 0}, Z, INF, true, 8.0f, {0, 0, -1}},
        {"capsule radius from the wider cross scale",
         [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 5}, {}, {2, 1, 1}}), 0.5f, 2, 1); }, {0, 0, 0}, Z,
         INF, true, 4.0f, {0, 0, -1}},
        {"capsule height from its axis scale",
         [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 0}, {}, {1, 3, 1}}), 0.5f, 2, 1); }, {0, 10, 0},
         {0, -1, 0}, INF, true, 7.0f, {0, 1, 0}},
        {"upright capsule turned onto its side",
         [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 0}, {0, 0, 90}}), 0.5f, 2, 1); }, {-10, 0, 0},
         {1, 0, 0}, INF, true, 9.0f, {-1, 0, 0}},
        {"capsule exactly at max distance",
         [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 10}}), 0.5f, 4, 2); }, {0, 0, 0}, Z, 8.0f, true,
         8.0f, {0, 0, -1}},
        {"ray starting inside a capsule", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0.8f, 0}}), 0.5f, 2, 1); },
         {0, 0, 0}, Z, INF, false},
    };
}

TEST(Raycast, HitsEachShapeExactly)
{
    for (const RayCase& c : ShapeCases()) {
        // A new scene for each case keeps one "target" in the world, so the lookup by name below
        // cannot find an older one.
        TestScene scene;
        c.build(scene);
        RaycastHit hit;
        const bool hits = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance);
        ExpectCase(c, hit, hits);
        // The collider on its own gives the same answer.
        Collider* target = GameObject::Find("target")->GetComponent<Collider>();
        RaycastHit own;
        // Only hit or miss is compared here; distance and normal were checked on the world query
        // above.
        EXPECT_EQ(target->Raycast(c.origin, c.direction, own, c.maxDistance), c.hits) << c.name;
    }
}

TEST(Raycast, ReportsTheClosestHitOnly)
{
    TestScene scene;
    // The far box is created first, so a query that simply returned the first collider it knew
    // would fail.
    GameObject* far = Place(scene, "far", {{0, 0, 8}});
    AddBox(far);
    GameObject* near = Place(scene, "near", {{0, 0, 5}});
    AddBox(near);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->Name(), "near");
    // Out of the mask, the near one lets the ray through to the far one.
    near->SetLayer(4);
    // Inverting the mask of layer 4 leaves every other layer in. The far face is at 8 - 0.5 = 7.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, INF, ~LayerMask::Of(4)));
    EXPECT_EQ(hit.collider->Name(), "far");
    EXPECT_FLOAT_EQ(hit.distance, 7.5f);
}

TEST(Raycast, FiltersByLayerMask)
{
    struct Case {
        int layer;
        uint32_t mask;
        bool hits;
    };
    // A layer is hit when its bit is set in the mask, from layer 0 up to the highest, 31. A mask
    // of 0 hits nothing.
    const Case cases[] = {
        {0, 9, true},                                  // mask 9 = layers 0 and 3
        {3, 9, true},
        {4, 9, false},
        {2, Physics::DEFAULT_RAYCAST_LAYERS, false},   // the default mask skips the ignore-ray-cast layer
        {5, Physics::DEFAULT_RAYCAST_LAYERS, true},
        {2, Physics::ALL_LAYERS, true},
        {31, LayerMask::Of(31), true},
        {0, 0, false},
    };
    for (const Case& c : cases) {
        TestScene scene;
        GameObject* box = Place(scene, "box", {{0, 0, 5}});
        AddBox(box);
        box->SetLayer(c.layer);
        EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, INF, c.mask), c.hits) << "layer " << c.layer << " mask " << c.mask;
    }
    // Layers 0 and 3 give 1 + 8 = 9, the mask used in the first cases.
    EXPECT_EQ(LayerMask::FromLayers({0, 3}), 9u);
}

TEST(Raycast, TriggerInteraction)
{
    struct Case {
        bool globalHitsTriggers;
        QueryTriggerInteraction interaction;
        bool hits;
    };
    // UseGlobal follows the global switch, while Ignore and Collide override it in either
    // direction.
    const Case cases[] = {
        {true, QueryTriggerInteraction::UseGlobal, true},
        {true, QueryTriggerInteraction::Ignore, false},
        {true, QueryTriggerInteraction::Collide, true},
        {false, QueryTriggerInteraction::UseGlobal, false},
        {false, QueryTriggerInteraction::Collide, true},
    };
    for (const Case& c : cases) {
        TestScene scene;
        AddBox(Place(scene, "trigger", {{0, 0, 5}}), Vector3(1.0f), true);
        // The switch is global state. It is set after the scene is created, because a new
        // TestScene puts it back to its default.
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, INF, Physics::DEFAULT_RAYCAST_LAYERS, c.interaction), c.hits);
        // Solid colliders are hit whatever the setting.
        AddBox(Place(scene, "solid", {{0, 0, 9}}));
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, INF, Physics::DEFAULT_RAYCAST_LAYERS, c.interaction));
        // The solid box at z 9 is behind the trigger at z 5. It is therefore reported only when
        // the trigger is skipped, which also shows that a skipped trigger does not stop the ray.
        EXPECT_EQ(hit.collider->Name(), c.hits ? "trigger" : "solid");
    }
    // The last case left the switch off, so reading true here proves that the reset happened.
    TestScene reset;
    EXPECT_TRUE(Physics::QueriesHitTriggers()); // an engine reset restores the default
}

TEST(Raycast, SeesOnlyCollidersThatTakePart)
{
    TestScene scene;
    GameObject* box = Place(scene, "box", {{0, 0, 5}});
    BoxCollider& collider = AddBox(box);
    // Queries again on each call, so the same check can follow every change of state.
    const auto hits = [] { return Physics::Raycast({0, 0, 0}, {0, 0, 1}); };
    EXPECT_TRUE(hits()); // created this frame: seen at once
    collider.SetEnabled(false);
    EXPECT_FALSE(hits());
    // Enabled again before the object is deactivated, so the next miss has a single cause.
    collider.SetEnabled(true);
    box->SetActive(false);
    EXPECT_FALSE(hits());
    box->SetActive(true);
    EXPECT_TRUE(hits());
    // A deferred destroy leaves it in the world until the object is removed.
    Object::Destroy(box);
    EXPECT_TRUE(hits());
    // The step carries out the deferred destroy. The box pointer must not be used after it.
    scene.Step();
    EXPECT_FALSE(hits());
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0})); // no direction, no hit
}

TEST(Raycast, ReadsCurrentTransformsAndShapes)
{
    TestScene scene;
    GameObject* box = Place(scene, "box", {{0, 0, 5}});
    BoxCollider& collider = AddBox(box);
    // Gives the world a step with the box at its old place, so the next query has to notice the
    // move and not just a new collider.
    scene.Step();
    RaycastHit hit;

    // Moved between physics steps: the query already sees the new pose.
    box->GetTransform().SetPosition({0, 0, 8});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The new centre 8 minus the half depth 0.5.
    EXPECT_FLOAT_EQ(hit.distance, 7.5f);
    // At x 3 the box covers 2.5 to 3.5, so the ray along x 0 misses it.
    box->GetTransform().SetPosition({3, 0, 8});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));

    // Shape changes count at once too.
    collider.SetSize({8, 1, 1});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 7.5f);

    // A collider that moves from far away into the ray's path is found once a physics step has run.
    GameObject* far = Place(scene, "far", {{0, 0, 500}});
    AddBox(far);
    // Lets the collider settle at its distant place before it is moved.
    scene.StepFrames(3);
    far->GetTransform().SetPosition({0, 0, 3});
    // Unlike the short moves above, this one gets frames to run before the query. At z 3 the
    // collider is also in front of the box at z 8, so it must be the closest hit.
    scene.StepFrames(2);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->Name(), "far");
}

TEST(Raycast, SeesMovingBodiesAtTheirCurrentPose)
{
    TestScene scene;
    GameObject* runner = Place(scene, "runner", {{0, 0, 500}});
    AddBox(runner);
    // Kinematic, so gravity and forces do not move the object and its pose is exactly what the
    // test sets.
    AddBody(runner, true);
    scene.Step();
    // Bodies are checked before every query: no step needed.
    runner->GetTransform().SetPosition({0, 0, 4});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->Name(), "runner");
    // The same long jump as in the test before, but with a body and without a step: 4 - 0.5 = 3.5.
    EXPECT_FLOAT_EQ(hit.distance, 3.5f);
}

TEST(SphereCast, TouchesEachShapeAtTheFirstContact)
{
    struct Case {
        const char* name;
        std::function<void(TestScene&)> build;
        Vector3 origin;
        float radius;
        bool hits;
        // How far the centre of the sphere travels until it touches, not the distance to the
        // surface.
        float distance;
        // Where the sphere touches the target, one radius beyond the centre in these head-on
        // cases.
        Vector3 point;
    };
    // Box face: surface at 4.5, less the radius 0.5, gives 4.0. Box edge: the edge is at 5 - 0.707
    // = 4.293, and the radius 0.25 stops the centre at 4.043. The box at x 2 begins at 1.5, beyond
    // the radius of 1, so it is passed. In the last case the centres are 0.8 apart and the radii
    // add up to 1.0, and a sphere that already overlaps at the start reports no hit.
    const Case cases[] = {
        {"box face", [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 5}})); }, {0, 0, 0}, 0.5f, true, 4.0f,
         {0, 0, 4.5f}},
        {"box edge", [](TestScene& s) { AddBox(Place(s, "target", {{0, 0, 5}, {0, 45, 0}})); }, {0, 0, 0}, 0.25f, true,
         5.0f - S - 0.25f, {0, 0, 5.0f - S}},
        {"box passed at a distance", [](TestScene& s) { AddBox(Place(s, "target", {{2, 0, 5}})); }, {0, 0, 0}, 1.0f,
         false, 0, {}},
        {"sphere", [](TestScene& s) { AddSphere(Place(s, "target", {{0, 0, 5}})); }, {0, 0, 0}, 0.5f, true, 4.0f,
         {0, 0, 4.5f}},
        {"capsule side", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 5}}), 0.5f, 3, 1); }, {0, 1, 0}, 0.5f,
         true, 4.0f, {0, 1, 4.5f}},
        {"overlapping at the start", [](TestScene& s) { AddSphere(Place(s, "target", {{0, 0, 0.8f}})); }, {0, 0, 0},
         0.5f, false, 0, {}},
    };
    for (const Case& c : cases) {
        TestScene scene;
        c.build(scene);
        RaycastHit hit;
        ASSERT_EQ(Physics::SphereCast(c.origin, c.radius, {0, 0, 1}, hit), c.hits) << c.name;
        if (!c.hits)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(hit.point - c.point), 0.0f, 1e-4f) << c.name;
        // Each hit in the table is met head-on along z, so the normal points straight back at the
        // caster.
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f) << c.name;
    }
}

TEST(Collider, BoundsAndClosestPointFollowThePose)
{
    TestScene scene;
    // Size (1, 2, 3) times scale (2, 1, 1) gives edges of 2, 2 and 3 before the quarter turn about
    // y.
    BoxCollider& box = AddBox(Place(scene, "box", {{1, 2, 3}, {0, 90, 0}, {2, 1, 1}}), {1, 2, 3});
    // World-aligned bounds, stored as a centre and half sizes: the 3 along x becomes 1.5.
    const Bounds b = box.Bounds();
    // The long local x (2 after scale) now lies along world z; local z (3) along x.
    EXPECT_NEAR(b.extents.x, 1.5f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 1.0f, 1e-5f);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(b.center - Vector3(1, 2, 3)), 0.0f, 1e-5f);
    // Straight above the box, the nearest point is on its top face at y 2 + 1 = 3, with x and z
    // unchanged.
    const Vector3 outside = box.ClosestPoint({1, 10, 3});
    EXPECT_NEAR(glm::length(outside - Vector3(1, 3, 3)), 0.0f, 1e-5f);
    EXPECT_EQ(box.ClosestPoint({1, 2.5f, 3}), Vector3(1, 2.5f, 3)); // inside: the point itself
}

} // namespace
