/*
 * Steps small scenes by known amounts of time and checks the velocities and poses of the
 * rigidbodies, partly against sums worked out by hand and partly against bounds such as the face
 * of a wall. A test places an object, adds its collider and body, applies forces or sets a
 * velocity, then steps the TestScene and reads the body back. Forces take effect in a physics
 * step, so a check made before one still expects the old velocity. Runs that are repeated or
 * looped over cases get a TestScene of their own, which keeps the bodies of one run out of the
 * next.
 */
#include "PhysicsTestKit.h"

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Engine;
using namespace PhysicsTestKit;

namespace {

// The expected values have this length folded in, such as 0.1962 = 9.81 · 0.02, so a change here
// means working them out again.
constexpr double STEP = 0.02; // frames of one physics step each

// Uses EXPECT, so a miss on one axis still lets the other two be reported. The tolerance applies
// to each axis by itself.
void ExpectVector(const Vector3& actual, const Vector3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

GameObject* MakeFloor(TestScene& scene, float top = 0.0f)
{
    // The box is 1 thick, so a centre 0.5 below top puts its upper face exactly at top.
    GameObject* floor = Place(scene, "floor", {{0, top - 0.5f, 0}});
    AddBox(floor, {400, 1, 400});
    return floor;
}

TEST(Rigidbody, ForceModesChangeVelocityAtTheNextStep)
{
    struct Case {
        ForceMode mode;
        float mass;
        Vector3 expected; // for (10, 0, 0) and a step of 0.02 s
    };
    // At 2 kg the four modes give four different results, so mixing up two of them cannot pass.
    // The last row repeats Force at 1 kg, 10 · 0.02 / 1 = 0.2, to show that the mass divides.
    const Case cases[] = {
        {ForceMode::Force, 2.0f, {0.1f, 0, 0}},          // F·Δ/m
        {ForceMode::Acceleration, 2.0f, {0.2f, 0, 0}},   // F·Δ
        {ForceMode::Impulse, 2.0f, {5.0f, 0, 0}},        // F/m
        {ForceMode::VelocityChange, 2.0f, {10.0f, 0, 0}}, // F
        {ForceMode::Force, 1.0f, {0.2f, 0, 0}},
    };
    for (const Case& c : cases) {
        TestScene scene;
        GameObject* piece = Place(scene, "piece", {});
        Rigidbody& body = AddBody(piece, false);
        body.useGravity = false;
        body.mass = c.mass;
        body.AddForce({10, 0, 0}, c.mode);
        EXPECT_EQ(body.velocity, Vector3(0.0f)); // nothing before the step
        scene.Step(STEP);
        ExpectVector(body.velocity, c.expected, 1e-5f, "after one step");
        // No force is added for this step. One that was kept would double the velocity. Two steps
        // at the new velocity cover v · 0.04; moving by the old velocity first would give only v ·
        // 0.02.
        scene.Step(STEP);
        ExpectVector(body.velocity, c.expected, 1e-5f, "applied once, then cleared");
        // Semi-implicit Euler: the first step already moves by the new velocity.
        EXPECT_NEAR(piece->GetTransform().Position().x, c.expected.x * 0.04f, 1e-5f);
    }
}

TEST(Rigidbody, ForcesAccumulateUntilTheStep)
{
    TestScene scene;
    Rigidbody& body = AddBody(Place(scene, "piece", {}), false);
    body.useGravity = false;
    body.AddForce({100, 0, 0});
    body.AddForce({0, 0, 50});
    body.AddForce({1, 0, 0}, ForceMode::VelocityChange);
    // 1/60 s is about 0.0167 s, less than the 0.02 s a step needs. The second frame brings the
    // total to 0.033 s, enough for exactly one step, which must apply all three pushes together: x
    // = 100 · 0.02 + 1 = 3 and z = 50 · 0.02 = 1.
    scene.Step(1.0 / 60.0); // a frame without a physics step keeps them pending
    EXPECT_EQ(body.velocity, Vector3(0.0f));
    scene.Step(1.0 / 60.0);
    ExpectVector(body.velocity, {100 * 0.02f + 1, 0, 50 * 0.02f}, 1e-5f, "summed");
}

TEST(Rigidbody, BreakingPieceGetsItsKickAndThenGravity)
{
    TestScene scene;
    GameObject* piece = Place(scene, "piece", {{0, 10, 0}});
    AddBox(piece, Vector3(0.3f));
    Rigidbody& body = AddBody(piece, true);
    body.velocity = {3, 3, 3};
    scene.Step(STEP);
    // Forces on a kinematic body do nothing, and switching to dynamic starts it at rest.
    body.AddForce({0, 0, 1000});
    // This has to come before the kicks, since forces given to a kinematic body are dropped. Had
    // the 1000 N been kept, z would end at 27 instead of 7.
    body.SetIsKinematic(false);
    EXPECT_EQ(body.velocity, Vector3(0.0f));
    // The wall's kick: forward 350 N, up 150 N, sideways -60 N on the default 1 kg.
    body.AddForce({0, 0, 350});
    body.AddForce({0, 150, 0});
    body.AddForce({-60, 0, 0});
    scene.Step(STEP);
    // Each push is multiplied by 0.02 s: 350 gives 7, 150 gives 3 and -60 gives -1.2. Gravity
    // already takes 9.81 · 0.02 = 0.1962 off y in the same step.
    ExpectVector(body.velocity, {-1.2f, 3.0f - 0.1962f, 7.0f}, 1e-4f, "first step");
    scene.Step(STEP);
    ExpectVector(body.velocity, {-1.2f, 3.0f - 2 * 0.1962f, 7.0f}, 1e-4f, "gravity per step");
}

TEST(Rigidbody, NothingActsOnKinematicOrInactiveBodies)
{
    TestScene scene;
    GameObject* held = Place(scene, "held", {{0, 5, 0}});
    Rigidbody& kinematic = AddBody(held, true);
    kinematic.AddForce({0, 100, 0}, ForceMode::VelocityChange);
    GameObject* asleep = Place(scene, "inactive", {{5, 5, 0}});
    Rigidbody& inactive = AddBody(asleep, false);
    asleep->SetActive(false);
    // A push on an inactive body must be discarded, not saved up. If it were kept, y would be near
    // 99.8 after the first active step instead of -0.1962.
    inactive.AddForce({0, 100, 0}, ForceMode::VelocityChange);
    scene.StepFrames(5, STEP);
    EXPECT_EQ(held->GetTransform().Position(), Vector3(0, 5, 0));
    EXPECT_EQ(kinematic.velocity, Vector3(0.0f));
    asleep->SetActive(true);
    scene.Step(STEP);
    // Only gravity from its first step.
    EXPECT_NEAR(inactive.velocity.y, -0.1962f, 1e-5f);
}

TEST(Rigidbody, GravityDragAndTorque)
{
    TestScene scene;
    // Gravity is shared by all bodies and is not a setting of one scene, so the end of the test
    // checks that it goes back to its default.
    Physics::SetGravity({0, -20, 0});
    Rigidbody& falling = AddBody(Place(scene, "falling", {}), false);
    Rigidbody& dragged = AddBody(Place(scene, "dragged", {{10, 0, 0}}), false);
    dragged.useGravity = false;
    dragged.drag = 5.0f;
    dragged.velocity = {10, 0, 0};
    Rigidbody& spun = AddBody(Place(scene, "spun", {{20, 0, 0}}), false);
    spun.useGravity = false;
    // Without angular drag the spin stays at 2 rad/s, which the angle check below relies on.
    spun.angularDrag = 0.0f;
    spun.AddTorque({0, 2, 0}, ForceMode::VelocityChange);
    scene.Step(STEP);
    EXPECT_NEAR(falling.velocity.y, -0.4f, 1e-5f);
    // Drag divides the velocity: 10 / 1.1 = 9.0909. Subtracting the share instead would give 10 ·
    // 0.9 = 9, well outside the tolerance.
    EXPECT_NEAR(dragged.velocity.x, 10.0f / (1.0f + 5.0f * 0.02f), 1e-4f);
    EXPECT_NEAR(spun.angularVelocity.y, 2.0f, 1e-5f);
    // With the step already taken this makes 25 steps of 0.02 s.
    scene.StepFrames(24, STEP); // 0.5 s at 2 rad/s: one radian
    EXPECT_NEAR(Math::Angle(spun.GetTransform().Rotation(), Math::Identity()), Math::RAD2DEG * 1.0f, 0.05f);
    // Creating another TestScene restores the default gravity, even while the first one is still
    // alive.
    TestScene reset;
    EXPECT_EQ(Physics::Gravity(), Vector3(0, -9.81f, 0));
}

TEST(Rigidbody, DroppedShapesComeToRestOnTheFloor)
{
    struct Case {
        const char* name;
        Vector3 euler;
        int shape; // 0 box, 1 sphere, 2 capsule lying along x
        float restHeight;
    };
    // restHeight is the height of the centre at rest: half the side of the unit box, the radius of
    // the sphere, and the radius of the capsule because it lies on its side.
    const Case cases[] = {
        {"flat box", {0, 0, 0}, 0, 0.5f},
        {"tumbling box", {25, 40, 15}, 0, 0.5f},
        {"sphere", {0, 0, 0}, 1, 0.4f},
        {"lying capsule", {0, 30, 0}, 2, 0.3f},
    };
    for (const Case& c : cases) {
        TestScene scene;
        MakeFloor(scene);
        GameObject* piece = Place(scene, "piece", {{0, 3, 0}, c.euler});
        if (c.shape == 0)
            AddBox(piece);
        else if (c.shape == 1)
            AddSphere(piece, 0.4f);
        else
            AddCapsule(piece, 0.3f, 2.0f, 0);
        Rigidbody& body = AddBody(piece, false);
        scene.StepSeconds(5.0, STEP);
        const Vector3 p = piece->GetTransform().Position();
        EXPECT_NEAR(p.y, c.restHeight, 0.02f) << c.name;
        EXPECT_LT(glm::length(body.velocity), 0.05f) << c.name;
        EXPECT_LT(glm::length(Vector3(p.x, 0, p.z)), 1.5f) << c.name << " stays near where it fell";
        EXPECT_TRUE(body.IsSleeping()) << c.name;
        if (c.shape == 0) {
            // Resting on a face: one of its axes points straight up.
            const Transform& t = piece->GetTransform();
            // A tumbling box may land on any of its six faces, so the best aligned axis counts,
            // pointing up or down. The 0.999 below allows a tilt of about 2.5 degrees.
            const float up = std::max({std::fabs(t.Up().y), std::fabs(t.Right().y), std::fabs(t.Forward().y)});
            EXPECT_GT(up, 0.999f) << c.name;
        }
    }
}

TEST(Rigidbody, PiecesBounceOffAWallWithoutPassingThrough)
{
    TestScene scene;
    MakeFloor(scene);
    GameObject* wall = Place(scene, "wall", {{0, 2, 6}});
    AddBox(wall, {20, 4, 0.3f}); // a thin wall: fast pieces must still not pass
    std::vector<Rigidbody*> bodies;
    // On 1 kg these give 14, 30 and 100 units per second. The last moves 2 units in a step, far
    // more than the wall's 0.3, so checking for overlap only at the end of each step could miss
    // the wall entirely.
    const float kicks[] = {700, 1500, 5000};
    for (int i = 0; i < 3; ++i) {
        // The pieces start at x -3, 0 and 3, wide enough apart to fly without meeting each other.
        GameObject* piece = Place(scene, "piece", {{i * 3.0f - 3.0f, 0.5f, 0}});
        AddBox(piece, Vector3(0.5f));
        Rigidbody& body = AddBody(piece, false);
        body.AddForce({0, 0, kicks[i]});
        bodies.push_back(&body);
    }
    std::vector<float> impact(3, 0.0f);
    std::vector<float> rebound(3, 0.0f);
    for (int frame = 0; frame < 150; ++frame) {
        scene.Step(STEP);
        for (size_t i = 0; i < bodies.size(); ++i) {
            const float z = bodies[i]->GetTransform().Position().z;
            // The near face of the wall is at 6 - 0.15 = 5.85 and a piece reaches 0.25 from its
            // centre, so the centre must stop at 5.6. The extra 0.02 allows for slight
            // penetration.
            EXPECT_LT(z, 6.0f - 0.15f - 0.25f + 0.02f) << "piece " << i << " inside or behind the wall";
            impact[i] = std::max(impact[i], bodies[i]->velocity.z);
            // Starts from 0 and keeps the lowest value, so a piece that never turns back stays at
            // 0 and fails the first check below. For a peak of 100 the rebound must lie between -5
            // and -50.
            rebound[i] = std::min(rebound[i], bodies[i]->velocity.z);
        }
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_LT(rebound[i], -0.05f * impact[i]) << "piece " << i << " bounced back";
        EXPECT_GT(rebound[i], -0.5f * impact[i]) << "piece " << i << " lost most of its speed";
        EXPECT_NEAR(bodies[i]->GetTransform().Position().y, 0.25f, 0.05f) << "piece " << i << " ends on the floor";
    }
}

TEST(Rigidbody, KinematicBodiesPushDynamicOnesAndAreNotPushed)
{
    TestScene scene;
    MakeFloor(scene);
    GameObject* pusher = Place(scene, "pusher", {{0, 0.5f, -2}});
    AddBox(pusher);
    AddBody(pusher, true);
    GameObject* crate = Place(scene, "crate", {{0, 0.5f, 0}});
    AddBox(crate);
    AddBody(crate, false);
    scene.StepSeconds(1.0, STEP); // the crate settles and sleeps
    for (int frame = 0; frame < 100; ++frame) {
        // The pusher is placed by hand each frame at 2.5 units per second. The two unit boxes meet
        // at frame 20, when it reaches z -1, and that contact has to wake the sleeping crate.
        pusher->GetTransform().SetPosition({0, 0.5f, -2.0f + frame * 0.05f});
        scene.Step(STEP);
    }
    const float pusherZ = pusher->GetTransform().Position().z;
    EXPECT_FLOAT_EQ(pusherZ, -2.0f + 99 * 0.05f);
    // Unit boxes that touch face to face have centres 1.0 apart; 0.9 leaves 0.1 for penetration or
    // a slight turn.
    EXPECT_GT(crate->GetTransform().Position().z, pusherZ + 0.9f); // pushed ahead, not overlapping
}

TEST(Rigidbody, StackedAndNeighbouringPiecesSettle)
{
    TestScene scene;
    MakeFloor(scene);
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 3; ++i) {
        // Each box starts 0.05 above the one below and 0.1 further along x, so the stack has to
        // land and settle off centre. At rest the centres are at 0.5, 1.5 and 2.5.
        GameObject* piece = Place(scene, "piece", {{0.1f * i, 0.5f + 1.05f * i, 0}});
        AddBox(piece);
        AddBody(piece, false);
        pieces.push_back(piece);
    }
    scene.StepSeconds(4.0, STEP);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pieces[static_cast<size_t>(i)]->GetTransform().Position().y, 0.5f + i, 0.05f) << "piece " << i;
    // Taking the floor away wakes them and they fall.
    Object::DestroyImmediate(GameObject::Find("floor"));
    // Half a second of free fall is about 1.25 units, which takes the lowest piece from 0.5 to
    // around -0.75. A piece left asleep would still hang at 0.5.
    scene.StepSeconds(0.5, STEP);
    EXPECT_LT(pieces[0]->GetTransform().Position().y, -0.5f);
}

