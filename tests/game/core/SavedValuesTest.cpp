/*
 * Plays short sessions on top of saved integers and checks what is written back. The values go
 * into Store() before Load() and Start(), since they stand for what an earlier session left. The
 * game is then driven through its states, with scene steps between them, and both the live counter
 * and the store are read. Together the tests pin three rules: bad values are brought into range,
 * counts stop at INT_MAX, and diamonds of a lost run are saved on pause or quit.
 */
#include "GameCoreFixture.h"

#include "game/services/QVDataManager.h"

#include "engine/app/Application.h"
#include "engine/scene/Lifecycle.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace Quorvel;
using namespace GameCoreTesting;

namespace {

using States = Game::States;
using SavedValuesTest = GameCoreTest;

/// One saved value as a damaged or long-played installation may hold it, and what a launch, one attempt
/// collecting two diamonds, a win and one ad of each kind leave behind.
struct ExtremeSave {
    const char* name;
    const char* key;
    // Written under `key` before the launch. The other keys stay absent, so the remaining columns
    // show their ordinary results.
    int stored;
    // Any stored level below 1 is read as 1.
    int levelRead;
    int counterAtHome;
    // The win adds one to the level read: 1 becomes 2, while INT_MAX stays where it is.
    int savedLevel;
    // Counter at home plus the two collected. A stored -7 counts as 0, so 2 is saved rather than
    // -5.
    int savedDiamonds;
    int launches;
    int games;
    int adsShown;
};

const ExtremeSave EXTREME_SAVES[] = {
    // name                key                       stored    level    counter  LEVEL1   COINS1   launch   games    ads
    {"level 0",            "LEVEL1",                 0,        1,       0,       2,       2,       1,       1,       1},
    {"level -5",           "LEVEL1",                 -5,       1,       0,       2,       2,       1,       1,       1},
    {"highest level",      "LEVEL1",                 INT_MAX,  INT_MAX, 0,       INT_MAX, 2,       1,       1,       1},
    {"most diamonds",      "COINS1",                 INT_MAX,  1,       INT_MAX, 2,       INT_MAX, 1,       1,       1},
    {"negative diamonds",  "COINS1",                 -7,       1,       0,       2,       2,       1,       1,       1},
    {"most launches",      "QV_PLAYER_LAUNCH_COUNT", INT_MAX,  1,       0,       2,       2,       INT_MAX, 1,       1},
    {"negative launches",  "QV_PLAYER_LAUNCH_COUNT", -3,       1,       0,       2,       2,       1,       1,       1},
    {"most games",         "QV_PLAYER_GAME_COUNT",   INT_MAX,  1,       0,       2,       2,       1,       INT_MAX, 1},
    {"most interstitials", "INTERSTITIALS_NB1",      INT_MAX,  1,       0,       2,       2,       1,       1,       INT_MAX},
    {"negative rewardeds", "REWARDEDS_NB1",          -4,       1,       0,       2,       2,       1,       1,       1},
};

TEST_F(SavedValuesTest, ExtremeSavedValuesStillPlayAndNeverWrap)
{
    for (const ExtremeSave& row : EXTREME_SAVES) {
        SCOPED_TRACE(row.name);
        // Rows share one fixture, so engine, store and log are cleared before each; a value or log
        // line left by an earlier row would spoil the next.
        Engine::Application::Instance().ResetEngine();
        Store().DeleteAll();
        log.Clear();
        Store().SetInt(row.key, row.stored);

        Load();
        Start();
        EXPECT_EQ(Data().GetLevel(), row.levelRead);
        // The key is compared too, because the negative diamonds and launches rows also store less
        // than 1 and must not log about the level.
        EXPECT_EQ(log.Contains("saved level"), row.stored < 1 && std::string(row.key) == "LEVEL1");
        EXPECT_EQ(Counter().GetScore(), row.counterAtHome);
        EXPECT_NE(PlacedMap(), "") << "a map to play";
        EXPECT_FALSE(log.Contains("no map to place"));

        TheGame().SetState(States::Playing);
        scene.Step();
        EXPECT_EQ(LevelReports::started.back(), row.levelRead);
        Counter().AddScore(2);
        TheGame().SetState(States::Win);
        scene.Step();
        EXPECT_EQ(Store().GetInt("LEVEL1", 0), row.savedLevel);
        EXPECT_EQ(Store().GetInt("COINS1", 0), row.savedDiamonds);
        // The next attempt still has a map.
        TheGame().SetState(States::Home);
        scene.Step();
        EXPECT_NE(PlacedMap(), "");

        GameUtils::QVManager& framework = *QVBehaviour::QVMANAGER;
        EXPECT_EQ(Store().GetInt("QV_PLAYER_LAUNCH_COUNT", 0), row.launches);
        EXPECT_EQ(framework.GetPlayerLaunchCount(), row.launches);
        EXPECT_EQ(Store().GetInt("QV_PLAYER_GAME_COUNT", 0), row.games);
        // Both kinds are counted in every row, but only one is compared: the rewarded count for
        // its own row, interstitials elsewhere. A stored -4 counts as 0 and ends at 1.
        framework.dataManager->IncrementInterstitialsNb();
        framework.dataManager->IncrementRewardedsNb();
        const int adsShown = std::string(row.key) == "REWARDEDS_NB1" ? framework.dataManager->GetRewardedsNb()
                                                                      : framework.dataManager->GetInterstitialsNb();
        EXPECT_EQ(adsShown, row.adsShown);
    }
}

TEST_F(SavedValuesTest, TheCounterSaturatesAtBothEnds)
{
    Load();
    Start();
    Counter().SetScore(INT_MAX - 1);
    Counter().MultiplyScore(3);
    EXPECT_EQ(Counter().GetScore(), INT_MAX);
    // INT_MIN has no positive counterpart in int, so simply negating the amount would overflow.
    Counter().RemoveScore(INT_MIN);
    EXPECT_EQ(Counter().GetScore(), INT_MAX) << "removing a negative amount adds, and stops at the top";
    // INT_MAX + INT_MIN is -1, already below the floor. Removing INT_MAX as well must still leave
    // 0.
    Counter().AddScore(INT_MIN);
    Counter().RemoveScore(INT_MAX);
    EXPECT_EQ(Counter().GetScore(), 0);
}

TEST_F(SavedValuesTest, DiamondsOfALostRunSurviveAPauseAndAQuit)
{
    Store().SetInt("COINS1", 4);
    Load();
    Start();
    TheGame().SetState(States::Playing);
    Counter().AddScore(8);
    TheGame().SetState(States::Lose);
    scene.Step();
    // The -1 default sets a missing key apart from a saved zero.
    EXPECT_EQ(Store().GetInt("COINS1", -1), 4) << "a loss saves nothing by itself";

    Engine::Lifecycle::Instance().SendApplicationPause(true);
    // The 4 saved earlier plus the 8 of the lost run.
    EXPECT_EQ(Store().GetInt("COINS1", -1), 12);
    Engine::Lifecycle::Instance().SendApplicationPause(false);

    // More diamonds after the pause, then the game is closed from the lose screen.
    TheGame().SetState(States::Home);
    TheGame().SetState(States::Playing);
    Counter().AddScore(3);
    TheGame().SetState(States::Lose);
    // No scene step comes between the loss and the quit, so the save has to happen in the quit
    // itself: 12 + 3 = 15.
    Engine::Lifecycle::Instance().SendApplicationQuit();
    EXPECT_EQ(Store().GetInt("COINS1", -1), 15);

    // A second launch within one test: the counter and the data manager must both get 15 back from
    // the saved values, not from objects of the first session.
    Engine::Application::Instance().ResetEngine();
    prefs.Relaunch();
    Load();
    Start();
    EXPECT_EQ(Counter().GetScore(), 15);
    EXPECT_EQ(Data().GetGems(), 15);
}

} // namespace
