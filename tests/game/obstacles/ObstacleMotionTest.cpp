// The four self-moving obstacles stepped frame by frame on objects built from template text, so the field
// values go in through the same keys the level maps use.
#include "support/TestScene.h"

#include "game/obstacles/ObstacleFall.h"
#include "game/obstacles/ObstacleMove.h"
#include "game/obstacles/ObstacleRotate.h"
#include "game/obstacles/ObstacleSwing.h"

#include "engine/assets/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/Object.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Exactly representable, so waits and tweens meet on the same frames and the timings can be read exactly.
constexpr double EXACT_FRAME = 1.0 / 64.0;

class ObstacleMotionTest : public ::testing::Test {
protected:
    GameObject* Spawn(const std::string& components, const Vector3& position = Vector3(0.0f),
                      const Vector3& euler = Vector3(0.0f), Transform* parent = nullptr)
    {
        std::string error;
        const std::string text = R"({"name": "Obstacle", "tag": "Obstacle", "components": [)" + components + "]}";
        std::shared_ptr<Template> piece = Template::Parse(text, "Tests/Obstacle", error);
        EXPECT_TRUE(piece) << error;
        if (!piece)
            return nullptr;
        _templates.push_back(piece);
        return piece->Instantiate(position, Math::Euler(euler), parent);
    }

    /// Steps until `seconds` of game time have passed since `from`.
    void StepUntil(double from, double seconds, double frame)
    {
        while (Time::GameTime() - from < seconds - 1e-9)
            scene.Step(frame);
    }

    /// Signed angle in degrees from `a` to `b` about `axis` (positive: right turns toward up about forward).
    static float SignedAngle(const Vector3& a, const Vector3& b, const Vector3& axis)
    {
        return std::atan2(glm::dot(glm::cross(a, b), axis), glm::dot(a, b)) * Math::RAD2DEG;
    }

    TestScene scene;

private:
    std::vector<std::shared_ptr<Template>> _templates;
};

// ---- ObstacleFall ----

TEST_F(ObstacleMotionTest, CrusherRisesRestsTremblesSlamsAndRestsOnTheDefaultTimetable)
{
    GameObject* crusher = Spawn(R"({"ObstacleFall": {}})", Vector3(1.0f, 0.0f, 7.0f));
    ASSERT_NE(crusher, nullptr);
    const Transform& t = crusher->GetTransform();
    scene.Step(EXACT_FRAME); // the start step: the routine begins here
    const double start = Time::GameTime();

    struct Sample {
        double at;
        float height;
    };
    // Linear rise over 2 s; out-expo slam over 0.5 s from 4 s (0.96875 of the drop at its half); 5.5 s period.
    const Sample samples[] = {{0.5, 0.75f},  {1.0, 1.5f},   {2.0, 3.0f},         {2.5, 3.0f},
                              {2.984375, 3.0f}, {4.0, 3.0f}, {4.25, 0.09375f},   {4.5, 0.0f},
                              {5.0, 0.0f},   {5.5, 0.0f},   {6.0, 0.75f},        {7.5, 3.0f}};
    constexpr double trembleFrom = 3.0;
    float largestTremble = 0.0f;
    for (const Sample& s : samples) {
        while (Time::GameTime() - start < s.at - 1e-9) {
            scene.Step(EXACT_FRAME);
            const double now = Time::GameTime() - start;
            if (now > trembleFrom && now < 4.0) {
                const float offset = glm::length(t.Position() - Vector3(1.0f, 3.0f, 7.0f));
                EXPECT_LE(offset, 0.1f + 1e-4f) << "at " << now;
                largestTremble = std::max(largestTremble, offset);
            }
        }
        EXPECT_NEAR(t.Position().y, s.height, 1e-4f) << "at " << s.at;
        if (s.at < 3.0 || s.at >= 4.0) {
            EXPECT_NEAR(t.Position().x, 1.0f, 1e-4f) << "at " << s.at;
            EXPECT_NEAR(t.Position().z, 7.0f, 1e-4f) << "at " << s.at;
        }
    }
    EXPECT_GT(largestTremble, 0.03f); // it did shake, not just sit at the top
}

