/*
 * Checks the waypoints behind shakes and punches, first as plain data and then as tweens running
 * on a transform. The waypoints are offsets from a start value with one duration per segment, and
 * a fading series starts at full strength, shrinks, and lands on zero, so the object comes back to
 * exactly where it was. Shakes draw from a random generator, so tests of the data pass in a seeded
 * one and the replay test seeds the shared one. Punches have no randomness and are compared with
 * exact tables.
 */
#include "support/TestScene.h"
#include "tests/engine/tween/TweenAssertions.h"

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/tween/TweenWaypoints.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

TEST(Shake, WaypointsOfTheGameShakes)
{
    struct Case {
        const char* what;
        float duration;
        float strength;
        int segments;
    };
    // The segment count is the duration times the vibrato of 10, with at least two: 0.5 s gives 5,
    // and 0.05 s would give less than one but gets 2.
    const Case cases[] = {
        {"light camera shake", 0.2f, 0.1f, 2}, {"heavy camera shake", 0.5f, 0.5f, 5}, {"chest", 0.5f, 1.0f, 5},
        {"diamond rotation", 1.0f, 360.0f, 10}, {"crusher tremble", 1.0f, 0.1f, 10}, {"short and weak", 0.05f, 1.0f, 2},
    };
    for (const Case& c : cases) {
        RandomGenerator random(1234);
        const TweenWaypoints w =
            TweenWaypoints::Shake(c.duration, Vector3(c.strength), false, 10, 90.0f, true, random);
        ASSERT_EQ(w.points.size(), static_cast<size_t>(c.segments)) << c.what;
        ASSERT_EQ(w.durations.size(), static_cast<size_t>(c.segments)) << c.what;
        EXPECT_NEAR(w.TotalDuration(), c.duration, 1e-6f) << c.what;
        // Segment i takes (i + 1) / (1 + 2 + ... + n) of the time. For 5 segments the sum is 15,
        // so a 0.5 s shake spends 0.033 s on the first and 0.167 s on the last.
        const float sum = c.segments * (c.segments + 1) / 2.0f;
        for (int i = 0; i < c.segments; ++i) {
            EXPECT_NEAR(w.durations[i], c.duration * (i + 1) / sum, 1e-6f) << c.what << ": later segments are longer";
            // The last waypoint is zero and does not follow the fading formula, which would still
            // give a fifth of the strength for 5 segments.
            if (i + 1 < c.segments) {
                // With strength 0.5 and 5 segments the lengths are 0.5, 0.4, 0.3 and 0.2. The
                // strength is the length of the whole offset here, although it is passed as the
                // same number on three axes.
                const float amplitude = c.strength * (1.0f - static_cast<float>(i) / c.segments);
                EXPECT_NEAR(glm::length(w.points[i]), amplitude, amplitude * 1e-4f) << c.what << " waypoint " << i;
            }
        }
        EXPECT_EQ(w.points.back(), Vector3(0.0f)) << c.what;
    }
}

TEST(Shake, WithoutRandomnessSwingsBackAndForthOnOneLine)
{
    RandomGenerator random(99);
    const TweenWaypoints w = TweenWaypoints::Shake(1.0f, Vector3(2.0f), false, 10, 0.0f, false, random);
    ASSERT_EQ(w.points.size(), 10u);
    // Leaves out the last waypoint. Adding to i instead of subtracting from the unsigned size
    // avoids wrapping round if the list were empty.
    for (size_t i = 0; i + 1 < w.points.size(); ++i) {
        EXPECT_NEAR(glm::length(w.points[i]), 2.0f, 1e-4f) << "no fading: constant amplitude";
        EXPECT_NEAR(w.durations[i], 0.1f, 1e-6f) << "no fading: equal segments";
        if (i > 0) {
            EXPECT_TRUE(VectorNear(w.points[i], -w.points[i - 1], 1e-4f)) << "each swing reverses the last";
        }
    }
}

TEST(Shake, PerAxisStrengthClampsEachAxis)
{
    RandomGenerator random(5);
    // Three different strengths show that the axes are limited one by one; an axis with strength 0
    // must not move, hence the exact comparison for z.
    const Vector3 strength(1.0f, 0.2f, 0.0f);
    const TweenWaypoints w = TweenWaypoints::Shake(2.0f, strength, true, 10, 90.0f, true, random);
    for (const Vector3& p : w.points) {
        EXPECT_LE(std::fabs(p.x), 1.0f + 1e-6f);
        EXPECT_LE(std::fabs(p.y), 0.2f + 1e-6f);
        EXPECT_EQ(p.z, 0.0f);
    }
}

