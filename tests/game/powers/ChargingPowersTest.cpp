/*
 * Drives the charging animals on a fixture runner and compares speed, scale, flags, camera view
 * and animator triggers with worked-out numbers. A test calls Play, gives a power through SetPower
 * and steps the scene to just before or just after the power's end, since the effects have to come
 * with the use and go with it. Many tests set run to false, which keeps the character on the short
 * track while the power's clock goes on. Some take a second power or raise an event after the end,
 * to catch a late clear or a listener still acting for an idle power.
 */
#include "AnimalRunnerFixture.h"

#include "game/obstacles/BreakableObject.h"
#include "game/pickups/Bonus.h"
#include "game/player/AnimationPlayer.h"
#include "game/player/Cam.h"
#include "game/powers/BearPower.h"
#include "game/powers/RamPower.h"
#include "game/powers/RhinoPower.h"
#include "game/powers/TaurusPower.h"

#include "engine/base/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace AnimalTesting {
namespace {

using Quorvel::BearPower;
using Quorvel::Bonus;
using Quorvel::Game;
using Quorvel::PowerType;
using Quorvel::RamPower;
using Quorvel::RhinoPower;
using Quorvel::TaurusPower;

// Five of the gold kinds show the trail while BatsGold, BearGold and WolfGold do not, so neither
// trail nor cries can be derived from a kind's name: Wolf howls and WolfGold is silent.
TEST(PowerKindsTest, GoldTrailAndCryOfEveryKind)
{
    struct Row {
        PowerType kind;
        bool trail;
        std::vector<std::string> cries;
    };
    const Row rows[] = {
        {PowerType::Eagle, false, {}},          {PowerType::Taurus, false, {"Bull"}},
        {PowerType::Leopard, false, {"Roar"}},  {PowerType::Shark, false, {"Shark"}},
        {PowerType::Snake, false, {"Snake"}},   {PowerType::EagleGold, true, {}},
        {PowerType::Kangaroo, false, {"Kangaroo"}}, {PowerType::Monkey, false, {"Monkey"}},
        {PowerType::Bear, false, {"Bear"}},     {PowerType::Bats, false, {"Bat"}},
        {PowerType::SharkGold, true, {"Shark"}}, {PowerType::LeopardGold, true, {"Roar"}},
        {PowerType::Dragon, false, {"Fire", "Dragon"}}, {PowerType::Ram, false, {"Roar"}},
        {PowerType::Wolf, false, {"WolfHowl"}}, {PowerType::Rhino, false, {"Rhino"}},
        {PowerType::TaurusGold, true, {"Bull"}}, {PowerType::Beetle, false, {"Beetle"}},
        {PowerType::BeetleGold, true, {"Beetle"}}, {PowerType::BatsGold, false, {"Bat"}},
        {PowerType::Squid, false, {"Squid"}},   {PowerType::BearGold, false, {"Bear"}},
        {PowerType::Penguin, false, {"Penguin"}}, {PowerType::WolfGold, false, {}},
    };
    std::set<int> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(Quorvel::PowerTypeName(row.kind));
        seen.insert(static_cast<int>(row.kind));
        EXPECT_EQ(Quorvel::ShowsGoldTrail(row.kind), row.trail);
        const std::vector<const char*> cries = Bonus::Cries(row.kind);
        // Converted to strings first, because comparing the const char pointers would compare
        // addresses and not text.
        EXPECT_EQ(std::vector<std::string>(cries.begin(), cries.end()), row.cries);
    }
    // The set drops duplicates, so a kind written twice among the 24 rows would leave it short.
    EXPECT_EQ(seen.size(), 24u) << "every kind once";
}

// Adds bodies for touch events that a test raises by hand, so where they stand does not matter to
// the hit.
class ChargingPowersTest : public AnimalRunnerTest {
protected:
    /// A box the character could touch, with a breakable wall's component when `breakable`.
    Engine::Collider& Thing(bool breakable)
    {
        Engine::GameObject* object = Engine::GameObject::Create(breakable ? "Wall" : "Crate", &MapRoot());
        auto* box = object->AddComponent<Engine::BoxCollider>();
        if (breakable) {
            auto* wall = object->AddComponent<Quorvel::BreakableObject>();
            wall->fractureMesh = Engine::GameObject::Create("Mesh", &object->GetTransform());
        }
        return *box;
    }
};

