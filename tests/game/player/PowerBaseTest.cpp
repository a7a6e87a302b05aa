/*
 * Follows a power through its life on a real character: SetPower starts it, a scheduled end or a
 * replacement clears it, and the shared helpers spawn effects and make the character jump. The
 * probe powers add only a journal to the base steps, so what is seen here is the base behaviour.
 * Time matters throughout: Eagle ends about 3 s after its use, and the stepped times are chosen to
 * fall just before or just after such an end. Medium haptic impacts serve as a second witness, one
 * for a use and one for a clear that really ended something.
 */
#include "RunnerFixture.h"

#include "engine/anim/Animator.h"
#include "engine/audio/HapticsBackend.h"

#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Quorvel;
using RunnerTesting::RunnerProbePower;
using RunnerTesting::RunnerTest;

namespace {

// The steps every animal power shares, as the character meets them.
class PowerBaseTest : public RunnerTest {
protected:
    bool WingsShown() { return Runner().GetTransform().Find("Powers/Wings")->GetGameObject().ActiveSelf(); }
    // Counts the medium pulses since the recorder started, so tests compare totals and not single
    // events.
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

    // 2.9 s and then 0.2 s more enclose the end at 3 s with a margin of several frames on both
    // sides.
    scene.StepSeconds(2.9, FRAME);
    EXPECT_TRUE(eagle.InUse());
    scene.StepSeconds(0.2, FRAME);
    EXPECT_FALSE(eagle.InUse());
    EXPECT_FALSE(WingsShown());
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    EXPECT_EQ(MediumImpacts(), 2u);
}

// A second use neither cancels nor extends the schedule of the first, so the power ends 3 s after
// the first use and not after the second.
TEST_F(PowerBaseTest, TakingTheSameKindAgainIsEndedByTheFirstSchedule)
{
    Load();
    Play();
    RunnerProbePower& eagle = PowerOf(PowerType::Eagle);
    Runner().SetPower(PowerType::Eagle, false);
    scene.StepSeconds(1.0, FRAME);
    // The change is not forced but is still taken, since one second is more than the half-second
    // gap.
    Runner().SetPower(PowerType::Eagle, false);
    EXPECT_TRUE(eagle.InUse());
    scene.StepSeconds(2.1, FRAME); // 3.1 s after the first use
    EXPECT_FALSE(eagle.InUse());
    // Remembered after the first end; a clear that finds nothing in use must add no pulse.
    const size_t impacts = MediumImpacts();
    scene.StepSeconds(1.0, FRAME); // the second schedule comes late and finds nothing to undo
    // 4.1 s after the first use the second schedule has come too. Its Clear is logged, but the
    // speed and the pulse count stay as they were.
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
    // With no scheduled end, only another power takes this one off here.
    Runner().SetPower(PowerType::SharkGold, true);
    EXPECT_FALSE(PowerOf(PowerType::Rhino).InUse());
}

TEST_F(PowerBaseTest, TheSharedEffectTakesTheCharactersColourOfTheMomentOnItsDirectChildren)
{
    Load();
    Play();
    RunnerProbePower& eagle = PowerOf(PowerType::Eagle);
    Engine::TemplateRef fx = Engine::TemplateRef::Load("Prefabs/Fx");
    ASSERT_TRUE(fx);
    const Engine::Color red(1.0f, 0.0f, 0.0f, 1.0f);
    const Engine::Color authored = Engine::Color::FromBytes(0x10, 0x20, 0x30);
    Runner().color = red;
    // Spawned while the character is red; the colour is copied at this moment.
    Engine::GameObject* effect = eagle.Spawn(fx);
    ASSERT_NE(effect, nullptr);
    Runner().color = Engine::Color::White(); // later changes do not reach it
    // An empty path means the effect's root object itself.
    auto startColor = [&](const char* path) {
        Engine::Transform* at = *path ? effect->GetTransform().Find(path) : &effect->GetTransform();
        return at->GetGameObject().GetComponent<Engine::ParticleSystem>()->startColor;
    };
    EXPECT_EQ(startColor("Sparks").g, red.g);
    EXPECT_EQ(startColor("Sparks").r, red.r);
    // Red has no blue while the authored colour has 0x30 / 255, about 0.19, so the blue channel
    // tells whether a system was recoloured. Neither the root nor a grandchild is.
    EXPECT_FLOAT_EQ(startColor("").b, authored.b);
    EXPECT_FLOAT_EQ(startColor("Sparks/Deep").b, authored.b);
    // At the power's own place, below its object, with the template's rotation.
    EXPECT_EQ(effect->GetTransform().Parent(), &eagle.GetTransform());
    const Engine::Vector3 offset = effect->GetTransform().Position() - eagle.GetTransform().Position();
    EXPECT_NEAR(std::abs(offset.x) + std::abs(offset.y) + std::abs(offset.z), 0.0f, 1e-5f);
    EXPECT_NEAR(effect->GetTransform().Rotation().x, fx->LocalRotation().x, 1e-5f);
    // An empty template gives no effect and no failure.
    EXPECT_EQ(eagle.Spawn(Engine::TemplateRef()), nullptr);
}

TEST_F(PowerBaseTest, TheJumpHelperMakesOneArcToItsEndAndLands)
{
    Load();
    Play();
    // Without running, the jump is the only thing that moves the character, so the end point can
    // be checked exactly.
    Runner().run = false;
    Engine::Transform& body = Runner().GetTransform();
    const Engine::Vector3 start = body.Position();
    int landed = 0;
    PowerOf(PowerType::Eagle).Jump(Engine::Vector3(0.5f, 0.0f, 4.0f), 2.0f, 1.0f, [&] { ++landed; });
    float highest = 0.0f;
    // 66 frames are 1.1 s, a little more than the jump's 1 s, so the landing is included and a
    // second arc would have begun to show.
    for (int frame = 0; frame < 66; ++frame) {
        scene.Step(FRAME);
        highest = std::max(highest, body.Position().y - start.y);
    }
    // The height is sampled once a frame and the peak may lie between two samples, hence the wider
    // tolerance.
    EXPECT_NEAR(highest, 2.0f, 0.05f);
    EXPECT_NEAR(body.Position().z, start.z + 4.0f, 1e-4f);
    EXPECT_NEAR(body.Position().x, start.x + 0.5f, 1e-4f);
    EXPECT_NEAR(body.Position().y, start.y, 1e-4f);
    EXPECT_EQ(landed, 1);
}

} // namespace
