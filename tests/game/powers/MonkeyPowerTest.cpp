// The monkey's flight, its swings from rope to rope and its landing, and the ropes' sparkle and swing, on the
// fixture runner that carries the monkey.
#include "AnimalRunnerFixture.h"

#include "game/player/Cam.h"
#include "game/powers/MonkeyPower.h"
#include "game/powers/Rope.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AnimalTesting {
namespace {

using Quorvel::Game;
using Quorvel::MonkeyPower;
using Quorvel::PowerType;
using Quorvel::Rope;

// Helpers for building a small course by hand: ropes, slabs to land on or fall through, and a
// starting height for the runner.
class MonkeyPowerTest : public AnimalRunnerTest {
protected:
    void SetUp() override { UseRunner("Skins/Hunters"); }

    MonkeyPower& Monkey() { return Animal<MonkeyPower>(PowerType::Monkey); }

    /// The shipped rope at (x, z): it hangs to 1 above the track and reaches 0.6 to either side.
    Rope& PlaceRope(float x, float z)
    {
        // Has to come before Place, which needs the shipped resources to find the rope's prefab.
        UseShippedResources();
        Rope* rope = Place("Prefabs/Level/Rope", Engine::Vector3(x, 0.0f, z)).GetComponent<Rope>();
        EXPECT_NE(rope, nullptr);
        return *rope;
    }

    /// A thin slab over the track from z to z + 40 whose top is at `top`.
    void Slab(float top, float z, int layer, bool trigger)
    {
        // Parented to the map's root, so it belongs to the level and not to the runner.
        Engine::GameObject* object = Engine::GameObject::Create("Slab", &MapRoot());
        object->SetLayer(layer);
        // The box is 0.2 thick and 40 long around its centre. Lowering the centre by 0.1 puts the
        // upper face at top, and moving it forward by 20 makes the slab begin at z.
        object->GetTransform().SetPosition(Engine::Vector3(0.0f, top - 0.1f, z + 20.0f));
        auto* box = object->AddComponent<Engine::BoxCollider>();
        box->SetSize(Engine::Vector3(4.0f, 0.2f, 40.0f));
        box->SetIsTrigger(trigger);
    }