TEST_F(ChargingPowersTest, TheTaurusGrowsChargesAndHeadButtsOnlyBreakablesUntilItsTimeIsUp)
{
    Play();
    Runner().SetPower(PowerType::Taurus, false);
    EXPECT_TRUE(Runner().breaker);
    EXPECT_TRUE(TriggerSet("Taurus"));
    EXPECT_TRUE(SpeedLines());
    EXPECT_FLOAT_EQ(Runner().speed, 9.0f);
    EXPECT_TRUE(Runner().GetTransform().Find("Powers/Taurus/Bull")->GetGameObject().ActiveSelf());
    scene.StepSeconds(0.3, FRAME);
    EXPECT_NEAR(Scale(), 1.5f, 1e-4f);

    // The two differ in the BreakableObject component and its mesh, and the same event is raised
    // for both, so the component decides about the head-butt.
    Engine::Collider& crate = Thing(false);
    Engine::Collider& wall = Thing(true);
    Runner().OnTriggerEnterEvent.Raise(crate);
    EXPECT_FALSE(TriggerSet("TaurusHit"));
    Runner().OnTriggerEnterEvent.Raise(wall);
    EXPECT_TRUE(TriggerSet("TaurusHit"));

    scene.StepSeconds(3.8, FRAME); // 4.1 s after the pickup
    EXPECT_FALSE(Animal<TaurusPower>(PowerType::Taurus).InUse());
    EXPECT_FALSE(Runner().breaker);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    EXPECT_FALSE(SpeedLines());
    EXPECT_FALSE(Runner().GetTransform().Find("Powers/Taurus/Bull")->GetGameObject().ActiveSelf());
    scene.StepSeconds(0.25, FRAME);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
    // No longer listening.
    Runner()._Animator()->ResetTrigger("TaurusHit");
    // TaurusHit was set by the first hit, so it is reset above; otherwise the check below could
    // not tell an old trigger from a new one.
    Runner().OnTriggerEnterEvent.Raise(wall);
    EXPECT_FALSE(TriggerSet("TaurusHit"));
}

TEST_F(ChargingPowersTest, AChargerSmashesAWallInItsWayOnceAndRunsOn)
{
    Play();
    // The runner was already loaded from the fixtures' folder in SetUp, so the folder may change
    // now; the wall prefab comes from the shipped one.
    UseShippedResources();
    auto* wall = Place("Prefabs/Breakables/BreakableWall", Engine::Vector3(0.0f, 0.0f, Z() + 6.0f))
                     .GetComponent<Quorvel::BreakableObject>();
    ASSERT_NE(wall, nullptr);
    int breaks = 0;
    Engine::Connection counted = wall->OnBreak.Subscribe([&] { ++breaks; });
    Runner().SetPower(PowerType::Taurus, false);
    bool headButt = false;
    // At 9 units a second the wall 6 ahead is met after less than 0.7 s, and 1.5 s cover about
    // 13.5 units, so passing 12 means the wall did not hold up the run.
    for (double t = 0.0; t < 1.5; t += FRAME) {
        scene.Step(FRAME);
        // The animator may use the trigger up within a frame, so having entered the state counts
        // as well, and a hit seen once is kept over the later frames.
        headButt = headButt || Runner()._Animator()->IsInState("TaurusHit") || TriggerSet("TaurusHit");
    }
    EXPECT_TRUE(wall->IsActivated());
    EXPECT_EQ(breaks, 1);
    EXPECT_TRUE(headButt);
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    EXPECT_GT(Z(), 12.0f);
}

