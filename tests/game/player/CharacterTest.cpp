/*
 * Runs the character inside the loaded runner scene and checks what comes out: its position, the
 * game state, the events it raises, its powers' journals and the effects played. A test calls Load
 * first, since the accessors dereference objects the scene creates, then Play, and then steps
 * frames of 1/60 s. Contacts are not faked: a tagged trigger is placed ahead on the track and the
 * character runs into it, so the stepped time has to cover the distance at 6 units per second, or
 * more with a power. Forced calls such as SetLose and SetPower stand beside these contacts to show
 * where the two paths differ.
 */
#include "RunnerFixture.h"

#include "game/player/Character.h"
#include "game/core/Map.h"
#include "game/player/GoldTrail.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PositionConstraint.h"
#include "engine/scene/Scene.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include "engine/base/Screen.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Quorvel;
using RunnerTesting::RunnerChest;
using RunnerTesting::RunnerTest;

namespace {

using States = Game::States;

class CharacterTest : public RunnerTest {
protected:
    // World coordinates, so the offsets of the pivot and other parents are included.
    float Z() { return Runner().GetTransform().Position().z; }
    float Y() { return Runner().GetTransform().Position().y; }
    // Reads the trail object's own flag, not whether its parents are active too.
    bool TrailShown() { return Runner().Trail()->trail->ActiveSelf(); }
};

TEST_F(CharacterTest, RunsAlongWorldZOnlyWhilePlaying)
{
    Load();
    // Half a second at home; the exact comparison that follows allows no movement at all.
    scene.StepFrames(30, FRAME);
    EXPECT_EQ(Z(), 0.0f) << "standing at home";

    Play();
    scene.StepFrames(30, FRAME);
    // 30 frames of 1/60 s are 0.5 s, which at 6 units per second gives 3 units.
    EXPECT_NEAR(Z(), 6.0f * 0.5f, 1e-3f);
    EXPECT_TRUE(Runner()._Animator()->GetBool("Run"));
    // The rig follows height and distance.
    EXPECT_NEAR(Rig().GetTransform().Position().z, Z(), 1e-4f);

    // Faster from a power, and along world z even when the character is turned.
    Runner().GetTransform().SetLocalEulerAngles(Engine::Vector3(0.0f, 90.0f, 0.0f));
    // The argument is a factor on the base speed of 6, so the next half second covers 12 * 0.5 = 6
    // units.
    Runner().SetSpeed(2.0f);
    const float before = Z();
    scene.StepFrames(30, FRAME);
    EXPECT_NEAR(Z() - before, 12.0f * 0.5f, 1e-3f);
    // Turned by 90 degrees, the character's own forward axis lies along world x; movement in local
    // space would show up here as about 6 units.
    EXPECT_NEAR(Runner().GetTransform().Position().x, 0.0f, 1e-5f);

    Runner().SetLose();
    const float atLoss = Z();
    scene.StepFrames(10, FRAME);
    // Compared exactly, because not even one more step may follow the loss.
    EXPECT_EQ(Z(), atLoss);
}

TEST_F(CharacterTest, NoGroundUnderTheCharacterLosesAndDropsIt)
{
    Load();
    Play();
    MapObject("Floor").SetActive(false);
    // One frame is enough for the missing ground to be noticed and the run lost.
    scene.Step(FRAME);
    EXPECT_EQ(TheGame().GetState(), States::Lose);
    EXPECT_FALSE(Rig().Constraint().constraintActive) << "the camera watches the fall";
    const Engine::Vector3 rig = Rig().GetTransform().Position();
    // By now the fall is over and the character rests 3 units below the track, so the camera
    // checks further down have a fixed target.
    scene.StepSeconds(1.2, FRAME);
    EXPECT_NEAR(Y(), -3.0f, 1e-4f);
    // The camera's move takes this long; measured earlier, the eye would still be on its way to
    // the offset.
    scene.StepSeconds(Cam::FALL_WATCH_TIME, FRAME);
    // The camera glides over the hole, high and close, and turns down to keep the character in the middle of
    // the view for the lose screen.
    const Engine::Vector3 eye = Rig().qvCamera->GetTransform().Position();
    EXPECT_NEAR(eye.y, Y() + Cam::FALL_WATCH_OFFSET.y, 0.3f);
    EXPECT_NEAR(eye.z, Z() + Cam::FALL_WATCH_OFFSET.z, 0.3f);
    EXPECT_NE(Rig().GetTransform().Position(), rig);
    const Engine::Vector3 seen = Rig().qvCamera->WorldToScreenPoint(Runner().GetTransform().Position());
    // The depth has to be positive as well, because a point behind the camera can also project to
    // the middle of the screen.
    EXPECT_GT(seen.z, 0.0f);
    // Divided by the screen size, so the limits are fractions: between 0.4 and 0.6 across, and
    // between 0.35 and 0.65 up.
    EXPECT_NEAR(seen.x / Engine::Screen::Width(), 0.5f, 0.1f);
    EXPECT_NEAR(seen.y / Engine::Screen::Height(), 0.5f, 0.15f);
    const auto effects = Effects();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "Lose"), 1);
}

