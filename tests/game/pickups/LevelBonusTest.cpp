/*
 * Tests the level bonuses in two layers: the random draw of two offers, run without a scene, and
 * the path of a chosen bonus through a running level. In the scene tests the choice goes to the
 * manager, a bonus object appears when the game enters Playing, and its effect takes hold only
 * after a delay of simulated time. The usual order is therefore SetBonus, Play, WaitForUse and
 * then the checks, with Home ending the attempt. Two pieces of shared state need care: the
 * HideBonuses flag, which outlives a single test, and the resource root, which rests on the
 * fixtures and points at the shipped folder only while shipped content loads.
 */
#include "game/powers/AnimalRunnerFixture.h"

#include "game/pickups/BonusBehaviour.h"
#include "game/pickups/BonusCreator.h"
#include "game/pickups/BonusManager.h"
#include "game/pickups/Bonuses.h"
#include "game/pickups/Diamond.h"
#include "game/pickups/DiamondPopBonus.h"
#include "game/pickups/GhostBonus.h"
#include "game/pickups/GoldBonus.h"
#include "game/pickups/PowerBoostBonus.h"
#include "game/player/Character.h"
#include "game/powers/Power.h"

#include "engine/assets/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <set>
#include <vector>

namespace AnimalTesting {
namespace {

using Quorvel::BonusManager;
using Quorvel::Bonuses;
using Quorvel::Game;
using Kind = BonusManager::Bonus;

// The running sums of eight tens are 10, 20, 30 and so on. A draw of 10 is reached by the first
// sum and gives index 0, while 11 needs the second and gives index 1. The upper bound of each
// offer is inclusive, so the pairs 10/11 and 40/41 would catch a comparison that is off by one.
TEST(BonusDrawTest, ADrawPicksTheFirstOfferWhoseRunningSumReachesIt)
{
    const std::vector<int> even(8, 10);
    const std::vector<std::pair<int, int>> table = {{0, 0}, {10, 0}, {11, 1}, {40, 3}, {41, 4}, {79, 7}};
    for (const auto& [r, index] : table)
        EXPECT_EQ(Bonuses::SelectIndex(even, r), index) << "r = " << r;
    // The sums are 5, 5 and 10, so 6 is first reached at index 2.
    EXPECT_EQ(Bonuses::SelectIndex({5, 0, 5}, 6), 2) << "an offer without weight is passed over";
    EXPECT_EQ(Bonuses::SelectIndex({0, 10}, 0), 1) << "also by r = 0, which every running sum reaches";
    // An empty list also answers 0, which is not a valid index there, so a caller has to rule out
    // the empty list itself.
    EXPECT_EQ(Bonuses::SelectIndex({}, 3), 0);
}

// One row of the draw table. The entries of chances and allowed belong together by index, and that
// index is also the number a slot shows.
struct DrawCase {
    const char* what;
    std::vector<int> chances;
    std::vector<bool> allowed;
    std::set<int> slot0, slot1; // what each slot may show (-1: empty)
};

// Covers the draws where a simple "roll again until it differs" would never finish: one offer
// left, none left, or all the weight on a single offer. Zero weight does not exclude an offer the
// way allowed = false does. With chances {0, 30, 0}, slot 0 shows 1 and slot 1 is still filled
// with 0 or 2.
TEST(BonusDrawTest, TwoDifferentOffersNeverAnExcludedOneAndNeverAHang)
{
    const DrawCase cases[] = {
        {"all offered", std::vector<int>(8, 10), std::vector<bool>(8, true), {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"three excluded", std::vector<int>(8, 10), {true, false, true, false, true, true, false, true}, {0, 2, 4, 5, 7}, {0, 2, 4, 5, 7}},
        {"two left", {10, 10, 10, 10}, {false, true, false, true}, {1, 3}, {1, 3}},
        {"only one left", {10, 10, 10}, {false, true, false}, {1}, {-1}},
        {"nothing left", {10, 10}, {false, false}, {-1}, {-1}},
        {"one offer has all the weight", {0, 30, 0}, {true, true, true}, {1}, {0, 2}},
        {"no weight at all", {0, 0, 0}, {true, true, true}, {0}, {1, 2}},
        {"no offers", {}, {}, {-1}, {-1}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixed seed gives each case the same sequence of draws on every run with the same
        // library, so a failure can be repeated.
        std::mt19937 random(7u);
        std::set<int> seen0, seen1;
        for (int draw = 0; draw < 200; ++draw) {
            // The callback returns a number from 0 to n - 1. The distribution requires its lower
            // bound not to exceed its upper one, so Draw has to pass an n of at least 1, even for
            // the cases without weight or offers.
            const std::array<int, 2> slots = Bonuses::Draw(c.chances, c.allowed, [&random](int n) {
                return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(random));
            });
            // Two empty slots are both -1 and count as no repetition, hence the test for a
            // negative slot first.
            EXPECT_TRUE(slots[0] < 0 || slots[0] != slots[1]) << "the same offer twice";
            EXPECT_TRUE(c.slot0.count(slots[0])) << "slot 0 showed " << slots[0];
            EXPECT_TRUE(c.slot1.count(slots[1])) << "slot 1 showed " << slots[1];
            seen0.insert(slots[0]);
            seen1.insert(slots[1]);
        }
        // Comparing the whole set also catches an offer that can never be drawn, which the check
        // on each draw above cannot see. It relies on 200 draws being plenty for at most eight
        // equally weighted offers.
        EXPECT_EQ(seen0, c.slot0) << "every allowed offer comes up in slot 0 sooner or later";
    }
}

// The level bonuses on the fixture runner (which carries the charging animals): a manager, a catalogue of the
// shipped bonus objects and the launcher, made beside the scene's game.
class LevelBonusTest : public AnimalRunnerTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it provides the scene and the game used below. The
        // shipped root is then needed for as long as templates are loaded by path, up to the
        // diamond.
        AnimalRunnerTest::SetUp();
        UseShippedResources();
        Engine::GameObject* holder = Engine::GameObject::Create("Bonus");
        holder->SetActive(false); // the catalogue is filled before its creation step
        manager = holder->AddComponent<BonusManager>();
        creator = holder->AddComponent<Quorvel::BonusCreator>();
        for (const auto& [kind, path, count] : std::vector<std::tuple<Kind, const char*, int>>{
                 {Kind::Gold, "Prefabs/Bonuses/Gold", 1},
                 {Kind::DiamondPop, "Prefabs/Bonuses/DiamondPop", 1},
                 {Kind::Ghost, "Prefabs/Bonuses/Ghost", 3},
                 {Kind::PowerBoost, "Prefabs/Bonuses/PowerBoost", 1},
                 {Kind::Ram, "Prefabs/Bonuses/Ram", 1},
                 {Kind::Wolf, "Prefabs/Bonuses/Wolf", 1},
                 {Kind::Gold, "Prefabs/Bonuses/Ghost", 5}, // listed twice: the first entry counts
             })
            creator->_bonuses.push_back({kind, Engine::TemplateRef::Load(path), count});
        launcher = holder->AddComponent<Quorvel::BonusBehaviour>();
        launcher->_bonusCreator = creator;
        // Only the Ram map is set here. Wolf is in the catalogue but gets no map from this
        // fixture, and the map test relies on that difference.
        launcher->ramMap = "Maps/Map9";
        diamond = Engine::TemplateRef::Load("Prefabs/Pickups/Diamond");
        // Back to the fixtures, where the fixture runner (and so every clone of it) comes from.
        Engine::Resources::SetRoot(FIXTURES);
        // The game is given its manager before the holder is activated and the first frame runs,
        // so whatever looks for the manager during that start finds it.
        TheGame().bonusManager = manager;
        holder->SetActive(true);
        scene.Step(FRAME);
        // Done after the start-up frame so that each test begins with offers visible and an empty
        // log. ErrorLines then counts only what the test itself caused.
        Bonuses::HideBonuses = false;
        log.Clear();
    }
    void TearDown() override { Bonuses::HideBonuses = false; }

