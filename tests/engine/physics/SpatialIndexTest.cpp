/*
 * Checks the scene queries of the physics engine against a plain loop over every collider, which
 * is slow but simple enough to serve as the reference. A seeded generator builds a long level and
 * then draws the rays and spheres, and each query is answered both ways while colliders are fresh
 * and again after some have moved or been disabled. Two further tests check that the order of
 * placement does not change the answers, and that a collider that has stopped moving is no longer
 * counted as moving. The queries see the whole physics world, so only one scene may hold colliders
 * at a time.
 */
#include "PhysicsTestKit.h"

#include "engine/base/Random.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace Engine;
using namespace PhysicsTestKit;

namespace {

// Serves both as the reach of an unlimited ray and as the distance of an answer that has found
// nothing yet.
constexpr float INF = std::numeric_limits<float>::infinity();

// A stretch of level: mixed shapes, turned and scaled, along z, plus one collider that covers the whole map.
std::vector<Collider*> BuildLevel(TestScene& scene, RandomGenerator& random, int count, float length)
{
    std::vector<Collider*> colliders;
    GameObject* ground = Place(scene, "ground", {{0, -1, length * 0.5f}});
    // The ground is always entry 0. It runs 20 units past both ends of the level, so for a length
    // of 400 it spans z -20 to 420.
    colliders.push_back(&AddBox(ground, {60, 0.5f, length + 40}));
    for (int i = 0; i < count; ++i) {
        Pose pose;
        pose.position = {random.Range(-12.0f, 12.0f), random.Range(-1.0f, 4.0f), random.Range(0.0f, length)};
        pose.euler = {random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f)};
        pose.scale = {random.Range(0.5f, 2.0f), random.Range(0.5f, 2.0f), random.Range(0.5f, 2.0f)};
        GameObject* object = Place(scene, "c" + std::to_string(i), pose);
        object->SetLayer(random.Range(0, 4));
        // About one collider in four is a trigger, so rays that ignore triggers have something to
        // pass through.
        const bool trigger = random.Range(0, 4) == 0;
        switch (random.Range(0, 3)) {
        case 0:
            colliders.push_back(&AddBox(object, {random.Range(0.2f, 6.0f), random.Range(0.2f, 2.0f), random.Range(0.2f, 3.0f)}, trigger));
            break;
        case 1: colliders.push_back(&AddSphere(object, random.Range(0.1f, 1.5f), trigger)); break;
        default:
            colliders.push_back(&AddCapsule(object, random.Range(0.1f, 1.0f), random.Range(0.5f, 5.0f), random.Range(0, 3), trigger));
            break;
        }
    }
    return colliders;
}

// A null collider means a miss. The infinite distance lets the first finite hit win.
struct Answer {
    Collider* collider = nullptr;
    float distance = INF;
};

// Expects d to have unit length, so that its distances are in world units like those it is
// compared with.
Answer BruteRay(const std::vector<Collider*>& all, const Vector3& o, const Vector3& d, float maxDistance, uint32_t mask,
                bool triggers)
{
    Answer best;
    for (Collider* c : all) {
        // Applies the same filters that the query is given: out of the world, on a layer outside
        // the mask, or a trigger when triggers are not wanted.
        if (!c->IsInWorld() || !LayerMask::Contains(mask, c->Layer()) || (c->IsTrigger() && !triggers))
            continue;
        RaycastHit hit;
        // Of two hits at exactly the same distance the earlier entry stays.
        if (c->Raycast(o, d, hit, maxDistance) && hit.distance < best.distance) {
            best.collider = c;
            best.distance = hit.distance;
        }
    }
    return best;
}

