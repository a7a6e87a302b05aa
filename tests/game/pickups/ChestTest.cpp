/*
 * Tests the chest at the end of a level in two ways. Choose is checked as a plain function over
 * made-up catalogues; the chest prefab is then played in a scene, where the saved level decides
 * whether it pays diamonds or reveals the next power, with or without a gauge. A test sets the
 * level first, starts the reveal by Pop or by the chest's Open, and steps frames with Reveal or
 * StepTo, which share one clock, to compare the times of opening, paying and winning.
 */
#include "game/pickups/PlacedObjectFixture.h"

#include "game/core/DataManager.h"
#include "game/pickups/Bonus.h"
#include "game/pickups/Chest.h"
#include "game/pickups/ChestBonus.h"
#include "game/pickups/ChestDiamond.h"
#include "game/player/LevelChest.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace PlacedTesting {
namespace {

using Quorvel::ChestBonus;
using Quorvel::Game;

// The choice itself, over a catalogue described by the slots that introduce a power.
struct ChoiceCase {
    const char* what;
    int level;
    int mapCount;
    // Counted from 0 while `level` counts from 1, so level 6 is slot 5.
    std::set<int> powerSlots;
    bool diamonds;
    int powerSlot;
    bool gauge;
    // Gauge ends as slots since the last power over the distance between the two powers, before
    // and after this level. Level 5 is slot 4, between powers in slots 2 and 5: from (4 - 2) / 3 =
    // 2/3 to (5 - 2) / 3 = 1. With no power behind, slot 0 takes the place of the last one.
    float from, to;
};

TEST(ChestChoiceTest, RevealFollowsTheCatalogue)
{
    const ChoiceCase cases[] = {
        {"the last level", 8, 8, {2, 5, 6}, true, -1, false, 0, 0},
        {"past the catalogue", 12, 8, {2, 5, 6}, true, -1, false, 0, 0},
        {"no later power although a next level exists", 7, 8, {2, 5, 6}, true, -1, false, 0, 0},
        {"power next, this level introduced one", 6, 8, {2, 5, 6}, false, 6, false, 0, 0},
        {"power next, the last power two levels back", 5, 8, {2, 5, 6}, false, 5, true, 2.0f / 3.0f, 1.0f},
        {"power three ahead, this level introduced one", 3, 8, {2, 5, 6}, false, 5, true, 0.0f, 1.0f / 3.0f},
        {"power two ahead, the last one a level back", 4, 8, {2, 5, 6}, false, 5, true, 1.0f / 3.0f, 2.0f / 3.0f},
        {"the first level never shows a gauge", 1, 8, {1}, false, 1, false, 0, 0},
        // No power level behind: the gauge counts from the first level.
        {"power next, none behind", 3, 8, {3}, false, 3, true, 2.0f / 3.0f, 1.0f},
        {"power ahead, none behind", 2, 8, {4}, false, 4, true, 1.0f / 4.0f, 2.0f / 4.0f},
        {"no power anywhere", 2, 8, {}, true, -1, false, 0, 0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The lookup also guards the range: a question about a slot outside 0 to mapCount - 1
        // fails, which matters for level 12 of 8.
        const ChestBonus::Plan plan = ChestBonus::Choose(c.level, c.mapCount, [&c](int slot) {
            EXPECT_TRUE(slot >= 0 && slot < c.mapCount) << "asked for slot " << slot;
            return c.powerSlots.count(slot) > 0;
        });
        EXPECT_EQ(plan.diamonds, c.diamonds);
        if (c.diamonds)
            continue;
        EXPECT_EQ(plan.powerSlot, c.powerSlot);
        EXPECT_EQ(plan.showPercentage, c.gauge);
        if (c.gauge) {
            EXPECT_NEAR(plan.lastPercentage, c.from, 1e-5f);
            EXPECT_NEAR(plan.percentage, c.to, 1e-5f);
        }
    }
}

// The chest placed at the end of the runner's track, in a catalogue of eight slots of which 2, 5 and 6
// introduce a power.
class ChestTest : public PlacedObjectTest {
public:
    // Order counts here: the slots are fetched under the fixture's resource root, then the root is
    // switched so that the chest comes from the shipped folder, and the chest is registered once
    // it is placed. The log is cleared last, so error counts cover the test body and not the
    // setup.
    void SetUp() override
    {
        Load("Scenes/Chest");
        // The catalogue's slots load from the fixture folder before the shipped one takes over.
        for (int k = 0; k < 8; ++k)
            ASSERT_TRUE(Catalogue().GetNextMap(k)) << k;
        Engine::Resources::SetRoot(RUNNER_RESOURCES_DIR);
        TheGame().SetState(Game::States::Playing);
        // The runner stands still on solid ground: the chest is what is watched.
        Runner().run = false;
        Runner().isGhost = true;
        chest = &Place("Prefabs/Chest/Chest", Engine::Vector3(0.0f, 0.0f, 8.0f));
        // The runner fixtures take the chest away from the character; this level has one.
        Quorvel::LevelChest::Register(
            {[]() -> Engine::Behaviour* { return Engine::Scene::FindObjectOfType<Quorvel::Chest>(); },
             [](Engine::Behaviour& found) { static_cast<Quorvel::Chest&>(found).Open(); }});
        log.Clear();
    }

    Quorvel::ResourcesManager& Catalogue() { return *Quorvel::QVBehaviour::RESOURCESMANAGER; }
    void AtLevel(int level) { Quorvel::QVBehaviour::DATAMANAGER->SetInt(Quorvel::DataManager::LEVEL, level); }
    ChestBonus& Bonus() { return *chest->GetComponent<ChestBonus>(); }
    Engine::Animator& Anim() { return *chest->GetComponent<Engine::Animator>(); }
    // The trigger counts as well as the state, so opening is seen on the frame it is asked for,
    // before the animator has changed state.
    bool Opened() { return Anim().IsInState("Open") || Anim().IsTriggerSet("Open"); }
    int FxCopies()
    {
        int count = 0;
        for (Engine::GameObject* root : Engine::Scene::Active().GetRootGameObjects())
            if (root->Name() == "ChestPower" && !root->IsDestroyRequested())
                ++count;
        return count;
    }

    /// Steps to `t` seconds after the reveal began.
    void StepTo(double t)
    {
        // Half a frame of tolerance keeps rounding in the sum from adding a step. At 1/60 s a
        // frame, StepTo(0.05) takes three steps. `t` is absolute, so successive calls go on from
        // one another and an earlier time steps nothing.
        while (_elapsed + FRAME / 2 < t) {
            scene.Step(FRAME);
            _elapsed += FRAME;
        }
    }

    /// Pops the reveal and records, frame by frame, when the chest opened, the score rose and the game won.
    struct Timeline {
        // -1 stands for never happened, which tests check with a less-than-zero comparison.
        double opened = -1, paid = -1, won = -1;
        int paidAmount = 0;
    };
    Timeline Reveal(double seconds)
    {
        Timeline line;
        // Taken before Pop so that the payment shows as a difference; the first change fixes both
        // time and amount.
        const int before = ScoreValue();
        Bonus().Pop();
        for (double t = 0.0; t <= seconds; t += FRAME) {
            scene.Step(FRAME);
            _elapsed += FRAME;
            if (line.opened < 0 && Opened())
                line.opened = _elapsed;
            if (line.paid < 0 && ScoreValue() != before) {
                line.paid = _elapsed;
                line.paidAmount = ScoreValue() - before;
            }
            if (line.won < 0 && TheGame().GetState() == Game::States::Win)
                line.won = _elapsed;
        }
        return line;
    }

    Engine::GameObject* chest = nullptr;

private:
    double _elapsed = 0.0;
};

// A frame of slack either way: the waits end on the first frame at or after their time.
constexpr double SLACK = 1.5 / 60.0;

// The diamond schedule from the start of the reveal: open at 0.5 s, 10 diamonds at 1.0 s, win at
// 1.5 s. The three diamond tests share it and step 2.0 s, leaving room past the win.
void ExpectDiamondChest(ChestTest& test, const ChestTest::Timeline& line)
{
    EXPECT_NEAR(line.opened, 0.5, SLACK);
    EXPECT_NEAR(line.paid, 1.0, SLACK);
    EXPECT_EQ(line.paidAmount, 10);
    EXPECT_NEAR(line.won, 1.5, SLACK);
    EXPECT_TRUE(test.chest->GetComponentInChildren<Engine::ParticleSystem>(true)->IsPlaying());
}

TEST_F(ChestTest, DiamondChestAtTheLastLevelOpensPaysAndWinsOnTime)
{
    AtLevel(8);
    ExpectDiamondChest(*this, Reveal(2.0));
    EXPECT_EQ(Bonus().Revealed(), nullptr);
}

TEST_F(ChestTest, DiamondChestPastTheCatalogueOpensPaysAndWinsOnTime)
{
    AtLevel(12);
    ExpectDiamondChest(*this, Reveal(2.0));
}

TEST_F(ChestTest, DiamondChestWhenNoLaterLevelHasAPower)
{
    AtLevel(7);
    ExpectDiamondChest(*this, Reveal(2.0));
}

TEST_F(ChestTest, NextPowerAfterAPowerLevelShowsThePickupInFullWithoutGauge)
{
    // Slot 5, this level, and slot 6, the next, both introduce a power. Nothing lies between them
    // for a gauge to measure, so the pickup shows at once.
    AtLevel(6);
    const Timeline line = Reveal(2.3);
    EXPECT_EQ(ErrorLines(), 0) << log.TextOf(Engine::LogLevel::Error) << log.TextOf(Engine::LogLevel::Warning);
    EXPECT_NEAR(line.opened, 0.5, SLACK);
    EXPECT_NEAR(line.won, 2.0, SLACK);
    EXPECT_LT(line.paid, 0.0) << "a power chest pays no diamonds";
    ASSERT_NE(Bonus().Revealed(), nullptr);
    EXPECT_FALSE(Bonus().ShowsPercentage());
    EXPECT_EQ(Bonus().Gauge(), nullptr);
    EXPECT_EQ(FxCopies(), 1);
    // Full colour: the pickup's own material, not the dark silhouette.
    Engine::Renderer* orb = Bonus().Revealed()->GetTransform().GetChild(0)->GetGameObject().GetComponent<Engine::Renderer>();
    EXPECT_NE(orb->SharedMaterial(), Bonus().fadeMat.Shared());
}

TEST_F(ChestTest, GaugeFillsFromTwoThirdsToFullWhenTheLastPowerWasTwoLevelsBack)
{
    AtLevel(5);
    Bonus().Pop();
    StepTo(0.05);
    ASSERT_TRUE(Bonus().ShowsPercentage());
    Engine::Image* gauge = Bonus().Gauge();
    ASSERT_NE(gauge, nullptr);
    EXPECT_NEAR(gauge->GetFillAmount(), 2.0f / 3.0f, 1e-4f);
    // The silhouette: the fade material, dark and mostly see-through; the gauge takes the pickup's colour.
    Engine::Renderer* orb = Bonus().Revealed()->GetTransform().GetChild(0)->GetGameObject().GetComponent<Engine::Renderer>();
    const Engine::Color dark = orb->SharedMaterial()->GetColor();
    EXPECT_NEAR(dark.a, 0.25f, 1e-4f);
    EXPECT_NEAR(dark.r, 0.0f, 1e-4f);
    EXPECT_GT(gauge->GetColor().r, 0.5f);
    StepTo(1.45); // the fill waits D + M = 1.5 s
    EXPECT_NEAR(gauge->GetFillAmount(), 2.0f / 3.0f, 1e-4f);
    // At 2.0 s the fill is under way and must lie strictly between its ends; by 2.6 s it is
    // complete while the game still plays, and the win follows by 3.05 s.
    StepTo(2.0);
    EXPECT_GT(gauge->GetFillAmount(), 2.0f / 3.0f + 0.05f);
    EXPECT_LT(gauge->GetFillAmount(), 1.0f);
    StepTo(2.6);
    EXPECT_NEAR(gauge->GetFillAmount(), 1.0f, 1e-3f);
    EXPECT_TRUE(Bonus().Turning());
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    StepTo(3.05);
    EXPECT_EQ(TheGame().GetState(), Game::States::Win);
}

TEST_F(ChestTest, PowerThreeLevelsAheadFillsAThirdKeepsTheChestShutAndWinsAtTwoAndAHalf)
{
    // This level is slot 2 and the next power slot 5, so one of three steps is filled, from 0 to
    // 1/3.
    AtLevel(3);
    const Timeline line = Reveal(2.8);
    EXPECT_LT(line.opened, 0.0) << "the chest stays shut when the power comes later";
    EXPECT_EQ(FxCopies(), 0);
    EXPECT_NEAR(line.won, 2.5, SLACK);
    ASSERT_NE(Bonus().Gauge(), nullptr);
    EXPECT_NEAR(Bonus().LastPercentage(), 0.0f, 1e-5f);
    EXPECT_NEAR(Bonus().Gauge()->GetFillAmount(), 1.0f / 3.0f, 1e-3f);
}

TEST_F(ChestTest, RevealedPickupCannotBeTakenAndTheRunnersWinOpensTheChest)
{
    AtLevel(6);
    ASSERT_EQ(Quorvel::LevelChest::Find(), chest->GetComponent<Quorvel::Chest>());
    // Goes through the chest and not through Pop, so the clock starts at Open and the shake comes
    // before the reveal: nothing at 0.4 s, a pickup at 0.7 s.
    chest->GetComponent<Quorvel::Chest>()->Open();
    StepTo(0.4);
    EXPECT_EQ(Bonus().Revealed(), nullptr) << "the reveal waits for the shake";
    StepTo(0.7);
    Engine::GameObject* shown = Bonus().Revealed();
    ASSERT_NE(shown, nullptr);
    StepTo(0.8);
    EXPECT_EQ(shown->GetComponent<Quorvel::Bonus>(), nullptr);
    // A pickup's sprite stays visible over the silhouette.
    if (auto* sprite = shown->GetTransform().GetChild(1)->GetGameObject().GetComponent<Engine::SpriteRenderer>()) {
        EXPECT_EQ(sprite->sortingOrder, Bonus().ShowsPercentage() ? 2 : 0);
    }
    for (Engine::Collider* collider : shown->GetComponentsInChildren<Engine::Collider>())
        EXPECT_FALSE(collider->Enabled());
    // Opening again while it reveals starts nothing new.
    chest->GetComponent<Quorvel::Chest>()->Open();
    StepTo(3.0);
    EXPECT_EQ(TheGame().GetState(), Game::States::Win);
    EXPECT_EQ(ErrorLines(), 0) << log.TextOf(Engine::LogLevel::Info);
}

TEST_F(ChestTest, ARevealOutlivedByAReturnHomeSetsNoWin)
{
    AtLevel(8);
    Bonus().Pop();
    // By 0.6 s the chest has opened, but the pay at 1.0 s and the win at 1.5 s are still to come.
    // Stepping to 2.0 s passes both, so a late win would overwrite Home.
    StepTo(0.6);
    TheGame().SetState(Game::States::Home);
    StepTo(2.0);
    EXPECT_EQ(TheGame().GetState(), Game::States::Home);
}

} // namespace
} // namespace PlacedTesting