// Returns position and Euler angles for each piece in each frame: 120 frames · 12 pieces · 2 =
// 2880 entries, always in the same order so that two runs can be compared by index.
std::vector<Vector3> RunBreakScene()
{
    TestScene scene;
    MakeFloor(scene);
    GameObject* wall = Place(scene, "wall", {{0, 2, 8}});
    AddBox(wall, {20, 4, 1});
    RandomGenerator random(42);
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 12; ++i) {
        // Three rows of four boxes, 0.6 apart with a side of 0.5, each turned 7 degrees further
        // than the last. Piece 5, for example, is at x -0.3, y 1.0 and turned by 35 degrees.
        GameObject* piece = Place(scene, "piece", {{(i % 4) * 0.6f - 0.9f, 0.4f + (i / 4) * 0.6f, 0}, {0, i * 7.0f, 0}});
        AddBox(piece, Vector3(0.5f));
        Rigidbody& body = AddBody(piece, false);
        body.AddForce({static_cast<float>(random.Range(-60, 60)), static_cast<float>(random.Range(150, 450)),
                       static_cast<float>(random.Range(350, 1500))});
        pieces.push_back(piece);
    }
    std::vector<Vector3> trace;
    for (int frame = 0; frame < 120; ++frame) {
        // The frame is shorter than a physics step, so the time carried from frame to frame must
        // also match between runs.
        scene.Step(1.0 / 60.0);
        for (GameObject* piece : pieces) {
            trace.push_back(piece->GetTransform().Position());
            trace.push_back(Math::ToEuler(piece->GetTransform().Rotation()));
        }
    }
    return trace;
}