TEST_F(CharacterTest, FlagsThatCarryTheCharacterOverAGap)
{
    // A pointer to member lets one loop set a different flag in each pass and also tell the flying
    // case apart.
    struct Case {
        const char* flag;
        bool Character::*member;
    };
    for (const Case c : {Case{"swimming", &Character::swimming}, Case{"flying", &Character::flying},
                         Case{"isGhost", &Character::isGhost}}) {
        SCOPED_TRACE(c.flag);
        Load();
        Play();
        Runner().*c.member = true;
        if (c.member == &Character::flying)
            Runner().GetTransform().SetPosition(Engine::Vector3(0.0f, 0.4f, 0.0f)); // sinks for half a second
        MapObject("Floor").SetActive(false);
        // Sinking 0.8 units per second, the flying character drops about 0.27 in these 20 frames
        // and is still about 0.13 above the track, so its flag still holds.
        scene.StepFrames(20, FRAME);
        EXPECT_EQ(TheGame().GetState(), States::Playing);
        if (c.member == &Character::flying) {
            // Landed on nothing: it falls once the flag is gone.
            scene.StepFrames(20, FRAME);
            // 40 frames are 0.67 s, past the 0.5 s needed to sink from 0.4 to 0; landing ends the
            // flag, and without a floor the loss follows.
            EXPECT_FALSE(Runner().flying);
            EXPECT_EQ(TheGame().GetState(), States::Lose);
        }
        Runner().SetLose();
        TheGame().SetState(States::Home);
    }
}

// A sinking step is not cut off at the track, so the height can be negative for one frame; the
// next frame corrects it and ends the flight.
TEST_F(CharacterTest, ASinkingStepBelowTheTrackIsUndoneTheNextFrame)
{
    Load();
    Play();
    // Less than one frame's sink of 0.05, so the step ends at 0.02 - 0.05 = -0.03.
    Runner().GetTransform().SetPosition(Engine::Vector3(0.0f, 0.02f, 0.0f));
    Runner().flying = true;
    scene.Step(0.0625); // sinking 0.8 units per second: 0.05 this frame
    EXPECT_NEAR(Y(), -0.03f, 1e-6f);
    EXPECT_TRUE(Runner().flying);
    scene.Step(0.0625);
    // Exactly 0 rather than nearly, since the height is set and not reached by another step.
    EXPECT_EQ(Y(), 0.0f);
    EXPECT_FALSE(Runner().flying);
    EXPECT_EQ(TheGame().GetState(), States::Playing);
}

