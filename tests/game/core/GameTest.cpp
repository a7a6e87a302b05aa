/*
 * Drives the loaded level through its states and checks what each transition does and in which
 * order. LoadAndWatch subscribes before Start, so the very first transition is recorded too; Go
 * then changes the state and steps one frame. State events, menu calls, resets and level reports
 * share one journal, so a whole transition is compared as one list. In "state(n)" the number is
 * the enum value: 1 is Home, 2 Playing, 3 Lose and 4 Win. The stored level and diamonds, the
 * placed map and the catalogue's mapLast show what an attempt leaves behind.
 */
#include "GameCoreFixture.h"

#include "game/core/WorldBending.h"

#include "engine/base/Random.h"
#include "engine/render/WorldBendingController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quorvel;
using namespace GameCoreTesting;

namespace {

using States = Game::States;

class GameTest : public GameCoreTest {
protected:
    /// Loads the level and journals every state event and reset from the first transition on.
    void LoadAndWatch()
    {
        Load();
        _stateConnection = TheGame().onStateChange.Subscribe(
            [](States state) { Journal().push_back("state(" + std::to_string(static_cast<int>(state)) + ")"); });
        _resetConnection = TheGame().OnReset.Subscribe([this] {
            ++resets;
            // The map's name is read inside the event, so "reset(Map0)" also proves that the new
            // map is already in place when OnReset is raised.
            Journal().push_back("reset(" + PlacedMap() + ")");
        });
    }
    /// Steps one frame, so that destroyed map instances are gone.
    void Go(States state)
    {
        TheGame().SetState(state);
        scene.Step();
    }

    // Counts from LoadAndWatch on, so the reset caused by Start is the first one.
    int resets = 0;

private:
    Engine::Connection _stateConnection;
    Engine::Connection _resetConnection;
};

// The order in which a transition hides the menus. Menus that are not showing are hidden too, so
// the full list is expected even at the first transition.
const std::vector<std::string> HIDE_ALL = {"home.Hide", "game.Hide", "lose.Hide", "skins.Hide", "win.Hide"};

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST_F(GameTest, StartLoadsTheSavedDiamondsAndBuildsTheFirstLevel)
{
    Store().SetInt("COINS1", 42);
    LoadAndWatch();
    EXPECT_EQ(TheGame().GetState(), States::None);
    EXPECT_EQ(Counter().GetScore(), 10) << "the start value until the game starts";

    Start();
    EXPECT_EQ(TheGame().GetState(), States::Home);
    EXPECT_EQ(Counter().GetScore(), 42);
    // The event first, then the actions: hide every menu, show home, rebuild, prepare the home screen.
    EXPECT_EQ(Journal(), Concat({{"state(1)"}, HIDE_ALL, {"home.Display", "reset(Map0)", "home.Init"}}));
    EXPECT_TRUE(Visible("Home"));
    EXPECT_FALSE(Visible("InGame"));
    ASSERT_TRUE(TheGame().map);
    EXPECT_EQ(TheGame().map->GetTransform().Parent(), &TheGame().GetTransform());
    // Reaching the home screen reports no start; that comes with Playing.
    EXPECT_TRUE(LevelReports::started.empty());
}

TEST_F(GameTest, HomeWhileHomeRaisesNothingAndKeepsTheLevel)
{
    LoadAndWatch();
    Start();
    const Engine::Ref<Map> placed = TheGame().map;
    Journal().clear();

    Go(States::Home);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(resets, 1);
    // A Ref reads unset once its object is gone, so this shows that the old instance outlived the
    // stepped frame.
    EXPECT_TRUE(placed);
    EXPECT_EQ(TheGame().map, placed);
}

TEST_F(GameTest, WithoutASkinShopTheOtherMenusAreStillHidden)
{
    LoadAndWatch();
    // Cleared after loading but before Start, so the first transition already meets the unset menu
    // and has to skip it without disturbing the order of the others.
    TheGame().menuSkins = nullptr;
    Start();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"state(1)", "home.Hide", "game.Hide", "lose.Hide", "win.Hide",
                                                   "home.Display", "reset(Map0)", "home.Init"}));
}

TEST_F(GameTest, LeavingALevelReportsNoResult)
{
    LoadAndWatch();
    Start();
    Go(States::Playing);
    Go(States::Home);
    EXPECT_EQ(PlacedMap(), "Map0");
    EXPECT_TRUE(LevelReports::finished.empty());
    // The framework still holds the first start, so the next one is not reported again.
    Go(States::Playing);
    EXPECT_EQ(LevelReports::started, (std::vector<int>{1}));
    // Going home in the middle of an attempt is not a win, so the level is not stored.
    EXPECT_FALSE(Store().HasKey("LEVEL1"));
}

