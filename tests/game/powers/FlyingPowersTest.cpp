/*
 * Follows the eagles, the beetle, the dragon and the bats from pickup through leap or swarm to
 * their end. Three states are kept apart: the runner's flying says that it glides, _flyWithPower
 * that the glide belongs to the current use, and InUse that the power still counts; a glide can
 * outlast its power. An end comes by landing, by schedule or by the next pickup, so several tests
 * step past an old schedule to see that it leaves the newer animal alone. RunFrom sets the start,
 * because distances to the fixture's gap matter.
 */
#include "AnimalRunnerFixture.h"

#include "game/pickups/Diamond.h"
#include "game/player/Cam.h"
#include "game/player/GoldTrail.h"
#include "game/powers/BatsPower.h"
#include "game/powers/BeetlePower.h"
#include "game/powers/DragonPower.h"
#include "game/powers/EaglePower.h"
#include "game/powers/TaurusPower.h"

#include "engine/audio/RecordingHapticsBackend.h"
#include "engine/base/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

namespace AnimalTesting {
namespace {

using Quorvel::BatsPower;
using Quorvel::BeetlePower;
using Quorvel::DragonPower;
using Quorvel::EaglePower;
using Quorvel::Game;
using Quorvel::PowerType;
using Engine::Vector3;

class FlyingPowersTest : public AnimalRunnerTest {
protected:
    // Replaces the base SetUp instead of extending it: UseRunner loads the scene itself, and this
    // runner carries the flying animals.
    void SetUp() override { UseRunner("Skins/Flyers"); }