TEST_F(CharacterTest, EndAndVictoryTriggersWin)
{
    for (const char* tag : {"End", "Victory"}) {
        SCOPED_TRACE(tag);
        Load();
        Play();
        int wins = 0;
        Engine::Connection onWin = Runner().OnWin.Subscribe([&] { ++wins; });
        std::vector<std::string> contacts;
        Engine::Connection onContact = Runner().OnTriggerEnterEvent.Subscribe(
            [&](Engine::Collider& other) { contacts.push_back(other.GetGameObject().Name()); });
        // The box is 0.5 deep, so its near face is at 1.75; half a second of running covers up to
        // 3 units and is sure to reach it.
        PlaceTrigger(tag, 2.0f);
        scene.StepSeconds(0.5, FRAME);
        EXPECT_EQ(TheGame().GetState(), States::Win);
        EXPECT_EQ(wins, 1);
        // PlaceTrigger names the object after its tag, so the contact can be looked up by the tag.
        // The general contact event is raised for an end as well, not just OnWin.
        EXPECT_NE(std::find(contacts.begin(), contacts.end(), tag), contacts.end());
        EXPECT_FALSE(Runner()._Animator()->GetBool("Run"));
        const auto effects = Effects();
        EXPECT_EQ(std::count(effects.begin(), effects.end(), "Win"), 1);
        // Won: no more running, and a second end changes nothing.
        const float z = Z();
        // Half the box's depth is 0.25, so it starts at z - 0.05 and already overlaps the
        // character, which no longer runs towards it.
        PlaceTrigger(tag, z + 0.2f);
        scene.StepFrames(10, FRAME);
        EXPECT_EQ(Z(), z);
        EXPECT_EQ(wins, 1);
        TheGame().SetState(States::Home);
    }
}

TEST_F(CharacterTest, AnObstacleLosesUnlessInvincible)
{
    Load();
    Play();
    Runner().invincible = true;
    // Half a second covers 3 units, so the character goes right through the obstacle and the flag
    // is tested by a real contact.
    PlaceTrigger("Obstacle", 1.0f);
    scene.StepSeconds(0.5, FRAME);
    EXPECT_EQ(TheGame().GetState(), States::Playing);
    // Taken before the loss to show that losing, unlike winning, does not clear the power in use.
    Runner().SetPower(PowerType::Eagle, true);
    Runner().invincible = false;
    int losses = 0;
    Engine::Connection onLose = Runner().OnLose.Subscribe([&] { ++losses; });
    // Placed relative to the character, which has already run past the first obstacle.
    PlaceTrigger("Obstacle", Z() + 1.0f);
    scene.StepSeconds(0.5, FRAME);
    EXPECT_EQ(TheGame().GetState(), States::Lose);
    EXPECT_EQ(losses, 1);
    EXPECT_FALSE(Runner()._Animator()->GetBool("Run"));
    EXPECT_EQ(PowerOf(PowerType::Eagle).journal.back(), "Use@Playing") << "a loss leaves the power alone";
}

TEST_F(CharacterTest, OnlyForcedLossesRepeat)
{
    Load();
    Play();
    int losses = 0;
    Engine::Connection onLose = Runner().OnLose.Subscribe([&] { ++losses; });
    PlaceTrigger("Obstacle", 1.0f);
    scene.StepSeconds(0.5, FRAME);
    // Near enough to touch the character where it stopped; a contact after the loss must not raise
    // OnLose again.
    PlaceTrigger("Obstacle", Z() + 0.1f);
    scene.StepSeconds(0.2, FRAME);
    EXPECT_EQ(losses, 1);
    Runner().SetLose(); // forced, as the ghost bonus does
    Runner().Fall();
    // One loss from the first obstacle, one from SetLose and one from Fall; the second obstacle
    // added none.
    EXPECT_EQ(losses, 3);
}

TEST_F(CharacterTest, PowerChangesWithoutForceNeedHalfASecondBetweenThem)
{
    Load();
    Play();
    Runner().SetPower(PowerType::Eagle, false); // the first one is taken at once
    scene.StepSeconds(0.3, FRAME);
    Runner().SetPower(PowerType::SharkGold, false);
    EXPECT_TRUE(PowerOf(PowerType::Eagle).InUse());
    // An empty journal shows that the refused change never reached the power's Use.
    EXPECT_TRUE(PowerOf(PowerType::SharkGold).journal.empty());

    scene.StepSeconds(0.3, FRAME); // 0.6 s after the first
    // The gap counts from the last change that was accepted. If the refused request at 0.3 s had
    // restarted it, this one, only 0.3 s later, would be refused too.
    Runner().SetPower(PowerType::SharkGold, false);
    EXPECT_FALSE(PowerOf(PowerType::Eagle).InUse());
    EXPECT_TRUE(PowerOf(PowerType::SharkGold).InUse());
    // This power's factor is 1.5, giving 9. It applies to the base speed and not to the speed
    // Eagle had set, which would give 18.
    EXPECT_NEAR(Runner().speed, 6.0f * 1.5f, 1e-5f);

    // Forced changes ignore the gap.
    Runner().SetPower(PowerType::Eagle, true);
    EXPECT_TRUE(PowerOf(PowerType::Eagle).InUse());
    EXPECT_FALSE(PowerOf(PowerType::SharkGold).InUse());
}

