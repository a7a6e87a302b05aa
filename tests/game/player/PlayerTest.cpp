/*
 * Checks how finger drags become sideways movement of the pivot and how the player replaces its
 * character when the game goes home. Drags go through the gesture system and two stepped frames,
 * so they pass the same checks of state and freeze as real input. Setting the state from Playing
 * or Lose to Home sets off the reset: the old character is destroyed, a new one is built under the
 * centred pivot, and the camera rig and the world bending are pointed at it. References obtained
 * through Runner() before a reset must not be used after it.
 */
#include "RunnerFixture.h"

#include "game/core/WorldBending.h"
#include "game/player/Character.h"

#include "engine/anim/PositionConstraint.h"
#include "engine/base/Screen.h"
#include "engine/render/WorldBendingController.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using RunnerTesting::RunnerTest;

namespace {

// Adds nothing to the fixture; the type gives these tests a suite name of their own.
class PlayerTest : public RunnerTest {};

TEST_F(PlayerTest, SteeringStopsExactlyAtTheEdgeAndComesBackFromIt)
{
    Load();
    Play();
    Drag(100.0f); // 0.3 units on a 2688-pixel-high screen
    EXPECT_NEAR(Pivot().LocalPosition().x, 0.3f, 1e-5f);
    Drag(500.0f); // would reach 1.8
    // Drags add 0.003 units per pixel here, so 0.3 + 1.5 = 1.8 is cut to the limit of 1.25. Exact,
    // because the limit itself is stored.
    EXPECT_EQ(Pivot().LocalPosition().x, Player::MAX_X);
    Drag(-100.0f); // from the edge, not from the unclamped 1.8
    // 1.25 - 0.3 = 0.95. Had the unclamped 1.8 been kept, 1.5 would be cut to 1.25 again and the
    // pivot would seem stuck at the edge.
    EXPECT_NEAR(Pivot().LocalPosition().x, 0.95f, 1e-5f);
    Drag(-2000.0f);
    EXPECT_EQ(Pivot().LocalPosition().x, -Player::MAX_X);

    // The character itself stays in the middle of the pivot; only the pivot moves sideways.
    Engine::Transform& body = Runner().GetTransform();
    EXPECT_EQ(body.LocalPosition().x, 0.0f);
    EXPECT_NEAR(body.Position().x, -1.25f, 1e-5f);
    EXPECT_EQ(Pivot().LocalPosition().y, 0.0f);
    EXPECT_EQ(Pivot().LocalPosition().z, 0.0f);
}

TEST_F(PlayerTest, TheSameDragGoesTwiceAsFarOnAHalfHeightScreen)
{
    struct Case {
        int height;
        float expected;
    };
    for (const Case c : {Case{2688, 0.15f}, Case{1344, 0.3f}}) {
        SCOPED_TRACE(c.height);
        Load();
        // Set after Load and before the drag, since the drag's distance is divided by the height:
        // 50 pixels give 0.15 at 2688 and 0.3 at 1344.
        Engine::Screen::SetSize(1242, c.height);
        Play();
        Drag(50.0f);
        EXPECT_NEAR(Pivot().LocalPosition().x, c.expected, 1e-5f);
        // Back home for the next screen: a new character, the pivot in the middle.
        TheGame().SetState(Game::States::Home);
        EXPECT_EQ(Pivot().LocalPosition().x, 0.0f);
    }
}

TEST_F(PlayerTest, DragsAreIgnoredOutsidePlayAndWhileFrozen)
{
    Load();
    Drag(100.0f); // Home
    EXPECT_EQ(Pivot().LocalPosition().x, 0.0f);

    Play();
    Runner().freeze = true; // swinging on a rope
    Drag(100.0f);
    EXPECT_EQ(Pivot().LocalPosition().x, 0.0f);
    Runner().freeze = false;
    Drag(100.0f);
    // 0.3 and not 0.6 or more: the drags ignored before are dropped, not saved up.
    EXPECT_NEAR(Pivot().LocalPosition().x, 0.3f, 1e-5f);

    Runner().SetLose();
    ASSERT_EQ(TheGame().GetState(), Game::States::Lose);
    Drag(100.0f);
    EXPECT_NEAR(Pivot().LocalPosition().x, 0.3f, 1e-5f);
}

TEST_F(PlayerTest, ResetBuildsANewCharacterCentredAndFollowedByTheRig)
{
    Load();
    Play();
    Drag(1000.0f);
    ASSERT_EQ(Pivot().LocalPosition().x, Player::MAX_X);
    // Moves the camera away from its place so that the reset has something to put back.
    CameraTransform().SetLocalPosition(Engine::Vector3(5.0f, 5.0f, 5.0f));
    Character* old = &Runner();
    // The id is read while the character still exists; after the reset the old pointer may only be
    // asked about through this id.
    const Engine::ObjectId oldId = old->Id();
    old->SetLose();
    TheGame().SetState(Game::States::Home);

    Character& fresh = Runner();
    EXPECT_FALSE(Engine::ObjectTable::IsAlive(oldId));
    EXPECT_EQ(Pivot().LocalPosition(), Engine::Vector3(0.0f));
    EXPECT_EQ(fresh.GetTransform().Parent(), &Pivot());
    EXPECT_EQ(ThePlayer().CharacterObject(), &fresh.GetGameObject());
    EXPECT_EQ(CameraTransform().LocalPosition(), Engine::Vector3(0.0f, 4.0f, -6.0f));

    Engine::PositionConstraint& constraint = Rig().Constraint();
    // A single source means that the old character's entry was replaced, not joined by a second
    // one that would pull the rig between two targets.
    ASSERT_EQ(constraint.SourceCount(), 1u);
    EXPECT_EQ(constraint.GetSource(0).sourceTransform.Get(), &fresh.GetTransform());
    EXPECT_EQ(constraint.GetSource(0).weight, 1.0f);
    EXPECT_TRUE(constraint.constraintActive);
    EXPECT_EQ(TheGame().bending->controller->pivot.Get(), &fresh.GetTransform());
}

TEST_F(PlayerTest, LaterResetListenersNoLongerSeeThePreviousCharacter)
{
    Load();
    const Engine::Ref<Character> old = &Runner();
    bool oldGone = false;
    Character* seen = nullptr;
    // Subscribed after the player's own listener.
    Engine::Connection later = TheGame().OnReset.Subscribe([&] {
        // Read inside the reset itself, so it shows that the old character is gone at once and not
        // only at the end of the frame.
        oldGone = !old.IsSet();
        seen = ThePlayer().GetCurrentCharacter();
    });
    Play();
    TheGame().SetState(Game::States::Home);
    EXPECT_TRUE(oldGone);
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(seen, old.Get());
    EXPECT_EQ(seen, ThePlayer().GetCurrentCharacter());
}

TEST_F(PlayerTest, CloneIsAnotherCharacterUnderThePivotThatThePlayerDoesNotKeep)
{
    Load();
    Character* clone = ThePlayer().CloneCharacter();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &Runner());
    EXPECT_EQ(clone->GetTransform().Parent(), &Pivot());
    // A reference that notices destruction, so the check after the reset does not touch a dead
    // object.
    const Engine::Ref<Character> kept = clone;
    TheGame().SetState(Game::States::Playing);
    TheGame().SetState(Game::States::Home);
    EXPECT_TRUE(kept.IsSet()) << "only the player's own character is replaced";
}

TEST_F(PlayerTest, ATemplateWithTwoPowersOfOneKindIsNotPlayed)
{
    Load();
    Engine::TemplateRef broken = Engine::TemplateRef::Load("Skins/TwoEagles");
    ASSERT_TRUE(broken);
    // Leaves this template as the only choice for the next character.
    QVBehaviour::RESOURCESMANAGER->characters = {broken};
    // Drops earlier messages, so those found afterwards come from the reset.
    log.Clear();
    TheGame().SetState(Game::States::Playing);
    TheGame().SetState(Game::States::Home);
    // From here on Runner() must not be called, as it dereferences the current character.
    EXPECT_EQ(ThePlayer().GetCurrentCharacter(), nullptr);
    // No half-built character may stay behind under the pivot.
    EXPECT_EQ(Pivot().ChildCount(), 0u);
    EXPECT_TRUE(log.Contains("two powers of kind Eagle"));
    EXPECT_TRUE(log.Contains("Skins/TwoEagles"));
    // Nothing to steer: drags are ignored instead of failing.
    Play();
    Drag(100.0f);
    EXPECT_EQ(Pivot().LocalPosition().x, 0.0f);
}

} // namespace
