/*
 * Exercises what happens when something touches a pickup or a decoy in a running level. A test
 * starts play, places the object ahead of the runner and either lets the runner reach it or calls
 * OnTriggerEnter directly; it then reads the power in use, the recorded effect names, the runner's
 * colour and the "Fx" copies under the map and under the runner. A pickup answers to the runner
 * unless it is a ghost, while a decoy bursts for a ghost or a crate as well and gives no power.
 */
#include "game/powers/AnimalRunnerFixture.h"

#include "game/pickups/Bonus.h"
#include "game/pickups/BonusFake.h"
#include "game/powers/TaurusPower.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AnimalTesting {
namespace {

using Quorvel::Bonus;
using Quorvel::BonusFake;
using Quorvel::PowerType;
using Quorvel::TaurusPower;

const Engine::Color ORANGE = Engine::Color::FromBytes(0xFF, 0x7F, 0x20);
const Engine::Color AUTHORED = Engine::Color::FromBytes(0x10, 0x20, 0x30); // the effect's own start colour

// The tolerance of 0.001 is below one byte step, 1/255 or about 0.0039, so neighbouring byte
// colours are told apart. Alpha is not compared.
void ExpectColor(const Engine::Color& actual, const Engine::Color& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-3f);
    EXPECT_NEAR(actual.g, expected.g, 1e-3f);
    EXPECT_NEAR(actual.b, expected.b, 1e-3f);
}

class BonusTest : public AnimalRunnerTest {
protected:
    // Places a copy under the map root, `ahead` in front of the runner's present z and with the
    // template's own rotation. Tests that call OnTriggerEnter themselves use 10 or more, so that
    // the runner does not get there first.
    Engine::GameObject& PlaceAhead(const Engine::TemplateRef& source, float ahead)
    {
        Engine::GameObject* object =
            source->Instantiate(Engine::Vector3(0.0f, 0.0f, Z() + ahead), source->LocalRotation(), &MapRoot());
        EXPECT_NE(object, nullptr) << log.TextOf(Engine::LogLevel::Error);
        scene.Step(FRAME); // its start step reads the colour
        return *object;
    }
    Engine::Collider& RunnerBody() { return *Runner().GetComponent<Engine::Collider>(); }

    /// The effect copies ("Fx") directly below `parent`.
    std::vector<Engine::GameObject*> FxBelow(Engine::Transform& parent)
    {
        std::vector<Engine::GameObject*> found;
        // A copy whose destruction has been requested can still hang in the tree, so it is not
        // counted.
        for (Engine::Transform* child : parent.Children())
            if (child->GetGameObject().Name() == "Fx" && !child->GetGameObject().IsDestroyRequested())
                found.push_back(&child->GetGameObject());
        return found;
    }
    // An empty path means the object itself; otherwise a child path such as "Sparks/Deep" is
    // looked up below it.
    static const Engine::Color& StartColor(Engine::GameObject& object, const std::string& path = "")
    {
        Engine::Transform* target = path.empty() ? &object.GetTransform() : object.GetTransform().Find(path);
        return target->GetGameObject().GetComponent<Engine::ParticleSystem>()->startColor;
    }
};

TEST_F(BonusTest, RunningIntoAPickupTurnsTheRunnerIntoItsAnimal)
{
    Play();
    const Engine::Ref<Engine::GameObject> kept = &PlaceAhead(pickup, 2.0f);
    // IsSet comes first because the pickup may be gone altogether by the time it is asked; without
    // it the second test would go through an empty reference.
    ASSERT_TRUE(StepUntil([&] { return !kept.IsSet() || kept->IsDestroyRequested(); }, 1.0));

    EXPECT_TRUE(Animal<TaurusPower>(PowerType::Taurus).InUse());
    EXPECT_EQ(Effects(), (std::vector<std::string>{"Bonus", "Bull"}));
    ExpectColor(Runner().color, ORANGE);

    // The burst stays where the pickup stood, under the map, tinted on its root only.
    std::vector<Engine::GameObject*> bursts = FxBelow(MapRoot());
    ASSERT_EQ(bursts.size(), 1u);
    ExpectColor(StartColor(*bursts[0]), ORANGE);
    ExpectColor(StartColor(*bursts[0], "Sparks"), AUTHORED);
    // The effect on the runner rides with it, tinted on its direct children only.
    std::vector<Engine::GameObject*> onRunner = FxBelow(Runner().GetTransform());
    ASSERT_EQ(onRunner.size(), 1u);
    ExpectColor(StartColor(*onRunner[0]), AUTHORED);
    ExpectColor(StartColor(*onRunner[0], "Sparks"), ORANGE);
    ExpectColor(StartColor(*onRunner[0], "Sparks/Deep"), AUTHORED);
}