TEST_F(ChargingPowersTest, TheRhinoRampsSpeedViewAndPlaybackAlongItsCurveThenPutsThemBack)
{
    Play();
    Runner().run = false; // stays on the fixture's short track
    // A scene whose camera is set up narrower than usual gets its own view back.
    Rig().qvCamera->fieldOfView = Rig().initFieldOfView = 50.0f;
    Runner().SetPower(PowerType::Rhino, false);
    EXPECT_TRUE(Runner().breaker);
    EXPECT_TRUE(Runner().invincible);
    EXPECT_TRUE(TriggerSet("Rhino"));
    // The curve is 0.35 f^2 of the gains: +40 speed, +30 degrees, +6 playback at the end.
    const struct {
        double at;
        float f;
    } checks[] = {{1.5, 0.5f}, {2.95, 2.95f / 3.0f}};
    double now = 0.0;
    for (const auto& check : checks) {
        // The times are counted from the pickup, so only the difference to the previous check is
        // stepped: 1.5 s, then 1.45 s.
        scene.StepSeconds(check.at - now, FRAME);
        now = check.at;
        SCOPED_TRACE(check.at);
        // Halfway, f is 0.5 and shape 0.0875: speed 7.2 + 3.5 = 10.7, view 52.6 and playback
        // 1.525. As the curve ends at 0.35, the speed gain tops out at 14 and not at 40.
        const float shape = 0.35f * check.f * check.f;
        EXPECT_NEAR(Runner().speed, 7.2f + 40.0f * shape, 0.3f);
        EXPECT_NEAR(FieldOfView(), 50.0f + 30.0f * shape, 0.25f);
        EXPECT_NEAR(Runner()._Animator()->speed, 1.0f + 6.0f * shape, 0.05f);
        EXPECT_NEAR(Scale(), 2.0f, 1e-4f);
    }
    scene.StepSeconds(0.1, FRAME); // its end at 3 s
    EXPECT_FALSE(Runner().breaker);
    EXPECT_FALSE(Runner().invincible);
    // The view has to return to the 50 this camera was given above, not to some usual value.
    EXPECT_FLOAT_EQ(FieldOfView(), 50.0f);
    EXPECT_FLOAT_EQ(Runner()._Animator()->speed, 1.0f);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    const float speedAfter = Runner().speed;
    scene.StepSeconds(0.5, FRAME); // the ramps were stopped with it
    EXPECT_FLOAT_EQ(Runner().speed, speedAfter);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
}

TEST_F(ChargingPowersTest, TheRhinosPuffRisesEveryIntervalOnlyWhileInUseAndItsStompShakesAlways)
{
    Play();
    Runner().run = false;
    auto puffs = [&] {
        int count = 0;
        for (Engine::Transform* child : Runner().GetTransform().Children())
            count += child->GetGameObject().Name() == "Fx" ? 1 : 0;
        return count;
    };
    Runner().SetPower(PowerType::Rhino, false);
    scene.StepSeconds(0.95, FRAME);
    EXPECT_EQ(puffs(), 0);
    scene.StepSeconds(1.1, FRAME); // at 1 s, 1.5 s and 2 s
    EXPECT_EQ(puffs(), 3);
    // A puff appears 4 units above the rhino component's own place.
    Engine::Transform* puff = nullptr;
    for (Engine::Transform* child : Runner().GetTransform().Children())
        if (child->GetGameObject().Name() == "Fx")
            puff = child;
    ASSERT_NE(puff, nullptr);
    EXPECT_NEAR(puff->Position().y, 2.0f * 1.0f + 4.0f, 0.05f); // the component stands 1 up, at scale 2
    scene.StepSeconds(2.0, FRAME);
    const int afterEnd = puffs();
    // Two more intervals of 0.5 s fit into this second, so a puff that ignored the end would raise
    // the count.
    scene.StepSeconds(1.0, FRAME);
    EXPECT_EQ(puffs(), afterEnd) << "the repetition goes on but finds the rhino idle";

    // The heavy footstep shakes and leaves dust whether or not the rhino runs.
    const size_t dust = InMap<Engine::ParticleSystem>().size();
    // Called after the rhino's 3 s are up, so the dust and the camera's tween come from the step
    // alone.
    Runner().GetComponent<Quorvel::AnimationPlayer>()->BigFootStepSound();
    EXPECT_GT(InMap<Engine::ParticleSystem>().size(), dust);
    EXPECT_TRUE(Engine::Tweens::IsTweening(&Rig().qvCamera->GetTransform()));
}

TEST_F(ChargingPowersTest, TheBearStopsAtEachHeavyStepAndLungesAtThePushOff)
{
    Play();
    Runner().run = false;
    auto& walk = *Runner().GetComponent<Quorvel::AnimationPlayer>();
    // Not in use: its walk events do nothing.
    walk.AnimBearSlowDown();
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);

    Runner().SetPower(PowerType::Bear, false);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f * 1.3f);
    EXPECT_TRUE(Runner().breaker);
    EXPECT_FALSE(Runner().invincible);
    scene.StepSeconds(0.3, FRAME);
    EXPECT_NEAR(Scale(), 3.0f, 1e-4f);

    const size_t dust = InMap<Engine::ParticleSystem>().size();
    walk.AnimBearSlowDown();
    EXPECT_FLOAT_EQ(Runner().speed, 0.0f);
    EXPECT_GT(InMap<Engine::ParticleSystem>().size(), dust);
    walk.AnimBearAccelerate();
    // The push-off works from the bear's running speed and not from the 0 left by the step: 6 x
    // 1.3 = 7.8, times 1.3 again gives 10.14.
    EXPECT_NEAR(Runner().speed, 6.0f * 1.3f * 1.3f, 1e-4f);

    scene.StepSeconds(4.8, FRAME); // past its 5 s
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    EXPECT_FALSE(Runner().breaker);
    // The walk event can still arrive after the end; it must not raise the speed of a character
    // that is no longer a bear.
    walk.AnimBearAccelerate();
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    scene.StepSeconds(0.3, FRAME);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
}

