/*
 * Drives a fixture runner through the leopard, the kangaroo and the snake, and checks what each
 * use does to speed, size, camera and capsule, and that its end takes this back. A test starts
 * play, switches off the runner's own running, sets a power and then steps the scene through its
 * duration by hand. The kangaroo's clip events are fired by direct calls, so brakes and push-offs
 * can be placed at chosen moments. Much of the checking concerns overlaps: a power picked up again
 * while in use, or replaced by another whose effects the first one's scheduled end must not
 * disturb.
 */
#include "AnimalRunnerFixture.h"

#include "game/player/AnimationPlayer.h"
#include "game/player/Cam.h"
#include "game/player/GoldTrail.h"
#include "game/powers/BearPower.h"
#include "game/powers/KangarooPower.h"
#include "game/powers/LeopardPower.h"
#include "game/powers/SnakePower.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

namespace AnimalTesting {
namespace {

using Quorvel::KangarooPower;
using Quorvel::LeopardPower;
using Quorvel::PowerType;
using Quorvel::SnakePower;

// The helpers look things up on every call instead of keeping references, since a test may change
// the runner halfway.
class GroundPowersTest : public AnimalRunnerTest {
protected:
    void SetUp() override { UseRunner("Skins/Grounders"); }

    Engine::CapsuleCollider& Body() { return *Runner().GetComponent<Engine::CapsuleCollider>(); }
    // Relative to the camera's parent, the same terms in which the rig's near, far and initial
    // places are compared.
    Engine::Vector3 CameraLocal() { return CameraTransform().LocalPosition(); }
    // True while any tween runs on the camera's transform, whatever started it. Let earlier camera
    // moves finish before reading it as a sign of a new shake.
    bool Shaking() { return Engine::Tweens::IsTweening(&CameraTransform()); }
    Quorvel::AnimationPlayer& Events() { return *Runner().GetComponent<Quorvel::AnimationPlayer>(); }

    // The tolerance applies to each axis by itself, not to the distance between the points.
    static void ExpectNear(const Engine::Vector3& actual, const Engine::Vector3& expected, float tolerance)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
};

TEST_F(GroundPowersTest, TheLeopardsSprintPullsTheCameraCloseAndOnlyTheGoldOneLeavesATrail)
{
    struct Row {
        PowerType kind;
        float factor;
        float duration;
        bool trail;
    };
    // From the normal speed of 6 the rows give 6 x 1.6 = 9.6 and 6 x 2.0 = 12.
    for (const Row& row : {Row{PowerType::Leopard, 1.6f, 4.0f, false}, Row{PowerType::LeopardGold, 2.0f, 5.0f, true}}) {
        SCOPED_TRACE(Quorvel::PowerTypeName(row.kind));
        // A new runner for each row, so the second one cannot pass on a trail or speed left by the
        // first.
        UseRunner("Skins/Grounders");
        Play();
        Runner().run = false;
        auto& leopard = Animal<LeopardPower>(row.kind);
        Runner().SetPower(row.kind, false);
        EXPECT_TRUE(leopard.InUse());
        EXPECT_TRUE(TriggerSet("Leopard"));
        EXPECT_FLOAT_EQ(Runner().speed, 6.0f * row.factor);
        EXPECT_TRUE(SpeedLines());
        EXPECT_EQ(Runner().Trail()->GetGameObject().GetTransform().Find("Effect")->GetGameObject().ActiveSelf(),
                  row.trail);
        EXPECT_FALSE(Runner().breaker || Runner().invincible || Runner().flying || Runner().swimming);
        scene.StepSeconds(0.3, FRAME);
        ExpectNear(CameraLocal(), Rig().nearPos->LocalPosition(), 1e-3f);

        // Together with the 0.3 s above this makes the duration plus 0.1 s, just past the end: 0.3
        // + 3.8 = 4.1 s for the plain leopard.
        scene.StepSeconds(row.duration - 0.2, FRAME);
        EXPECT_FALSE(leopard.InUse());
        EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
        EXPECT_FALSE(SpeedLines());
    }
    // The plain leopard shows its animal while in use.
    Runner().SetPower(PowerType::Leopard, true);
    EXPECT_TRUE(Runner().GetTransform().Find("Powers/Leopard/Model")->GetGameObject().ActiveSelf());
}

// The handlers sit on the runner and can be called at any time, so they have to ask whether the
// kangaroo is in use. It is tried before the first use and after the last.
TEST_F(GroundPowersTest, TheKangaroosHopEventsDoNothingUntilItIsInUseAndNothingAfter)
{
    Play();
    Runner().run = false;
    Events().AnimKangarooSlowDown();
    Events().AnimKangarooAccelerate();
    scene.StepSeconds(0.3, FRAME);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    EXPECT_FALSE(Shaking());
    EXPECT_EQ(CountSounds("Landing"), 1) << "the push-off's thud plays in any form";

    Runner().SetPower(PowerType::Kangaroo, false);
    scene.StepSeconds(4.1, FRAME); // past its end
    ASSERT_FALSE(Animal<KangarooPower>(PowerType::Kangaroo).InUse());
    scene.StepSeconds(0.5, FRAME); // the shake of its camera move is over
    Events().AnimKangarooSlowDown();
    scene.StepSeconds(0.3, FRAME);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    EXPECT_FALSE(Shaking());
}

TEST_F(GroundPowersTest, TheKangarooDoublesInSizeAndBoundsBetweenABrakeAndItsSprint)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Kangaroo, false);
    EXPECT_TRUE(TriggerSet("Kangaroo"));
    // 6 x 1.5; this is the sprint that each push-off below returns to.
    EXPECT_FLOAT_EQ(Runner().speed, 9.0f);
    EXPECT_TRUE(SpeedLines());
    scene.StepSeconds(0.3, FRAME);
    EXPECT_NEAR(Scale(), 2.0f, 1e-4f);
    ExpectNear(CameraLocal(), Rig().farPos->LocalPosition(), 1e-3f);

