/*
 * Drives the shark, squid and penguin powers on a stepped scene and checks the runner's state at
 * chosen times. A test starts play, sets a power on the runner, advances a number of seconds and
 * then compares height, distance, scale, speed, animator triggers and collider radius with
 * expected values. Most tests switch running off, so that distance comes from the leaps alone and
 * can be checked exactly. Times add up from the moment the power is set, so a changed step shifts
 * the checks after it. The helpers look the powers up on the current runner, which lets a test
 * swap runners halfway.
 */
#include "AnimalRunnerFixture.h"

#include "game/obstacles/Ice.h"
#include "game/player/Cam.h"
#include "game/player/GoldTrail.h"
#include "game/powers/PenguinPower.h"
#include "game/powers/SharkPower.h"
#include "game/powers/SquidPower.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

namespace AnimalTesting {
namespace {

using Quorvel::Game;
using Quorvel::PenguinPower;
using Quorvel::PowerType;
using Quorvel::SharkPower;
using Quorvel::SquidPower;

class WaterPowersTest : public AnimalRunnerTest {
protected:
    SharkPower& Shark() { return Animal<SharkPower>(PowerType::Shark); }
    SquidPower& Squid() { return Animal<SquidPower>(PowerType::Squid); }
    PenguinPower& Penguin() { return Animal<PenguinPower>(PowerType::Penguin); }
    // Reads the fin object's own active flag, found by its path below the runner, so the path has
    // to match the runner's hierarchy.
    bool FinShown() { return Runner().GetTransform().Find("Powers/Shark/Fin")->GetGameObject().ActiveSelf(); }
    // The radius the collider has now; initRadius is the plain value it is compared with.
    float Reach() { return Squid().Reach()->Radius(); }
    int Effects(const char* owner)
    {
        // Counts only direct children named Fx, so a result of 1 after a dive means that one
        // effect was spawned and not two.
        int count = 0;
        for (Engine::Transform* child : Runner().GetTransform().Find(owner)->Children())
            count += child->GetGameObject().Name() == "Fx" ? 1 : 0;
        return count;
    }
    /// Steps until the shark has landed from its surfacing, at most `seconds`.
    bool UntilLanded(double seconds)
    {
        // InUse stays true during the leap out, so this waits for the landing and not for the
        // start of the surfacing. It watches the plain shark; the gold shark needs its own
        // condition.
        return StepUntil([&] { return !Shark().InUse(); }, seconds);
    }
};

// Follows one full use: dive from 0 to 1 s, swim until 5 s, leap out until about 6 s. The checks
// sit just before and just after these moments, to show which changes belong to the surfacing and
// which wait for the landing.
TEST_F(WaterPowersTest, TheSharkDivesGrowsSwimsAndSurfacesOnceBeforeNormalMode)
{
    Play();
    Runner().run = false; // the leaps alone move it
    Runner().SetPower(PowerType::Shark, false);
    EXPECT_TRUE(Runner().swimming);
    EXPECT_TRUE(TriggerSet("Shark"));
    EXPECT_TRUE(Runner()._Animator()->GetBool("SharkV2"));
    EXPECT_TRUE(FinShown());
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f * 1.4f);
    scene.StepSeconds(0.3, FRAME);
    EXPECT_NEAR(Scale(), 1.5f, 1e-4f);
    EXPECT_FALSE(Shark()._swimWithPower) << "still diving";
    EXPECT_FALSE(SpeedLines());

    // 0.3 + 0.75 = 1.05 s, a little past the landing so that frame rounding cannot decide the
    // result. The dive carries the shark 15 ahead and 0.65 below the track.
    scene.StepSeconds(0.75, FRAME); // the dive lands at 1 s
    EXPECT_NEAR(Height(), -0.65f, 1e-4f);
    EXPECT_NEAR(Z(), 15.0f, 1e-4f);
    EXPECT_TRUE(Shark()._swimWithPower);
    EXPECT_TRUE(SpeedLines());
    EXPECT_EQ(Effects("Powers/Shark"), 1);

