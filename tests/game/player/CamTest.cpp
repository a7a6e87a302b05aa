/*
 * Tests the camera rig by stepping simulated frames and comparing positions and angles with
 * worked-out values. Normally a constraint makes the rig follow the runner, while presets, shakes
 * and turns move the camera in the rig's local space. The chest flight instead switches the
 * constraint off and moves the rig itself until the game returns to Home. Tests load the level
 * before touching the rig, because the expected values assume its starting pose.
 */
#include "RunnerFixture.h"

#include "engine/anim/PositionConstraint.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quorvel;
using RunnerTesting::RunnerChest;
using RunnerTesting::RunnerTest;

namespace {

using Engine::Vector3;

class CamTest : public RunnerTest {
protected:
    Vector3 CameraLocal() { return CameraTransform().LocalPosition(); }
    static void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }
};

TEST_F(CamTest, TheRigFollowsHeightAndDistanceButNotSteering)
{
    Load();
    Play();
    Drag(300.0f);
    ASSERT_NEAR(Runner().GetTransform().Position().x, 0.9f, 1e-5f);
    Runner().flying = true;
    Runner().GetTransform().SetPosition(Vector3(0.9f, 2.0f, Runner().GetTransform().Position().z));
    scene.Step(FRAME);
    // Both positions are read after the frame, so the rig is compared with where the runner ended
    // up and not with where the test put it. The runner stands at x = 0.9 while the rig must stay
    // at exactly 0.
    const Vector3 body = Runner().GetTransform().Position();
    const Vector3 rig = Rig().GetTransform().Position();
    EXPECT_EQ(rig.x, 0.0f);
    EXPECT_NEAR(rig.y, body.y, 1e-5f);
    EXPECT_NEAR(rig.z, body.z, 1e-5f);
}

TEST_F(CamTest, PresetsMoveTheCameraInAQuarterSecondAndTheLaterMoveWins)
{
    Load();
    Rig().Far();
    scene.StepSeconds(0.3, FRAME);
    ExpectNear(CameraLocal(), Vector3(0, 6, -9));

    Rig().Near();
    scene.StepSeconds(0.1, FRAME);
    // Near began 0.1 seconds earlier and ends first. After the next 0.1 seconds both
    // quarter-second moves are still under way, and 0.3 more outlasts both, so the camera must
    // rest at the normal preset.
    Rig().Normal(); // the near move keeps running beside it
    scene.StepSeconds(0.1, FRAME);
    const Vector3 between = CameraLocal();
    EXPECT_GT(std::fabs(between.z + 6.0f), 1e-3f) << "still on its way";
    scene.StepSeconds(0.3, FRAME);
    ExpectNear(CameraLocal(), Vector3(0, 4, -6));
}

TEST_F(CamTest, ShakesStayWithinTheirStrengthAndEndWhereTheyBegan)
{
    struct Case {
        const char* name;
        void (Cam::*shake)();
        double duration;
        float strength;
    };
    // Each case loads the level again, so the second shake starts from an undisturbed camera.
    for (const Case c :
         {Case{"light", &Cam::CamShakeLight, 0.2, 0.1f}, Case{"heavy", &Cam::CamShakeHeavy, 0.5, 0.5f}}) {
        SCOPED_TRACE(c.name);
        Load();
        const Vector3 start = CameraLocal();
        (Rig().*c.shake)();
        float largest = 0.0f;
        // Runs slightly past the shake's duration so that the final check sees the camera at rest.
        // The largest offset must exceed 30 percent of the strength, 0.03 for the light shake and
        // 0.15 for the heavy one, which rules out a shake that barely moves.
        for (double t = 0.0; t < c.duration + 0.05; t += FRAME) {
            scene.Step(FRAME);
            const Vector3 offset = CameraLocal() - start;
            largest = std::max(largest, std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z));
        }
        EXPECT_GT(largest, c.strength * 0.3f);
        EXPECT_LE(largest, c.strength + 1e-4f);
        ExpectNear(CameraLocal(), start, 1e-5f);
    }
}

TEST_F(CamTest, StepsTowardAPointAndEasesBack)
{
    Load();
    const Vector3 start = CameraTransform().Position();
    Rig().MoveToPoint(start + Vector3(0, 0, 10), 6.0f);
    // No frame is stepped in between: a single call moves the camera by speed times one frame, so
    // a longer approach needs a call per frame. The target is in world space, whereas
    // ResetPosition returns to a local position.
    ExpectNear(CameraTransform().Position(), start + Vector3(0, 0, 6.0f * static_cast<float>(FRAME)));
    Rig().ResetPosition();
    scene.StepSeconds(0.6, FRAME);
    ExpectNear(CameraLocal(), Rig().initPos);
}