// Has no trigger filter, because the OverlapSphere call it is compared with is expected to report
// triggers too.
std::vector<Collider*> BruteOverlap(const std::vector<Collider*>& all, const Vector3& center, float radius, uint32_t mask)
{
    std::vector<Collider*> out;
    for (Collider* c : all)
        if (c->IsInWorld() && LayerMask::Contains(mask, c->Layer()) &&
            Geometry::OverlapsSphere(c->ComputeWorldShape(), center, radius))
            out.push_back(c);
    // The lists are compared element by element, so this also fixes the order the query must
    // return: by creation, whatever order the search found them in.
    std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->CreationIndex() < b->CreationIndex(); });
    return out;
}

void CompareWithBruteForce(const std::vector<Collider*>& all, RandomGenerator& random, float length, const char* when)
{
    // The remainders by 3, 4, 5 and 2 mix the options. Round 8, for example, has a random
    // direction, unlimited reach, the default layers and triggers included. Since multiples of 4
    // are even, unlimited rays always include triggers.
    for (int i = 0; i < 600; ++i) {
        const Vector3 origin(random.Range(-20.0f, 20.0f), random.Range(-2.0f, 6.0f), random.Range(-30.0f, length + 30));
        Vector3 direction = random.InsideUnitSphere();
        if (i % 3 == 0)
            direction = {0, -1, 0}; // ground rays
        if (i % 3 == 1)
            direction = {random.Range(-0.2f, 0.2f), random.Range(-0.1f, 0.1f), 1.0f}; // look-ahead along the track
        // A direction this short cannot be normalized reliably. Skipping it also skips the overlap
        // query of that round.
        if (glm::length(direction) < 1e-3f)
            continue;
        const float maxDistance = i % 4 == 0 ? INF : random.Range(0.5f, 80.0f);
        const uint32_t mask = i % 5 == 0 ? 9u : Physics::DEFAULT_RAYCAST_LAYERS;
        const bool triggers = i % 2 == 0;
        const QueryTriggerInteraction interaction =
            triggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
        RaycastHit hit;
        const bool hits = Physics::Raycast(origin, direction, hit, maxDistance, mask, interaction);
        // The query gets the direction as drawn, while the reference gets it normalized. The
        // distances agree only if the query measures in world units whatever the length of its
        // direction.
        const Answer expected = BruteRay(all, origin, glm::normalize(direction), maxDistance, mask, triggers);
        // Stops this comparison at the first disagreement, since a distance would then mean
        // nothing. It returns only from this function; the calling test goes on.
        ASSERT_EQ(hits, expected.collider != nullptr) << when << " ray " << i;
        // Grazing hits are ill-conditioned: allow for the rounding of two slightly different directions.
        if (hits) {
            // The tolerance grows with distance: 0.0001 up to one unit, 0.005 at 50. Only
            // distances are compared, so two colliders hit almost equally far away cannot fail the
            // check.
            EXPECT_NEAR(hit.distance, expected.distance, 1e-4f * std::max(1.0f, expected.distance))
                << when << " ray " << i;
        }

        const Vector3 center(random.Range(-15.0f, 15.0f), random.Range(-1.0f, 4.0f), random.Range(0.0f, length));
        const float radius = random.Range(0.1f, 8.0f);
        EXPECT_EQ(Physics::OverlapSphere(center, radius, mask), BruteOverlap(all, center, radius, mask))
            << when << " overlap " << i;
    }
}

TEST(SpatialIndex, AgreesWithBruteForceOverALongLevel)
{
    TestScene scene;
    RandomGenerator random(1234);
    const float length = 400.0f;
    std::vector<Collider*> all = BuildLevel(scene, random, 800, length);
    // No step has run since the level was built, so the queries must find newly added colliders by
    // themselves.
    CompareWithBruteForce(all, random, length, "fresh");

    // Move a third of the level (some far along z), switch some off, and compare again, before and after a step.
    for (size_t i = 1; i < all.size(); i += 3) {
        // Starting at 1 in steps of 3 never touches the ground at entry 0, and neither does the
        // loop below. Some colliders, such as entry 16, are both moved and disabled.
        Transform& t = all[i]->GetTransform();
        t.SetPosition(t.Position() + Vector3(random.Range(-3.0f, 3.0f), 0.0f, random.Range(-60.0f, 60.0f)));
        t.Rotate({0, random.Range(0.0f, 90.0f), 0});
    }
    for (size_t i = 2; i < all.size(); i += 7)
        all[i]->SetEnabled(false);
    scene.Step(0.05);
    CompareWithBruteForce(all, random, length, "moved");
}

