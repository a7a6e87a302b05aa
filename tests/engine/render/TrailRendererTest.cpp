/*
 * Drives a trail through simulated frames and checks which points it holds afterwards. Each test
 * sets the public fields first, then alternates moving the object with stepping the scene, because
 * points are laid and expired during a step. The last test needs no frames, since width and colour
 * are worked out from an age alone.
 */
#include "support/TestScene.h"

#include "engine/scene/Transform.h"
#include "engine/render/TrailRenderer.h"

#include <gtest/gtest.h>

using namespace Engine;

TEST(TrailRenderer, LaysAPointEachTimeTheObjectHasMovedFarEnough)
{
    TestScene scene;
    TrailRenderer& trail = scene.Add<TrailRenderer>("Trail");
    trail.minVertexDistance = 0.5f;
    Transform& transform = trail.GetTransform();
    scene.Step();
    ASSERT_EQ(trail.PointCount(), 1u) << "the first point is where the trail starts";

    for (int i = 1; i <= 10; ++i) {
        // The walk ends at 2.0, only 0.2 past the point at 1.8, so no fifth point is due.
        transform.SetPosition({0, 0, 0.2f * static_cast<float>(i)});
        scene.Step();
    }
    // 0.2 per frame: a point at 0, then every third frame (0.6, 1.2, 1.8).
    ASSERT_EQ(trail.PointCount(), 4u);
    EXPECT_NEAR(trail.Points()[1].position.z, 0.6f, 1e-5f);
    EXPECT_NEAR(trail.Points().back().position.z, 1.8f, 1e-5f);
    EXPECT_LT(trail.Points()[0].time, trail.Points()[1].time);
}

TEST(TrailRenderer, PointsExpireAfterTheirTime)
{
    TestScene scene;
    TrailRenderer& trail = scene.Add<TrailRenderer>("Trail");
    trail.time = 0.5f;
    trail.minVertexDistance = 0.1f;
    Transform& transform = trail.GetTransform();
    for (int i = 0; i < 30; ++i) { // half a second of movement
        // Each move of 0.2 exceeds the minimum of 0.1, so every frame lays a point.
        transform.Translate({0, 0, 0.2f});
        scene.Step();
    }
    // The oldest point is 29 frames old, about 0.483 s, so none has expired yet.
    EXPECT_EQ(trail.PointCount(), 30u);
    // With no new points coming, the count can only fall.
    trail.emitting = false;
    scene.StepSeconds(0.25);
    EXPECT_GT(trail.PointCount(), 5u);
    EXPECT_LT(trail.PointCount(), 25u) << "the oldest half has gone";
    const double now = Time::FrameGameTime();
    for (const TrailPoint& point : trail.Points())
        EXPECT_LE(now - point.time, 0.5 + 1e-9);
    // Even the youngest point is now about 0.55 s old, past the 0.5 s limit.
    scene.StepSeconds(0.3);
    EXPECT_EQ(trail.PointCount(), 0u);
}

TEST(TrailRenderer, ClearAndReactivationStartAFreshTrail)
{
    TestScene scene;
    TrailRenderer& trail = scene.Add<TrailRenderer>("Trail");
    // A distance of zero lays a point every frame, even while the object stands still.
    trail.minVertexDistance = 0.0f;
    scene.StepFrames(5);
    EXPECT_EQ(trail.PointCount(), 5u);
    trail.Clear();
    EXPECT_EQ(trail.PointCount(), 0u);
    scene.StepFrames(3);
    trail.GetGameObject().SetActive(false);
    trail.GetTransform().SetPosition({0, 0, 40});
    trail.GetGameObject().SetActive(true);
    EXPECT_EQ(trail.PointCount(), 0u) << "no streak from where it was hidden";
    scene.Step();
    ASSERT_EQ(trail.PointCount(), 1u);
    EXPECT_FLOAT_EQ(trail.Points()[0].position.z, 40.0f);
}

TEST(TrailRenderer, WidthAndColourRunFromStartToEndOverTheLifetime)
{
    TestScene scene;
    TrailRenderer& trail = scene.Add<TrailRenderer>("Trail");
    trail.time = 2.0f;
    trail.startWidth = 1.0f;
    trail.endWidth = 0.2f;
    trail.startColor = Color(1, 1, 0, 1);
    trail.endColor = Color(1, 0, 0, 0);
    EXPECT_FLOAT_EQ(trail.WidthAt(0.0f), 1.0f);
    // Age 1 of 2 seconds is halfway: 1.0 + (0.2 - 1.0) x 0.5 = 0.6. An age past the lifetime, such
    // as 5, holds the end value.
    EXPECT_FLOAT_EQ(trail.WidthAt(1.0f), 0.6f);
    EXPECT_FLOAT_EQ(trail.WidthAt(5.0f), 0.2f);
    EXPECT_EQ(trail.ColorAt(1.0f), Color(1, 0.5f, 0, 0.5f));
}
