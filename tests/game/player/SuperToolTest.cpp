/*
 * Checks SuperTool's value ramps, its turn towards a point and its renderer tint. The ramps run as
 * routines on a RampHost in a TestScene, and their callbacks append to one list whose length and
 * contents are then compared. A frame of 0.25 s is stepped before each test, so a delta already
 * exists when a ramp takes its first step inside StartRoutine or when TurnToPoint is called
 * directly.
 */
#include "support/TestScene.h"

#include "game/player/SuperTool.h"

#include "engine/base/AnimationCurve.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Engine;
using Quorvel::SuperTool;

namespace {

/// A component to run the ramps on, as a power would.
class RampHost : public Behaviour {
    QV_COMPONENT(RampHost, Behaviour)
};

class SuperToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = &scene.Add<RampHost>("RampHost");
        scene.Step(0.25);
    }
    TestScene scene;
    RampHost* host = nullptr;
    std::vector<float> values;
};

TEST_F(SuperToolTest, RampAtQuarterSecondFramesDeliversFourStepsEndingOnTheTarget)
{
    host->StartRoutine(SuperTool::MoveValue([this](float v) { values.push_back(v); }, 0.0f, 10.0f, 1.0f));
    // The first step runs inside StartRoutine with the frame's delta.
    ASSERT_EQ(values.size(), 1u);
    scene.StepFrames(6, 0.25);
    // Six more frames pass though three suffice, so a count of four also shows that the ramp stops
    // calling once it is done.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_FLOAT_EQ(values[0], 2.5f);
    EXPECT_FLOAT_EQ(values[1], 5.0f);
    EXPECT_FLOAT_EQ(values[2], 7.5f);
    // Compared exactly, unlike the others: the last call has to deliver the target itself, not a
    // sum that rounding left beside it.
    EXPECT_EQ(values[3], 10.0f);
}

TEST_F(SuperToolTest, RampDownwardAndUnevenFramesNeverPassTheTarget)
{
    // The first step uses the 0.25 s left from SetUp, half of the ramp: 4 - 6 x 0.5 = 1. The 0.1 s
    // frame then gives about -0.2, and the 0.3 s frame would overshoot, so it has to deliver -2.
    host->StartRoutine(SuperTool::MoveValue([this](float v) { values.push_back(v); }, 4.0f, -2.0f, 0.5f));
    for (double dt : {0.1, 0.3, 0.25, 0.25})
        scene.Step(dt);
    ASSERT_GE(values.size(), 2u);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LE(values[i], values[i - 1]);
    EXPECT_EQ(values.back(), -2.0f);
    for (float v : values)
        EXPECT_GE(v, -2.0f);
}

TEST_F(SuperToolTest, ZeroDurationEndsWithoutACall)
{
    // A ramp of no length delivers nothing, not even its target, in both overloads; a caller that
    // needs the end value has to set it itself.
    host->StartRoutine(SuperTool::MoveValue([this](float v) { values.push_back(v); }, 1.0f, 3.0f, 0.0f));
    host->StartRoutine(
        SuperTool::MoveValue([this](float v) { values.push_back(v); }, AnimationCurve::Linear(0, 0, 1, 1), 1.0f,
                             3.0f, 0.0f));
    scene.StepFrames(3, 0.25);
    EXPECT_TRUE(values.empty());
}

TEST_F(SuperToolTest, CurvedRampReadsTheCurveAtTheRampsProgress)
{
    // A curve that only reaches half way: the callback gets start + curve(f) x distance.
    host->StartRoutine(SuperTool::MoveValue([this](float v) { values.push_back(v); },
                                            AnimationCurve::Linear(0, 0, 1, 0.5f), 2.0f, 6.0f, 1.0f));
    scene.StepFrames(6, 0.25);
    ASSERT_EQ(values.size(), 4u);
    // At a quarter of the time the curve gives 0.125, so 2 + 0.125 x 4 = 2.5. The last value is 4
    // and not the target 6, because the curve ends at 0.5.
    const float expected[] = {2.5f, 3.0f, 3.5f, 4.0f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-5f) << i;
}

TEST_F(SuperToolTest, RampDiesWithItsOwnersObject)
{
    host->StartRoutine(SuperTool::MoveValue([this](float v) { values.push_back(v); }, 0.0f, 10.0f, 1.0f));
    scene.Step(0.25);
    ASSERT_EQ(values.size(), 2u);
    // Deactivating the object must end the routine: two of the ramp's four steps are still due and
    // would arrive in the frames below.
    host->GetGameObject().SetActive(false);
    scene.StepFrames(4, 0.25);
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(SuperToolTest, TurnToPointTakesTheFrameFractionAndStopsFacingThePoint)
{
    Transform& sheep = scene.Create("Sheep")->GetTransform();
    const Vector3 point(10.0f, 0.0f, 0.0f); // straight to the right: a quarter turn
    SuperTool::TurnToPoint(sheep, point, 2.0f); // 2 x 0.25 s: half way
    EXPECT_NEAR(Math::Angle(sheep.Rotation(), Math::Euler(0, 45, 0)), 0.0f, 0.05f);
    // The fraction applies to what is left of the turn, so half of the remaining 45 degrees brings
    // it to 67.5 and not to 90.
    SuperTool::TurnToPoint(sheep, point, 2.0f);
    EXPECT_NEAR(Math::Angle(sheep.Rotation(), Math::Euler(0, 67.5f, 0)), 0.0f, 0.05f);
    SuperTool::TurnToPoint(sheep, point, 100.0f); // the fraction is clamped to 1
    EXPECT_NEAR(Math::Angle(sheep.Rotation(), Math::Euler(0, 90, 0)), 0.0f, 0.05f);
    EXPECT_NEAR(sheep.Forward().x, 1.0f, 1e-4f);
}

TEST_F(SuperToolTest, RendererColorMakesEveryOwnMaterialTransparentWithTheTint)
{
    auto& body = *scene.Create("Body")->AddComponent<MeshRenderer>();
    std::vector<std::shared_ptr<Material>> shared;
    for (int i = 0; i < 3; ++i) {
        shared.push_back(std::make_shared<Material>());
        // Both keywords are switched on beforehand, so that finding them off on the renderer's
        // materials shows the call cleared them.
        shared.back()->EnableKeyword("_ALPHATEST_ON");
        shared.back()->EnableKeyword("_ALPHAPREMULTIPLY_ON");
    }
    body.SetSharedMaterials(shared);
    const Color ghost(0, 0, 1, 0.5f);
    SuperTool::SetRendererColor(body, ghost);

    ASSERT_EQ(body.MaterialCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Material& m = *body.SharedMaterials()[i];
        EXPECT_NE(&m, shared[i].get()) << "the shared asset is left alone";
        EXPECT_EQ(m.GetFloat("_Mode"), 2.0f);
        EXPECT_EQ(m.GetInt("_SrcBlend"), 5);
        EXPECT_EQ(m.GetInt("_DstBlend"), 10);
        EXPECT_EQ(m.GetInt("_ZWrite"), 0);
        EXPECT_FALSE(m.IsKeywordEnabled("_ALPHATEST_ON"));
        EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
        EXPECT_FALSE(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
        EXPECT_EQ(m.RenderQueue(), 3000);
        EXPECT_EQ(m.GetColor("_Color"), ghost);
        EXPECT_TRUE(m.State().transparent);
        EXPECT_FALSE(shared[i]->IsKeywordEnabled("_ALPHABLEND_ON"));
        EXPECT_EQ(shared[i]->RenderQueue(), 2000);
    }
}

} // namespace
