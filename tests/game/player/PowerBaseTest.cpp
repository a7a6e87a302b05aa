/*
 * Follows a power on the character through its use, its scheduled end, a repeated use and its
 * replacement by another kind. Eagle lasts about three seconds and Rhino has no duration, so the
 * tests step to just before and just after a due moment and then look at the use flag, the speed,
 * the journal and the haptic pulses.
 */
#include "RunnerFixture.h"

#include "engine/anim/Animator.h"
#include "engine/audio/HapticsBackend.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quorvel;
using RunnerTesting::RunnerProbePower;
using RunnerTesting::RunnerTest;

namespace {

// The steps every animal power shares, as the character meets them.
class PowerBaseTest : public RunnerTest {
protected:
    bool WingsShown() { return Runner().GetTransform().Find("Powers/Wings")->GetGameObject().ActiveSelf(); }
    // Counts over the whole record so far, so tests compare totals: one medium pulse comes with
    // the use and one with the end.
    size_t MediumImpacts()
    {
        size_t count = 0;
        for (Engine::HapticStrength strength : HapticsRecorder().Strengths())
            count += strength == Engine::HapticStrength::Medium ? 1 : 0;
        return count;
    }
};

TEST_F(PowerBaseTest, AUseShowsItsObjectsSpeedsUpAndEndsByItselfAfterItsDuration)
{
    Load();
    Play();
    RunnerProbePower& eagle = PowerOf(PowerType::Eagle);
    Runner().SetPower(PowerType::Eagle, false);
    EXPECT_TRUE(WingsShown());
    EXPECT_FLOAT_EQ(Runner().speed, 12.0f);
    EXPECT_TRUE(Runner()._Animator()->IsTriggerSet("Taurus"));
    EXPECT_EQ(MediumImpacts(), 1u);

    scene.StepSeconds(2.9, FRAME);
    EXPECT_TRUE(eagle.InUse());
    // Together 3.1 s, so the checks on either side enclose the end at about 3 s.
    scene.StepSeconds(0.2, FRAME);
    EXPECT_FALSE(eagle.InUse());
    EXPECT_FALSE(WingsShown());
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    EXPECT_EQ(MediumImpacts(), 2u);
}

TEST_F(PowerBaseTest, TakingTheSameKindAgainIsEndedByTheFirstSchedule)
{
    Load();
    Play();
    RunnerProbePower& eagle = PowerOf(PowerType::Eagle);
    Runner().SetPower(PowerType::Eagle, false);
    scene.StepSeconds(1.0, FRAME);
    // One second after the first use, so this unforced change is past the half-second gap and is
    // taken. The end scheduled by the first use is not cancelled and still clears the power at
    // about 3 s.
    Runner().SetPower(PowerType::Eagle, false);
    EXPECT_TRUE(eagle.InUse());
    scene.StepSeconds(2.1, FRAME); // 3.1 s after the first use
    EXPECT_FALSE(eagle.InUse());
    // Taken after that end, so a pulse from the second schedule at about 4 s would raise the
    // count.
    const size_t impacts = MediumImpacts();
    scene.StepSeconds(1.0, FRAME); // the second schedule comes late and finds nothing to undo
    EXPECT_EQ(eagle.journal.back(), "Clear@Playing");
    EXPECT_EQ(MediumImpacts(), impacts);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
}

TEST_F(PowerBaseTest, APowerWithoutDurationLastsUntilReplaced)
{
    Load();
    Play();
    Runner().run = false; // stays on the track meanwhile
    Runner().SetPower(PowerType::Rhino, true);
    scene.StepSeconds(5.0, FRAME);
    EXPECT_TRUE(PowerOf(PowerType::Rhino).InUse());
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    Runner().SetPower(PowerType::SharkGold, true);
    EXPECT_FALSE(PowerOf(PowerType::Rhino).InUse());
}

} // namespace