    // 1.05 + 4.0 = 5.05 s. The swim flag and the SharkV2 animation end here, while speed, fin and
    // water have to last until the landing.
    scene.StepSeconds(4.0, FRAME); // its end at 5 s starts the surfacing
    EXPECT_TRUE(Shark().Surfacing());
    EXPECT_TRUE(Shark().InUse()) << "in use while it leaps out";
    EXPECT_TRUE(TriggerSet("SharkEnd"));
    EXPECT_FALSE(Runner()._Animator()->GetBool("SharkV2"));
    EXPECT_FALSE(Shark()._swimWithPower);
    // 5.05 + 0.85 = 5.9 s, still in the air: the leap that began at 5 s takes about one second.
    scene.StepSeconds(0.85, FRAME);
    // Not back to normal before it lands.
    EXPECT_TRUE(Shark().InUse());
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f * 1.4f);
    EXPECT_TRUE(SpeedLines());
    EXPECT_TRUE(FinShown());
    EXPECT_TRUE(Runner().swimming);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f); // the shrink takes a quarter second

    // Allows until 6.1 s, so a leap noticeably longer than a second fails here.
    ASSERT_TRUE(UntilLanded(0.2));
    EXPECT_NEAR(Height(), 0.0f, 1e-4f) << "0.65 up from where it swam";
    EXPECT_NEAR(Z(), 30.0f, 1e-4f) << "15 ahead";
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    EXPECT_FALSE(SpeedLines());
    EXPECT_FALSE(FinShown());
    EXPECT_FALSE(Runner().swimming) << "its end takes back what its use set";
    EXPECT_TRUE(TriggerSet("Normal"));
    // An exact count: a landing handled twice would give three impacts.
    EXPECT_EQ(HapticsRecorder().Impacts().size(), 2u); // on use and on landing
}

// Clears the shark at 2 s and lets a second ending reach it. The dive and one leap give 15 + 15 =
// 30; a repeated leap would carry it farther, and a repeated shrink would leave the scale below 1.
TEST_F(WaterPowersTest, EndsReachingASurfacingSharkChangeNothing)
{
    // A second scheduled end, a direct clear and a win during the leap out: one leap, one shrink.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        // A fresh runner for each pass, because the expected Z of 30 is measured from the start of
        // the track.
        UseRunner("Skins/Animals");
        Play();
        Runner().run = false;
        Runner().SetPower(PowerType::Shark, false);
        scene.StepSeconds(2.0, FRAME);
        Shark().Clear(); // surfacing from 2 s
        scene.StepSeconds(0.4, FRAME);
        // At 2.4 s the shark is in the middle of its leap, so this second clear meets a surfacing
        // already under way.
        if (variant == 0)
            Shark().Clear();
        // 2.4 + 2.7 = 5.1 s, past the scheduled end. The leap is over by about 3 s, so the wait
        // below returns at once.
        if (variant == 1)
            scene.StepSeconds(2.7, FRAME); // the scheduled end at 5 s finds it idle
        if (variant == 2)
            Runner().SetWin();
        ASSERT_TRUE(UntilLanded(1.0));
        // Gives a wrongly started second leap or shrink time to show before the final values are
        // read.
        scene.StepSeconds(0.5, FRAME);
        EXPECT_NEAR(Height(), 0.0f, 1e-4f);
        EXPECT_NEAR(Z(), 30.0f, 1e-4f);
        EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
        EXPECT_FALSE(Runner().swimming);
    }
}