    // Collects the components of type T in the scene, leaving out objects whose destruction was
    // requested but which can still be found. Without that filter a bonus on its way out would be
    // counted as placed.
    template <class T>
    std::vector<T*> Placed()
    {
        std::vector<T*> found;
        for (T* component : Engine::Scene::FindObjectsOfType<T>(true))
            if (!component->GetGameObject().IsDestroyRequested())
                found.push_back(component);
        return found;
    }
    // Takes each live character other than the current runner for a ghost. The runner is looked up
    // anew on each call, so the result stays right after Home has replaced it, but pointers from
    // an earlier call must not be used past that point.
    std::vector<Quorvel::Character*> Ghosts()
    {
        std::vector<Quorvel::Character*> ghosts;
        for (Quorvel::Character* character : Placed<Quorvel::Character>())
            if (character != &Runner())
                ghosts.push_back(character);
        return ghosts;
    }
    void Play() { TheGame().SetState(Game::States::Playing); }
    // Ends the attempt. The extra frame lets the change of level and the requested destructions go
    // through before a test looks at the scene again.
    void Home()
    {
        TheGame().SetState(Game::States::Home);
        scene.Step(FRAME);
    }
    /// Past the catalogue's use delay.
    void WaitForUse() { scene.StepSeconds(3.6, FRAME); }