    // The landing brakes at a steady rate to about 1 in a quarter second, with a light shake.
    Events().AnimKangarooSlowDown();
    EXPECT_TRUE(Shaking());
    scene.StepSeconds(0.1, FRAME);
    // A steady fall from 9 to 1 in 0.25 s is 32 a second, so after 0.1 s the speed should be near
    // 9 - 3.2 = 5.8. The wide bounds leave room for frame timing but rule out a sudden drop.
    EXPECT_GT(Runner().speed, 3.0f);
    EXPECT_LT(Runner().speed, 7.0f);
    scene.StepSeconds(0.15, FRAME);
    EXPECT_NEAR(Runner().speed, 1.0f, 1e-4f);
    // The push-off throws it back to its sprint, from the speed it had before the kangaroo.
    Events().AnimKangarooAccelerate();
    scene.StepSeconds(0.12, FRAME);
    // Had the sprint been worked out from the braked speed, it would be 1 x 1.5 here, not 9.
    EXPECT_NEAR(Runner().speed, 9.0f, 1e-4f);

    // A push-off while the brake is still running: each moves toward its own target until its time is up, so
    // the brake, running longer, pulls the speed down again after the push-off's lift.
    Events().AnimKangarooSlowDown();
    scene.Step(FRAME);
    Events().AnimKangarooAccelerate();
    scene.StepSeconds(0.08, FRAME);
    // Kept as the reference for the fall that follows: the push-off has had its time, while the
    // brake started a frame earlier is still running.
    const float lifted = Runner().speed;
    EXPECT_GT(lifted, 6.0f);
    scene.StepSeconds(0.3, FRAME);
    EXPECT_LT(Runner().speed, lifted - 2.0f);
    // However the two overlap, the brake's target of 1 remains the floor.
    EXPECT_GE(Runner().speed, 1.0f);
}