TEST_F(CharacterTest, AKindTheCharacterDoesNotCarryIsReportedAndChangesNothing)
{
    Load();
    Play();
    std::vector<PowerType> set;
    Engine::Connection onSet = Runner().OnSetPower.Subscribe([&](PowerType kind) { set.push_back(kind); });
    Runner().SetPower(PowerType::Eagle, true);
    Runner().SetPower(PowerType::Dragon, true);
    EXPECT_EQ(log.Count("Warning: need to assign power or create it!"), 1);
    // The missing kind has to be noticed before the current power is cleared, or the character
    // would be left with none.
    EXPECT_TRUE(PowerOf(PowerType::Eagle).InUse());
    // OnSetPower is raised for changes that happened, so Dragon does not appear.
    EXPECT_EQ(set, std::vector<PowerType>{PowerType::Eagle});
    // The same kind again clears and uses it again.
    Runner().SetPower(PowerType::Eagle, true);
    const std::vector<std::string> expected{"Use@Playing", "Clear@Playing", "Use@Playing"};
    EXPECT_EQ(PowerOf(PowerType::Eagle).journal, expected);
    EXPECT_EQ(set.size(), 2u);
}

TEST_F(CharacterTest, GoldTrailShowsOnlyForItsFiveKinds)
{
    Load();
    Play();
    EXPECT_FALSE(TrailShown());
    Runner().SetPower(PowerType::SharkGold, true);
    EXPECT_TRUE(TrailShown());
    // Follows SharkGold directly, so this also shows that a change of power hides a trail that was
    // on.
    Runner().SetPower(PowerType::BatsGold, true); // a gold kind without the trail
    EXPECT_FALSE(TrailShown());
    Runner().SetPower(PowerType::SharkGold, true);
    EXPECT_TRUE(TrailShown());
    PlaceTrigger("End", Z() + 1.0f);
    scene.StepSeconds(0.5, FRAME);
    // Stops here unless the run was really won; otherwise the hidden trail would prove nothing
    // about a win.
    ASSERT_EQ(TheGame().GetState(), States::Win);
    EXPECT_FALSE(TrailShown());
}

// Pins down the order of a win: the power is cleared while the state is still Playing, then the
// state becomes Win, and then OnWin is raised. Code listening to OnWin can therefore rely on the
// normal speed and on the state.
TEST_F(CharacterTest, AWinClearsThePowerWhileStillPlayingAndGoesBackToNormal)
{
    Load();
    Play();
    Runner().SetPower(PowerType::Eagle, true);
    RunnerTesting::RunnerProbePower& eagle = PowerOf(PowerType::Eagle);
    // Without the floor the run would be lost before the end is reached.
    ASSERT_TRUE(MapObject("Floor").ActiveSelf());
    PlaceTrigger("End", Z() + 1.0f);
    std::vector<std::string> order;
    Engine::Connection onWin = Runner().OnWin.Subscribe(
        [&] { order.push_back("OnWin@" + RunnerTesting::StateName(TheGame().GetState())); });
    scene.StepSeconds(0.5, FRAME);
    ASSERT_EQ(TheGame().GetState(), States::Win);
    EXPECT_EQ(eagle.journal.back(), "Clear@Playing");
    EXPECT_FALSE(eagle.InUse());
    EXPECT_EQ(Runner().speed, 6.0f) << "normal mode ran before the state changed";
    // The listener writes down the state it sees, which shows that the state changes before the
    // event goes out.
    EXPECT_EQ(order, std::vector<std::string>{"OnWin@Win"});
    EXPECT_FALSE(Rig().speedEffect->ActiveSelf());
    // The power's scheduled end still comes, late, and finds nothing to undo.
    scene.StepSeconds(3.0, FRAME);
    // About 3.5 s have passed since the use and the power lasts about 3 s, so its scheduled Clear
    // has arrived in the Win state.
    EXPECT_EQ(eagle.journal.back(), "Clear@Win");
    EXPECT_EQ(Runner().speed, 6.0f);
}