    // Puts a shipped diamond in the middle of the lane, the given distance beyond Z(). It becomes
    // a child of the current map, so the reference is good only as long as that map stays, and a
    // diamond placed before Home must not be used after it.
    Quorvel::Diamond& PlaceDiamond(float ahead)
    {
        Engine::GameObject* copy = nullptr;
        Shipped([&] { copy = diamond->Instantiate(&TheGame().map->GetTransform()); });
        copy->GetTransform().SetPosition(Engine::Vector3(0.0f, 0.0f, Z() + ahead));
        return *copy->GetComponent<Quorvel::Diamond>();
    }

    /// Shipped content finds what it refers to in the shipped folder; the fixture runner in the fixtures.
    template <class F>
    void Shipped(F&& f)
    {
        // The root goes back to the fixtures whatever it was before, so calls must not be nested:
        // the rest of the outer function would run with the wrong root.
        UseShippedResources();
        f();
        Engine::Resources::SetRoot(FIXTURES);
    }

    Engine::TemplateRef diamond;
    BonusManager* manager = nullptr;
    Quorvel::BonusCreator* creator = nullptr;
    Quorvel::BonusBehaviour* launcher = nullptr;
};

// Ghost is chosen first and Gold second, yet only Gold is launched, so the order of the kinds
// decides and not the order of the choices. The two waits, 3.3 and then 0.3 seconds, bracket the
// use delay that WaitForUse passes with its 3.6.
TEST_F(LevelBonusTest, OnlyTheLowestChosenKindIsLaunchedAndUsedAfterItsDelay)
{
    EXPECT_EQ(ErrorLines(), 0);
    manager->SetBonus(Kind::Ghost);
    manager->SetBonus(Kind::Gold);
    Play();
    ASSERT_EQ(Placed<Quorvel::GoldBonus>().size(), 1u);
    EXPECT_TRUE(Placed<Quorvel::GhostBonus>().empty());
    // The reference is used after 3.6 seconds of play, so the diamond has to lie beyond the
    // stretch the runner covers in that time.
    Quorvel::Diamond& gem = PlaceDiamond(40.0f);
    scene.StepSeconds(3.3, FRAME);
    EXPECT_FALSE(gem.IsGold()) << "not before the delay";
    scene.StepSeconds(0.3, FRAME);
    EXPECT_TRUE(gem.IsGold());
    const int before = ScoreValue();
    gem.Consume();
    EXPECT_EQ(ScoreValue(), before + 2);
    EXPECT_FALSE(Bonuses::HideBonuses);
}

TEST_F(LevelBonusTest, NothingChosenLaunchesNothing)
{
    Play();
    WaitForUse();
    EXPECT_TRUE(Placed<Quorvel::GoldBonus>().empty());
    EXPECT_TRUE(Placed<Quorvel::GhostBonus>().empty());
    EXPECT_FALSE(Bonuses::HideBonuses);
}

// The catalogue gives Ghost a count of 3. The manager's flags are cleared before the second and
// third attempt, so the repetition must come from the attempts still left and not from the flag.
TEST_F(LevelBonusTest, ABonusLastingThreeAttemptsRepeatsAndHidesTheOfferMeanwhile)
{
    manager->SetBonus(Kind::Ghost);
    // The offer stays hidden while further attempts are owed. The third attempt uses up the last
    // one, so the flag is already down during it and a new bonus can be offered afterwards.
    const bool hidden[] = {true, true, false};
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        if (attempt > 0) {
            Home();
            manager->ResetBonuses(); // the panel clears the flags on every visit
        }
        Play();
        EXPECT_EQ(Placed<Quorvel::GhostBonus>().size(), 1u);
        EXPECT_EQ(Bonuses::HideBonuses, hidden[attempt]);
    }
    Home();
    Play();
    EXPECT_TRUE(Placed<Quorvel::GhostBonus>().empty()) << "a fourth attempt has no bonus";
}