// Interrupts a brake one frame after it starts, first with another kangaroo and then with an
// eagle. Neither the lowered speed nor the running brake may pass to what follows.
TEST_F(GroundPowersTest, AKangarooClearedWhileBrakingLeavesTheNormalSpeedAndANewUseStartsFresh)
{
    Play();
    Runner().run = false;
    auto& kangaroo = Animal<KangarooPower>(PowerType::Kangaroo);
    Runner().SetPower(PowerType::Kangaroo, false);
    scene.StepSeconds(0.3, FRAME);
    Events().AnimKangarooSlowDown();
    scene.Step(FRAME);
    // Picked up again mid-brake: the brake of the first use must not carry on into the second.
    Runner().SetPower(PowerType::Kangaroo, true);
    EXPECT_FLOAT_EQ(Runner().speed, 9.0f) << "from the normal speed, not the braked one";
    scene.StepSeconds(0.3, FRAME);
    EXPECT_FLOAT_EQ(Runner().speed, 9.0f);
    EXPECT_NEAR(Scale(), 2.0f, 1e-4f) << "from the size it was shrinking to";

    Events().AnimKangarooSlowDown();
    scene.Step(FRAME);
    Runner().SetPower(PowerType::Eagle, true);
    EXPECT_FALSE(kangaroo.InUse());
    // Read straight after the change, so a brake that was still running would move the speed away
    // from it within the next 0.3 s.
    const float eagle = Runner().speed;
    scene.StepSeconds(0.3, FRAME);
    EXPECT_FLOAT_EQ(Runner().speed, eagle) << "the brake stopped with the kangaroo";
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
}

TEST_F(GroundPowersTest, TheSnakeHalvesTheCapsuleWhileInUseAndRestoresItExactly)
{
    Play();
    Runner().run = false;
    // The reference for both passes, taken before any use; a restore that is slightly off would
    // show against it.
    const Engine::Vector3 centre = Body().Center();
    // The second pass starts from what the first one restored, so a body left at half would come
    // out as a quarter.
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        Runner().SetPower(PowerType::Snake, true);
        EXPECT_TRUE(TriggerSet("SnakeV2"));
        EXPECT_TRUE(SpeedLines());
        EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
        EXPECT_FLOAT_EQ(Body().Height(), 0.8f);
        EXPECT_FLOAT_EQ(Body().Radius(), 0.15f);
        // Halving the centre along with the height keeps the feet in place: a centre at 0.8 with
        // height 1.6 becomes 0.4 with height 0.8, and the bottom is at 0 both times.
        ExpectNear(Body().Center(), centre * 0.5f, 1e-6f);
        // Picked up again while in use: still half, never a quarter.
        Runner().SetPower(PowerType::Snake, true);
        EXPECT_FLOAT_EQ(Body().Height(), 0.8f);
        EXPECT_FLOAT_EQ(Body().Radius(), 0.15f);
        // Clears the trigger by hand, so that the check in the next pass sees one set by that use
        // and not this leftover.
        Runner()._Animator()->ResetTrigger("SnakeV2");
        scene.StepSeconds(4.1, FRAME);
        EXPECT_FALSE(Animal<SnakePower>(PowerType::Snake).InUse());
        EXPECT_FLOAT_EQ(Body().Height(), 1.6f);
        EXPECT_FLOAT_EQ(Body().Radius(), 0.3f);
        ExpectNear(Body().Center(), centre, 1e-6f);
    }
}