TEST(Rigidbody, IdenticalRunsGiveIdenticalPoses)
{
    const std::vector<Vector3> first = RunBreakScene();
    // Starts after the first scene is gone, so state left behind that affects the simulation shows
    // up as a difference. The values are compared exactly, without a tolerance.
    const std::vector<Vector3> second = RunBreakScene();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "sample " << i;
}

TEST(Rigidbody, CollidersBelowMoveWithTheBody)
{
    TestScene scene;
    GameObject* root = Place(scene, "root", {{0, 5, 0}});
    Rigidbody& body = AddBody(root, false);
    body.useGravity = false;
    GameObject* part = scene.Create("part", &root->GetTransform());
    part->GetTransform().SetLocalPosition({1, 0, 0});
    SphereCollider& sphere = AddSphere(part, 0.5f);
    // The sphere sits on the child, so its body has to be found on the parent.
    EXPECT_EQ(sphere.AttachedRigidbody(), &body);
    body.velocity = {0, 0, 10};
    scene.Step(STEP);
    // One step at 10 units per second moves the root by 0.2, and the child's bounds must follow in
    // that same step.
    EXPECT_NEAR(sphere.Bounds().center.z, 0.2f, 1e-5f);
    EXPECT_TRUE(Physics::Raycast({1, 5, -5}, {0, 0, 1}));
    // Without a body the collider is static again.
    body.SetEnabled(false);
    EXPECT_EQ(sphere.AttachedRigidbody(), nullptr);
}

} // namespace