TEST_F(CamTest, MoveAngleTurnsTheShortWayAndHomeRestoresIt)
{
    Load();
    EXPECT_NEAR(Rig().initAngle.x, 20.0f, 1e-3f);
    Rig().MoveAngle(Vector3(20, 350, 0), 1.0f); // -10 degrees of yaw, not +350
    scene.StepSeconds(0.5, FRAME);
    // Yaw reads back between 0 and 360, so a turn from 0 to -10 shows as a value between 350 and
    // 360 on the way. The long way round would be somewhere far below 350 at half time.
    const float yaw = CameraTransform().LocalEulerAngles().y;
    EXPECT_GT(yaw, 350.0f);
    EXPECT_LT(yaw, 360.0f);
    scene.StepSeconds(0.6, FRAME);
    EXPECT_NEAR(CameraTransform().LocalEulerAngles().y, 350.0f, 1e-2f);

    Play();
    TheGame().SetState(Game::States::Home);
    // Checked without stepping a frame, so the return to Home must restore the angle at once and
    // not ease back to it.
    EXPECT_NEAR(Engine::Math::Angle(CameraTransform().LocalRotation(), Engine::Math::Euler(20, 0, 0)), 0.0f, 1e-2f);
}

TEST_F(CamTest, SpeedLinesShowAndHide)
{
    Load();
    EXPECT_FALSE(Rig().speedEffect->ActiveSelf());
    Rig().SpeedEffect();
    EXPECT_TRUE(Rig().speedEffect->ActiveSelf());
    Rig().SpeedEffectEnd();
    EXPECT_FALSE(Rig().speedEffect->ActiveSelf());
}

TEST_F(CamTest, ChestFlightLandsBeforeTheChestCirclesAndStopsAtHome)
{
    // The chest is reached through two registered functions, one that finds it and one that opens
    // it. The cast in the second is valid because the first returns nothing but a RunnerChest.
    LevelChest::Register({[]() -> Engine::Behaviour* { return Engine::Scene::FindObjectOfType<RunnerChest>(); },
                          [](Engine::Behaviour& chest) { static_cast<RunnerChest&>(chest).Open(); }});
    Load();
    Engine::GameObject& chest = *Engine::GameObject::Create("Chest");
    chest.AddComponent<RunnerChest>();
    chest.GetTransform().SetPosition(Vector3(0, 0, 20));
    Play();
    Engine::Transform& rig = Rig().GetTransform();

    Rig().MoveToChest();
    // While the constraint is active it would pull the rig back to the runner, so the flight has
    // to switch it off.
    EXPECT_FALSE(Rig().Constraint().constraintActive);
    scene.StepSeconds(1.05, FRAME);
    EXPECT_NEAR(rig.Position().y, 1.5f, 0.05f) << "first up";
    // Facing the point half a unit before the chest.
    const Vector3 toTarget = Engine::Vector3(0, 0, 19.5f) - rig.Position();
    const Vector3 forward = rig.Forward();
    // The forward vector has length 1, so the product divided by the distance is the cosine of the
    // angle between them. More than 0.99 means facing the target within about 8 degrees.
    EXPECT_GT(forward.x * toTarget.x + forward.y * toTarget.y + forward.z * toTarget.z,
              0.99f * std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z));
    scene.StepSeconds(2.1, FRAME);
    ExpectNear(rig.Position(), Vector3(0, 0, 19.5f), 1e-3f);

    // Circling: 50 degrees per second about its own vertical axis.
    const Engine::Quaternion before = rig.Rotation();
    scene.StepSeconds(0.5, FRAME);
    EXPECT_NEAR(Engine::Math::Angle(before, rig.Rotation()), 25.0f, 1.0f);

    TheGame().SetState(Game::States::Home);
    scene.Step(FRAME); // the new character starts and squares the rig up
    const Engine::Quaternion atHome = rig.Rotation();
    EXPECT_NEAR(Engine::Math::Angle(atHome, Engine::Math::Identity()), 0.0f, 1e-3f);
    // If the circling were still running, this half second would turn the rig by another 25
    // degrees.
    scene.StepSeconds(0.5, FRAME);
    EXPECT_NEAR(Engine::Math::Angle(atHome, rig.Rotation()), 0.0f, 1e-3f);
    EXPECT_NEAR(Engine::Math::Angle(CameraTransform().LocalRotation(), Engine::Math::Euler(Rig().initAngle)), 0.0f,
                1e-2f);
    EXPECT_TRUE(Rig().Constraint().constraintActive) << "the new character is followed again";
}

} // namespace