TEST_F(GameTest, OneAttemptAfterAnotherReportsShowsMenusAndPicksMaps)
{
    LoadAndWatch();
    Start();

    Journal().clear();
    Go(States::Playing);
    // The start is reported with the default level 1, and before any menu changes.
    EXPECT_EQ(Journal(), Concat({{"state(2)", "started(1)"}, HIDE_ALL, {"game.Display"}}));
    EXPECT_TRUE(Visible("InGame"));
    EXPECT_FALSE(Visible("Home"));

    // Diamonds of a lost attempt stay in the counter; the loss saves nothing.
    Counter().AddScore(5);
    Journal().clear();
    Go(States::Lose);
    EXPECT_EQ(Journal(), Concat({{"state(3)", "finished(loss)"}, HIDE_ALL, {"lose.Display"}}));
    EXPECT_FALSE(Store().HasKey("LEVEL1"));
    EXPECT_FALSE(Store().HasKey("COINS1"));

    // Retry: the same map again, as a new instance.
    const Engine::Ref<Map> lost = TheGame().map;
    Go(States::Home);
    EXPECT_EQ(PlacedMap(), "Map0");
    // The retry removed the old instance, so its reference reads unset although the new map has
    // the same name.
    EXPECT_FALSE(lost);
    EXPECT_EQ(Counter().GetScore(), 5);

    Go(States::Playing);
    Counter().AddScore(3);
    Journal().clear();
    Go(States::Win);
    EXPECT_EQ(Journal(), Concat({{"state(4)", "finished(win)"}, HIDE_ALL, {"win.Display"}}));
    EXPECT_EQ(Store().GetInt("LEVEL1", 0), 2);
    // The counter started at 0, kept 5 from the lost attempt and gained 3 in this one. The win
    // saves the whole counter, 8, not just the diamonds of the winning attempt.
    EXPECT_EQ(Store().GetInt("COINS1", -1), 8);
    // While mapLast is set, the next reset places that map again, as the retry above did. The win
    // clears it, so the following reset picks by level: level 2 gives Map1.
    EXPECT_FALSE(Catalogue().mapLast);

    Go(States::Home);
    EXPECT_EQ(PlacedMap(), "Map1");
    // One reset each for the start, the retry and the return home after the win.
    EXPECT_EQ(resets, 3);

    // Both results go to the framework with a score of 0.
    const std::vector<std::pair<bool, float>> finished = {{false, 0.0f}, {true, 0.0f}};
    EXPECT_EQ(LevelReports::finished, finished);
    // Both attempts were at level 1. The finish between them is what lets the second start be
    // reported.
    EXPECT_EQ(LevelReports::started, (std::vector<int>{1, 1}));
}

TEST_F(GameTest, AListenerThatChangesTheStateRunsANestedTransitionFirst)
{
    LoadAndWatch();
    Engine::Connection bounce = TheGame().onStateChange.Subscribe([this](States state) {
        // The nested transition raises this event as well; the condition keeps the listener from
        // answering its own change.
        if (state == States::Home)
            TheGame().SetState(States::Playing);
    });
    Start();
    // Home's event, then the whole Playing transition, then Home's own actions.
    EXPECT_EQ(Journal(), Concat({{"state(1)", "state(2)", "started(1)"}, HIDE_ALL, {"game.Display"}, HIDE_ALL,
                                 {"home.Display", "reset(Map0)", "home.Init"}}));
    // The outer transition does not set the state again after its event, so Playing stays. Its
    // menu actions do run last, which is why the home menu is the one left showing.
    EXPECT_EQ(TheGame().GetState(), States::Playing);
    EXPECT_TRUE(Visible("Home"));
}

TEST_F(GameTest, AWinOnABonusMapKeepsTheLevelAndStillSavesTheDiamonds)
{
    LoadAndWatch();
    Start();
    Go(States::Playing);
    const Engine::Ref<Map> regular = TheGame().map;

    TheGame().SetBonusMap(Engine::TemplateRef::Load("BonusMaps/Dragon"));
    EXPECT_TRUE(TheGame().useMapBonus);
    EXPECT_EQ(PlacedMap(), "DragonMap");
    EXPECT_EQ(resets, 1) << "the attempt keeps its character";
    EXPECT_TRUE(regular) << "removed at the end of the frame";
    scene.Step();
    EXPECT_FALSE(regular);

    Counter().AddScore(4);
    Go(States::Win);
    EXPECT_FALSE(TheGame().useMapBonus);
    // The win on the bonus map skips the level step, so the key is still missing, while the
    // diamonds, the report and the clearing of mapLast go on as after a regular win.
    EXPECT_FALSE(Store().HasKey("LEVEL1"));
    EXPECT_EQ(Store().GetInt("COINS1", -1), 4);
    EXPECT_FALSE(Catalogue().mapLast);
    EXPECT_EQ(LevelReports::finished.size(), 1u);
}

