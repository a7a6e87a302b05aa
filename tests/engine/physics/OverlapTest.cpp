/*
 * Checks which colliders the sphere queries of Physics report, and in what order. The cases cover
 * exact touching distances for each shape, several colliders in one answer, filtering by layer,
 * trigger and enabled state, and colliders moved through their parents. Queries take no scene
 * argument and answer for the colliders of the live TestScene, so each test, and each case of the
 * shape table, builds its own scene first. Expected distances follow from unit boxes and from the
 * poses given to Place.
 */
#include "PhysicsTestKit.h"

#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using namespace PhysicsTestKit;

namespace {

// Keeps order and duplicates, so an object with two colliders shows up as its name twice.
std::vector<std::string> Names(const std::vector<Collider*>& colliders)
{
    std::vector<std::string> names;
    for (Collider* c : colliders)
        names.push_back(c->Name());
    return names;
}

TEST(OverlapSphere, TouchingAndInsideCountForEveryShape)
{
    struct Case {
        const char* name;
        std::function<void(TestScene&)> build;
        float radius;
        bool found;
    };
    // The query is centred on the origin and touching counts. A unit box at x = 1.5 has its face
    // at 1.0, so radius 1.0 finds it and 0.99 does not. Turned by 45 degrees, its corner reaches
    // sqrt(0.5), to about 0.793, which lies between 0.78 and 0.80. Scaled by 4, the box at 3
    // begins at 3 - 2 = 1. A capsule's height includes its round ends: at y = 3 with height 3 it
    // ends at 1.5.
    const Case cases[] = {
        {"box face touching", [](TestScene& s) { AddBox(Place(s, "target", {{1.5f, 0, 0}})); }, 1.0f, true},
        {"box face apart", [](TestScene& s) { AddBox(Place(s, "target", {{1.5f, 0, 0}})); }, 0.99f, false},
        {"box corner of a turned box", [](TestScene& s) { AddBox(Place(s, "target", {{1.5f, 0, 0}, {0, 45, 0}})); },
         0.80f, true},
        {"box corner of a turned box, apart",
         [](TestScene& s) { AddBox(Place(s, "target", {{1.5f, 0, 0}, {0, 45, 0}})); }, 0.78f, false},
        {"scaled box", [](TestScene& s) { AddBox(Place(s, "target", {{3, 0, 0}, {}, {4, 1, 1}})); }, 1.0f, true},
        {"sphere touching", [](TestScene& s) { AddSphere(Place(s, "target", {{2, 0, 0}}), 1.0f); }, 1.0f, true},
        {"sphere apart", [](TestScene& s) { AddSphere(Place(s, "target", {{2, 0, 0}}), 1.0f); }, 0.99f, false},
        {"query inside a big sphere", [](TestScene& s) { AddSphere(Place(s, "target", {{0, 0, 0}}), 10.0f); }, 0.1f,
         true},
        {"capsule side touching", [](TestScene& s) { AddCapsule(Place(s, "target", {{1.5f, 0, 0}}), 0.5f, 3, 1); }, 1.0f,
         true},
        {"capsule end apart", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 3, 0}}), 0.5f, 3, 1); }, 1.45f,
         false},
        {"capsule end touching", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 3, 0}}), 0.5f, 3, 1); }, 1.5f,
         true},
        {"capsule along z", [](TestScene& s) { AddCapsule(Place(s, "target", {{0, 0, 4}}), 0.5f, 6, 2); }, 1.0f, true},
    };
    for (const Case& c : cases) {
        TestScene scene;
        c.build(scene);
        // Each case builds one collider, so the list holds one entry or none, and CheckSphere must
        // agree with it.
        EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, c.radius).size(), c.found ? 1u : 0u) << c.name;
        EXPECT_EQ(Physics::CheckSphere({0, 0, 0}, c.radius), c.found) << c.name;
    }
}

TEST(OverlapSphere, EachColliderOnceInCreationOrder)
{
    TestScene scene;
    // Created far from the query first, nearest last: the answer still follows creation order.
    GameObject* floor = Place(scene, "floor", {{0, -0.5f, 0}});
    // The top face is at -0.5 + 0.5 = 0, so the floor touches the query centre although its own
    // centre lies below.
    AddBox(floor, {4000, 1, 4000}); // covers many grid cells
    GameObject* pair = Place(scene, "pair", {{3, 0, 0}});
    AddBox(pair);
    AddSphere(pair, 0.5f); // two colliders on one object: two entries
    AddBox(Place(scene, "near", {{0, 0, 0}}));
    AddBox(Place(scene, "outside", {{0, 0, 40}}));
    // The pair's box and sphere both begin at 3 - 0.5 = 2.5, within the radius; the box at z = 40
    // is far beyond it.
    const std::vector<Collider*> found = Physics::OverlapSphere({0, 0, 0}, 3.0f);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"floor", "pair", "pair", "near"}));
    // Equal names alone would also fit one collider reported twice.
    EXPECT_NE(found[1], found[2]);
}