// Removes the water at 1.5 s, after the dive has landed, without calling Clear. The shark has to
// notice by itself within one frame and set swimming again, so that it can leap out from below the
// track.
TEST_F(WaterPowersTest, ASharkWhoseWaterIsTakenSurfacesByItselfOnce)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Shark, false);
    scene.StepSeconds(1.5, FRAME);
    // Taken from outside; the ghost form keeps the runner from falling through the track in the same frame.
    Runner().isGhost = true;
    Runner().swimming = false;
    scene.Step(FRAME);
    EXPECT_TRUE(Runner().swimming) << "afloat for the leap";
    EXPECT_TRUE(Shark().Surfacing());
    EXPECT_FALSE(Shark()._swimWithPower);
    ASSERT_TRUE(UntilLanded(1.1));
    EXPECT_NEAR(Height(), 0.0f, 1e-4f);
    EXPECT_NEAR(Z(), 30.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    // The landing comes at about 2.5 s, so this runs to about 5.5 s. The end scheduled for 5 s
    // then meets a shark that has already finished.
    scene.StepSeconds(3.0, FRAME); // past its scheduled end: nothing more
    EXPECT_NEAR(Height(), 0.0f, 1e-4f);
    EXPECT_NEAR(Z(), 30.0f, 1e-4f);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
}

// Running stays on here, since the shark has to cross the gap. The second half runs the same track
// without a power, which shows that the gap really is deadly and that the shark made the
// difference.
TEST_F(WaterPowersTest, TheSharkSwimsOverTheGapThatThePlainRunnerFallsInto)
{
    Play();
    Runner().SetPower(PowerType::Shark, false);
    // The gap lies from 45 to 55: the shark reaches it swimming and lands beyond it.
    ASSERT_TRUE(StepUntil([&] { return Z() > 50.0f; }, 6.0));
    // Checked at Z just over 50, in the middle of the gap, where a runner without support would be
    // falling.
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    ASSERT_TRUE(UntilLanded(3.0));
    EXPECT_GT(Z(), 55.0f);
    scene.StepSeconds(0.5, FRAME);
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);

    UseRunner("Skins/Animals");
    Play();
    ASSERT_TRUE(StepUntil([&] { return TheGame().GetState() == Game::States::Lose; }, 10.0));
    // Losing between 44 and 56 ties the loss to the gap from 45 to 55, with one unit of slack at
    // both ends.
    EXPECT_GT(Z(), 44.0f);
    EXPECT_LT(Z(), 56.0f);
}

// The old shark is still leaping when the next power has begun, so its landing may undo only what
// nobody else has taken over. The penguin keeps its speed of 6 * 1.2 = 7.2 and its light weight
// but loses the water; the squid needs the water and keeps it.
TEST_F(WaterPowersTest, ASharkReplacedByAnotherAnimalLeavesItsFormAlone)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Shark, false);
    scene.StepSeconds(2.0, FRAME);
    Runner().SetPower(PowerType::Penguin, false); // the shark surfaces while the penguin takes over
    EXPECT_TRUE(Shark().Surfacing());
    EXPECT_TRUE(Penguin().InUse());
    scene.Step(FRAME);
    EXPECT_FALSE(FinShown()) << "the penguin is what shows";
    // Waits for the shark, not the penguin: the checks that follow are about what its late landing
    // does to the new power.
    ASSERT_TRUE(UntilLanded(1.1));
    EXPECT_NEAR(Height(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f * 1.2f) << "the penguin's speed, not the normal one";
    EXPECT_TRUE(SpeedLines());
    EXPECT_FALSE(Runner().heavy);
    EXPECT_FALSE(Runner().swimming) << "the penguin does not swim";

    // A squid taken over a surfacing shark keeps the water it set.
    UseRunner("Skins/Animals");
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Shark, false);
    scene.StepSeconds(2.0, FRAME);
    Shark().Clear();
    Runner().SetPower(PowerType::Squid, true);
    ASSERT_TRUE(UntilLanded(1.1));
    EXPECT_TRUE(Runner().swimming);
}

// The gold shark is a separate power with a higher speed, 6 * 1.6 = 9.6. Its trail belongs to the
// whole use, including the leap out, so it is still shown half a second after the clear.
TEST_F(WaterPowersTest, TheGoldSharkShowsTheTrailAndHidesItWhenItLands)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::SharkGold, false);
    EXPECT_TRUE(Runner().Trail()->trail->ActiveSelf());
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f * 1.6f);
    Animal<SharkPower>(PowerType::SharkGold).Clear();
    scene.StepSeconds(0.5, FRAME);
    EXPECT_TRUE(Runner().Trail()->trail->ActiveSelf());
    ASSERT_TRUE(StepUntil([&] { return !Animal<SharkPower>(PowerType::SharkGold).InUse(); }, 1.0));
    EXPECT_FALSE(Runner().Trail()->trail->ActiveSelf());
}

