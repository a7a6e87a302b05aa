// The wolf's look-ahead and leap, the gold wolf's hunt, and the sheep's flight, on the fixture runner that
// carries both wolves.
#include "AnimalRunnerFixture.h"

#include "game/player/Cam.h"
#include "game/player/GoldTrail.h"
#include "game/player/Player.h"
#include "game/powers/Sheep.h"
#include "game/powers/WolfPower.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <string>

namespace AnimalTesting {
namespace {

using Quorvel::Game;
using Quorvel::PowerType;
using Quorvel::Sheep;
using Quorvel::WolfPower;

// Places blocks and sheep at measured distances from a runner that mostly stands still. Contacts
// are raised by hand on the runner's trigger event, so a test decides in which frame a sheep is
// met and how often.
class WolfPowerTest : public AnimalRunnerTest {
protected:
    // Selects the runner that has both wolves before each test. The loop over cases calls
    // UseRunner again to start over within one test.
    void SetUp() override { UseRunner("Skins/Hunters"); }

    WolfPower& Wolf() { return Animal<WolfPower>(PowerType::Wolf); }
    WolfPower& GoldWolf() { return Animal<WolfPower>(PowerType::WolfGold); }

    /// A box 1.2 high across the lane, its near face at `nearZ`.
    Engine::GameObject& Block(float nearZ, int layer, const std::string& tag)
    {
        Engine::GameObject* object = Engine::GameObject::Create("Block", &MapRoot());
        object->SetLayer(layer);
        object->SetTag(tag);
        // A box is positioned by its centre: half the height, 0.6, puts its base on the ground,
        // and half the depth, 0.5, puts its near face at nearZ. With nearZ 7 it fills 7 to 8.
        object->GetTransform().SetPosition(Engine::Vector3(0.0f, 0.6f, nearZ + 0.5f));
        object->AddComponent<Engine::BoxCollider>()->SetSize(Engine::Vector3(2.0f, 1.2f, 1.0f));
        return *object;
    }

    /// A sheep grazing at `position`, facing the runner. One that must stay put for the test is given a far
    /// away target to watch instead of the runner.
    Sheep& PlaceSheep(const Engine::Vector3& position, bool stays = false)
    {
        Engine::GameObject* object = Engine::GameObject::Create("Sheep", &MapRoot());
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetRotation(Engine::Math::Euler(Engine::Vector3(0.0f, 180.0f, 0.0f))); // grazing, facing the runner
        auto* box = object->AddComponent<Engine::BoxCollider>();
        // Lifts the box by half its height, so that it stands on the ground. It reaches 0.5
        // towards the runner, so a sheep placed 0.9 ahead has its near face at 0.4.
        box->SetCenter(Engine::Vector3(0.0f, 0.5f, 0.0f));
        box->SetSize(Engine::Vector3(0.8f, 1.0f, 1.0f));
        box->SetIsTrigger(true);
        Sheep* sheep = object->AddComponent<Sheep>();
        sheep->_fxPoof = Engine::TemplateRef::Load("Prefabs/Fx");
        // This advances the whole scene by one frame, which counts in tests that measure time. The
        // poof template is set before it, and the replacement target after it, because a sheep has
        // taken the runner as its target by the end of this step.
        scene.Step(FRAME); // its start step
        if (stays) {
            Engine::GameObject* far = Engine::GameObject::Create("Far", &MapRoot());
            // With its target 500 units away the sheep does not start to flee, however close the
            // runner stands.
            far->GetTransform().SetPosition(position + Engine::Vector3(0.0f, 0.0f, 500.0f));
            sheep->target = &far->GetTransform();
        }
        return *sheep;
    }

