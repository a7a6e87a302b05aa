#include "PhysicsTestKit.h"

#include "engine/scene/Behaviour.h"
#include "engine/base/Random.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Ref.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace PhysicsTestKit;

namespace {

/// A small runner: moves itself forward along z, dodges to the side lane for a stretch, tests the ground
/// under it every frame, and reacts to what its trigger touches.
class TestRunner : public Behaviour {
    QV_COMPONENT(TestRunner, Behaviour)
public:
    float speed = 10.0f;
    uint32_t groundMask = LayerMask::FromLayers({0, 3});
    int missedGround = 0;
    bool won = false;
    std::vector<std::string> touched;

protected:
    void OnUpdate(float dt) override
    {
        if (won)
            return;
        Transform& t = GetTransform();
        Vector3 p = t.Position();
        p.z += speed * dt;
        p.x = p.z > 42.0f && p.z < 58.0f ? 3.0f : 0.0f;
        t.SetPosition(p);
        if (!Physics::Raycast(p + Vector3(0, 0.1f, 0), {0, -1, 0}, 1.0f, groundMask, QueryTriggerInteraction::Ignore))
            ++missedGround;
    }
    void OnTriggerEnter(Collider& other) override
    {
        // The capsule stands on the track, which it touches too; the test follows the rest.
        if (other.Name().rfind("track", 0) != 0)
            touched.push_back(other.Name());
        if (other.GetGameObject().CompareTag("End"))
            won = true;
    }
};

struct Taking {
    float pickupZ;
    float runnerZ;
};

/// A pickup that the player's collider takes once: it notes where, then destroys itself.
class TestPickup : public Behaviour {
    QV_COMPONENT(TestPickup, Behaviour)
public:
    std::vector<Taking>* takings = nullptr;

protected:
    void OnTriggerEnter(Collider& other) override
    {
        if (!other.GetGameObject().CompareTag("Player"))
            return;
        takings->push_back({GetTransform().Position().z, other.GetTransform().Position().z});
        Object::Destroy(&GetGameObject());
    }
};

TEST(RunnerScene, KinematicRunnerCollectsPickupsAlongTheTrack)
{
    TestScene scene;
    // Track pieces on layer 3, the ground layer; a trigger along the track must not count as ground.
    for (int i = 0; i < 10; ++i) {
        GameObject* piece = Place(scene, "track" + std::to_string(i), {{0, -0.5f, i * 10.0f + 5.0f}});
        AddBox(piece, {10, 1, 10});
        piece->SetLayer(3);
    }
    AddBox(Place(scene, "speedZone", {{0, 0.5f, 30}}), {10, 1, 4}, true);
    GameObject* obstacle = Place(scene, "obstacle", {{0, 0.5f, 50}});
    obstacle->SetTag("Obstacle");
    AddBox(obstacle);

    struct Spot {
        float x;
        float z;
        bool onPath;
    };
    std::vector<Spot> spots;
    for (float z = 5; z < 90; z += 5)
        spots.push_back({z > 42 && z < 58 ? 3.0f : 0.0f, z, true});
    spots.push_back({-3.0f, 20, false});
    spots.push_back({0.0f, 50.5f, false}); // behind the obstacle, on the lane the runner left
    std::vector<Taking> takings;
    std::vector<Ref<GameObject>> pickups;
    for (const Spot& spot : spots) {
        GameObject* pickup = Place(scene, "pickup", {{spot.x, 0.5f, spot.z}});
        AddSphere(pickup, 0.5f, true);
        pickup->AddComponent<TestPickup>()->takings = &takings;
        pickups.emplace_back(pickup);
    }
    GameObject* end = Place(scene, "end", {{0, 1, 95}});
    end->SetTag("End");
    AddBox(end, {10, 2, 1}, true);

    GameObject* runnerObject = Place(scene, "runner", {{0, 0, 0}});
    runnerObject->SetTag("Player");
    AddBody(runnerObject, true);
    CapsuleCollider& capsule = AddCapsule(runnerObject, 0.4f, 1.8f, CapsuleCollider::Y_AXIS, true);
    capsule.SetCenter({0, 0.9f, 0});
    auto* runner = runnerObject->AddComponent<TestRunner>();

    scene.StepSeconds(11.0);

    EXPECT_TRUE(runner->won);
    EXPECT_EQ(runner->missedGround, 0);
    size_t onPath = 0;
    for (size_t i = 0; i < spots.size(); ++i) {
        EXPECT_EQ(pickups[i].IsSet(), !spots[i].onPath) << "pickup at z " << spots[i].z;
        onPath += spots[i].onPath ? 1 : 0;
    }
    // Each taken once, as the runner reached it: the capsule (radius 0.4) meets the sphere (0.5) within 0.9,
    // and the runner moves 1/6 unit per frame.
    ASSERT_EQ(takings.size(), onPath);
    for (const Taking& taking : takings) {
        EXPECT_LE(taking.runnerZ, taking.pickupZ - 0.9f + 10.0f / 60.0f + 1e-3f);
        EXPECT_GE(taking.runnerZ, taking.pickupZ - 0.9f - 1e-3f);
    }
    // What the runner touched, in order: no obstacle, the speed zone once, every pickup on its path, the end.
    std::vector<std::string> expected;
    for (const Spot& spot : spots) {
        if (!spot.onPath)
            continue;
        if (spot.z == 30) // the speed zone (z 28 to 32) comes before the pickup at 30
            expected.push_back("speedZone");
        expected.push_back("pickup");
    }
    expected.push_back("end");
    EXPECT_EQ(runner->touched, expected);
}


/// A wall that a runner breaks: on contact its pieces turn dynamic and are kicked forward, the blocking part
/// goes, and each piece shrinks away over a second before it is removed.
class TestWall : public Behaviour {
    QV_COMPONENT(TestWall, Behaviour)
public:
    GameObject* pieces = nullptr;
    GameObject* blocker = nullptr;
    bool broken = false;
    float brokenFor = 0.0f;

protected:
    void OnTriggerEnter(Collider& other) override
    {
        if (broken || !other.GetGameObject().CompareTag("Player"))
            return;
        broken = true;
        RandomGenerator random(3);
        for (Transform* piece : pieces->GetTransform().Children()) {
            Rigidbody* body = piece->GetGameObject().GetComponent<Rigidbody>();
            body->SetIsKinematic(false);
            body->AddForce(Vector3(0, 0, 1) * static_cast<float>(random.Range(350, 1500)));
            body->AddForce(Vector3(0, 1, 0) * static_cast<float>(random.Range(150, 450)));
            body->AddForce(Vector3(static_cast<float>(random.Range(-60, 60)), 0, 0));
        }
        Object::Destroy(blocker);
    }
    void OnUpdate(float dt) override
    {
        if (!broken || !pieces)
            return;
        brokenFor += dt;
        const float scale = std::max(1.0f - 0.9f * brokenFor, 0.1f);
        for (Transform* piece : pieces->GetTransform().Children())
            piece->SetLocalScale(Vector3(scale));
        if (brokenFor >= 1.0f) {
            Object::Destroy(pieces);
            pieces = nullptr;
        }
    }
};

TEST(RunnerScene, BreakerRunsThroughAWallWhosePiecesFlyOff)
{
    TestScene scene;
    AddBox(Place(scene, "track", {{0, -0.5f, 50}}), {10, 1, 100});
    GameObject* wall = Place(scene, "wall", {{0, 1.5f, 20}});
    AddBox(wall, {10, 3, 6}, true); // reaches well in front of the blocking part
    GameObject* blocker = Place(scene, "blocker", {{0, 1.5f, 0}}, &wall->GetTransform());
    blocker->GetTransform().SetLocalPosition({0, 0, 0});
    AddBox(blocker, {10, 3, 1});
    const Ref<GameObject> blockerRef(blocker);
    GameObject* pieces = scene.Create("pieces", &wall->GetTransform());
    std::vector<Ref<GameObject>> pieceRefs;
    for (int i = 0; i < 12; ++i) {
        GameObject* piece = scene.Create("piece", &pieces->GetTransform());
        piece->GetTransform().SetLocalPosition({(i % 4) * 1.0f - 1.5f, (i / 4) * 1.0f - 1.0f, 0});
        AddBox(piece, Vector3(0.9f));
        AddBody(piece, true);
        pieceRefs.emplace_back(piece);
    }
    auto* breakable = wall->AddComponent<TestWall>();
    breakable->pieces = pieces;
    breakable->blocker = blocker;

    GameObject* runnerObject = Place(scene, "runner", {{0, 0, 0}});
    runnerObject->SetTag("Player");
    AddBody(runnerObject, true);
    AddCapsule(runnerObject, 0.4f, 1.8f, CapsuleCollider::Y_AXIS, true).SetCenter({0, 0.95f, 0});
    auto* runner = runnerObject->AddComponent<TestRunner>();
    runner->groundMask = LayerMask::ALL_LAYERS;

    // Until the break the pieces hang where they were placed.
    scene.StepSeconds(1.0);
    EXPECT_FALSE(breakable->broken);
    EXPECT_NEAR(pieceRefs[0]->GetTransform().Position().y, 0.5f, 1e-5f);

    std::vector<float> before;
    for (auto& piece : pieceRefs)
        before.push_back(piece->GetTransform().Position().z);
    scene.StepSeconds(1.0);
    ASSERT_TRUE(breakable->broken);
    // The trigger came first, so the runner never met the blocking part.
    EXPECT_EQ(std::count(runner->touched.begin(), runner->touched.end(), "blocker"), 0);
    EXPECT_FALSE(blockerRef.IsSet());
    for (size_t i = 0; i < pieceRefs.size() && pieceRefs[i].IsSet(); ++i) {
        const Vector3 p = pieceRefs[i]->GetTransform().Position();
        EXPECT_GT(p.z, before[i] + 1.0f) << "piece " << i << " flew forward";
        EXPECT_GT(p.y, -0.1f) << "piece " << i << " stays on the track";
    }
    scene.StepSeconds(1.0); // a second after the break they are gone
    for (auto& piece : pieceRefs)
        EXPECT_FALSE(piece.IsSet());
    EXPECT_EQ(runner->missedGround, 0);
}

TEST(RunnerScene, IcePiecesNearTheBreakDrop)
{
    TestScene scene;
    GameObject* container = scene.Create("fractures");
    container->SetActive(false);
    std::vector<GameObject*> pieces;
    for (int x = -3; x <= 3; ++x)
        for (int z = -3; z <= 3; ++z) {
            GameObject* piece = Place(scene, "ice", {{x * 1.0f, 0, z * 1.0f}}, &container->GetTransform());
            AddBox(piece, {0.95f, 0.2f, 0.95f});
            AddBody(piece, true);
            pieces.push_back(piece);
        }
    // Activated just before the query, the pieces are already there to be found.
    container->SetActive(true);
    const Vector3 target(0.5f, 0.5f, 0.5f);
    int freed = 0;
    for (Collider* c : Physics::OverlapSphere(target, 2.0f))
        if (std::find(pieces.begin(), pieces.end(), &c->GetGameObject()) != pieces.end()) {
            c->GetGameObject().GetComponent<Rigidbody>()->SetIsKinematic(false);
            ++freed;
        }
    EXPECT_GT(freed, 4);
    scene.StepSeconds(1.0);
    int dropped = 0;
    for (GameObject* piece : pieces) {
        const Vector3 p = piece->GetTransform().Position();
        const bool wasNear = piece->GetComponent<Rigidbody>()->IsKinematic() == false;
        if (wasNear) {
            EXPECT_LT(p.y, -2.0f);
            ++dropped;
        } else {
            EXPECT_EQ(p.y, 0.0f); // held still, and not pushed by the falling ones
        }
    }
    EXPECT_EQ(dropped, freed);
}

} // namespace