TEST(OverlapSphere, LayersTriggersAndParticipation)
{
    TestScene scene;
    GameObject* ignored = Place(scene, "ignoreRaycast", {{1, 0, 0}});
    AddBox(ignored);
    // Set after the collider was added, so queries must follow a later change of layer.
    ignored->SetLayer(LayerMask::IGNORE_RAYCAST_LAYER);
    AddSphere(Place(scene, "trigger", {{-1, 0, 0}}), 0.5f, true);
    GameObject* off = Place(scene, "off", {{0, 1, 0}});
    // The disabled box and the one on the inactive object are both within reach of the queries
    // below, so only their state can keep them out.
    AddBox(off).SetEnabled(false);
    GameObject* asleep = Place(scene, "inactive", {{0, -1, 0}});
    AddBox(asleep);
    asleep->SetActive(false);

    // All layers by default, the ignore-ray-cast layer included.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 2.0f)), (std::vector<std::string>{"ignoreRaycast", "trigger"}));
    // The default ray cast mask leaves out the ignored layer but still lets triggers through.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 2.0f, Physics::DEFAULT_RAYCAST_LAYERS)),
              (std::vector<std::string>{"trigger"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 2.0f, Physics::ALL_LAYERS, QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"ignoreRaycast"}));
    // Activating a container of pieces makes them visible to the very next query.
    asleep->SetActive(true);
    // No step lies between the activation and this query. The small radius inside the box keeps
    // the other colliders out of the answer.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, -1, 0}, 0.1f)), (std::vector<std::string>{"inactive"}));
    // A negative radius finds nothing. If it were merely squared it would act like radius 1 and
    // reach the box that begins at x = 0.5.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1.0f).empty());
}

TEST(OverlapSphere, AStillColliderMovedThroughItsParentsIsFoundWhereItIsNow)
{
    TestScene scene;
    GameObject* grandparent = Place(scene, "grandparent", {});
    GameObject* parent = Place(scene, "parent", {}, &grandparent->GetTransform());
    AddBox(Place(scene, "box", {{0, 0, 10}}, &parent->GetTransform()));
    // Steps without any movement come first, so the moves below start from a collider that has
    // been standing still.
    scene.StepFrames(3);
    // The small probe reaches only 0.2 beyond a point, so a box left at its old place is not
    // mistaken for one at the new.
    auto foundAt = [](const Vector3& at) { return Physics::OverlapSphere(at, 0.2f).size(); };
    ASSERT_EQ(foundAt({0, 0, 10}), 1u);

    struct Case {
        const char* what;
        std::function<void()> move;
        Vector3 now;
    };
    // The moves build on each other, so their order matters. The half turn about y takes the local
    // z of 10 to -10 and leaves the height of 8 alone. Re-parenting keeps the local (0, 8, 0) but
    // drops the grandparent's shift and turn, which gives (0, 8, 10). Doubling the parent's scale
    // then doubles the box's local z to 20.
    const std::vector<Case> cases = {
        {"the grandparent moves", [&] { grandparent->GetTransform().SetPosition({50, 0, 0}); }, {50, 0, 10}},
        {"the parent moves twice before a step",
         [&] {
             // The second value replaces the first before any step, so the box must end at 8, not
             // at 5 or 13.
             parent->GetTransform().SetLocalPosition({0, 5, 0});
             parent->GetTransform().SetLocalPosition({0, 8, 0});
         },
         {50, 8, 10}},
        {"the grandparent turns half round", [&] { grandparent->GetTransform().SetEulerAngles({0, 180, 0}); },
         {50, 8, -10}},
        {"the parent is re-parented to the scene, keeping its local place",
         [&] { parent->GetTransform().SetParent(nullptr, false); }, {0, 8, 10}},
        {"the old grandparent moves again (no longer above it)",
         [&] { grandparent->GetTransform().SetPosition({-50, 0, 0}); }, {0, 8, 10}},
        {"the parent grows", [&] { parent->GetTransform().SetLocalScale(Vector3(2.0f)); }, {0, 8, 20}},
    };
    Vector3 was(0, 0, 10);
    for (const Case& c : cases) {
        c.move();
        scene.Step();
        EXPECT_EQ(foundAt(c.now), 1u) << c.what;
        // When the old grandparent moves, the box stays put, so the old and new places are the
        // same and the check for absence would be wrong.
        if (glm::length(c.now - was) > 1.0f) {
            EXPECT_EQ(foundAt(was), 0u) << c.what << ": still found where it was";
        }
        // And once it has stood still for a while (no longer checked at every step).
        scene.StepFrames(20);
        EXPECT_EQ(foundAt(c.now), 1u) << c.what << ", later";
        was = c.now;
    }
}

} // namespace