// The squid's use lasts 4 s: dive until 1 s, swim, jump out from 3 s. Radius, playback speed,
// rotation lock and water are given back at the end, while height and scale are checked once they
// have had time to settle.
TEST_F(WaterPowersTest, TheSquidGrowsWidensRampsItsPlaybackJumpsOutAndPutsEverythingBack)
{
    Play();
    Runner().run = false;
    const float reach = Squid().initRadius;
    // Pins the plain radius, so that restoring it is measured against a known number; four times
    // 0.3 gives 1.2 during the use.
    ASSERT_NEAR(reach, 0.3f, 1e-6f);
    Runner().SetPower(PowerType::Squid, false);
    EXPECT_TRUE(Runner().swimming);
    EXPECT_TRUE(Runner().freezeRotation);
    EXPECT_FLOAT_EQ(Reach(), reach * 4.0f);
    scene.StepSeconds(0.3, FRAME);
    EXPECT_NEAR(Scale(), 1.3f, 1e-4f);
    scene.StepSeconds(0.75, FRAME); // the dive lands at 1 s
    EXPECT_NEAR(Height(), -0.25f, 1e-4f);
    EXPECT_NEAR(Z(), 15.0f, 1e-4f);
    EXPECT_EQ(Effects("Powers/Squid"), 1);
    EXPECT_TRUE(SpeedLines());
    // 1.05 + 0.95 = 2.0 s of 4 s. Playback speed changes with time, so it is compared with a
    // tolerance of 0.02.
    scene.StepSeconds(0.95, FRAME); // half its use
    EXPECT_NEAR(Runner()._Animator()->speed, 1.5f, 0.02f);

    scene.StepSeconds(2.05, FRAME); // jumped out from 3 s to 4 s, its end
    EXPECT_NEAR(Z(), 30.0f, 1e-3f);
    EXPECT_FALSE(Squid().InUse());
    EXPECT_FALSE(Runner().swimming);
    EXPECT_FALSE(Runner().freezeRotation);
    EXPECT_FLOAT_EQ(Runner()._Animator()->speed, 1.0f);
    EXPECT_FLOAT_EQ(Reach(), reach) << "the reach restored";
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    scene.StepSeconds(0.55, FRAME);
    EXPECT_NEAR(Height(), 0.0f, 1e-4f);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f) << "its end gives back the size it had";
    EXPECT_FLOAT_EQ(Runner()._Animator()->speed, 1.0f);
}

// The penguin takes over at 1.5 s, while the squid is below the track. Playback speed and radius
// return at once, but swimming has to last until the runner is back up, or it would fall through
// the track.
TEST_F(WaterPowersTest, ASquidClearedEarlyStopsItsRampAndNeverJumpsOutLate)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Squid, false);
    scene.StepSeconds(1.5, FRAME);
    Runner().SetPower(PowerType::Penguin, false);
    EXPECT_FLOAT_EQ(Runner()._Animator()->speed, 1.0f);
    EXPECT_FLOAT_EQ(Reach(), Squid().initRadius);
    EXPECT_TRUE(Runner().swimming) << "afloat until it is back up";
    scene.StepSeconds(0.55, FRAME);
    EXPECT_NEAR(Height(), 0.0f, 1e-4f);
    EXPECT_FALSE(Runner().swimming);
    // 1.5 + 0.55 + 1.5 = 3.55 s, beyond the 3 s at which the squid would have jumped out.
    scene.StepSeconds(1.5, FRAME); // past the squid's jump out and its scheduled end
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing) << "it never fell through the track";
    EXPECT_FLOAT_EQ(Runner()._Animator()->speed, 1.0f) << "no ramp writing over the penguin";
    EXPECT_NEAR(Height(), 0.0f, 1e-4f) << "no jump out for a squid that has gone";
    EXPECT_TRUE(Penguin().InUse());
    EXPECT_FALSE(Runner().heavy);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f * 1.2f);
}