    // A sheep counts as gone from the moment its destruction is requested, even if the object
    // still exists in that frame. Callers take the Ref before the catch, since a plain reference
    // could not be tested afterwards.
    bool Alive(const Engine::Ref<Sheep>& sheep) { return sheep && !sheep->GetGameObject().IsDestroyRequested(); }
};

// The look starts 2 ahead of the runner and is 6 long, so it ends 8 ahead. A near face at 7.95 is
// seen and one at 8.5 is not; the last two cases are well within range and fail on layer or tag
// alone.
TEST_F(WolfPowerTest, TheWolfLeapsAnObstacleItSeesWithinSixUnitsOnItsLayersOnly)
{
    struct Case {
        const char* what;
        float ahead; // the obstacle's near face, ahead of the runner; the look starts 2 ahead
        int layer;
        const char* tag;
        bool leaps;
    };
    const Case cases[] = {
        {"an obstacle 5 units down the look", 7.0f, 0, "Obstacle", true},
        {"one at the look's very end", 7.95f, 0, "Obstacle", true},
        {"one beyond it", 8.5f, 0, "Obstacle", false},
        {"an obstacle on a layer the wolf does not look at", 5.0f, 5, "Obstacle", false},
        {"something in the way that is no obstacle", 5.0f, 0, "Untagged", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts over for each case, so that a trigger or a leap from the case before cannot
        // decide this one.
        UseRunner("Skins/Hunters");
        Play();
        Runner().run = false; // the distances stay as placed
        Block(Z() + c.ahead, c.layer, c.tag);
        Runner().SetPower(PowerType::Wolf, true);
        EXPECT_TRUE(TriggerSet("Wolf"));
        EXPECT_TRUE(SpeedLines());
        // A few frames are enough for the wolf to look ahead, and far too few for a leap to end,
        // so IsJumping still tells whether one began.
        scene.StepFrames(3);
        EXPECT_EQ(TriggerSet("WolfJump"), c.leaps);
        EXPECT_EQ(Wolf().IsJumping(), c.leaps);
        EXPECT_FALSE(Runner().invincible) << "the leap alone carries it over";
    }
}

// The block stays ahead and the runner stands still, so the wolf has a reason to leap in every
// frame. What holds it back is first the missing power, then the leap under way, and finally the
// clear.
TEST_F(WolfPowerTest, OneLeapAtATimeAndNoneWhileNotInUse)
{
    Play();
    Runner().run = false;
    Block(Z() + 5.0f, 0, "Obstacle");
    scene.StepFrames(3);
    EXPECT_FALSE(TriggerSet("WolfJump")) << "the kid does not look ahead";

    Runner().SetPower(PowerType::Wolf, true);
    scene.StepFrames(2);
    ASSERT_TRUE(TriggerSet("WolfJump"));
    // A second obstacle comes into view during the leap: no second jump.
    Runner()._Animator()->ResetTrigger("WolfJump");
    // Stays just under the one second a leap takes. The trigger was reset by hand, so finding it
    // set would mean a second leap had begun.
    scene.StepSeconds(0.9, FRAME);
    EXPECT_FALSE(TriggerSet("WolfJump"));
    EXPECT_TRUE(Wolf().IsJumping());
    // The leap ends after 1 s; the obstacle still ahead is leapt again.
    scene.StepSeconds(0.15, FRAME);
    EXPECT_TRUE(TriggerSet("WolfJump"));

    // Cleared: no more looking.
    Wolf().Clear();
    // Longer than a leap, so the one begun just before the clear has run out. Its trigger is still
    // set and has to be reset before the absence of a new one means anything.
    scene.StepSeconds(1.1, FRAME);
    Runner()._Animator()->ResetTrigger("WolfJump");
    scene.StepFrames(3);
    EXPECT_FALSE(TriggerSet("WolfJump"));
    EXPECT_FALSE(Wolf().IsJumping());
}

// Gives the plain wolf the same sheep and the same contacts that the gold wolf turns into a catch,
// and expects no change in score, speed or animation.
TEST_F(WolfPowerTest, ThePlainWolfLetsSheepBe)
{
    Play();
    Runner().run = false;
    Runner().SetPower(PowerType::Wolf, true);
    Sheep& sheep = PlaceSheep(Engine::Vector3(0.0f, 0.0f, Z() + 0.9f), true);
    const Engine::Ref<Sheep> alive(&sheep);
    const int score = ScoreValue();
    // Contact is repeated over ten frames, so that a catch delayed by a frame or more would be
    // noticed too.
    for (int i = 0; i < 10; ++i) {
        Runner().OnTriggerEnterEvent.Raise(*sheep.GetGameObject().GetComponent<Engine::Collider>());
        scene.Step(FRAME);
    }
    EXPECT_TRUE(Alive(alive));
    EXPECT_FALSE(TriggerSet("WolfCatch"));
    EXPECT_EQ(ScoreValue(), score);
    EXPECT_FLOAT_EQ(Runner().speed, 9.0f);
}

// Gains grow in equal steps with each sheep: after three, the score is up 30, speed is 12 + 1.5 =
// 13.5, scale 1.45 and view 62.5. Clearing returns view and speed at once, while the size takes a
// quarter second.
TEST_F(WolfPowerTest, TheGoldWolfCatchesSheepForScoreSpeedSizeAndViewAndGivesThemBack)
{
    Play();
    Runner().run = false;
    // Set before the power is used, so that 55 is the view the wolf starts from and has to give
    // back.
    Rig().qvCamera->fieldOfView = 55.0f;
    Runner().SetPower(PowerType::WolfGold, true);
    EXPECT_FALSE(Runner().Trail()->trail->ActiveSelf()) << "no gold trail for the gold wolf";
    const int score = ScoreValue();
    for (int caught = 1; caught <= 3; ++caught) {
        SCOPED_TRACE(caught);
        Sheep& sheep = PlaceSheep(Engine::Vector3(0.0f, 0.0f, Z() + 0.9f), true);
        const Engine::Ref<Sheep> alive(&sheep);
        // The catch animation starts from the sheep being in reach, before any contact is raised;
        // the catch itself comes with the contact below.
        scene.StepFrames(2);
        EXPECT_TRUE(TriggerSet("WolfCatch")) << "the sheep in its jaws' reach";
        Runner().OnTriggerEnterEvent.Raise(*sheep.GetGameObject().GetComponent<Engine::Collider>());
        scene.Step(FRAME);
        EXPECT_FALSE(Alive(alive));
        EXPECT_EQ(ScoreValue(), score + 10 * caught);
        EXPECT_FLOAT_EQ(Runner().speed, 12.0f + 0.5f * caught);
        EXPECT_EQ(CountInMap("Fx"), caught) << "a poof where each one was";
        Runner()._Animator()->ResetTrigger("WolfCatch");
        // Lets size and view reach their new values, and also outlasts the half second between two
        // catch animations, so the next sheep can set the trigger again.
        scene.StepSeconds(0.6, FRAME);
        EXPECT_NEAR(Scale(), 1.0f + 0.15f * caught, 1e-3f);
        EXPECT_NEAR(FieldOfView(), 55.0f + 2.5f * caught, 1e-3f);
    }
    GoldWolf().Clear();
    EXPECT_FLOAT_EQ(FieldOfView(), 55.0f);
    EXPECT_FLOAT_EQ(Runner().speed, 6.0f);
    scene.StepSeconds(0.25, FRAME);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
    // No longer hunting.
    Sheep& spared = PlaceSheep(Engine::Vector3(0.0f, 0.0f, Z() + 0.9f), true);
    const Engine::Ref<Sheep> alive(&spared);
    // The same contact that caught a sheep above is raised after the clear, so the hunt has to end
    // with the power.
    Runner().OnTriggerEnterEvent.Raise(*spared.GetGameObject().GetComponent<Engine::Collider>());
    scene.Step(FRAME);
    EXPECT_TRUE(Alive(alive));
}

// The first part leaves a sheep in reach without touching it, which isolates the pace of the
// animation. The second part raises contacts faster than the growth can finish, to show that gains
// are added to the goal and not to a half-grown value.
TEST_F(WolfPowerTest, TheCatchAnimationPlaysAtMostTwiceASecondAndCatchesAddUp)
{
    Play();
    Runner().run = false;
    const float view = FieldOfView();
    Runner().SetPower(PowerType::WolfGold, true);
    PlaceSheep(Engine::Vector3(0.0f, 0.0f, Z() + 0.9f), true);
    int catches = 0;
    // In 1.2 s there is room for catches at 0, 0.5 and 1 s; a fourth would come at 1.5 s. A
    // trigger set while the sheep was being placed stays set until it is reset, so the first pass
    // still counts it.
    for (double t = 0.0; t < 1.2; t += FRAME) {
        scene.Step(FRAME);
        if (TriggerSet("WolfCatch")) {
            ++catches;
            Runner()._Animator()->ResetTrigger("WolfCatch");
        }
    }
    EXPECT_EQ(catches, 3) << "at 0, 0.5 and 1 s";

    // Two sheep met in the same frame: both count in full, in speed, size and view.
    Sheep& first = PlaceSheep(Engine::Vector3(0.5f, 0.0f, Z() + 0.9f), true);
    Sheep& second = PlaceSheep(Engine::Vector3(-0.5f, 0.0f, Z() + 0.9f), true);
    // Read after both sheep are placed and before the first contact, so the difference is due to
    // these catches alone.
    const float speed = Runner().speed;
    Runner().OnTriggerEnterEvent.Raise(*first.GetGameObject().GetComponent<Engine::Collider>());
    Runner().OnTriggerEnterEvent.Raise(*second.GetGameObject().GetComponent<Engine::Collider>());
    Runner().OnTriggerEnterEvent.Raise(*second.GetGameObject().GetComponent<Engine::Collider>()); // met twice
    // Three contacts but two sheep: speed rises by 2 * 0.5 = 1, scale by 2 * 0.15 = 0.3 and view
    // by 2 * 2.5 = 5. Counting the repeated contact would give 1.5, 0.45 and 7.5.
    scene.StepSeconds(0.6, FRAME);
    EXPECT_FLOAT_EQ(Runner().speed, speed + 1.0f);
    EXPECT_NEAR(Scale(), 1.3f, 1e-3f);
    EXPECT_NEAR(FieldOfView(), view + 5.0f, 1e-3f);
}

// Catches one sheep so that there is something to give back, then replaces the wolf early. The
// view returns at the replacement; the end still to come must not restore it a second time.
TEST_F(WolfPowerTest, ALateEndOfTheGoldWolfLeavesWhatCameAfterItAlone)
{
    Play();
    Runner().run = false;
    const float view = FieldOfView();
    Runner().SetPower(PowerType::WolfGold, true);
    Sheep& sheep = PlaceSheep(Engine::Vector3(0.0f, 0.0f, Z() + 0.9f), true);
    Runner().OnTriggerEnterEvent.Raise(*sheep.GetGameObject().GetComponent<Engine::Collider>());
    scene.StepSeconds(0.3, FRAME);
    Runner().SetPower(PowerType::Eagle, true); // replaces it
    EXPECT_FLOAT_EQ(FieldOfView(), view);
    // What comes next widens the view and grows the runner; the wolf's scheduled end at 8 s must not undo it.
    Rig().qvCamera->fieldOfView = view + 20.0f;
    Runner().TweenScale(Engine::Vector3(2.0f), 0.1f);
    // 0.3 + 8.0 = 8.3 s after the gold wolf began, just past its scheduled end at 8 s. A late
    // reset would show as the old view or a scale of 1.
    scene.StepSeconds(8.0, FRAME);
    EXPECT_FLOAT_EQ(FieldOfView(), view + 20.0f);
    EXPECT_NEAR(Scale(), 2.0f, 1e-4f);
}

// Places one sheep 8 ahead and one 12 ahead, so the distance at which they flee has to lie between
// the two. Both watch the runner, which stands still, so the far one has no reason to start later.
TEST_F(WolfPowerTest, SheepGrazeUntilTheRunnerIsNearThenFleeAheadWithinTheTrack)
{
    Play();
    Runner().run = false;
    Sheep& near = PlaceSheep(Engine::Vector3(1.0f, 0.0f, Z() + 8.0f));
    Sheep& far = PlaceSheep(Engine::Vector3(-1.0f, 0.0f, Z() + 12.0f));
    scene.StepSeconds(0.6, FRAME);
    EXPECT_TRUE(near.IsFleeing());
    EXPECT_FALSE(far.IsFleeing());
    // One sound for two sheep: only the one that flees is heard.
    EXPECT_EQ(CountSounds("Sheep"), 1);
    const float farZ = far.GetTransform().Position().z;
    scene.StepSeconds(1.0, FRAME);
    EXPECT_FLOAT_EQ(far.GetTransform().Position().z, farZ) << "still grazing";
    // Turned round and running away along the runner's line, about 10 units a second.
    EXPECT_GT(near.GetTransform().Position().z, Z() + 8.0f + 7.0f);
    // The sheep was placed facing the runner, with its forward Z at -1, so a value near 1 shows
    // that it has turned fully round.
    EXPECT_GT(near.GetTransform().Forward().z, 0.99f);
    // Steered hard aside, it still keeps to the track.
    Sheep& aside = PlaceSheep(Engine::Vector3(1.2f, 0.0f, Z() + 5.0f));
    // Turned a quarter, it faces across the track from a place already 1.2 off the middle, so
    // fleeing straight on would take it over the edge.
    aside.GetTransform().SetRotation(Engine::Math::Euler(Engine::Vector3(0.0f, 90.0f, 0.0f)));
    float widest = 0.0f;
    for (double t = 0.0; t < 1.5; t += FRAME) {
        scene.Step(FRAME);
        // Keeps the widest position of all frames, since the sheep may have come back from an
        // overshoot by the time the loop ends.
        widest = std::max(widest, std::abs(aside.GetTransform().Position().x));
    }
    EXPECT_TRUE(aside.IsFleeing());
    EXPECT_LE(widest, Quorvel::Player::MAX_X + 1e-4f);
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

// The sheep holds a target from its start step, and that target goes away with the old runner. It
// has to find the new one by itself, or it would graze on with the runner right beside it.
TEST_F(WolfPowerTest, ASheepFleesTheRunnerOfTheAttemptAfterAReturnHome)
{
    Play();
    Runner().run = false;
    Sheep& sheep = PlaceSheep(Engine::Vector3(0.0f, 0.0f, Z() + 30.0f));
    ASSERT_TRUE(sheep.target);
    // The runner is rebuilt while the sheep stays (a map that outlives a character).
    ThePlayer().Reset();
    scene.StepFrames(2);
    // Running was switched off on the old runner, so it has to be switched off again on the
    // rebuilt one before it is placed.
    Runner().run = false;
    // Five units is well within the distance at which sheep flee; the 30 it was placed at is far
    // outside, so it cannot have fled before the rebuild.
    Runner().GetTransform().SetPosition(sheep.GetTransform().Position() - Engine::Vector3(0.0f, 0.0f, 5.0f));
    scene.StepSeconds(0.6, FRAME);
    EXPECT_TRUE(sheep.IsFleeing());
    // Compares addresses, so a target left on the old runner would fail even if both stood in the
    // same place.
    EXPECT_EQ(sheep.target.Get(), &Runner().GetTransform());
}

} // namespace
} // namespace AnimalTesting