TEST_F(BonusTest, GhostsAndOtherCollidersLeaveAPickupWhereItIs)
{
    Play();
    Engine::GameObject& placed = PlaceAhead(pickup, 10.0f);
    Bonus& bonus = *placed.GetComponent<Bonus>();

    Engine::GameObject* crate = Engine::GameObject::Create("Crate", &MapRoot());
    bonus.OnTriggerEnter(*crate->AddComponent<Engine::BoxCollider>());
    // The ghost is the same runner with its flag set, so the flag alone decides the outcome.
    Runner().isGhost = true;
    bonus.OnTriggerEnter(RunnerBody());
    EXPECT_FALSE(placed.IsDestroyRequested());
    EXPECT_TRUE(Effects().empty());
    EXPECT_TRUE(FxBelow(MapRoot()).empty());
    EXPECT_FALSE(Animal<TaurusPower>(PowerType::Taurus).InUse());

    Runner().isGhost = false; // the real runner still gets it
    bonus.OnTriggerEnter(RunnerBody());
    EXPECT_TRUE(placed.IsDestroyRequested());
    EXPECT_TRUE(Animal<TaurusPower>(PowerType::Taurus).InUse());
}

TEST_F(BonusTest, ASecondPickupWithinHalfASecondIsTakenButKeepsThePower)
{
    Play();
    Runner().SetPower(PowerType::Eagle, false);
    // 0.2 s and the frame stepped while placing keep the contact inside the half second after the
    // Eagle was set.
    scene.StepSeconds(0.2, FRAME);
    // White now, so the orange found later has to come from this pickup.
    Runner().color = Engine::Color::White();
    Engine::GameObject& placed = PlaceAhead(pickup, 10.0f);
    placed.GetComponent<Bonus>()->OnTriggerEnter(RunnerBody());
    EXPECT_TRUE(placed.IsDestroyRequested());
    EXPECT_EQ(Effects(), (std::vector<std::string>{"Bonus", "Bull"}));
    EXPECT_EQ(FxBelow(MapRoot()).size(), 1u);
    ExpectColor(Runner().color, ORANGE);
    EXPECT_FALSE(Animal<TaurusPower>(PowerType::Taurus).InUse());
}

TEST_F(BonusTest, ADecoyBurstsLikeAPickupAndGivesNothing)
{
    Play();
    Runner().color = Engine::Color::White();
    Engine::GameObject& placed = PlaceAhead(decoy, 10.0f);
    placed.GetComponent<BonusFake>()->OnTriggerEnter(RunnerBody());
    EXPECT_TRUE(placed.IsDestroyRequested());
    // With a real pickup "Bull" follows "Bonus"; its absence here shows that no animal was
    // started.
    EXPECT_EQ(Effects(), std::vector<std::string>{"Bonus"});
    EXPECT_EQ(FxBelow(MapRoot()).size(), 1u);
    EXPECT_EQ(FxBelow(Runner().GetTransform()).size(), 1u);
    ExpectColor(Runner().color, Engine::Color::White());
    for (const Engine::Ref<Quorvel::Power>& power : Runner().powers)
        EXPECT_FALSE(power->InUse());
}

TEST_F(BonusTest, ADecoySetOffByAGhostOrByAnythingElseIsGoneForTheRunner)
{
    Play();
    Engine::GameObject& first = PlaceAhead(decoy, 10.0f);
    Runner().isGhost = true;
    first.GetComponent<BonusFake>()->OnTriggerEnter(RunnerBody());
    EXPECT_TRUE(first.IsDestroyRequested());
    EXPECT_EQ(FxBelow(Runner().GetTransform()).size(), 1u);

    // Without a character to ride with, only the burst is left.
    Engine::GameObject& second = PlaceAhead(decoy, 12.0f);
    Engine::GameObject* crate = Engine::GameObject::Create("Crate", &MapRoot());
    second.GetComponent<BonusFake>()->OnTriggerEnter(*crate->AddComponent<Engine::BoxCollider>());
    EXPECT_TRUE(second.IsDestroyRequested());
    // One burst from each decoy; the copy on the runner still dates from the first alone.
    EXPECT_EQ(FxBelow(MapRoot()).size(), 2u);
    EXPECT_EQ(FxBelow(Runner().GetTransform()).size(), 1u);
}

} // namespace
} // namespace AnimalTesting