TEST_F(ObstacleMotionTest, CrusherKeepsItsStrokeOverManyCyclesAtUnevenFrameTimes)
{
    for (const double frame : {1.0 / 60.0, 0.035, 1.0 / 24.0}) {
        SCOPED_TRACE(frame);
        TestScene fresh;
        GameObject* crusher = Spawn(R"({"ObstacleFall": {"_upDuration": 1, "_shakeDuration": 0.5,
                                     "_downDuration": 0.25, "_distance": 2}})");
        ASSERT_NE(crusher, nullptr);
        const Transform& t = crusher->GetTransform();
        float lowest = 1e9f;
        float highest = -1e9f;
        // 40 cycles of 1 + 1 + 0.5 + 0.25 + 1 = 3.75 s.
        for (double elapsed = 0.0; elapsed < 150.0; elapsed += frame) {
            scene.Step(frame);
            const Vector3 p = t.Position();
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
            ASSERT_LE(glm::length(Vector3(p.x, 0.0f, p.z)), 0.1f + 1e-4f);
            if (elapsed > 140.0 && p.y < 0.5f) {
                // Resting or near the bottom in the last cycles: the bottom has not crept.
                EXPECT_GE(p.y, -1e-3f);
            }
        }
        EXPECT_NEAR(lowest, 0.0f, 1e-3f);
        EXPECT_LE(highest, 2.1f + 1e-3f);
        EXPECT_GE(highest, 2.0f - 1e-3f);
    }
}

// ---- ObstacleMove ----

struct MoveCase {
    double frame;
    Vector3 euler;
};

TEST_F(ObstacleMotionTest, CentredMoveStaysWithinDistanceOnItsOwnRightOverManyCycles)
{
    const MoveCase cases[] = {{1.0 / 60.0, {0, 0, 0}}, {0.035, {0, 90, 0}}, {1.0 / 24.0, {0, 30, 20}}};
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " euler " << c.euler.y << "," << c.euler.z);
        TestScene fresh;
        const Vector3 placed(2.0f, 0.5f, 5.0f);
        GameObject* bar = Spawn(R"({"ObstacleMove": {}})", placed, c.euler);
        ASSERT_NE(bar, nullptr);
        const Vector3 right = bar->GetTransform().Right();
        float lowest = 1e9f;
        float highest = -1e9f;
        float lastLowest = 1e9f;
        float lastHighest = -1e9f;
        // 50 periods of 4 s.
        for (double elapsed = 0.0; elapsed < 200.0; elapsed += c.frame) {
            scene.Step(c.frame);
            const Vector3 offset = bar->GetTransform().Position() - placed;
            const float along = glm::dot(offset, right);
            ASSERT_LE(glm::length(offset - right * along), 1e-4f) << "left the right axis at " << elapsed;
            lowest = std::min(lowest, along);
            highest = std::max(highest, along);
            if (elapsed > 192.0) {
                lastLowest = std::min(lastLowest, along);
                lastHighest = std::max(lastHighest, along);
            }
        }
        EXPECT_GE(lowest, -1.0f - 1e-4f);
        EXPECT_LE(highest, 1.0f + 1e-4f);
        // Still swinging the full width at the end: the centre has not drifted.
        EXPECT_LE(lastLowest, -1.0f + 1e-3f);
        EXPECT_GE(lastHighest, 1.0f - 1e-3f);
    }
}

TEST_F(ObstacleMotionTest, CentredMoveFollowsItsQuarterPeriods)
{
    GameObject* bar = Spawn(R"({"ObstacleMove": {"_distance": 1.5, "_duration": 0.5}})");
    ASSERT_NE(bar, nullptr);
    scene.Step(EXACT_FRAME);
    const double start = Time::GameTime();
    // Out to +d in one duration, then -2d over two and +2d over two, in-out sine throughout.
    const std::pair<double, float> samples[] = {{0.25, 0.75f}, {0.5, 1.5f},  {1.0, 0.0f},  {1.5, -1.5f},
                                                {2.0, 0.0f},   {2.5, 1.5f},  {3.5, -1.5f}, {4.5, 1.5f}};
    for (const auto& [at, x] : samples) {
        StepUntil(start, at, EXACT_FRAME);
        EXPECT_NEAR(bar->GetTransform().Position().x, x, 1e-4f) << "at " << at;
    }
}

