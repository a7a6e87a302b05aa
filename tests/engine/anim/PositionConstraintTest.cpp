/*
 * Exercises a constraint that pulls one object towards the weighted average of its source
 * transforms. The tests build a followed object and a rig with MakeRig, change the constraint's
 * public fields, step the scene and compare the rig's world position with values worked out by
 * hand. The constraint acts during a step, so a changed field shows in the position only after the
 * next one. The ordering test hooks code in on both sides of the constraint within one frame, and
 * the last test edits the source list and fills fields by name from JSON.
 */
#include "support/TestScene.h"

#include "engine/anim/PositionConstraint.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

using namespace Engine;

namespace {

/// Runs code in the per-frame and after-all-updates steps.
class ConstraintProbe : public Behaviour {
    QV_COMPONENT(ConstraintProbe, Behaviour)
public:
    std::function<void()> onUpdate;
    std::function<void()> onPostUpdate;

protected:
    void OnUpdate(float) override
    {
        // Either hook may be left unset; calling an empty std::function would throw, hence the
        // check.
        if (onUpdate)
            onUpdate();
    }
    void OnPostUpdate(float) override
    {
        if (onPostUpdate)
            onPostUpdate();
    }
};
QV_REGISTER_COMPONENT(ConstraintProbe)

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Plain pointers that nothing clears: after Object::Destroy on the target, the target member still
// holds its old value.
struct Rig {
    GameObject* target;
    GameObject* rig;
    PositionConstraint* constraint;
};

Rig MakeRig(TestScene& scene, const Vector3& targetPosition, const Vector3& rigPosition)
{
    Rig r;
    r.target = scene.Create("Character");
    r.target->GetTransform().SetPosition(targetPosition);
    r.rig = scene.Create("CameraRig");
    r.rig->GetTransform().SetPosition(rigPosition);
    r.constraint = r.rig->AddComponent<PositionConstraint>();
    // A single source of weight 1 makes the average equal to the target's own position.
    r.constraint->AddSource({&r.target->GetTransform(), 1.0f});
    r.constraint->constraintActive = true;
    return r;
}

} // namespace

