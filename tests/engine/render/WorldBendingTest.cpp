/*
 * Checks the formula that curves the world away from a pivot, the bounds derived from it and the
 * component that supplies its parameters. The static function is tested with fixed strengths so
 * that results can be worked out by hand. The controller is then tested in a scene, where its
 * pivot, type and enabled state decide the parameters in force.
 */
#include "engine/scene/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/WorldBendingController.h"

#include "support/TestScene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// The sign of the size picks the side. The strengths stay fixed so that expected shifts can be
// computed from size and distance alone.
BendParameters Bend(float size, float offset = 20.0f, Vector3 pivot = Vector3(0.0f))
{
    BendParameters p;
    p.pivot = pivot;
    p.size = size;
    p.offset = offset;
    p.sideways = 0.012f;
    p.downward = 0.006f;
    return p;
}

} // namespace

TEST(WorldBending, NothingMovesWithinTheOffsetOfThePivot)
{
    const BendParameters p = Bend(0.35f, 20.0f, Vector3(3, 1, 100));
    // Distance is measured along z on both sides of the pivot at 100, and the limit of 20 itself
    // still counts as unbent.
    for (const float dz : {-20.0f, -10.0f, 0.0f, 5.0f, 19.9f, 20.0f}) {
        const Vector3 point(7, 2, 100 + dz);
        EXPECT_EQ(WorldBendingController::Bend(point, p), point) << dz;
    }
}

TEST(WorldBending, FarPointsCurveToTheSideOfTheSignAndAlwaysDown)
{
    const Vector3 point(0, 0, 50);
    const Vector3 right = WorldBendingController::Bend(point, Bend(0.35f));
    const Vector3 left = WorldBendingController::Bend(point, Bend(-0.35f));
    EXPECT_GT(right.x, 0.0f);
    EXPECT_LT(left.x, 0.0f);
    // Flipping the sign mirrors x, while the drop depends only on the magnitude of the size.
    EXPECT_FLOAT_EQ(right.x, -left.x);
    EXPECT_LT(right.y, 0.0f);
    EXPECT_FLOAT_EQ(right.y, left.y);
    EXPECT_EQ(right.z, 50.0f); // along the track nothing moves
    // 30 past the offset: 0.35 x 900 x strength.
    EXPECT_NEAR(right.x, 0.35f * 900.0f * 0.012f, 1e-3f);
    // The sideways shift is 3.78 and the drop 1.89 for these values.
    EXPECT_NEAR(right.y, -0.35f * 900.0f * 0.006f, 1e-3f);
    // Behind the pivot the world curves the same way.
    EXPECT_EQ(WorldBendingController::Bend(Vector3(0, 0, -50), Bend(0.35f)), right - Vector3(0, 0, 100));
}

TEST(WorldBending, GrowsWithTheSquareOfTheDistancePastTheOffset)
{
    const BendParameters p = Bend(0.3f);
    // With an offset of 20, z = 30, 40 and 60 lie 10, 20 and 40 past it. The shifts are 0.36, 1.44
    // and 5.76, so each doubling gives four times as much.
    const float at10 = WorldBendingController::Bend(Vector3(0, 0, 30), p).x;
    const float at20 = WorldBendingController::Bend(Vector3(0, 0, 40), p).x;
    const float at40 = WorldBendingController::Bend(Vector3(0, 0, 60), p).x;
    EXPECT_NEAR(at20 / at10, 4.0f, 1e-4f);
    EXPECT_NEAR(at40 / at20, 4.0f, 1e-4f);
    EXPECT_EQ(WorldBendingController::Bend(Vector3(0, 0, 60), Bend(0.0f)), Vector3(0, 0, 60));
}

TEST(WorldBending, BentBoundsHoldEveryBentPointOfTheBox)
{
    const BendParameters p = Bend(-0.4f, 20.0f, Vector3(0, 0, 10));
    Bounds box;
    box.center = Vector3(1, 0, 30);
    box.extents = Vector3(2, 1, 40); // from z = -10 to 70, pivot inside
    // The stretch from z = -10 to 30 is unbent. The far end at 70 is 40 past the offset and shifts
    // 0.4 x 1600 x 0.012 = 7.68 to the left and 3.84 down, so only the minimum sides of the box
    // should grow.
    const Bounds bent = RenderSystem::BendBounds(box, p);
    for (float z = -10.0f; z <= 70.0f; z += 0.5f)
        for (const float x : {-1.0f, 3.0f})
            for (const float y : {-1.0f, 1.0f}) {
                const Vector3 q = WorldBendingController::Bend(Vector3(x, y, z), p);
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_GE(q[axis], bent.Min()[axis] - 1e-3f) << z;
                    EXPECT_LE(q[axis], bent.Max()[axis] + 1e-3f) << z;
                }
            }
    // And it is tight: the near part stays where it was.
    EXPECT_NEAR(bent.Max().x, 3.0f, 1e-4f);
    EXPECT_NEAR(bent.Max().y, 1.0f, 1e-4f);
}

TEST(WorldBending, ControllerMeasuresFromItsPivotAndItsTypeChoosesTheDirections)
{
    TestScene scene;
    GameObject* world = scene.Create("World");
    auto* controller = world->AddComponent<WorldBendingController>();
    GameObject* runner = scene.Create("Runner");
    runner->GetTransform().SetPosition({0, 0, 500});
    controller->SetPivot(&runner->GetTransform());
    controller->curvatureSize = 0.35f;
    controller->curvatureOffset = 20.0f;
    EXPECT_EQ(WorldBendingController::Active(), controller);
    // 10 ahead of the runner is inside the offset; 550 is 50 ahead, so 30 past it.
    EXPECT_EQ(controller->Bend(Vector3(0, 0, 510)), Vector3(0, 0, 510));
    EXPECT_GT(controller->Bend(Vector3(0, 0, 550)).x, 0.0f);

    controller->bendType = BendType::Sideways;
    EXPECT_EQ(controller->Bend(Vector3(0, 0, 550)).y, 0.0f);
    controller->bendType = BendType::Down;
    EXPECT_EQ(controller->Bend(Vector3(0, 0, 550)).x, 0.0f);
    EXPECT_LT(controller->Bend(Vector3(0, 0, 550)).y, 0.0f);

    // Without a pivot the controller's own object is the centre.
    Object::DestroyImmediate(runner);
    // The World object was never moved, so the centre drops from z = 500 back to the origin.
    EXPECT_EQ(controller->Parameters().pivot, Vector3(0.0f));
    // Disabling must also reach the renderer, or it would go on bending with the last parameters.
    controller->SetEnabled(false);
    EXPECT_EQ(WorldBendingController::Active(), nullptr);
    EXPECT_FALSE(RenderSystem::Instance().CurrentBend().IsBending());
}
