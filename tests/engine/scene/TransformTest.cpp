/*
 * Pins down the rotation conventions and the hierarchy rules that scene code relies on. The Math
 * tests fix handedness, Euler order and rounding with hand-computed values, and the Transform
 * tests then build on those same turns to check parent and child poses. The last two cover
 * searches over active and inactive objects, and what outlives a scene unload. Tests on refused
 * input read the log as well as the state, because such calls report the problem and leave things
 * as they were or give a neutral result.
 */
#include "support/TestScene.h"

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(Math, NinetyDegreeTurnsFollowTheLeftHandedConvention)
{
    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    // Each pair of rows turns by +90 degrees about one axis and follows the two axes at right
    // angles to it. About y, for example, forward goes to right and right goes to backward.
    const Case cases[] = {
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectNear(Math::Euler(c.euler) * c.input, c.expected);
}

TEST(Math, EulerAppliesZThenXThenYAndReadsBackCanonically)
{
    const Quaternion q = Math::Euler(30, 40, 50);
    // A quaternion product applies its right-hand factor first, so this reads from the end: z,
    // then x, then y.
    const Quaternion composed = Math::Euler(0, 40, 0) * Math::Euler(30, 0, 0) * Math::Euler(0, 0, 50);
    // A quaternion and its negation are the same rotation, so the dot product may be near 1 or -1
    // and only its size counts.
    EXPECT_NEAR(std::fabs(glm::dot(q, composed)), 1.0f, 1e-6f);

    struct Case {
        Vector3 written;
        Vector3 read;
    };
    // Angles read back in [0, 360): -10 returns as 350 and 370 as 10. The triple may therefore
    // differ from the one written, which is why the loop also compares the rotations themselves.
    const Case cases[] = {
        {{30, 40, 50}, {30, 40, 50}}, {{-10, -20, -30}, {350, 340, 330}}, {{0, 370, 0}, {0, 10, 0}},
        {{100, 0, 0}, {80, 180, 180}}, // x is read from [-90, 90]: same rotation, another triple
    };
    for (const Case& c : cases) {
        ExpectNear(Math::ToEuler(Math::Euler(c.written)), c.read, 2e-3f);
        const Quaternion back = Math::Euler(Math::ToEuler(Math::Euler(c.written)));
        EXPECT_NEAR(std::fabs(glm::dot(back, Math::Euler(c.written))), 1.0f, 1e-5f);
    }
}

TEST(Math, LookRotationMoveTowardsAndRounding)
{
    ExpectNear(Math::LookRotation({1, 0, 0}) * Vector3(0, 0, 1), {1, 0, 0});
    ExpectNear(Math::LookRotation({0, 1, 0}) * Vector3(0, 0, 1), {0, 1, 0}); // parallel to up: shortest turn
    {
        LogCapture log;
        // There is no direction to look along, so the call logs the problem and gives the identity
        // instead of a broken rotation.
        const Quaternion q = Math::LookRotation({0, 0, 0});
        EXPECT_TRUE(log.Contains("zero"));
        EXPECT_EQ(q, Math::Identity());
    }
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // The step is larger than the distance left, so the result stops at the target.
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, 1.0f, 3.0f), 1.0f);
    // A negative step moves away from the target, and nothing limits it there.
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, 1.0f, -2.0f), -2.0f);
    ExpectNear(Math::MoveTowards(Vector3(0), Vector3(0, 0, 10), 4.0f), {0, 0, 4});
    // Halves go to the even neighbour: 10.5 gives 10 but 11.5 gives 12.
    EXPECT_EQ(Math::RoundToInt(10.5f), 10);
    EXPECT_EQ(Math::RoundToInt(11.5f), 12);
    EXPECT_EQ(Math::RoundToInt(-10.5f), -10);
    // The result is the shorter signed way round: from 350 to 10 is 20 forward through zero, not
    // 340 back.
    EXPECT_FLOAT_EQ(Math::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Math::DeltaAngle(10.0f, 350.0f), -20.0f);
}

TEST(Transform, WorldAndLocalPosesFollowTheParent)
{
    TestScene scene;
    GameObject* parent = scene.Create("parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    GameObject* child = scene.Create("child", &parent->GetTransform());
    child->GetTransform().SetLocalPosition({0, 0, 1});
    // The parent's scale turns the local (0, 0, 1) into (0, 0, 2), its turn about y makes that (2,
    // 0, 0), and its position adds 10 to x.
    ExpectNear(child->GetTransform().Position(), {12, 0, 0});
    ExpectNear(child->GetTransform().Forward(), {1, 0, 0});
    ExpectNear(child->GetTransform().LossyScale(), {2, 2, 2});

    child->GetTransform().SetPosition({10, 4, 0});
    // The world offset from the parent is (0, 4, 0). The turn about y leaves it alone and the
    // scale of 2 halves it.
    ExpectNear(child->GetTransform().LocalPosition(), {0, 2, 0});
    ExpectNear(parent->GetTransform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});

    // Moving the parent moves the child and moves its version on.
    const uint32_t version = child->GetTransform().WorldVersion();
    parent->GetTransform().SetPosition({0, 0, 0});
    EXPECT_NE(child->GetTransform().WorldVersion(), version);
    // The child kept its local (0, 2, 0), which the parent's scale doubles.
    ExpectNear(child->GetTransform().Position(), {0, 4, 0});
}