TEST_F(GameTest, AfterALossOnABonusMapTheNextWinStillKeepsTheLevel)
{
    LoadAndWatch();
    Start();
    Go(States::Playing);
    TheGame().SetBonusMap(Engine::TemplateRef::Load("BonusMaps/Dragon"));
    Go(States::Lose);
    // A loss leaves the flag set, and going home does not clear it either; the next win does.
    EXPECT_TRUE(TheGame().useMapBonus);

    // The rebuilt level is the catalogue's last map, not the bonus map.
    Go(States::Home);
    EXPECT_EQ(PlacedMap(), "Map0");
    Go(States::Playing);
    Go(States::Win);
    // This win was on Map0, yet the flag left by the bonus map still holds the level at 1. The win
    // uses the flag up, so the one after it moves to level 2.
    EXPECT_FALSE(TheGame().useMapBonus);
    EXPECT_EQ(Data().GetLevel(), 1);

    Go(States::Home);
    Go(States::Playing);
    Go(States::Win);
    EXPECT_EQ(Data().GetLevel(), 2);
}

TEST_F(GameTest, PastTheLastMapALossReplaysTheDrawnMapAndAWinDrawsAgain)
{
    Store().SetInt("LEVEL1", 22);
    LoadAndWatch();
    constexpr uint64_t SEED = 4242;
    // Seeded after loading, so draws made while loading cannot shift the sequence. The separate
    // generator with the same seed then repeats the game's draws one by one.
    Engine::Random::InitState(SEED);
    // Each reset draws the curvature first, then (when the catalogue has no last map) the map slot.
    Engine::RandomGenerator expected(SEED);
    // The value is dropped; the call only moves the expected sequence past the draw that the reset
    // makes for the curvature.
    auto drawCurvature = [&] { expected.Range(0.0f, WorldBending::SIZE_RANGE); };
    auto drawMap = [&] { return "Map" + std::to_string(expected.Range(2, 20)); };

    Start();
    drawCurvature();
    const std::string first = drawMap();
    EXPECT_EQ(PlacedMap(), first);

    Go(States::Playing);
    Go(States::Lose);
    Go(States::Home);
    // After a loss the catalogue still has its last map, so this reset draws the curvature alone.
    // Calling drawMap() here would put the expected sequence one draw ahead of the game.
    drawCurvature();
    EXPECT_EQ(PlacedMap(), first);

    Go(States::Playing);
    Go(States::Win);
    Go(States::Home);
    drawCurvature();
    // The win cleared the last map, so this reset takes both draws, and in the same order as the
    // first one.
    EXPECT_EQ(PlacedMap(), drawMap());
    EXPECT_EQ(Data().GetLevel(), 23);
}

// The map after a win is read and checked while the attempt runs, in a frame of its own a moment after the
// start, so the home screen after the win only builds it.
TEST_F(GameTest, TheNextMapIsLoadedDuringTheAttempt)
{
    Store().SetInt("LEVEL1", 3);
    LoadAndWatch();
    Start();
    // Levels count from 1 and map slots from 0: level 3 plays slot 2, and the map to load ahead is
    // slot 3.
    EXPECT_EQ(PlacedMap(), "Map2");
    // A copy, so it keeps the list as it was before the attempt and can be compared with later
    // states.
    std::vector<Engine::TemplateRef> expected = Catalogue().Maps();
    ASSERT_GT(expected.size(), 3u);
    EXPECT_FALSE(expected[3]);
    Go(States::Playing);
    scene.StepSeconds(Quorvel::ResourcesManager::PRELOAD_DELAY * 0.5);
    EXPECT_EQ(Catalogue().Maps(), expected) << "loaded at the start of the attempt";

    scene.StepSeconds(Quorvel::ResourcesManager::PRELOAD_DELAY);
    // The attempt must still be running, or the map could have been loaded by a later transition
    // instead of ahead of time.
    ASSERT_EQ(TheGame().GetState(), States::Playing);
    expected[3] = Engine::TemplateRef::Load("Maps/Map3");
    ASSERT_TRUE(expected[3]);
    EXPECT_EQ(Catalogue().Maps(), expected);

    Go(States::Win);
    Go(States::Home);
    EXPECT_EQ(PlacedMap(), "Map3");
    EXPECT_EQ(Catalogue().mapLast, expected[3]);
}