TEST_F(CharacterTest, AnEndWithAChestOpensItAndLeavesTheStateToTheChest)
{
    // Takes the place of the empty binding set by the fixture's constructor: one function finds
    // the level's chest, the other opens it. The fixture's destructor puts the earlier binding
    // back.
    Quorvel::LevelChest::Register(
        {[]() -> Engine::Behaviour* { return Engine::Scene::FindObjectOfType<RunnerChest>(); },
         [](Engine::Behaviour& chest) { static_cast<RunnerChest&>(chest).Open(); }});
    Load();
    Engine::GameObject& chestObject = *Engine::GameObject::Create("Chest", &TheGame().map->GetTransform());
    RunnerChest& chest = *chestObject.AddComponent<RunnerChest>();
    Play();
    PlaceTrigger("Victory", 1.0f);
    scene.StepSeconds(0.5, FRAME);
    EXPECT_EQ(chest.opened, 1);
    // With a chest in the level, reaching the end opens it and does not set Win itself.
    EXPECT_EQ(TheGame().GetState(), States::Playing);
    // A win without the end (the ghost clones') does not open it.
    Runner().SetWin();
    EXPECT_EQ(chest.opened, 1);
}

TEST_F(CharacterTest, StartPutsTheRigAtTheOriginFollowingHeightAndDistance)
{
    Load();
    Engine::PositionConstraint& constraint = Rig().Constraint();
    // The x axis is left out, so steering to the side does not drag the camera along.
    EXPECT_EQ(constraint.translationAxis, Engine::PositionConstraint::AXIS_Y | Engine::PositionConstraint::AXIS_Z);
    EXPECT_EQ(constraint.translationOffset, Engine::Vector3(0.0f));
    EXPECT_EQ(Rig().GetTransform().Position(), Engine::Vector3(0.0f));
    EXPECT_EQ(Rig().GetTransform().LocalRotation(), Engine::Math::Identity());
    EXPECT_TRUE(Runner().heavy);
    EXPECT_TRUE(Runner().run);
    EXPECT_NE(Runner().AnimTransformOverride(), nullptr);
}

TEST_F(CharacterTest, GhostColourTintsActiveMeshesAndThePowersObjects)
{
    Load();
    Play();
    // The wings must be active before the tint, because inactive meshes are skipped.
    Runner().SetPower(PowerType::Eagle, true); // shows its wings
    Runner().SetGhostColor();
    // Looks the mesh up by its path below the character; at() throws if the mesh has no such
    // material slot.
    auto materialOf = [&](const std::string& path, size_t slot) -> const Engine::Material& {
        auto* renderer = Runner().GetTransform().Find(path)->GetGameObject().GetComponent<Engine::MeshRenderer>();
        return *renderer->SharedMaterials().at(slot);
    };
    const Engine::Color ghost(0.0f, 0.0f, 1.0f, 0.5f);
    // The model's mesh has two materials, and both must be tinted, not just the first.
    for (size_t slot : {0u, 1u}) {
        EXPECT_EQ(materialOf("Model", slot).GetColor(), ghost);
        EXPECT_EQ(materialOf("Model", slot).RenderQueue(), 3000);
    }
    EXPECT_EQ(materialOf("Powers/Wings", 0).GetColor(), ghost);
    EXPECT_NE(materialOf("Model/Spare", 0).GetColor(), ghost) << "inactive meshes keep their look";
}

TEST_F(CharacterTest, DestroyingTheCharacterTellsItsListeners)
{
    Load();
    int destroyed = 0;
    Runner().OnDestroyCharacter.Subscribe(&ThePlayer(), [&] { ++destroyed; });
    Play();
    // Going home makes the player replace its character, and this destroys the old one. The
    // listener is tied to the player, which stays.
    TheGame().SetState(States::Home);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