TEST_F(WaterPowersTest, TheSquidsReachCollectsDiamondsBesideIt)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Squid, false);
    // Waits for the dive to land, so that the diamond is placed beside a runner that no longer
    // moves.
    scene.StepSeconds(1.1, FRAME);
    const int before = ScoreValue();
    UseShippedResources();
    // The diamond lies 1.0 to the side, within the widened radius of 1.2 but well outside the
    // plain 0.3.
    Place("Prefabs/Pickups/Diamond", Runner().GetTransform().Position() + Engine::Vector3(1.0f, 0.3f, 0.0f));
    scene.StepSeconds(0.1, FRAME);
    EXPECT_EQ(ScoreValue(), before + 1);
}

// Checks the flip on both sides of 3 s, at 2.9 s and 3.05 s, and the end at 4.05 s. The second
// half shows that a replaced penguin leaves no timed action behind.
TEST_F(WaterPowersTest, ThePenguinIsLightFlipsASecondBeforeItsEndAndIsHeavyAgainAfter)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Penguin, false);
    EXPECT_FALSE(Runner().heavy);
    EXPECT_TRUE(SpeedLines());
    EXPECT_TRUE(TriggerSet("Penguin"));
    scene.StepSeconds(2.9, FRAME);
    EXPECT_FALSE(TriggerSet("Flip"));
    scene.StepSeconds(0.15, FRAME); // 3 s: one second before its end
    EXPECT_TRUE(TriggerSet("Flip"));
    scene.StepSeconds(1.0, FRAME);
    EXPECT_FALSE(Penguin().InUse());
    EXPECT_TRUE(Runner().heavy);

    // A penguin replaced early neither flips late nor makes a later animal heavy at its old end.
    Runner()._Animator()->ResetTrigger("Flip");
    Runner().SetPower(PowerType::Penguin, true);
    scene.StepSeconds(1.0, FRAME);
    Runner().SetPower(PowerType::Shark, true);
    Runner().heavy = false; // as a second light animal would leave it
    // 1.0 + 3.2 = 4.2 s after the second penguin began, past both its flip at 3 s and its end at 4
    // s. The shark's own 5 s are not over yet, so a heavy runner here could only be the penguin's
    // doing.
    scene.StepSeconds(3.2, FRAME);
    EXPECT_FALSE(TriggerSet("Flip"));
    EXPECT_FALSE(Runner().heavy);
}

// The sheets are spaced by the penguin's range: at 7.2 units a second for 4 s it gets about 29
// units, past the sheet at 10 and short of the one at 40.
TEST_F(WaterPowersTest, IceHoldsThePenguinAndBreaksUnderThePlainHeavyRunner)
{
    UseShippedResources();
    auto* first = Place("Prefabs/Breakables/Ice", Engine::Vector3(0.0f, 0.0f, 10.0f)).GetComponent<Quorvel::Ice>();
    auto* second = Place("Prefabs/Breakables/Ice", Engine::Vector3(0.0f, 0.0f, 40.0f)).GetComponent<Quorvel::Ice>();
    ASSERT_TRUE(first && second);
    Play();
    Runner().SetPower(PowerType::Penguin, false);
    // Z 20 is reached after about 2.8 s, so the first sheet is crossed while the penguin is still
    // in use.
    ASSERT_TRUE(StepUntil([&] { return Z() > 20.0f; }, 4.0));
    EXPECT_FALSE(first->FractureEnabled());
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    // Its end comes before the second sheet: heavy again, the runner breaks it and falls.
    ASSERT_TRUE(StepUntil([&] { return TheGame().GetState() != Game::States::Playing; }, 6.0));
    EXPECT_FALSE(Penguin().InUse());
    EXPECT_TRUE(second->FractureEnabled());
    EXPECT_EQ(TheGame().GetState(), Game::States::Lose);
    // Checked again at the end, to show that turning heavy does not break a sheet already passed.
    EXPECT_FALSE(first->FractureEnabled());
}

} // namespace
} // namespace AnimalTesting
