/*
 * Checks how a tween carries an object along waypoints and how evenly the curve under it is
 * sampled. The scene tests start a tween, step time by hand and compare positions with values
 * worked out from the path length, while the curve test reads the path directly.
 */
#include "support/TestScene.h"
#include "tests/engine/tween/TweenAssertions.h"

#include "engine/base/Log.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

TEST(Path, LinearPathKeepsAConstantSpeed)
{
    TestScene scene;
    Transform& t = scene.Create("Object")->GetTransform();
    // The object starts at the origin, so the legs are 10 units each: 20 units in 1 s makes 5 per
    // 0.25 s step, with the corner reached on the second.
    Tweens::Path(t, {{10.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 0.0f}}, 1.0f).SetEase(Ease::Linear);
    const Vector3 expected[] = {{5.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 5.0f, 0.0f}, {10.0f, 10.0f, 0.0f}};
    for (const Vector3& e : expected) {
        scene.Step(0.25);
        EXPECT_TRUE(VectorNear(t.Position(), e, 1e-4f));
    }
}

TEST(Path, CurvePassesThroughEveryPointAtAnEvenPace)
{
    const std::vector<Vector3> points = {{0, 0, 0}, {4, 0, 4}, {0, 0, 8}, {4, 0, 12}};
    const TweenPath path(points, PathType::CatmullRom);
    constexpr int SAMPLES = 400;
    std::vector<Vector3> walk;
    for (int i = 0; i <= SAMPLES; ++i)
        walk.push_back(path.PointAt(static_cast<float>(i) / SAMPLES));
    EXPECT_EQ(walk.front(), points.front());
    EXPECT_EQ(walk.back(), points.back());
    for (const Vector3& p : points) {
        float nearest = 1e9f;
        for (const Vector3& w : walk)
            nearest = std::min(nearest, glm::length(w - p));
        EXPECT_LT(nearest, path.Length() / SAMPLES) << "passes " << p.x << ", " << p.z;
    }
    // Equal steps of the parameter must cover equal arc length; the 5% margin leaves room for a
    // chord being shorter than its arc.
    const float step = path.Length() / SAMPLES;
    for (int i = 1; i <= SAMPLES; ++i)
        EXPECT_NEAR(glm::length(walk[i] - walk[i - 1]), step, step * 0.05f) << "sample " << i;
}

TEST(Path, RelativeWaypointsAndTheEaseOnOverallProgress)
{
    TestScene scene;
    Transform& t = scene.Create("Object")->GetTransform();
    t.SetPosition({1.0f, 1.0f, 1.0f});
    // Both waypoints are offsets from the start, not from one another: z ends at 1 + 4 = 5, not 1
    // + 2 + 4 = 7. Without a set ease, half time gives 0.75 of the way, so z = 1 + 3.
    Tween path = Tweens::Path(t, {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 4.0f}}, 1.0f).SetRelative();
    scene.StepFrames(2, 0.25);
    EXPECT_TRUE(VectorNear(t.Position(), {1.0f, 1.0f, 1.0f + 4.0f * 0.75f}));
    scene.StepFrames(2, 0.25);
    EXPECT_EQ(t.Position(), Vector3(1.0f, 1.0f, 5.0f));
}

TEST(Path, EmptyPathIsRefused)
{
    TestScene scene;
    LogCapture log;
    Transform& t = scene.Create("Object")->GetTransform();
    Tween path = Tweens::Path(t, {}, 1.0f);
    EXPECT_FALSE(path.IsActive());
    EXPECT_TRUE(log.Contains("waypoint"));
}