// The timer starts at 2 and runs down while the snake is in use. It is not filled up again by a
// later use in the same attempt.
TEST_F(GroundPowersTest, TheSnakesCloseUpRunsTwoSecondsOfItsFirstUseOnly)
{
    Play();
    Runner().run = false;
    auto& snake = Animal<SnakePower>(PowerType::Snake);
    scene.StepSeconds(1.0, FRAME);
    EXPECT_FLOAT_EQ(snake.CloseCameraTimer(), 2.0f) << "counts only while in use";

    Runner().SetPower(PowerType::Snake, false);
    scene.StepSeconds(1.0, FRAME);
    EXPECT_NEAR(snake.CloseCameraTimer(), 1.0f, 1e-3f);
    // Half a unit above the runner and 3.5 behind it, in world space, which is why the camera's
    // world position is compared here and its local one elsewhere.
    const Engine::Vector3 closeUp = Runner().GetTransform().Position() + Engine::Vector3(0.0f, 0.5f, -3.5f);
    ExpectNear(CameraTransform().Position(), closeUp, 0.15f);
    scene.StepSeconds(1.1, FRAME); // past the 2 s: the camera goes back to its place
    EXPECT_FLOAT_EQ(snake.CloseCameraTimer(), 0.0f);
    scene.StepSeconds(0.6, FRAME);
    ExpectNear(CameraLocal(), Rig().initPos, 1e-3f);

    // The second use of the attempt keeps the normal camera.
    Runner().SetPower(PowerType::Eagle, true);
    // The eagle in between ends the first use, which makes this a real second use and not a pickup
    // during the first.
    Runner().SetPower(PowerType::Snake, true);
    scene.StepSeconds(1.0, FRAME);
    EXPECT_FLOAT_EQ(snake.CloseCameraTimer(), 0.0f);
    ExpectNear(CameraLocal(), Rig().farPos->LocalPosition(), 1e-3f);
}

TEST_F(GroundPowersTest, ASnakeTimerLandingOnZeroLeavesTheCameraForTheClearToReset)
{
    Play();
    Runner().run = false;
    auto& snake = Animal<SnakePower>(PowerType::Snake);
    Runner().SetPower(PowerType::Snake, false);
    // Quarter seconds are exact in binary, so eight of them take the timer to precisely 0 without
    // passing below it. The usual frame step would not hit this case reliably.
    for (int i = 0; i < 8; ++i)
        scene.Step(0.25); // 2 - 8 x 0.25 is exactly 0
    ASSERT_EQ(snake.CloseCameraTimer(), 0.0f);
    const Engine::Vector3 held = CameraLocal();
    // 3 s into the use: the timer has run out but the power has not, and the camera must stay
    // where the close-up left it.
    scene.StepSeconds(1.0, FRAME);
    ExpectNear(CameraLocal(), held, 1e-5f);
    EXPECT_FALSE(Shaking());
    scene.StepSeconds(1.1, FRAME); // its 4 s are up
    EXPECT_FALSE(snake.InUse());
    scene.StepSeconds(0.6, FRAME);
    ExpectNear(CameraLocal(), Rig().initPos, 1e-3f);
}

// Times from the first pickup: the kangaroo is due to end at 4 s, the snake at 0.6 + 4 = 4.6 s,
// and the bear, taken at 1.2 s, at 6.2 s.
TEST_F(GroundPowersTest, LateClearsOfTheKangarooAndTheSnakeLeaveTheNextAnimalAlone)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Kangaroo, false); // scheduled to end at 4 s
    scene.StepSeconds(0.6, FRAME);
    Runner().SetPower(PowerType::Snake, false); // at 4.6 s
    scene.StepSeconds(0.6, FRAME);
    Runner().SetPower(PowerType::Bear, false); // until 6.2 s
    scene.StepSeconds(2.0, FRAME);
    // Taken at 3.2 s, when the bear's own camera move is done and neither old schedule has come
    // up. The next step leads to 4.8 s, past both and still within the bear's use.
    const Engine::Vector3 camera = CameraLocal();
    scene.StepSeconds(1.6, FRAME); // both schedules have come and gone
    EXPECT_TRUE(Animal<Quorvel::BearPower>(PowerType::Bear).InUse());
    EXPECT_NEAR(Scale(), 3.0f, 1e-4f) << "not shrunk by the kangaroo's end";
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f * 1.3f);
    EXPECT_TRUE(SpeedLines());
    ExpectNear(CameraLocal(), camera, 1e-5f); // not sent home by the snake's end
    // The snake gave the capsule back when the bear replaced it, and its late end must not alter
    // it a second time.
    EXPECT_FLOAT_EQ(Body().Height(), 1.6f);
}

} // namespace
} // namespace AnimalTesting