TEST_F(ChargingPowersTest, TheGoldBearLungesTooThoughThePlainOneComesFirst)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::BearGold, false);
    auto& walk = *Runner().GetComponent<Quorvel::AnimationPlayer>();
    walk.AnimBearSlowDown();
    EXPECT_FLOAT_EQ(Runner().speed, 0.0f);
    walk.AnimBearAccelerate();
    // The events must reach the bear in use and take its factor: 6 x 1.5 x 1.5 = 13.5, while the
    // plain bear's 1.3 would give 10.14.
    EXPECT_NEAR(Runner().speed, 6.0f * 1.5f * 1.5f, 1e-4f);
}

TEST_F(ChargingPowersTest, TheBearGrowsFromTheScaleABullIsShrinkingTo)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Taurus, true);
    scene.StepSeconds(0.3, FRAME);
    Runner().SetPower(PowerType::Bear, true); // the bull's shrink to 1 is replaced by the bear's growth
    scene.StepSeconds(0.1, FRAME);
    scene.StepSeconds(0.3, FRAME);
    // Three times the normal scale of 1. Growing from the bull's 1.5 would end at 4.5, and a
    // shrink still running would pull it towards 1.
    EXPECT_NEAR(Scale(), 3.0f, 1e-4f);
}

class RamTest : public ChargingPowersTest {
protected:
    /// Game times, from the use, at which each hop began.
    std::vector<float> HopStarts(RamPower& ram, double seconds)
    {
        std::vector<float> starts;
        // Taken as the moment of use, so the method has to be called right after SetPower, before
        // any step.
        const float used = Engine::Time::GameTime();
        float duration = ram.jumpDuration;
        for (double t = 0.0; t < seconds; t += FRAME) {
            scene.Step(FRAME);
            // A hop shows itself here only by a longer jumpDuration, so starts are found as long
            // as each hop lasts longer than the one before.
            if (ram.jumpDuration > duration)
                starts.push_back(Engine::Time::GameTime() - used);
            duration = ram.jumpDuration;
        }
        return starts;
    }
};

TEST_F(RamTest, ScheduledEndDuringTheThirdHopPutsItDownAndStopsHopping)
{
    UseRunner("Skins/AnimalsShortRam");
    Play();
    Runner().run = false;
    auto& ram = Animal<RamPower>(PowerType::Ram);
    Runner().SetPower(PowerType::Ram, false);
    EXPECT_TRUE(Runner().breaker);
    EXPECT_TRUE(Runner().invincible);
    EXPECT_EQ(CountSounds("Ram"), 1);

    // Stops 0.1 s short of the end at 3 s. The starts lie about 0.55 s and 1.05 s apart and the
    // hops keep getting longer, so the third is still in the air when the end comes.
    const std::vector<float> starts = HopStarts(ram, 2.9);
    ASSERT_EQ(starts.size(), 3u);
    // Each start waits for the first frame past its time, so up to a frame late per hop.
    EXPECT_NEAR(starts[0], 0.05f, 0.04f);
    EXPECT_NEAR(starts[1], 0.6f, 0.05f);
    EXPECT_NEAR(starts[2], 1.65f, 0.07f);
    EXPECT_GT(Height(), 0.5f) << "in the third hop's fall";
    EXPECT_NEAR(Runner().speed, 7.2f + 2.9f, 0.1f) << "it gains a unit of speed a second";

    scene.StepSeconds(0.15, FRAME); // its 3 s are up
    EXPECT_FALSE(ram.InUse());
    EXPECT_FLOAT_EQ(Height(), 0.0f);
    EXPECT_FALSE(Runner().breaker);
    EXPECT_FALSE(Runner().invincible);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    EXPECT_EQ(ram.currentJump, 0);
    // Nothing keeps hopping or holding it down afterwards.
    Runner().GetTransform().SetPosition(Engine::Vector3(0.0f, 2.0f, Z()));
    // A hop or a hold that outlived the power would move the character off height 2 during this
    // second.
    scene.StepSeconds(1.0, FRAME);
    EXPECT_FLOAT_EQ(Height(), 2.0f);
    EXPECT_EQ(ram.currentJump, 0);
}