TEST(PositionConstraint, FollowsOnlyTheAxesInItsBitSet)
{
    // Each row starts with the rig at (10, 20, 30) and the target at (3, 4, 5). An axis in the set
    // takes the target's coordinate and the others keep the rig's, so Y with Z gives (10, 4, 5)
    // and an empty set moves nothing.
    struct Case {
        int axes;
        Vector3 expected;
    };
    const Case cases[] = {
        {0, {10, 20, 30}},
        {PositionConstraint::AXIS_X, {3, 20, 30}},
        {PositionConstraint::AXIS_Y, {10, 4, 30}},
        {PositionConstraint::AXIS_Z, {10, 20, 5}},
        {PositionConstraint::AXIS_Y | PositionConstraint::AXIS_Z, {10, 4, 5}},
        {PositionConstraint::AXIS_X | PositionConstraint::AXIS_Z, {3, 20, 5}},
        {PositionConstraint::AXIS_ALL, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        // A new scene for each row, because a followed axis overwrites the rig's start value and
        // would carry over into the next row.
        TestScene scene;
        Rig r = MakeRig(scene, {3, 4, 5}, {10, 20, 30});
        r.constraint->translationAxis = c.axes;
        scene.Step();
        SCOPED_TRACE(c.axes);
        ExpectNear(r.rig->GetTransform().Position(), c.expected);
    }
}

TEST(PositionConstraint, WeightOffsetAndRestFollowTheFormula)
{
    TestScene scene;
    Rig r = MakeRig(scene, {4, 2, 10}, {0, 0, 0});
    GameObject* second = scene.Create("Second");
    second->GetTransform().SetPosition({0, 8, 4});
    // The weights need not add up to 1: the average divides by their sum, here 4, so this source
    // counts for three quarters.
    r.constraint->AddSource({&second->GetTransform(), 3.0f});
    r.constraint->weight = 0.5f;
    r.constraint->translationOffset = {1, -1, 2};
    r.constraint->translationAtRest = {2, 2, 2};

    scene.Step();
    // S = (1 x (4, 2, 10) + 3 x (0, 8, 4)) / 4 = (1, 6.5, 5.5); rest + 0.5 x (S + offset - rest).
    const Vector3 s(1.0f, 6.5f, 5.5f);
    const Vector3 rest(2, 2, 2);
    // In numbers: s + offset is (2, 5.5, 7.5), less rest is (0, 3.5, 5.5), half of that is (0,
    // 1.75, 2.75), and the rig ends at (2, 3.75, 4.75).
    ExpectNear(r.rig->GetTransform().Position(), rest + 0.5f * (s + Vector3(1, -1, 2) - rest));

    // Weights outside 0..1 are clamped.
    r.constraint->weight = 4.0f;
    scene.Step();
    // A weight of 4 acts as 1 and the rest position cancels out, leaving (2, 5.5, 7.5). The result
    // starts from the rest position again, not from where the previous step left the rig.
    ExpectNear(r.rig->GetTransform().Position(), s + Vector3(1, -1, 2));
}

TEST(PositionConstraint, NoPullMeansTheRestPosition)
{
    TestScene scene;
    // On the followed axes X and Z the start, rest and target values all differ, so the result
    // tells which one was used.
    Rig r = MakeRig(scene, {4, 2, 10}, {7, 7, 7});
    r.constraint->translationAtRest = {1, 2, 3};
    r.constraint->translationAxis = PositionConstraint::AXIS_X | PositionConstraint::AXIS_Z;
    // The source stays in the list, but the weights now add up to 0. There is no average to take,
    // and the followed axes go to the rest position while y keeps its 7.
    r.constraint->SetSource(0, {&r.target->GetTransform(), 0.0f});
    scene.Step();
    ExpectNear(r.rig->GetTransform().Position(), {1, 7, 3});

    // A source whose object is gone pulls nothing either.
    r.constraint->SetSource(0, {&r.target->GetTransform(), 1.0f});
    scene.Step();
    ExpectNear(r.rig->GetTransform().Position(), {4, 7, 10});
    // The source entry is not removed and still has weight 1; without a live transform it counts
    // for nothing, so x and z return to 1 and 3.
    Object::Destroy(r.target);
    scene.Step();
    ExpectNear(r.rig->GetTransform().Position(), {1, 7, 3});
}

TEST(PositionConstraint, SwitchedOffOrDisabledTheObjectStaysWhereItIs)
{
    TestScene scene;
    Rig r = MakeRig(scene, {0, 0, 0}, {0, 0, 0});
    scene.Step();
    r.target->GetTransform().SetPosition({0, 0, 50});
    r.constraint->constraintActive = false;
    // The rig is now away from the target on every axis, so the slightest pull would show.
    r.rig->GetTransform().SetPosition({1, 1, 1});
    scene.StepFrames(3);
    ExpectNear(r.rig->GetTransform().Position(), {1, 1, 1});

    r.constraint->constraintActive = true;
    // Active again but disabled as a component: either switch alone is enough to hold the
    // constraint back.
    r.constraint->SetEnabled(false);
    scene.Step();
    ExpectNear(r.rig->GetTransform().Position(), {1, 1, 1});
    r.constraint->SetEnabled(true);
    // With both switches on, one step is enough to reach the place the target moved to while the
    // constraint was off.
    scene.Step();
    ExpectNear(r.rig->GetTransform().Position(), {0, 0, 50});
}

TEST(PositionConstraint, AppliedAfterThePerFrameStepsAndBeforeTheAfterAllUpdatesSteps)
{
    TestScene scene;
    Rig r = MakeRig(scene, {0, 0, 0}, {0, 0, 0});
    r.constraint->translationAxis = PositionConstraint::AXIS_Y | PositionConstraint::AXIS_Z;
    GameObject* camera = scene.Create("Camera", &r.rig->GetTransform());
    // A child of the rig, so its world position is the rig's plus (0, 2, -5) and shows whether the
    // rig was already placed.
    camera->GetTransform().SetLocalPosition({0, 2, -5});
    auto* probe = scene.Create("Driver")->AddComponent<ConstraintProbe>();

    Vector3 cameraSeen(0.0f);
    probe->onUpdate = [&] {
        // The character runs on, and per-frame code writes both a followed and a free axis of the rig.
        r.target->GetTransform().Translate({0, 0, 1});
        // The 3 on x has to survive, as that axis is free, while both 99s have to be overwritten
        // within the same frame. If the constraint ran before the per-frame steps, they would
        // still be there after the step.
        r.rig->GetTransform().SetPosition({3, 99, 99});
    };
    // Read inside the after-all-updates step, since a look after Step returns could not tell
    // whether the rig was placed before or after that step.
    probe->onPostUpdate = [&] { cameraSeen = camera->GetTransform().Position(); };
    scene.Step();
    ExpectNear(r.rig->GetTransform().Position(), {3, 0, 1});
    ExpectNear(cameraSeen, {3, 2, -4}); // the camera sees its parent already placed
    scene.Step();
    // The target has moved to z = 2, so the camera stands at 2 - 5 = -3, with no frame of lag.
    ExpectNear(cameraSeen, {3, 2, -3});
}

TEST(PositionConstraint, SourceListEditingAndDescribedFields)
{
    TestScene scene;
    Rig r = MakeRig(scene, {1, 2, 3}, {0, 0, 0});
    EXPECT_EQ(r.constraint->SourceCount(), 1u);
    EXPECT_EQ(r.constraint->GetSource(0).sourceTransform.Get(), &r.target->GetTransform());
    // Reading past the end answers a source with an unset transform.
    EXPECT_FALSE(r.constraint->GetSource(5).sourceTransform.IsSet());
    {
        LogCapture log;
        // Writing past the end is logged and does not grow the list.
        r.constraint->SetSource(3, {&r.target->GetTransform(), 1.0f});
        EXPECT_TRUE(log.Contains("no source 3"));
        EXPECT_EQ(r.constraint->SourceCount(), 1u);
    }
    r.constraint->RemoveSource(0);
    EXPECT_EQ(r.constraint->SourceCount(), 0u);

    const TypeInfo* type = TypeRegistry::Find("PositionConstraint");
    ASSERT_NE(type, nullptr);
    FieldReader reader("Prefabs/CameraRig.json");
    type->FindField("translationAxis")->read(*r.constraint, nlohmann::json(6), reader);
    type->FindField("weight")->read(*r.constraint, nlohmann::json(0.25), reader);
    type->FindField("translationOffset")->read(*r.constraint, nlohmann::json::parse("[1, 2, 3]"), reader);
    type->FindField("constraintActive")->read(*r.constraint, nlohmann::json(false), reader);
    type->FindField("locked")->read(*r.constraint, nlohmann::json(true), reader);
    // The list was emptied above, so the one source counted below comes from this JSON. It names
    // no transform, which the reader accepts.
    type->FindField("sources")->read(*r.constraint, nlohmann::json::parse(R"([{"weight": 0.5}])"), reader);
    // The same reader went through all the reads above, so one check covers them.
    EXPECT_FALSE(reader.HasError()) << reader.ErrorMessage();
    EXPECT_EQ(r.constraint->translationAxis, 6);
    EXPECT_FLOAT_EQ(r.constraint->weight, 0.25f);
    ExpectNear(r.constraint->translationOffset, {1, 2, 3});
    EXPECT_FALSE(r.constraint->constraintActive);
    EXPECT_TRUE(r.constraint->locked);
    ASSERT_EQ(r.constraint->SourceCount(), 1u);
    EXPECT_FLOAT_EQ(r.constraint->GetSource(0).weight, 0.5f);
    ASSERT_NE(type->FindField("translationAtRest"), nullptr);
}