    int MediumImpacts() { return CountImpacts(Engine::HapticStrength::Medium); }
    Engine::GameObject& Child(const char* path) { return Runner().GetTransform().Find(path)->GetGameObject(); }
    bool Shown(const char* path) { return Child(path).ActiveSelf(); }
    /// Puts the character at height 0 on the track at `z`, where the fixture's ground is.
    void RunFrom(float z) { Runner().GetTransform().SetPosition(Vector3(0.0f, 0.0f, z)); }
    /// An object tagged "Obstacle" across the track at `z`.
    void Obstacle(float z)
    {
        Engine::GameObject* wall = Engine::GameObject::Create("Wall", &MapRoot());
        wall->SetTag("Obstacle");
        wall->GetTransform().SetPosition(Vector3(0.0f, 1.0f, z));
        // The box is 4 wide, 2 high and 0.5 deep; centred 1 up, it reaches from the track at
        // height 0 to height 2.
        wall->AddComponent<Engine::BoxCollider>()->SetSize(Vector3(4.0f, 2.0f, 0.5f));
    }
    int Effects(const char* name)
    {
        int count = 0;
        // An effect whose destruction is requested can still hang in the tree for the moment, so
        // it is left out of the count.
        for (Engine::ParticleSystem* fx : Runner().GetGameObject().GetComponentsInChildren<Engine::ParticleSystem>())
            count += fx->GetGameObject().Name() == name && !fx->GetGameObject().IsDestroyRequested() ? 1 : 0;
        return count;
    }
};

TEST_F(FlyingPowersTest, TheEagleLeapsThenGlidesAndItsLandingEndsItOnce)
{
    Play();
    RunFrom(0.0f);
    auto& eagle = Animal<EaglePower>(PowerType::Eagle);
    Runner().color = Engine::Color(1.0f, 0.5f, 0.0f);
    Runner().SetPower(PowerType::Eagle, false);
    EXPECT_TRUE(TriggerSet("Eagle"));
    EXPECT_TRUE(Shown("Powers/Eagle/Wings"));
    EXPECT_FLOAT_EQ(Runner().speed, 9.0f);
    EXPECT_FALSE(Runner().flying) << "not before the leap is over";
    EXPECT_EQ(MediumImpacts(), 1);

    scene.StepSeconds(1.0 + FRAME, FRAME);
    EXPECT_NEAR(Height(), 2.5f, 0.05f);
    EXPECT_NEAR(Z(), 15.0f + 9.0f * FRAME, 0.2f) << "the leap carries it, the run does not add to it";
    EXPECT_TRUE(Runner().flying);
    EXPECT_TRUE(eagle._flyWithPower);
    EXPECT_EQ(CountSounds("Eagle"), 1);
    EXPECT_TRUE(SpeedLines());
    EXPECT_EQ(Effects("Sparks"), 1) << "the glide's effect, on the eagle";

    // Gliding down at 0.8 a second from 2.5: on the track about 3.1 s later, well before its 6 s.
    scene.StepSeconds(2.0, FRAME);
    EXPECT_NEAR(Height(), 2.5f - 0.8f * 2.0f, 0.05f);
    EXPECT_TRUE(eagle.InUse());
    // From 0.9 at 0.8 a second the track is about 1.1 s away, so the power ends by landing some
    // 4.1 s after the pickup and not by its schedule.
    ASSERT_TRUE(StepUntil([&] { return !eagle.InUse(); }, 1.5));
    EXPECT_FLOAT_EQ(Height(), 0.0f);
    EXPECT_FALSE(eagle._flyWithPower);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    EXPECT_FALSE(SpeedLines());
    EXPECT_FALSE(Shown("Powers/Eagle/Wings"));
    EXPECT_EQ(MediumImpacts(), 2);

    // A bull taken before the eagle's 6 s are up is not ended by them.
    scene.StepSeconds(0.6, FRAME);
    Runner().SetPower(PowerType::Taurus, false);
    Runner()._Animator()->ResetTrigger("Normal");
    // The bull was taken about 4.7 s after the eagle, so the eagle's 6 s run out within this step.
    // Normal was reset above, so a late end that set it again would show.
    scene.StepSeconds(1.5, FRAME); // past 6 s from the eagle's pickup
    EXPECT_TRUE(Animal<Quorvel::TaurusPower>(PowerType::Taurus).InUse());
    EXPECT_TRUE(Runner().breaker);
    EXPECT_FALSE(TriggerSet("Normal"));
    EXPECT_EQ(MediumImpacts(), 3) << "the eagle's, its landing, the bull's; nothing from the late end";
}

TEST_F(FlyingPowersTest, AnEagleGlidesOverAGapAndPastTheEndOfItsTimeWithoutFalling)
{
    Play();
    RunFrom(20.0f); // the fixture's gap lies from 45 to 55
    auto& gold = Animal<EaglePower>(PowerType::EagleGold);
    Runner().SetPower(PowerType::EagleGold, false);
    EXPECT_TRUE(Runner().Trail()->trail->ActiveSelf());
    scene.StepSeconds(3.0 + FRAME, FRAME); // its 3 s end in the glide
    EXPECT_FALSE(gold.InUse());
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    EXPECT_FALSE(SpeedLines());
    EXPECT_FALSE(Runner().Trail()->trail->ActiveSelf());
    // The power is over but flying stays on: the glide must go on without it, or the character
    // would drop into the gap below.
    EXPECT_TRUE(Runner().flying);
    EXPECT_GT(Height(), 0.5f);
    EXPECT_GT(Z(), 47.0f) << "over the gap";
    ASSERT_TRUE(StepUntil([&] { return !Runner().flying; }, 2.0));
    // The glide may end only beyond the gap's far edge at 55, although the character has been
    // moving at the plain speed of 6 since the power ended.
    EXPECT_GT(Z(), 55.0f);
    scene.StepSeconds(0.5, FRAME);
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    EXPECT_FLOAT_EQ(Height(), 0.0f);
}

TEST_F(FlyingPowersTest, ANewEagleUseStartsFreshAfterAGlideThatOutlivedTheLastOne)
{
    Play();
    RunFrom(0.0f);
    auto& gold = Animal<EaglePower>(PowerType::EagleGold);
    Runner().SetPower(PowerType::EagleGold, false);
    scene.StepSeconds(3.1, FRAME); // ended in the air
    ASSERT_FALSE(gold.InUse());
    // Cleared by the end although the glide goes on, so the later touchdown is not taken for the
    // landing of a use.
    EXPECT_FALSE(gold._flyWithPower);
    ASSERT_TRUE(StepUntil([&] { return !Runner().flying; }, 2.0));
    // Back to height 0 and the middle, at the same place along the track, so the second leap
    // starts from the ground.
    RunFrom(Z());

    Runner().SetPower(PowerType::EagleGold, false);
    scene.StepSeconds(0.5, FRAME);
    EXPECT_TRUE(gold.InUse()) << "the leap of the new use is not mistaken for a landing";
    scene.StepSeconds(0.55, FRAME);
    EXPECT_TRUE(gold.InUse());
    EXPECT_TRUE(gold._flyWithPower);
    EXPECT_TRUE(SpeedLines());
}

TEST_F(FlyingPowersTest, AnEagleEndedDuringItsLeapComesDownWithoutTheGlidesCameraOrCry)
{
    Play();
    RunFrom(0.0f);
    Runner().SetPower(PowerType::Eagle, false);
    scene.StepSeconds(0.6, FRAME);
    // The leap goes on to its end without the eagle, but the point where the glide would begin has
    // to notice that the eagle is no longer in use.
    Runner().SetPower(PowerType::Taurus, false);
    scene.StepSeconds(0.5, FRAME); // the leap is over
    EXPECT_TRUE(Runner().flying) << "it is in the air and sinks back";
    EXPECT_FALSE(Animal<EaglePower>(PowerType::Eagle)._flyWithPower);
    EXPECT_EQ(CountSounds("Eagle"), 0);
    EXPECT_EQ(Effects("Sparks"), 0);
    EXPECT_TRUE(Animal<Quorvel::TaurusPower>(PowerType::Taurus).InUse());
}

TEST_F(FlyingPowersTest, TheBeetleBreaksFromTakeOffSilentlyAndItsEndTakesThatAway)
{
    Play();
    RunFrom(0.0f);
    auto& beetle = Animal<BeetlePower>(PowerType::Beetle);
    Runner().SetPower(PowerType::Beetle, false);
    EXPECT_TRUE(Runner().breaker);
    EXPECT_TRUE(TriggerSet("Beetle"));
    scene.StepSeconds(1.0 + FRAME, FRAME);
    EXPECT_TRUE(Runner().flying);
    EXPECT_TRUE(beetle._flyWithPower);
    EXPECT_TRUE(Runner().breaker);
    EXPECT_EQ(CountSounds("Eagle"), 0);
    ASSERT_TRUE(StepUntil([&] { return !beetle.InUse(); }, 4.0)) << "ended by its landing";
    EXPECT_FALSE(Runner().breaker);

    // A late end does not take the breaking from an animal that has it now.
    Runner().SetPower(PowerType::Beetle, true);
    scene.StepSeconds(0.6, FRAME);
    Runner().SetPower(PowerType::Taurus, false);
    // The pickup ends the beetle and starts the bull, so the beetle's end must not leave breaker
    // off after the bull has turned it on.
    EXPECT_TRUE(Runner().breaker);
    scene.StepSeconds(6.0, FRAME);
    EXPECT_FALSE(Runner().breaker) << "the bull's own end";
}

TEST_F(FlyingPowersTest, TheDragonHoversBreathingFireAndLandsInItsLastSecond)
{
    Play();
    RunFrom(0.0f);
    auto& dragon = Animal<DragonPower>(PowerType::Dragon);
    Runner().SetPower(PowerType::Dragon, false);
    EXPECT_TRUE(TriggerSet("Dragon"));
    EXPECT_FALSE(Shown("Powers/Dragon/FireStart/Fire"));
    scene.StepSeconds(1.0 + FRAME, FRAME);
    EXPECT_NEAR(Height(), 5.0f, 0.01f);
    EXPECT_FALSE(Runner().flying) << "it holds its height, it does not sink";
    EXPECT_TRUE(Shown("Powers/Dragon/FireStart/Fire"));
    EXPECT_TRUE(SpeedLines());
    EXPECT_EQ(Effects("Sparks"), 1);

    // The flame aims at the mirrored side, 5 ahead on the track.
    Runner().GetTransform().SetPosition(Vector3(1.0f, 5.0f, Z()));
    scene.Step(FRAME);
    const Vector3 from = Child("Powers/Dragon/FireStart").GetTransform().Position();
    // With the character at x = 1 and height 5 the target is (-1, 0, Z + 5), so the flame points
    // across the track, down and ahead.
    const Vector3 aim = Vector3(-1.0f, 0.0f, Z() + 5.0f) - from;
    const Vector3 forward = Child("Powers/Dragon/FireStart").GetTransform().Forward();
    EXPECT_NEAR(glm::dot(forward, glm::normalize(aim)), 1.0f, 1e-3f);

    scene.StepSeconds(0.9, FRAME); // 2 s in: still hovering
    EXPECT_NEAR(Height(), 5.0f, 0.01f);
    EXPECT_FALSE(TriggerSet("DragonLand"));
    scene.StepSeconds(0.5, FRAME); // landing at 5 a second for the last 0.45 s
    EXPECT_TRUE(TriggerSet("DragonLand"));
    EXPECT_FALSE(Shown("Powers/Dragon/FireStart/Fire"));
    // That is 5 - 2.25 = 2.75. The landing starts 1 s before the end at 3 s, and from height 5 at
    // 5 a second it needs that whole second.
    EXPECT_NEAR(Height(), 5.0f - 5.0f * 0.45f, 0.15f);
    EXPECT_TRUE(dragon.InUse());
    ASSERT_TRUE(StepUntil([&] { return !dragon.InUse(); }, 0.6));
    EXPECT_FLOAT_EQ(Height(), 0.0f);
    EXPECT_FALSE(TriggerSet("DragonLand"));
    EXPECT_FALSE(dragon.stopMoveDown);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
}

TEST_F(FlyingPowersTest, ADragonsLateEndDoesNotPullTheNextAnimalDown)
{
    Play();
    RunFrom(0.0f);
    Runner().SetPower(PowerType::Dragon, false);
    scene.StepSeconds(1.5, FRAME);
    Runner().SetPower(PowerType::Eagle, false); // the dragon is put down, the eagle leaps
    // The pickup puts the dragon down at once, from 5 to 0, so the eagle's leap starts from the
    // track and not from the hover.
    EXPECT_FLOAT_EQ(Height(), 0.0f);
    EXPECT_FALSE(Shown("Powers/Dragon/FireStart/Fire"));
    scene.StepSeconds(1.6, FRAME); // past the dragon's 3 s, the eagle gliding
    // 0.6 s of gliding take 0.48 off the leap's 2.5, which leaves about 2; a late dragon landing
    // would have pulled it to 0.
    EXPECT_GT(Height(), 1.5f);
    EXPECT_TRUE(Animal<EaglePower>(PowerType::Eagle).InUse());
    EXPECT_FALSE(Shown("Powers/Dragon/FireStart/Fire"));
}

TEST_F(FlyingPowersTest, TheDragonsFireCollectsEachDiamondNearTheFlamesEndOnce)
{
    Play();
    Runner().run = false;
    RunFrom(0.0f);
    UseShippedResources();
    auto& dragon = Animal<DragonPower>(PowerType::Dragon);
    // Read anew on each call, because the flame's end moves with the character and with the aim of
    // the fire.
    auto hit = [&] { return Child("Powers/Dragon/FireStart/FireHit").GetTransform().Position(); };
    auto diamonds = [&] { return InMap<Quorvel::Diamond>().size(); };

    // Not in use: the flame collects nothing.
    Place("Prefabs/Pickups/Diamond", hit() + Vector3(0.0f, 3.0f, 0.0f)).GetTransform().SetPosition(hit());
    scene.Step(FRAME);
    EXPECT_EQ(diamonds(), 1u);
    const int before = ScoreValue();

    Runner().SetPower(PowerType::Dragon, false);
    scene.Step(FRAME); // also during the leap
    EXPECT_EQ(diamonds(), 0u);
    EXPECT_EQ(ScoreValue(), before + 1);

    scene.StepSeconds(1.2, FRAME); // hovering
    const Vector3 centre = hit();
    Place("Prefabs/Pickups/Diamond", centre + Vector3(0.0f, 0.0f, 0.0f));
    Place("Prefabs/Pickups/Diamond", centre + Vector3(0.0f, 0.0f, 2.2f)); // 2.2 ahead: out of reach
    scene.Step(FRAME);
    EXPECT_EQ(diamonds(), 1u);
    // One point comes from the diamond taken during the leap and one from the diamond at the
    // centre; the one out of reach adds nothing.
    EXPECT_EQ(ScoreValue(), before + 2) << "one pay for one diamond, though found on several frames";
    EXPECT_EQ(CountSounds("Gems"), 2);

    ASSERT_TRUE(StepUntil([&] { return !dragon.InUse(); }, 2.5));
    scene.Step(FRAME);
    Place("Prefabs/Pickups/Diamond", hit());
    scene.StepSeconds(0.2, FRAME);
    // These are the diamond left out of reach before and the one just placed at the flame's end.
    EXPECT_EQ(diamonds(), 2u) << "after its end the fire collects nothing";
}

TEST_F(FlyingPowersTest, TheBatsPassThroughObstaclesAndGapsUnseenAndComeBackAfterwards)
{
    Play();
    RunFrom(30.0f);
    auto& bats = Animal<BatsPower>(PowerType::Bats);
    auto& body = *Runner().GetComponent<Engine::BoxCollider>();
    // Three cases for hiding and restoring follow: a renderer in plain use, one switched off
    // beforehand and one on an inactive object.
    auto& model = *Child("Model").GetComponent<Engine::Renderer>();
    auto& off = *Child("Model/Off").GetComponent<Engine::Renderer>();
    auto& hidden = *Child("Model/Hidden").GetComponent<Engine::Renderer>();
    auto& cloud = *Child("Powers/Bats/Cloud").GetComponent<Engine::Renderer>();
    Obstacle(36.0f);
    Obstacle(40.0f);

    Runner().SetPower(PowerType::Bats, false);
    EXPECT_TRUE(Runner().swimming);
    EXPECT_FALSE(body.Enabled());
    EXPECT_FALSE(model.Enabled());
    EXPECT_FALSE(cloud.Enabled()) << "the power's own objects vanish too";
    EXPECT_TRUE(hidden.Enabled()) << "on an inactive object: left alone";
    ASSERT_TRUE(bats.bats);
    // Read before any step, while the swarm is still where it was made: 1.5 up and 5 ahead of z =
    // 30.
    const Vector3 swarm = bats.bats->GetTransform().Position();
    EXPECT_NEAR(swarm.y, 1.5f, 1e-4f);
    EXPECT_NEAR(swarm.z, 35.0f, 1e-4f);
    EXPECT_TRUE(bats.bats->GetComponentInChildren<Engine::Renderer>()->Enabled());
    EXPECT_TRUE(SpeedLines());

    // 9 a second for 3 s: through both walls and over the gap from 45 to 55.
    scene.StepSeconds(2.5, FRAME);
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    EXPECT_GT(Z(), 50.0f);
    // The swarm ends at 3 s, near 30 + 27 = 57 and so past the gap's far edge at 55, where the
    // character can be solid again.
    ASSERT_TRUE(StepUntil([&] { return !bats.InUse(); }, 1.0));
    EXPECT_EQ(CountSounds("SmokeBat"), 1);
    EXPECT_EQ(Effects("Sparks"), 1) << "the smoke";
    EXPECT_TRUE(body.Enabled());
    EXPECT_TRUE(model.Enabled());
    // Restoring must turn on just the renderers that the swarm turned off; enabling every one
    // under the runner would reveal this one.
    EXPECT_FALSE(off.Enabled()) << "off before the swarm, off after it";
    EXPECT_TRUE(cloud.Enabled());
    EXPECT_FALSE(Shown("Powers/Bats/Cloud"));
    EXPECT_FALSE(Runner().swimming);
    // One frame is allowed for the swarm object to go away before the reference is checked.
    scene.Step(FRAME);
    EXPECT_FALSE(bats.bats);
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);