    // Changes the height alone; x and z stay, so the runner keeps its place along the track.
    void Lift(float height)
    {
        Engine::Vector3 position = Runner().GetTransform().Position();
        position.y = height;
        Runner().GetTransform().SetPosition(position);
    }
};

TEST_F(MonkeyPowerTest, WithNoRopeInReachItFallsAndEndsOnLandingOrAfterTwoSeconds)
{
    // One fall and how it should end. The height range is compared with the last height seen
    // before the power ended, not with the one after it.
    struct Case {
        const char* what;
        float startHeight;
        std::vector<std::pair<float, int>> slabs; // top and layer; negative layers are triggers on layer 0
        float endHeightMin, endHeightMax;          // where it is when the power ends
        bool byTime;                               // ended by the 2 s, not by a landing
    };
    // The slabs tell apart what counts as ground: the third runner must drop through a trigger at
    // 5 and a solid slab on layer 5 at 3, while the fourth must stop on layer 3 at the same
    // height.
    const Case cases[] = {
        {"from the track: down on it again", 0.0f, {}, -0.6f, 0.5f, false},
        {"high over the track: the 2 s run out first", 20.0f, {}, 5.0f, 25.0f, true},
        {"through a trigger and a slab on a layer it does not stand on", 6.0f, {{5.0f, -1}, {3.0f, 5}}, -0.6f, 0.5f,
         false},
        {"onto a slab of the ground layers", 6.0f, {{3.0f, 3}}, 2.4f, 3.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseRunner("Skins/Hunters");
        Play();
        // Starts the slab 5 ahead of the runner. At 40 long it still lies below after a full 2 s
        // of flight.
        for (const auto& [top, layer] : c.slabs)
            Slab(top, Z() + 5.0f, layer < 0 ? 0 : layer, layer < 0);
        Lift(c.startHeight);
        const float start = Z();
        Runner().SetPower(PowerType::Monkey, true);
        EXPECT_FALSE(Runner().run) << "the monkey moves the runner itself";
        EXPECT_TRUE(TriggerSet("Monkey"));
        EXPECT_TRUE(TriggerSet("Flip"));
        EXPECT_TRUE(SpeedLines());
        double t = 0.0;
        float lastHeight = Height();
        float lastGravity = 0.0f;
        bool gravityGrows = true;
        // The limit of 3 s lies beyond the 2 s a fall may last, so a power that never ends fails
        // the checks below instead of hanging the test.
        while (Monkey().InUse() && t < 3.0) {
            // Sampled before the step, so after the loop it holds the height just before the frame
            // in which the power ended.
            lastHeight = Height();
            scene.Step(FRAME);
            t += FRAME;
            // The fall speed is read only while the power is in use; whatever the end does to it
            // must not spoil the comparison.
            if (Monkey().InUse()) {
                gravityGrows = gravityGrows && Monkey().Gravity() > lastGravity;
                lastGravity = Monkey().Gravity();
            }
        }
        EXPECT_FALSE(Monkey().InUse());
        EXPECT_TRUE(gravityGrows);
        // For the fall that takes the full 2 s this expects about 10. The tolerance covers the
        // final frame, which is counted in t but not sampled.
        EXPECT_NEAR(lastGravity, 5.0f * static_cast<float>(t), 0.2f) << "5 units a second faster every second";
        if (c.byTime) {
            EXPECT_NEAR(t, 2.0, 2 * FRAME);
        } else {
            EXPECT_GT(t, 0.5);
            EXPECT_LT(t, 2.0);
        }
        EXPECT_GE(lastHeight, c.endHeightMin);
        EXPECT_LE(lastHeight, c.endHeightMax);
        // A lower bound on the distance: at least 10 for the first 0.6 s and 8 for each second
        // after it. A landing at 1.6 s must therefore be more than 10 + 8 x 1 = 18 units on.
        EXPECT_GT(Z() - start, 10.0f + 8.0f * (static_cast<float>(t) - 0.6f)) << "the hop, then 8 a second";
        EXPECT_TRUE(Runner().run);
        EXPECT_FALSE(Runner().freeze);
        EXPECT_FALSE(Runner()._Animator()->GetBool("Fall"));
        if (c.startHeight == 0.0f) {
            // The power may end a little above or below the track, so the runner gets time to
            // settle before its height is compared with 0.
            scene.StepSeconds(0.55, FRAME);
            EXPECT_NEAR(Height(), 0.0f, 1e-3f) << "back on the track";
            EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
        }
    }
}

// Cuts a fall short by changing to another power, so that its speed is high when the monkey is
// used again.
TEST_F(MonkeyPowerTest, EveryUseStartsItsFallFromRest)
{
    Play();
    Lift(20.0f);
    Runner().SetPower(PowerType::Monkey, true);
    scene.StepSeconds(1.9, FRAME);
    // Makes sure there is something to reset: after 1.9 s at 5 a second the fall speed is about
    // 9.5.
    ASSERT_GT(Monkey().Gravity(), 9.0f);
    Runner().SetPower(PowerType::Eagle, true);
    // The first use lost height, so the runner is raised again to keep the ground out of the
    // second.
    Lift(20.0f);
    Runner().SetPower(PowerType::Monkey, true);
    EXPECT_FLOAT_EQ(Monkey().Gravity(), 0.0f);
    EXPECT_FLOAT_EQ(Monkey().boostSpeed, 0.0f);
    scene.Step(FRAME);
    // A single frame adds 5 times its length, which stays below 0.1 for frames shorter than 0.02
    // s; a speed kept from the first use would be far above.
    EXPECT_LT(Monkey().Gravity(), 0.1f);
}

// The ropes stand 13, 15 and 21 ahead. The second is passed during the first one's swing and must
// be ignored, so the expected course is a swing at 13, a swing at 21 and a landing.
TEST_F(MonkeyPowerTest, ItSwingsFromRopeToRopeAndLandsBeyond)
{
    Play();
    const float start = Z();
    Rope& first = PlaceRope(0.3f, start + 13.0f);
    Rope& close = PlaceRope(0.3f, start + 15.0f); // in reach only while swinging on the first
    Rope& second = PlaceRope(-0.05f, start + 21.0f);
    Runner().SetPower(PowerType::Monkey, true);
    scene.Step(FRAME);
    EXPECT_TRUE(first.IsUsed() && close.IsUsed()) << "the ropes near it sparkle";
    EXPECT_FALSE(second.IsUsed()) << "15 units is as far as it looks";
    EXPECT_TRUE(first.vfxAction->IsPlaying());

    struct Grab {
        float x, z;
        double from, to; // on the rope
    };
    std::vector<Grab> grabs;
    // Remembers the previous frame, so that the loop can tell the moment of grabbing and of
    // letting go from the frames in between.
    bool wasOnRope = false;
    bool boosted = false;
    std::vector<Rope*> ropes = {&first, &close, &second};
    std::vector<bool> swung(ropes.size(), false);
    double t = 0.0;
    // Two swings of a second each carry the flight past the 2 s that end a fall without ropes, so
    // the limit is 4 s here.
    for (; t < 4.0 && Monkey().InUse(); t += FRAME) {
        scene.Step(FRAME);
        if (Monkey().OnRope() && !wasOnRope) {
            grabs.push_back({0.0f, 0.0f, t, 0.0});
            EXPECT_TRUE(Runner().freeze) << "no steering on the rope";
            EXPECT_TRUE(TriggerSet("Monkey"));
            // Reset by hand so that the next grab has to set the trigger itself.
            Runner()._Animator()->ResetTrigger("Monkey");
        }
        // Overwritten every frame until 0.27 s after the grab, which leaves the position just
        // after the pull has finished.
        if (Monkey().OnRope() && t - grabs.back().from < 0.27) { // the pull takes 0.25 s
            grabs.back().x = Pivot().Position().x;
            grabs.back().z = Z();
        }
        if (!Monkey().OnRope() && wasOnRope) {
            // An entry is sure to exist, because the flag from the previous frame was set together
            // with a grab being added.
            grabs.back().to = t;
            EXPECT_TRUE(Runner()._Animator()->GetBool("Fall"));
            EXPECT_FALSE(Runner().freeze);
            boosted = boosted || Monkey().boostSpeed > 4.5f;
        }
        wasOnRope = Monkey().OnRope();
        // Looked at every frame and remembered, because a rope may have stopped swinging long
        // before the loop is over.
        for (size_t i = 0; i < ropes.size(); ++i)
            swung[i] = swung[i] || ropes[i]->GetGameObject().GetComponent<Engine::Animator>()->IsInState("Move");
    }
    // Two grabs for three ropes: this is where the rope at 15 is shown to be passed by. Fatal,
    // since both entries are read by index.
    ASSERT_EQ(grabs.size(), 2u);
    EXPECT_NEAR(grabs[0].x, 0.3f, 1e-3f);
    EXPECT_NEAR(grabs[1].x, -0.05f, 1e-3f);
    // The rope stands at 13, so the runner should hang at 12; for the second it is 21 - 1 = 20.
    EXPECT_NEAR(grabs[0].z, start + 12.0f, 0.3f) << "pulled to a unit before the rope";
    EXPECT_NEAR(grabs[1].z, start + 20.0f, 0.3f);
    for (const Grab& grab : grabs)
        EXPECT_NEAR(grab.to - grab.from, 1.0, 2 * FRAME) << "one swing each: the rope met during it is left alone";
    EXPECT_TRUE(boosted) << "flung on after each swing";
    EXPECT_FALSE(Monkey().InUse()) << "landed beyond the ropes";
    EXPECT_LT(t, 4.0);
    EXPECT_TRUE(Runner().run);
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    // Well past the last rope at 21, so it did not simply drop where it let go.
    EXPECT_GT(Z(), start + 25.0f);
    // Grabbed ropes stop sparkling and never sparkle again; the one passed by keeps going.
    EXPECT_FALSE(first.vfxAction->IsPlaying());
    EXPECT_FALSE(second.vfxAction->IsPlaying());
    EXPECT_TRUE(close.vfxAction->IsPlaying());
    EXPECT_EQ(swung, std::vector<bool>(ropes.size(), true)) << "each swung by the runner passing through";
}

// Calls the rope directly. It stands 30 away, twice the distance the monkey looks, and no monkey
// is in use, so nothing else switches its sparkle.
TEST_F(MonkeyPowerTest, ARopeSparklesOnceOnly)
{
    Play();
    Rope& rope = PlaceRope(0.0f, Z() + 30.0f);
    EXPECT_FALSE(rope.IsUsed());
    rope.EnableAction(true);
    EXPECT_TRUE(rope.IsUsed());
    EXPECT_TRUE(rope.enableOnce);
    EXPECT_TRUE(rope.vfxAction->IsPlaying());
    // Stopping the sparkle does not make the rope unused again, which is why the later call has no
    // effect.
    rope.EnableAction(false);
    EXPECT_FALSE(rope.vfxAction->IsPlaying());
    rope.EnableAction(true);
    EXPECT_FALSE(rope.vfxAction->IsPlaying()) << "a later approach does not play it again";
    EXPECT_TRUE(rope.IsUsed());
}

// Replaces the monkey after 0.2 s and then waits past the time at which its first schedule would
// come up.
TEST_F(MonkeyPowerTest, ALateEndOfTheMonkeyLeavesTheNextPowerAlone)
{
    Play();
    Runner().SetPower(PowerType::Monkey, true);
    scene.StepSeconds(0.2, FRAME);
    Runner().SetPower(PowerType::Eagle, true);
    // The eagle's arrival ended the monkey, which hands the running back at once and not at its
    // scheduled time.
    EXPECT_TRUE(Runner().run);
    // What comes next stops the runner and lifts it; the monkey's scheduled end at 10 s must not undo it.
    Runner().run = false;
    // Both flags are set opposite to what the monkey's end leaves behind, so a late end would show
    // in either of them.
    Runner().freeze = true;
    // 0.2 + 10 = 10.2 s after the pickup, just beyond the scheduled end.
    scene.StepSeconds(10.0, FRAME);
    EXPECT_FALSE(Runner().run);
    EXPECT_TRUE(Runner().freeze);
}

} // namespace
} // namespace AnimalTesting
