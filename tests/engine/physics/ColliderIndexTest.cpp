// The collider index on its own, behind the world: the one candidate walk that ray and sphere casts share,
// and what the index tells its listener when colliders move.
#include "PhysicsTestKit.h"

#include "engine/base/Assert.h"
#include "engine/base/Random.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/ColliderIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;
using namespace PhysicsTestKit;

namespace {

struct RecordingListener final : ColliderIndex::Listener {
    struct Region {
        Vector3 min;
        Vector3 max;
    };
    std::vector<Region> moved;
    std::vector<uint32_t> reparented;

    void CollidersMoved(const Vector3& min, const Vector3& max) override { moved.push_back({min, max}); }
    void ParentChanged(uint32_t slot) override { reparented.push_back(slot); }
};

bool Inside(const Vector3& min, const Vector3& max, const Vector3& innerMin, const Vector3& innerMax)
{
    return min.x <= innerMin.x && min.y <= innerMin.y && min.z <= innerMin.z && max.x >= innerMax.x &&
           max.y >= innerMax.y && max.z >= innerMax.z;
}

// Mixed shapes, turned, along z, a quarter of them triggers; some big enough to sit in many cells.
std::vector<Collider*> BuildLevel(TestScene& scene, RandomGenerator& random, int count)
{
    std::vector<Collider*> colliders;
    for (int i = 0; i < count; ++i) {
        Pose pose;
        pose.position = {random.Range(-12.0f, 12.0f), random.Range(-1.0f, 4.0f), random.Range(0.0f, 150.0f)};
        pose.euler = {random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f)};
        GameObject* object = Place(scene, "c" + std::to_string(i), pose);
        const bool trigger = random.Range(0, 4) == 0;
        switch (random.Range(0, 3)) {
        case 0:
            colliders.push_back(&AddBox(
                object, {random.Range(0.2f, 9.0f), random.Range(0.2f, 2.0f), random.Range(0.2f, 9.0f)}, trigger));
            break;
        case 1:
            colliders.push_back(&AddSphere(object, random.Range(0.1f, 1.5f), trigger));
            break;
        default:
            colliders.push_back(
                &AddCapsule(object, random.Range(0.1f, 1.0f), random.Range(0.5f, 5.0f), random.Range(0, 3), trigger));
            break;
        }
    }
    return colliders;
}

// The colliders a walk offers that the ray really hits (one exact test for both kinds of walk, so only the
// walks are compared), by creation order. Reach is never cut, so nothing is left out behind a nearer hit.
std::vector<Collider*> OfferedAndHit(ColliderIndex& index, const ColliderIndex::Cast& cast,
                                     const ColliderIndex::Cast& ray, std::vector<Collider*>& offered)
{
    std::vector<Collider*> hits;
    index.WalkCast(cast, [&](uint32_t slot, float&) {
        const ColliderIndex::Record& rec = index[slot];
        offered.push_back(rec.collider);
        float distance;
        Vector3 normal;
        if (Geometry::Raycast(rec.shape, ray.origin, ray.direction, ray.limit, distance, normal))
            hits.push_back(rec.collider);
    });
    std::sort(hits.begin(), hits.end(),
              [](Collider* a, Collider* b) { return a->CreationIndex() < b->CreationIndex(); });
    return hits;
}

} // namespace