TEST(Transform, ReparentingKeepsTheWorldPoseOrTheLocalValues)
{
    TestScene scene;
    GameObject* a = scene.Create("a");
    a->GetTransform().SetPosition({5, 0, 0});
    a->GetTransform().SetEulerAngles({0, 90, 0});
    GameObject* b = scene.Create("b");
    b->GetTransform().SetPosition({1, 2, 3});

    // By default the world pose is kept and the local values are worked out anew. Passing false,
    // as below, keeps the local values, which become the world pose once there is no parent.
    b->GetTransform().SetParent(&a->GetTransform());
    ExpectNear(b->GetTransform().Position(), {1, 2, 3});
    EXPECT_EQ(Scene::Active().RootCount(), 1u);

    b->GetTransform().SetParent(nullptr, false);
    ExpectNear(b->GetTransform().Position(), b->GetTransform().LocalPosition());
    // An object that loses its parent joins the end of the root list.
    EXPECT_EQ(Scene::Active().GetRootGameObjects().back(), b);

    LogCapture log;
    b->GetTransform().SetParent(&a->GetTransform());
    a->GetTransform().SetParent(&b->GetTransform()); // a cycle is refused
    EXPECT_TRUE(log.Contains("descendant"));
    EXPECT_EQ(a->GetTransform().Parent(), nullptr);
}

TEST(Transform, RotateLookAtFindAndSiblingOrder)
{
    TestScene scene;
    GameObject* root = scene.Create("root");
    Transform& t = root->GetTransform();
    t.Rotate({0, 90, 0});
    t.Rotate({90, 0, 0}); // about its own x, which now points to world -z
    // The second turn takes forward to down in the object's own frame, and the earlier turn about
    // y does not move a vector along y.
    ExpectNear(t.Forward(), {0, -1, 0});
    t.SetRotation(Math::Identity());
    t.Rotate({0, 0, 90}, Space::World);
    ExpectNear(t.Right(), {0, 1, 0});

    t.SetRotation(Math::Identity());
    t.LookAt(Vector3(0, 0, -5));
    ExpectNear(t.Forward(), {0, 0, -1});

    GameObject* body = scene.Create("Body", &t);
    GameObject* head = scene.Create("Head", &body->GetTransform());
    GameObject* arm = scene.Create("Arm", &body->GetTransform());
    // The path starts below the object searched from, so its own name is not part of it.
    EXPECT_EQ(t.Find("Body/Head"), &head->GetTransform());
    EXPECT_EQ(t.Find("Body/Leg"), nullptr);
    // Arm was created after Head, so this swaps them and pushes Head to index 1.
    arm->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(body->GetTransform().GetChild(0), &arm->GetTransform());
    EXPECT_EQ(head->GetTransform().GetSiblingIndex(), 1u);
}

TEST(GameObject, HierarchySearchesFollowTheirOrderAndActiveRules)
{
    TestScene scene;
    GameObject* root = scene.Create("root");
    GameObject* a = scene.Create("a", &root->GetTransform());
    GameObject* a1 = scene.Create("a1", &a->GetTransform());
    GameObject* b = scene.Create("b", &root->GetTransform());
    a1->SetTag("Player");
    b->SetTag("Player");
    a->SetActive(false);
    // Only a was deactivated, but a1 below it counts as inactive too, so the search goes on to b.
    EXPECT_EQ(GameObject::FindWithTag("Player"), b); // inactive a1 skipped
    a->SetActive(true);
    EXPECT_EQ(GameObject::FindWithTag("Player"), a1);

    auto transforms = root->GetComponentsInChildren<Transform>();
    // The search includes the object itself and visits a parent before its children: root, a, a1,
    // b.
    ASSERT_EQ(transforms.size(), 4u);
    EXPECT_EQ(transforms[1], &a->GetTransform());
    EXPECT_EQ(transforms[2], &a1->GetTransform());
    a->SetActive(false);
    // Only root and b are left, since an inactive object hides its whole subtree unless the
    // argument asks for inactive ones.
    EXPECT_EQ(root->GetComponentsInChildren<Transform>().size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildren<Transform>(true).size(), 4u);
    EXPECT_EQ(a1->GetComponentInParent<Transform>(), &a1->GetTransform());
    EXPECT_FALSE(a1->ActiveInHierarchy());
    // An object's own flag is not touched by its parent's, so a1 becomes active again together
    // with a.
    EXPECT_TRUE(a1->ActiveSelf());

    LogCapture log;
    root->SetLayer(32);
    EXPECT_EQ(root->Layer(), 0);
    EXPECT_TRUE(log.Contains("layer"));
}

TEST(Scene, ObjectsMarkedToSurviveStayWhenTheSceneIsUnloaded)
{
    TestScene scene;
    GameObject* keep = scene.Create("keep");
    GameObject* child = scene.Create("child", &keep->GetTransform());
    // Held as a Ref because the unload destroys this object, and a plain pointer could not be
    // tested afterwards.
    Ref<GameObject> gone = scene.Create("gone");
    Scene::DontDestroyOnLoad(child); // moves the whole root
    Scene::Unload("Next");
    EXPECT_FALSE(gone);
    EXPECT_TRUE(keep->IsAlive());
    EXPECT_EQ(keep->GetScene(), &Scene::Persistent());
    EXPECT_EQ(Scene::Active().Name(), "Next");
    // The search also reaches the persistent scene, the only place that still has objects.
    EXPECT_EQ(Scene::FindObjectOfType<Transform>(), &keep->GetTransform());
}