TEST_F(ObstacleMotionTest, OneSidedMoveStaysBetweenPlacedPositionAndDistance)
{
    for (const MoveCase& c : {MoveCase{1.0 / 60.0, {0, 0, 0}}, MoveCase{0.035, {0, -90, 0}}}) {
        SCOPED_TRACE(c.frame);
        TestScene fresh;
        const Vector3 placed(-1.0f, 0.0f, 3.0f);
        GameObject* bar = Spawn(R"({"ObstacleMove": {"_center": false, "_ease": "Linear"}})", placed, c.euler);
        ASSERT_NE(bar, nullptr);
        const Vector3 right = bar->GetTransform().Right();
        float lowest = 1e9f;
        float highest = -1e9f;
        for (double elapsed = 0.0; elapsed < 60.0; elapsed += c.frame) {
            scene.Step(c.frame);
            const Vector3 offset = bar->GetTransform().Position() - placed;
            const float along = glm::dot(offset, right);
            ASSERT_LE(glm::length(offset - right * along), 1e-4f);
            lowest = std::min(lowest, along);
            highest = std::max(highest, along);
        }
        EXPECT_GE(lowest, -1e-4f);
        EXPECT_LE(highest, 1.0f + 1e-4f);
        EXPECT_GE(highest, 1.0f - 0.05f);
        EXPECT_LE(lowest, 0.05f);
    }
    // Linear there and back: at 1.5 s it is half way home.
    TestScene fresh;
    GameObject* bar = Spawn(R"({"ObstacleMove": {"_center": false, "_ease": "Linear", "_distance": 2}})");
    ASSERT_NE(bar, nullptr);
    scene.Step(EXACT_FRAME);
    StepUntil(Time::GameTime(), 1.5, EXACT_FRAME);
    EXPECT_NEAR(bar->GetTransform().Position().x, 1.0f, 1e-4f);
}

// ---- ObstacleRotate and ObstacleSwing ----

TEST_F(ObstacleMotionTest, RotateTurnsHalfATurnAboutItsOwnForwardAndRestartsEachDuration)
{
    const Vector3 euler(0.0f, 90.0f, 0.0f); // own forward is world +x
    GameObject* paddle = Spawn(R"({"ObstacleRotate": {"_duration": 2}})", Vector3(0, 1, 0), euler);
    ASSERT_NE(paddle, nullptr);
    const Transform& t = paddle->GetTransform();
    const Vector3 forward = t.Forward();
    const Vector3 up = t.Up();
    scene.Step(EXACT_FRAME);
    const double start = Time::GameTime();
    // Linear, 180 degrees per 2 s, the second half turn again from the placed rotation.
    const std::pair<double, float> samples[] = {{0.5, 45.0f}, {1.0, 90.0f}, {1.5, 135.0f}, {2.5, 45.0f}, {5.0, 90.0f}};
    for (const auto& [at, angle] : samples) {
        StepUntil(start, at, EXACT_FRAME);
        EXPECT_LE(glm::length(t.Forward() - forward), 1e-4f) << "the axis moved at " << at;
        EXPECT_NEAR(SignedAngle(up, t.Up(), forward), angle, 0.05f) << "at " << at;
    }
}