    // Touchable again: the next obstacle ends the run.
    Obstacle(Z() + 1.5f);
    // The box's near face is 1.25 ahead, and 0.5 s at 6 units a second cover 3, so the touch falls
    // within this step.
    scene.StepSeconds(0.5, FRAME);
    EXPECT_EQ(TheGame().GetState(), Game::States::Lose);
}

TEST_F(FlyingPowersTest, BatsEndedByAnotherPickupSmokeOnceAndTheirLateEndChangesNothing)
{
    Play();
    Runner().run = false;
    RunFrom(0.0f);
    auto& body = *Runner().GetComponent<Engine::BoxCollider>();
    Runner().SetPower(PowerType::Bats, false);
    scene.StepSeconds(1.0, FRAME);
    Runner().SetPower(PowerType::Taurus, false);
    EXPECT_EQ(CountSounds("SmokeBat"), 1);
    EXPECT_TRUE(body.Enabled());
    Runner().swimming = true; // as a swimmer that came next would have it
    // A late end that ran its course would smoke a second time and clear swimming, which no longer
    // belongs to the bats.
    scene.StepSeconds(2.5, FRAME); // past the bats' 3 s
    EXPECT_EQ(CountSounds("SmokeBat"), 1);
    EXPECT_EQ(Effects("Sparks"), 1);
    EXPECT_TRUE(Runner().swimming);
    EXPECT_TRUE(Animal<Quorvel::TaurusPower>(PowerType::Taurus).InUse());
}

} // namespace
} // namespace AnimalTesting
