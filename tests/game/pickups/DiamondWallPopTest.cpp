/*
 * Lets the runner break a shipped diamond wall and checks that its amount is shown beforehand,
 * paid once at the break and not paid again during the following second.
 */
#include "PlacedObjectFixture.h"

#include "game/obstacles/BreakableObject.h"
#include "game/pickups/DiamondWallPop.h"

#include "engine/ui/Text.h"

namespace PlacedTesting {
namespace {

using DiamondWallPopTest = PlacedObjectTest;

TEST_F(DiamondWallPopTest, ShowsItsAmountAndPaysItOnceWhenTheWallBreaks)
{
    Engine::GameObject& wall = Place("Prefabs/Breakables/DiamondWall", Engine::Vector3(0.0f, 0.0f, 6.0f));
    auto& pop = *wall.GetComponent<Quorvel::DiamondWallPop>();
    EXPECT_EQ(pop.text->text, "x5");
    EXPECT_FALSE(pop.particle->ActiveSelf());
    EXPECT_TRUE(pop.canvas->ActiveSelf());
    EXPECT_EQ(pop.breakable.Get(), wall.GetComponent<Quorvel::BreakableObject>());

    const int before = ScoreValue();
    // With breaker set the runner smashes the wall instead of losing on it, which the Playing
    // state at the end confirms.
    Runner().breaker = true;
    Play();
    ASSERT_TRUE(StepUntil([&] { return pop.breakable->IsActivated(); }, 2.0));
    EXPECT_EQ(ScoreValue(), before + 5);
    EXPECT_TRUE(pop.particle->ActiveSelf());
    EXPECT_FALSE(pop.canvas->ActiveSelf());
    scene.StepSeconds(1.0, FRAME);
    EXPECT_EQ(ScoreValue(), before + 5);
    EXPECT_EQ(TheGame().GetState(), Quorvel::Game::States::Playing);
}

} // namespace
} // namespace PlacedTesting