TEST_F(RamTest, AllFourHopsGrowAndTheLastOneEndsThePower)
{
    Play();
    Runner().run = false;
    auto& ram = Animal<RamPower>(PowerType::Ram);
    Runner().SetPower(PowerType::Ram, false);
    Engine::Animator& animator = *Runner()._Animator();

    float highest[4] = {};
    // The somersault belongs to the fall, so the rise and the fall of each hop get a flag of their
    // own.
    bool flipInFall[4] = {};
    bool flipInRise[4] = {};
    int hop = -1;
    float duration = 0.0f;
    float hopStart = 0.0f;
    // 5.5 s lie before the 6 s schedule, so leaving the loop with the ram idle shows that the last
    // landing ended the power.
    for (double t = 0.0; t < 5.5 && ram.InUse(); t += FRAME) {
        scene.Step(FRAME);
        if (ram.jumpDuration > duration) {
            ++hop;
            hopStart = Engine::Time::GameTime();
            duration = ram.jumpDuration;
        }
        // Before the first hop the index is -1, and a fifth hop would run past the arrays; it
        // still fails the check on hop below.
        if (hop < 0 || hop > 3)
            continue;
        highest[hop] = std::max(highest[hop], Height());
        // The frame on the boundary between rise and fall counts as neither.
        const double elapsed = Engine::Time::GameTime() - hopStart;
        // The first half of jumpDuration is the rise, the second the fall. The |= keeps a trigger
        // that was seen in just one frame of its half.
        if (std::abs(elapsed - duration * 0.5) > FRAME * 0.5)
            (elapsed > duration * 0.5 ? flipInFall : flipInRise)[hop] |= animator.IsTriggerSet("Flip");
    }
    EXPECT_EQ(hop, 3);
    const float heights[] = {1.5f, 3.0f, 4.5f, 6.0f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(highest[i], heights[i], 0.1f);
        EXPECT_FALSE(flipInRise[i]) << "each hop starts with the somersault reset";
    }
    EXPECT_FALSE(flipInFall[0]) << "the first fall is too short for a somersault";
    EXPECT_TRUE(flipInFall[1] && flipInFall[2] && flipInFall[3]);
    // The fourth hop's end cleared it, at about 5.2 s, before its 6 s schedule.
    EXPECT_FALSE(ram.InUse());
    EXPECT_FALSE(Runner().invincible);
    EXPECT_FLOAT_EQ(Height(), 0.0f);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
}

TEST_F(ChargingPowersTest, ALateScheduledClearNeverUndoesWhatANewerPowerSet)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Taurus, false); // scheduled to end at 4 s
    scene.StepSeconds(1.0, FRAME);
    Runner().SetPower(PowerType::Bear, false); // until 6 s
    // This reaches 4.2 s after the bull's pickup. Had its clear acted, breaker would be off, the
    // speed 6 and the speed lines gone.
    scene.StepSeconds(3.2, FRAME);             // the bull's schedule has come and gone
    EXPECT_TRUE(Animal<BearPower>(PowerType::Bear).InUse());
    EXPECT_TRUE(Runner().breaker);
    EXPECT_NEAR(Scale(), 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f * 1.3f);
    EXPECT_TRUE(SpeedLines());
}

TEST_F(ChargingPowersTest, AWinReachingARamThatHasAlreadyLandedLeavesTheFlagsAlone)
{
    Play();
    Runner().run = false;
    auto& ram = Animal<RamPower>(PowerType::Ram);
    Runner().SetPower(PowerType::Ram, false);
    ASSERT_TRUE(StepUntil([&] { return !ram.InUse(); }, 6.0));
    // Set by hand after the ram's own end, so that SetWin meets flags which are not the ram's to
    // take away.
    Runner().invincible = true; // as a level bonus gives it
    Runner().breaker = true;
    Runner().SetWin();
    EXPECT_EQ(TheGame().GetState(), Game::States::Win);
    EXPECT_TRUE(Runner().invincible);
    EXPECT_TRUE(Runner().breaker);
}

} // namespace
} // namespace AnimalTesting