// One second of play is well short of the delay. Waiting the full delay after Home shows that a
// pending use does not carry over and reach the new runner.
TEST_F(LevelBonusTest, AnAttemptEndedBeforeTheDelayUsesNothing)
{
    manager->SetBonus(Kind::PowerBoost);
    Play();
    scene.StepSeconds(1.0, FRAME);
    Home(); // the map and the bonus object go
    WaitForUse();
    const std::vector<std::string> effects = Effects();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "Bonus"), 0) << "no bonus took hold";
    EXPECT_FLOAT_EQ(Pivot().LocalScale().x, 1.0f);
}

TEST_F(LevelBonusTest, GhostsMirrorThePowersAndTheEndOfTheMainRunner)
{
    manager->SetBonus(Kind::Ghost);
    Play();
    WaitForUse();
    const std::vector<Quorvel::Character*> ghosts = Ghosts();
    ASSERT_EQ(ghosts.size(), 2u);
    std::set<float> sides;
    for (Quorvel::Character* ghost : ghosts) {
        EXPECT_TRUE(ghost->isGhost && ghost->invincible);
        EXPECT_EQ(ghost->GetTransform().Parent(), &Pivot());
        EXPECT_NEAR(ghost->GetTransform().LocalPosition().z - Runner().GetTransform().LocalPosition().z, -1.0f, 0.3f);
        // Rounds the sideways offset to the nearest quarter, so 0.74 becomes round(2.96) / 4 =
        // 0.75. Quarters are exact in a float, which allows the plain set comparison below. Two
        // ghosts on the same side would leave only one entry.
        sides.insert(std::round((ghost->GetTransform().LocalPosition().x - Runner().GetTransform().LocalPosition().x) * 4.0f) / 4.0f);
    }
    EXPECT_EQ(sides, (std::set<float>{-0.75f, 0.75f}));
    // A ghost changed its power a moment ago: the main runner's change still reaches it at once.
    ghosts[0]->SetPower(Quorvel::PowerType::Rhino, false);
    scene.Step(FRAME);
    Runner().SetPower(Quorvel::PowerType::Taurus, true);
    for (Quorvel::Character* ghost : ghosts) {
        ASSERT_NE(ghost->CurrentPower(), nullptr);
        EXPECT_EQ(ghost->CurrentPower()->_PowerType(), Quorvel::PowerType::Taurus);
        EXPECT_TRUE(ghost->invincible);
    }
    Runner().SetLose();
    EXPECT_EQ(TheGame().GetState(), Game::States::Lose);
    Home();
    EXPECT_TRUE(Ghosts().empty()) << "the ghosts go with the runner they follow";
}

// The bot lost Map3 with ghosts at its first ice: the ghost beside the safe lane broke the ice and its fall was the
// player's loss.
TEST_F(LevelBonusTest, AGhostOnIceLeavesItWholeAndTheRunGoesOn)
{
    manager->SetBonus(Kind::Ghost);
    Play();
    WaitForUse();
    const std::vector<Quorvel::Character*> ghosts = Ghosts();
    ASSERT_EQ(ghosts.size(), 2u);
    Quorvel::Character& ghost = *ghosts[0];
    // Made certain first, since ice that holds under a ghost that is not heavy would prove little.
    ASSERT_TRUE(ghost.heavy);
    // A strip of ice 0.4 wide under the ghost's lane only (the runner runs 0.75 beside it), from just behind it.
    Engine::GameObject* ice = nullptr;
    Shipped([&] { ice = Engine::TemplateRef::Load("Prefabs/Breakables/Ice")->Instantiate(&TheGame().map->GetTransform()); });
    ASSERT_NE(ice, nullptr);
    ice->GetTransform().SetPosition(ghost.GetTransform().Position() + Engine::Vector3(0.0f, 0.0f, 1.5f));
    ice->GetTransform().SetLocalScale(Engine::Vector3(0.1f, 1.0f, 0.5f));
    scene.StepSeconds(1.0, FRAME);
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    EXPECT_GT(ghost.GetTransform().Position().y, -0.1f) << "the ghost ran on over the ice";
    // Nor does a ghost's own end end the run.
    ghost.Fall();
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    // The counterpart to the ghost's fall: the same run still ends as soon as the runner itself
    // loses.
    Runner().SetLose();
    EXPECT_EQ(TheGame().GetState(), Game::States::Lose);
}

TEST_F(LevelBonusTest, GhostsWinWithTheRunnerAtOnce)
{
    manager->SetBonus(Kind::Ghost);
    Play();
    WaitForUse();
    ASSERT_EQ(Ghosts().size(), 2u);
    Runner().SetWin();
    EXPECT_EQ(TheGame().GetState(), Game::States::Win);
}

