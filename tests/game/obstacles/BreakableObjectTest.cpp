/*
 * Runs the player into a breakable wall at z 6 and checks both outcomes: a breaker smashes it
 * once, with pieces, sound, haptic and camera effects, while a runner without that ability loses
 * in front of it. A listener on OnBreak counts the raises and collects the pieces at that moment,
 * because they are gone about a second later. Pieces and blocking part are held as Ref, which
 * tests false once its object is destroyed.
 */
#include "game/pickups/PlacedObjectFixture.h"

#include "game/obstacles/BreakableObject.h"

#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"

namespace PlacedTesting {
namespace {

using Quorvel::BreakableObject;
using Quorvel::Game;

class BreakableObjectTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        wall = Place("Prefabs/Breakables/BreakableWall", Engine::Vector3(0.0f, 0.0f, 6.0f)).GetComponent<BreakableObject>();
        // Listener owned by nothing: counts every raise.
        _listener = wall->OnBreak.Subscribe([this] {
            ++breaks;
            // This search runs while OnBreak is being raised, so the BreakableWallPieces child
            // must already hang under the wall by then, or the list stays empty.
            for (Engine::Transform* child : wall->GetTransform().Children())
                if (child->GetGameObject().Name() == "BreakableWallPieces")
                    for (Engine::Transform* piece : child->Children())
                        pieces.emplace_back(&piece->GetGameObject());
        });
    }

    BreakableObject* wall = nullptr;
    int breaks = 0;
    std::vector<Engine::Ref<Engine::GameObject>> pieces;

private:
    Engine::Connection _listener;
};

TEST_F(BreakableObjectTest, ABreakerSmashesItOnceAndThePiecesFlyOffAndGoWithinASecond)
{
    const Engine::Ref<Engine::GameObject> obstacle = wall->wallObstacle;
    ASSERT_TRUE(obstacle);
    EXPECT_TRUE(wall->fractureMesh->ActiveSelf());

    Runner().breaker = true;
    Play();
    ASSERT_TRUE(StepUntil([&] { return wall->IsActivated(); }, 2.0));
    EXPECT_EQ(breaks, 1);
    EXPECT_FALSE(wall->fractureMesh->ActiveSelf());
    // Also keeps the loops over pieces below from passing on an empty list.
    ASSERT_EQ(pieces.size(), 12u);
    EXPECT_EQ(CountSounds("WallBreak"), 1);
    ASSERT_FALSE(Audio().Sounds().empty());
    const auto& sound = Audio().Sounds().back();
    EXPECT_FLOAT_EQ(sound.params.volume, 1.0f);
    EXPECT_GE(sound.params.pitch, 0.8f);
    EXPECT_LE(sound.params.pitch, 1.2f);
    EXPECT_EQ(CountImpacts(Engine::HapticStrength::Heavy), 1);
    EXPECT_TRUE(Engine::Tweens::IsTweening(&CameraTransform()));

    std::vector<float> startZ;
    for (const auto& piece : pieces) {
        EXPECT_FALSE(piece->GetComponent<Engine::Rigidbody>()->IsKinematic());
        startZ.push_back(piece->GetTransform().Position().z);
    }
    scene.StepSeconds(0.3, FRAME);
    EXPECT_FALSE(obstacle);
    for (size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_TRUE(pieces[i]);
        EXPECT_GT(pieces[i]->GetTransform().Position().z, startZ[i] + 1.0f) << i;
        EXPECT_LT(pieces[i]->GetTransform().LocalScale().x, 0.98f) << i;
    }
    // 0.3 s plus 0.75 s puts this 1.05 s after the break. The pieces had to exist at the first
    // stop, flying forward and shrinking, and must all be gone at the second.
    scene.StepSeconds(0.75, FRAME);
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_FALSE(pieces[i]) << i;
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);

    // The same breaker coming through again changes nothing.
    Engine::Transform& runner = Runner().GetTransform();
    // Resetting z to 0 puts the runner back in front of the wall's place while the game is still
    // Playing, so it runs through again by itself.
    runner.SetPosition(Engine::Vector3(runner.Position().x, runner.Position().y, 0.0f));
    scene.StepSeconds(1.5, FRAME);
    EXPECT_GT(runner.Position().z, 6.0f);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(CountSounds("WallBreak"), 1);
    EXPECT_EQ(CountImpacts(Engine::HapticStrength::Heavy), 1);
}

TEST_F(BreakableObjectTest, ANonBreakerIsStoppedByTheBlockingPartAndTheWallStaysWhole)
{
    ASSERT_FALSE(Runner().breaker);
    Play();
    EXPECT_TRUE(StepUntil([&] { return TheGame().GetState() == Game::States::Lose; }, 2.0));
    // A few more frames, so that a break arriving late, after the loss, would still be caught
    // below.
    scene.StepFrames(3, FRAME);
    EXPECT_FALSE(wall->IsActivated());
    EXPECT_EQ(breaks, 0);
    EXPECT_TRUE(wall->wallObstacle);
    EXPECT_TRUE(wall->fractureMesh->ActiveSelf());
    EXPECT_EQ(CountSounds("WallBreak"), 0);
    EXPECT_LT(Runner().GetTransform().Position().z, 6.0f);
}

} // namespace
} // namespace PlacedTesting