TEST_F(ObstacleMotionTest, SwingStaysBetweenPlacedAngleAndMaxAngleAboutItsOwnForward)
{
    for (const double frame : {1.0 / 60.0, 0.035}) {
        SCOPED_TRACE(frame);
        TestScene fresh;
        GameObject* hammer = Spawn(R"({"ObstacleSwing": {}})", Vector3(0, 4, 0), Vector3(20.0f, 90.0f, 10.0f));
        ASSERT_NE(hammer, nullptr);
        const Transform& t = hammer->GetTransform();
        const Vector3 forward = t.Forward();
        const Vector3 up = t.Up();
        float lowest = 1e9f;
        float highest = -1e9f;
        for (double elapsed = 0.0; elapsed < 40.0; elapsed += frame) {
            scene.Step(frame);
            ASSERT_LE(glm::length(t.Forward() - forward), 1e-4f);
            const float angle = SignedAngle(up, t.Up(), forward);
            lowest = std::min(lowest, angle);
            highest = std::max(highest, angle);
        }
        EXPECT_GE(lowest, -0.01f); // never to the other side of where it was placed
        EXPECT_LE(highest, 45.0f + 0.01f);
        EXPECT_GE(highest, 45.0f - 0.5f);
        EXPECT_LE(lowest, 0.5f);
    }
    // In-out sine there and back: half way at half a swing, the far end at one, home at two.
    TestScene fresh;
    GameObject* hammer = Spawn(R"({"ObstacleSwing": {"_maxAngle": 60}})");
    ASSERT_NE(hammer, nullptr);
    const Transform& t = hammer->GetTransform();
    scene.Step(EXACT_FRAME);
    const double start = Time::GameTime();
    for (const auto& [at, angle] : {std::pair{0.5, 30.0f}, std::pair{1.0, 60.0f}, std::pair{1.5, 30.0f},
                                    std::pair{2.0, 0.0f}, std::pair{3.0, 60.0f}}) {
        StepUntil(start, at, EXACT_FRAME);
        EXPECT_NEAR(SignedAngle(Vector3(0, 1, 0), t.Up(), Vector3(0, 0, 1)), angle, 0.05f) << "at " << at;
    }
}

// ---- Start and end of the motion ----

TEST_F(ObstacleMotionTest, EachObstacleStartsMovingAtItsFirstActiveFrame)
{
    const char* kinds[] = {R"({"ObstacleFall": {}})", R"({"ObstacleMove": {}})",
                           R"({"ObstacleMove": {"_center": false}})", R"({"ObstacleRotate": {}})",
                           R"({"ObstacleSwing": {}})"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        TestScene fresh;
        GameObject* holder = scene.Create("Map");
        holder->SetActive(false);
        GameObject* obstacle = Spawn(kind, Vector3(0.0f), Vector3(0.0f), &holder->GetTransform());
        ASSERT_NE(obstacle, nullptr);
        scene.StepSeconds(3.0, EXACT_FRAME);
        const Transform& t = obstacle->GetTransform();
        EXPECT_EQ(t.Position(), Vector3(0.0f));
        EXPECT_LE(Math::Angle(t.Rotation(), Math::Identity()), 1e-3f);

        holder->SetActive(true);
        scene.Step(EXACT_FRAME);
        const double start = Time::GameTime();
        StepUntil(start, 0.5, EXACT_FRAME);
        const float moved = glm::length(t.Position()) + Math::Angle(t.Rotation(), Math::Identity());
        EXPECT_GT(moved, 0.1f);
        if (obstacle->GetComponent<Quorvel::ObstacleFall>()) {
            // Counted from the activation, not from the scene's start: a quarter of the 2 s rise.
            EXPECT_NEAR(t.Position().y, 0.75f, 1e-4f);
        }
    }
}

TEST_F(ObstacleMotionTest, DestroyingAnObstacleOrItsComponentEndsTheMotionQuietly)
{
    LogCapture log;
    GameObject* crusher = Spawn(R"({"ObstacleFall": {}})");
    GameObject* bar = Spawn(R"({"ObstacleMove": {"_duration": 0.25}})");
    GameObject* paddle = Spawn(R"({"ObstacleRotate": {}})");
    ASSERT_TRUE(crusher && bar && paddle);
    scene.StepSeconds(0.5, EXACT_FRAME); // the bar is in its long leg to the left now
    Object::Destroy(crusher);
    Object::Destroy(paddle);
    // Only the component goes: its running leg finishes, and nothing follows it.
    Object::Destroy(bar->GetComponent<Quorvel::ObstacleMove>());
    scene.StepSeconds(1.0, EXACT_FRAME);
    const Vector3 stopped = bar->GetTransform().Position();
    EXPECT_NEAR(stopped.x, -1.0f, 1e-4f);
    scene.StepSeconds(2.0, EXACT_FRAME);
    EXPECT_EQ(bar->GetTransform().Position(), stopped);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
    for (const LogCapture::Line& line : log.Lines())
        EXPECT_LT(line.level, LogLevel::Warning) << line.text;
}

} // namespace