TEST(Shake, PositionShakeEndsExactlyAtItsStartOnTime)
{
    TestScene scene;
    Transform& parent = scene.Create("Rig")->GetTransform();
    // The offset parent makes local and world positions differ, so a shake that wrote the wrong
    // one would not end at the local start.
    parent.SetPosition({0.0f, 5.0f, 0.0f});
    Transform& camera = scene.Create("Camera", &parent)->GetTransform();
    const Vector3 start(1.0f, 2.0f, -3.0f);
    camera.SetLocalPosition(start);
    uint64_t completionFrame = 0;
    Tweens::ShakePosition(camera, 0.5f, 0.5f).OnComplete([&] { completionFrame = Time::FrameCount(); });
    float farthest = 0.0f;
    bool moved = false;
    // The shake takes 30 frames for 0.5 s; the ten further frames show that nothing moves the
    // camera after the completion.
    for (int i = 0; i < 40; ++i) {
        scene.Step();
        farthest = std::max(farthest, glm::length(camera.LocalPosition() - start));
        moved = moved || camera.LocalPosition() != start;
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(farthest, 0.5f + 1e-4f);
    EXPECT_EQ(completionFrame, 30u);
    EXPECT_EQ(camera.LocalPosition(), start);
}

TEST(Shake, SameSeedSameShake)
{
    auto record = [](uint64_t seed) {
        TestScene scene;
        // Seeding must come before the tween is made and stepped, so that whatever it draws begins
        // from the same generator state. The recorded paths are then compared exactly, without
        // tolerance.
        Random::InitState(seed);
        Transform& t = scene.Create("Chest")->GetTransform();
        Tweens::ShakePosition(t, 0.5f, 1.0f, 10, 90.0f, false, true);
        std::vector<Vector3> path;
        for (int i = 0; i < 30; ++i) {
            scene.Step();
            path.push_back(t.LocalPosition());
        }
        return path;
    };
    EXPECT_EQ(record(7), record(7));
    EXPECT_NE(record(7), record(8));
}

TEST(Shake, RotationShakeAddsToTheStartAnglesAndReturns)
{
    TestScene scene;
    Transform& diamond = scene.Create("Diamond")->GetTransform();
    const Quaternion start = Math::Euler(0.0f, 30.0f, 0.0f);
    diamond.SetLocalRotation(start);
    Tween shake = Tweens::ShakeRotation(diamond, 1.0f, Vector3(360.0f));
    // Half of the 1 s shake. More than one degree away from the start is enough to prove movement,
    // since the actual angle depends on the random draw.
    scene.StepFrames(30);
    EXPECT_GT(Math::Angle(diamond.LocalRotation(), start), 1.0f);
    scene.StepFrames(30);
    EXPECT_FALSE(shake.IsActive());
    EXPECT_TRUE(RotationNear(diamond.LocalRotation(), start));
}

TEST(Punch, WaypointsSwingToTheOtherSideAndFade)
{
    const TweenWaypoints w = TweenWaypoints::Punch(0.5f, Vector3(2.0f), 10, 1.0f);
    // Sizes fade as 2 * (1 - i / 5), odd waypoints change sign, and the last one is zero. The
    // durations are 0.5 * (i + 1) / 15.
    const float expected[] = {2.0f, -1.6f, 1.2f, -0.8f, 0.0f};
    const float durations[] = {0.5f / 15, 1.0f / 15, 1.5f / 15, 2.0f / 15, 2.5f / 15};
    ASSERT_EQ(w.points.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(VectorNear(w.points[i], Vector3(expected[i]), 1e-5f)) << "waypoint " << i;
        EXPECT_NEAR(w.durations[i], durations[i], 1e-6f) << "segment " << i;
    }

    // The elasticity scales the swing to the other side: at 0 the odd waypoints fall on the start
    // itself, while the even ones keep fading, as in 1 - 2 / 5 = 0.6.
    const TweenWaypoints stiff = TweenWaypoints::Punch(0.5f, {0.0f, 1.0f, 0.0f}, 10, 0.0f);
    EXPECT_EQ(stiff.points[1], Vector3(0.0f)) << "no elasticity: never past the start";
    EXPECT_EQ(stiff.points[3], Vector3(0.0f));
    EXPECT_TRUE(VectorNear(stiff.points[2], {0.0f, 0.6f, 0.0f}, 1e-6f));
}

TEST(Punch, DiamondScalePunchMirrorsForAMoment)
{
    TestScene scene;
    Transform& diamond = scene.Create("Diamond")->GetTransform();
    Tween punch = Tweens::PunchScale(diamond, Vector3(2.0f), 0.5f, 10, 1.0f);
    // The start scale of 1 plus the offsets 2, -1.6, 1.2, -0.8 and 0. The second value is
    // negative, which mirrors the object until the next swing.
    const float scales[] = {3.0f, -0.6f, 2.2f, 0.2f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        scene.Step(0.5 * (i + 1) / 15.0); // exactly one segment per frame
        EXPECT_TRUE(VectorNear(diamond.LocalScale(), Vector3(scales[i]), 1e-3f)) << "after segment " << i;
    }
    EXPECT_FALSE(punch.IsActive());
    EXPECT_EQ(diamond.LocalScale(), Vector3(1.0f));
}

TEST(Punch, PositionAndRotationPunchesReturnToTheStart)
{
    TestScene scene;
    Transform& t = scene.Create("Object")->GetTransform();
    t.SetLocalPosition({0.0f, 1.0f, 0.0f});
    t.SetLocalRotation(Math::Euler(10.0f, 0.0f, 0.0f));
    Tweens::PunchPosition(t, {0.0f, 0.5f, 0.0f}, 0.4f);
    Tweens::PunchRotation(t, {0.0f, 0.0f, 30.0f}, 0.4f, 8, 0.5f);
    // The first segment of the position punch is a tenth of its 0.4 s, as for four segments (1 + 2
    // + 3 + 4 = 10). At its end the offset is at full strength: 1 + 0.5 = 1.5.
    scene.Step(0.4 / 10.0);
    EXPECT_TRUE(VectorNear(t.LocalPosition(), {0.0f, 1.5f, 0.0f}, 1e-3f));
    scene.StepSeconds(0.5);
    EXPECT_EQ(t.LocalPosition(), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(RotationNear(t.LocalRotation(), Math::Euler(10.0f, 0.0f, 0.0f)));
}