TEST(ColliderIndex, RayAndThinSphereWalkFindTheSameColliders)
{
    TestScene scene;
    RandomGenerator random(77);
    const std::vector<Collider*> all = BuildLevel(scene, random, 500);
    RecordingListener listener;
    ColliderIndex index(listener);
    for (Collider* c : all)
        index.Add(*c);

    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        ColliderIndex::Cast ray;
        ray.origin = {random.Range(-15.0f, 15.0f), random.Range(-2.0f, 6.0f), random.Range(-10.0f, 160.0f)};
        Vector3 direction = i % 2 == 0 ? Vector3(random.Range(-0.3f, 0.3f), random.Range(-0.2f, 0.2f), 1.0f)
                                       : random.InsideUnitSphere();
        if (glm::length(direction) < 1e-3f)
            continue;
        ray.direction = glm::normalize(direction);
        ray.limit = random.Range(1.0f, 120.0f);
        ray.hitTriggers = i % 3 != 0;
        ColliderIndex::Cast sphere = ray;
        sphere.radius = 1e-5f;

        std::vector<Collider*> offeredToRay;
        std::vector<Collider*> offeredToSphere;
        const std::vector<Collider*> rayHits = OfferedAndHit(index, ray, ray, offeredToRay);
        EXPECT_EQ(OfferedAndHit(index, sphere, ray, offeredToSphere), rayHits) << "cast " << i;

        // Each collider once, however many cells it covers, and triggers only when asked for.
        for (std::vector<Collider*>* offered : {&offeredToRay, &offeredToSphere}) {
            std::vector<Collider*> sorted = *offered;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "cast " << i;
            if (!ray.hitTriggers) {
                EXPECT_TRUE(std::none_of(offered->begin(), offered->end(), [](Collider* c) { return c->IsTrigger(); }))
                    << "cast " << i;
            }
        }
        // Nothing the ray really hits is missed by the walk.
        std::vector<Collider*> expected;
        for (Collider* c : all) {
            RaycastHit hit;
            if ((ray.hitTriggers || !c->IsTrigger()) && c->Raycast(ray.origin, ray.direction, hit, ray.limit))
                expected.push_back(c);
        }
        EXPECT_EQ(rayHits, expected) << "cast " << i;
        compared += rayHits.empty() ? 0 : 1;
    }
    EXPECT_GT(compared, 50); // dense enough that the comparison is about real hits
}

TEST(ColliderIndex, TellsItsListenerWhereSolidCollidersMoved)
{
    TestScene scene;
    GameObject* solid = Place(scene, "solid", {{0, 0, 0}});
    GameObject* zone = Place(scene, "zone", {{5, 0, 0}});
    GameObject* parent = Place(scene, "parent", {{0, 0, 20}});
    RecordingListener listener;
    ColliderIndex index(listener);
    const uint32_t solidSlot = index.Add(AddBox(solid));
    index.Add(AddBox(zone, Vector3(1.0f), true));
    index.SyncAll();
    ASSERT_TRUE(listener.moved.empty());

    // Moved by script: one region covering where it was and where it is now. A trigger rests nothing.
    solid->GetTransform().SetPosition({0, 0, 10});
    zone->GetTransform().SetPosition({5, 0, 10});
    index.SyncAll();
    ASSERT_EQ(listener.moved.size(), 1u);
    EXPECT_TRUE(Inside(listener.moved[0].min, listener.moved[0].max, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 10.5f}));
    EXPECT_TRUE(listener.reparented.empty());

    // Re-parented (keeping its local pose, so it moves too): the world must look for its body again.
    solid->GetTransform().SetParent(&parent->GetTransform(), false);
    index.SyncAll();
    EXPECT_EQ(listener.reparented, std::vector<uint32_t>{solidSlot});

    // Removed: whatever rested on it must notice.
    listener.moved.clear();
    const Vector3 min = index[solidSlot].min;
    const Vector3 max = index[solidSlot].max;
    index.Remove(solidSlot);
    ASSERT_EQ(listener.moved.size(), 1u);
    EXPECT_TRUE(Inside(listener.moved[0].min, listener.moved[0].max, min, max));
    EXPECT_EQ(index.Count(), 1u);
}

TEST(ColliderIndex, AWrongSlotIsStoppedBeforeItCorruptsTheIndex)
{
    TestScene scene;
    RecordingListener listener;
    ColliderIndex index(listener);
    const uint32_t slot = index.Add(AddSphere(Place(scene, "ball", {{0, 0, 0}})));
    Assert::SetHandler([](std::string_view, std::string_view message, const char*, int) {
        throw std::logic_error(std::string(message));
    });
    EXPECT_THROW(index.Remove(slot + 1), std::logic_error);
    index.Remove(slot);
    EXPECT_THROW(index.Remove(slot), std::logic_error); // already free
    EXPECT_THROW(index.Refresh(slot, true), std::logic_error);
    Assert::SetHandler(nullptr);
    EXPECT_EQ(index.Count(), 0u);
    EXPECT_EQ(index.SlotCount(), 1u);
}