// Past the authored maps the next one is drawn at its reset: nothing is loaded ahead.
TEST_F(GameTest, PastTheLastMapNothingIsLoadedAhead)
{
    Store().SetInt("LEVEL1", 22);
    LoadAndWatch();
    Start();
    const std::vector<Engine::TemplateRef> before = Catalogue().Maps();
    Go(States::Playing);
    // The same total wait after which the test above finds its next map loaded, so an unchanged
    // list is not just a matter of looking too early.
    scene.StepSeconds(Quorvel::ResourcesManager::PRELOAD_DELAY * 1.5);
    ASSERT_EQ(TheGame().GetState(), States::Playing);
    EXPECT_EQ(Catalogue().Maps(), before);
}

TEST_F(GameTest, EveryResetCurvesTheWorldToTheOtherSide)
{
    LoadAndWatch();
    // Read before Start, because each reset flips the sign. It is taken from the game instead of
    // being assumed, and the three resets must then give the sides s, -s, s.
    const float firstSign = WorldBending::Inverter();
    Start();
    Engine::WorldBendingController& controller = *TheGame().bending->controller;
    std::vector<float> sizes = {controller.curvatureSize};
    Go(States::Playing);
    Go(States::Lose);
    Go(States::Home); // a retry flips the side like any other reset
    sizes.push_back(controller.curvatureSize);
    TheGame().Reset();
    sizes.push_back(controller.curvatureSize);

    for (size_t i = 0; i < sizes.size(); ++i) {
        const float sign = (i % 2 == 0) ? firstSign : -firstSign;
        // The product is positive only when the size has the expected sign, so one comparison
        // serves both sides.
        EXPECT_GT(sizes[i] * sign, 0.0f) << "reset " << i;
        EXPECT_GE(std::abs(sizes[i]), WorldBending::SIZE_MINI) << "reset " << i;
        EXPECT_LE(std::abs(sizes[i]), WorldBending::SIZE_MINI + WorldBending::SIZE_RANGE) << "reset " << i;
    }
    EXPECT_FLOAT_EQ(controller.curvatureOffset, WorldBending::OFFSET);
}

TEST_F(GameTest, FixedSwitchesAndSampleSwitches)
{
    // Has to come before Load(), which builds the framework.
    JoinSample("better_obstacle");
    Load();
    Game& game = TheGame();
    EXPECT_TRUE(game.AB_BetterObstacle());
    EXPECT_FALSE(game.AB_Bonuses());
    EXPECT_FALSE(game.AB_Prevision());
    EXPECT_FALSE(game.AB_CustomMapsOrder());
    EXPECT_FALSE(game.AB_End());
    EXPECT_FALSE(game.AB_Upgrades());
    EXPECT_FALSE(game.AB_Move());
    EXPECT_FALSE(game.AB_Turn());
    EXPECT_FALSE(game.AB_Time());
    // These two read true although the installation is in another group, so they do not depend on
    // the sample.
    EXPECT_TRUE(game.AB_BetterStart());
    EXPECT_TRUE(game.AB_WorldBending());
}

TEST_F(GameTest, MapSectionsAndObstacleSetsSettleWhenTheMapStarts)
{
    struct Case {
        const char* sample;
        bool obstaclesActive;
        bool alternativeActive;
    };
    for (const Case& c : {Case{"", true, false}, Case{"better_obstacle", false, true}}) {
        SCOPED_TRACE(c.sample);
        // Both cases run in one fixture object, so the engine and the store are reset by hand.
        // Otherwise the second case would start with what the first one left.
        Engine::Application::Instance().ResetEngine();
        Store().DeleteAll();
        if (*c.sample)
            JoinSample(c.sample);
        Load();
        // The map is placed by this first frame; before it there is no map to look into.
        Start();
        Engine::Transform& map = TheGame().map->GetTransform();
        // The two obstacle sets exclude each other: each case leaves one active and hides the
        // other.
        EXPECT_EQ(map.Find("Obstacles")->GetGameObject().ActiveSelf(), c.obstaclesActive);
        EXPECT_EQ(map.Find("ObstaclesAB")->GetGameObject().ActiveSelf(), c.alternativeActive);
        // With the level-end variant off, every end section hides, end marker or not.
        EXPECT_FALSE(map.Find("EndSection")->GetGameObject().ActiveSelf());
        EXPECT_FALSE(map.Find("Section")->GetGameObject().ActiveSelf());
    }
}

} // namespace