TEST(SpatialIndex, ResultsDoNotDependOnPlacementOrder)
{
    // The same level placed front to back and in shuffled order answers the same queries alike.
    auto build = [](TestScene& scene, bool shuffled) {
        std::vector<int> order(300);
        for (int i = 0; i < 300; ++i)
            order[static_cast<size_t>(i)] = i;
        if (shuffled) {
            RandomGenerator shuffle(99);
            // Swaps each place with one at or before it. The upper bound of Range is left out,
            // hence the + 1 that lets an entry stay where it is.
            for (size_t i = order.size() - 1; i > 0; --i)
                std::swap(order[i], order[static_cast<size_t>(shuffle.Range(0, static_cast<int>(i) + 1))]);
        }
        for (int i : order) {
            // Name and place depend on i alone, not on when the box is made: c7 is at x 0, z 10.5
            // in both levels. Boxes 0.8 deep and 1.5 apart never overlap, so a ray straight down
            // meets one at most and there are no ties.
            GameObject* object = Place(scene, "c" + std::to_string(i), {{(i % 5) - 2.0f, 0.0f, i * 1.5f}});
            AddBox(object, {0.8f, 0.8f, 0.8f});
        }
    };
    // Seeds its own generator, so both levels get the same 200 queries. Names are recorded because
    // the colliders of the two scenes are different objects.
    auto answers = [] {
        std::vector<std::string> out;
        RandomGenerator random(7);
        for (int i = 0; i < 200; ++i) {
            const Vector3 origin(random.Range(-3.0f, 3.0f), 5.0f, random.Range(0.0f, 450.0f));
            RaycastHit hit;
            out.push_back(Physics::Raycast(origin, {0, -1, 0}, hit, 10.0f) ? hit.collider->Name() : "-");
            std::vector<std::string> names;
            for (Collider* c : Physics::OverlapSphere(origin - Vector3(0, 5, 0), 2.0f))
                names.push_back(c->Name());
            // Overlaps come back in creation order, which differs between the two levels, so the
            // names are sorted first.
            std::sort(names.begin(), names.end());
            for (const std::string& n : names)
                out.push_back(n);
        }
        return out;
    };
    std::vector<std::string> sorted;
    std::vector<std::string> shuffled;
    {
        // The inner scope destroys this scene before the second level is built; otherwise the
        // queries would find the boxes of both.
        TestScene scene;
        build(scene, false);
        sorted = answers();
    }
    {
        TestScene scene;
        build(scene, true);
        shuffled = answers();
    }
    EXPECT_EQ(sorted, shuffled);
}

TEST(SpatialIndex, StillCollidersLeaveTheMovingSet)
{
    TestScene scene;
    GameObject* box = Place(scene, "box", {{0, 0, 5}});
    AddBox(box);
    // Adding a collider does not by itself count as movement.
    EXPECT_EQ(PhysicsWorld::Instance().GetStats().movingColliders, 0u);
    box->GetTransform().SetPosition({0, 0, 6});
    scene.Step(0.02);
    EXPECT_EQ(PhysicsWorld::Instance().GetStats().movingColliders, 1u);
    // After two seconds without a change the box must have left the moving set. It stays at z 6,
    // where the final ray along z has to meet it.
    scene.StepSeconds(2.0, 0.02);
    EXPECT_EQ(PhysicsWorld::Instance().GetStats().movingColliders, 0u);
    // Back among the still ones it is still found where it is.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

} // namespace