// The runner is kept from running, so the distances change only by the test's own move. At first
// the diamonds are 14 and 16.5 units away, one on each side of the limit of 15. Moving the runner
// 2 units brings the far one to 14.5, and it bursts too.
TEST_F(LevelBonusTest, DiamondsBurstOnceWhenTheyComeWithinFifteenUnits)
{
    Quorvel::Diamond& near = PlaceDiamond(14.0f);
    Quorvel::Diamond& far = PlaceDiamond(16.5f);
    manager->SetBonus(Kind::DiamondPop);
    Runner().run = false;
    Play();
    WaitForUse();
    EXPECT_TRUE(near.IsMultiplied());
    EXPECT_FALSE(far.IsMultiplied());
    Runner().GetTransform().SetPosition(Runner().GetTransform().Position() + Engine::Vector3(0.0f, 0.0f, 2.0f));
    scene.Step(FRAME);
    scene.Step(FRAME);
    EXPECT_TRUE(far.IsMultiplied());
}

TEST_F(LevelBonusTest, ThePowerBoostGrowsTheRunnerMakesItABreakerAndEndsAtHome)
{
    manager->SetBonus(Kind::PowerBoost);
    Play();
    WaitForUse();
    EXPECT_TRUE(Runner().invincible);
    EXPECT_TRUE(Runner().breaker);
    // The flags are set as soon as the boost is used, but the scale grows over time, so it is read
    // only after a further half second.
    scene.StepSeconds(0.55, FRAME);
    EXPECT_NEAR(Pivot().LocalScale().x, Quorvel::PowerBoostBonus::BOOST_SCALE, 1e-3f);
    // A charging animal taken and over hands back its flags; the boost keeps them all the same.
    Runner().SetPower(Quorvel::PowerType::Taurus, true);
    ASSERT_NE(Runner().CurrentPower(), nullptr);
    Runner().CurrentPower()->Clear();
    scene.Step(FRAME);
    EXPECT_TRUE(Runner().invincible);
    EXPECT_TRUE(Runner().breaker);
    Home();
    EXPECT_FLOAT_EQ(Pivot().LocalScale().x, 1.0f);
}

TEST_F(LevelBonusTest, ChoosingAMapBonusSwapsTheMapAtOnceOthersLeaveItAlone)
{
    const std::string before = TheGame().map->GetGameObject().Name();
    manager->SetBonus(Kind::Gold);
    EXPECT_EQ(TheGame().map->GetGameObject().Name(), before);
    EXPECT_FALSE(TheGame().useMapBonus);
    // Choosing a map bonus loads its map within the call, and that map is in the shipped folder,
    // so the root has to be switched around SetBonus itself.
    Shipped([this] { manager->SetBonus(Kind::Ram); });
    EXPECT_EQ(TheGame().map->GetGameObject().Name(), "Map9");
    EXPECT_TRUE(TheGame().useMapBonus);
    // A map bonus without its map cannot be launched (so it is never offered), and chosen anyway keeps the level
    // map and says so.
    EXPECT_TRUE(launcher->CanLaunch(Kind::Ram));
    EXPECT_FALSE(launcher->CanLaunch(Kind::Wolf));
    EXPECT_FALSE(launcher->CanLaunch(Kind::Dragon)) << "not in the catalogue";
    // The map in place is still Map9 from the Ram choice, so "unchanged" means Map9 here. The
    // failed choice logs exactly one line.
    manager->SetBonus(Kind::Wolf);
    EXPECT_EQ(TheGame().map->GetGameObject().Name(), "Map9");
    EXPECT_EQ(ErrorLines(), 1);
}

// None and Count are values of the enum but not bonuses. Setting them must neither raise the event
// nor mark anything, and asking for None simply answers false.
TEST_F(LevelBonusTest, TheManagerRefusesWhatIsNoBonus)
{
    int raised = 0;
    const uint64_t id = manager->OnSetBonus.Subscribe(manager, [&raised](Kind) { ++raised; });
    manager->SetBonus(Kind::None);
    manager->SetBonus(Kind::Count);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(manager->GetBonus(Kind::None));
    manager->SetBonus(Kind::Gold);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(manager->GetBonus(Kind::Gold));
    manager->ResetBonuses();
    EXPECT_FALSE(manager->GetBonus(Kind::Gold));
    // The handler refers to a local variable of this test, so it has to be removed before that
    // variable goes out of scope.
    manager->OnSetBonus.Unsubscribe(id);
    EXPECT_EQ(creator->GetBonusLevelCount(Kind::Gold), 1) << "the first of two entries counts";
}

} // namespace
} // namespace AnimalTesting
