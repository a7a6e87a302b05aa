/*
 * Checks how a player is put into an A/B group, how that group is kept in the preferences store
 * and how later questions about it are answered. The tests build a framework from a configuration,
 * often after planting a value under QV_PLAYER_SAMPLE, and then question the manager that comes
 * back. The first question reads the stored group or draws one, and the answer then holds for the
 * rest of the run. A planted value must therefore be in place before that question, and a test
 * that needs a second run resets the engine before it builds again.
 */
#include "game/services/FrameworkFixture.h"

#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <map>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFramework;
using ServicesTesting::ServicesTest;

namespace {

// With percentMax the control and the two tests share the draws equally, although percent stays 0.
// Otherwise each of the three takes percent of them: 0.2 covers draws up to 0.6 and leaves the
// rest without a group.
std::shared_ptr<QVConfig> TwoTests(bool percentMax, float percent = 0.0f)
{
    auto config = std::make_shared<QVConfig>();
    config->ABVersion = 3;
    config->ABSamples = {"bonuses", "custom_maps_order"};
    config->ABPercentMax = percentMax;
    config->ABPercent = percent;
    return config;
}

class ABTestingManagerTest : public ServicesTest {
protected:
    // Tests that reset the engine call this again and take the new manager rather than keep the
    // earlier reference.
    ABTestingManager& Build(std::shared_ptr<QVConfig> config)
    {
        QVManager* manager = BuildFramework(std::move(config));
        EXPECT_NE(manager, nullptr);
        return *manager->abTestingManager;
    }
};

TEST_F(ABTestingManagerTest, GroupsAreTheControlThenEachTestWithTheVersionInFront)
{
    ABTestingManager& ab = Build(TwoTests(true));
    EXPECT_EQ(ab.GetGroups(), (std::vector<std::string>{"3-control", "3-bonuses", "3-custom_maps_order"}));
    EXPECT_FLOAT_EQ(ab.GetShare(), 1.0f / 3.0f);
    // Blanks, tabs and line ends around the name are dropped before the version goes in front.
    EXPECT_EQ(ABTestingManager::GroupName(3, " \tbonuses \n"), "3-bonuses");
}

struct DrawCase {
    bool percentMax;
    float percent;
    float r;
    const char* group;
};

TEST_F(ABTestingManagerTest, ADrawFallsIntoTheFirstGroupWhoseBoundaryItIsBelow)
{
    // Boundaries add up group by group: equal shares end at 1/3, 2/3 and 1, shares of 0.2 at 0.2,
    // 0.4 and 0.6. A draw of 0.5 is past 0.4 but below 0.6, so it lands in the third group.
    const float third = 1.0f / 3.0f;
    const DrawCase cases[] = {
        {true, 0.0f, 0.0f, "3-control"},
        {true, 0.0f, third - 1e-6f, "3-control"},
        {true, 0.0f, third, "3-bonuses"}, // exactly on a boundary: the next group
        {true, 0.0f, 0.9f, "3-custom_maps_order"},
        {false, 0.2f, 0.1f, "3-control"},
        {false, 0.2f, 0.2f, "3-bonuses"},
        {false, 0.2f, 0.5f, "3-custom_maps_order"},
        {false, 0.2f, 0.7f, ""}, // the 40 % beyond the three shares have no group
        {false, 0.2f, 1.0f, ""},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(std::string("r = ") + std::to_string(c.r) + (c.percentMax ? " equal shares" : " 0.2 each"));
        // Each case has its own shares, so the framework of the case before must go first.
        Engine::Application::Instance().ResetEngine();
        EXPECT_EQ(Build(TwoTests(c.percentMax, c.percent)).GroupForDraw(c.r), c.group);
    }
}

TEST_F(ABTestingManagerTest, EqualSharesSplitInstallationsIntoThirds)
{
    ABTestingManager& ab = Build(TwoTests(true));
    // The fixed seed makes the counts repeatable. About 10000 draws are due to each group, and the
    // tolerance of 0.02 allows 600 either way.
    Engine::RandomGenerator draws(7);
    std::map<std::string, int> counts;
    const int installs = 30000;
    for (int i = 0; i < installs; ++i)
        ++counts[ab.GroupForDraw(draws.Value())];
    for (const char* group : {"3-control", "3-bonuses", "3-custom_maps_order"})
        EXPECT_NEAR(counts[group] / double(installs), 1.0 / 3.0, 0.02) << group;
    EXPECT_LE(counts[""], 5); // only a draw of exactly 1 has no group
}

TEST_F(ABTestingManagerTest, TheGroupIsDrawnOnceStoredAndKeptOnLaterRuns)
{
    Engine::Random::InitState(2024);
    ABTestingManager& ab = Build(TwoTests(true));
    EXPECT_FALSE(Store().HasKey(ABTestingManager::PLAYER_SAMPLE)); // nothing is drawn before the first question
    const std::string group = ab.GetPlayerSample();
    ASSERT_TRUE(Store().HasKey("QV_PLAYER_SAMPLE")); // plain name, no version suffix
    EXPECT_EQ(Store().GetString("QV_PLAYER_SAMPLE", "?"), group);
    EXPECT_NE(group, "");

    // The same seed on a fresh installation draws the same group.
    Engine::Application::Instance().ResetEngine();
    // With the old value still stored the group would be read back, and the seed would prove
    // nothing.
    Store().DeleteAll();
    Engine::Random::InitState(2024);
    EXPECT_EQ(Build(TwoTests(true)).GetPlayerSample(), group);

    // Later runs read it back and never draw again, whatever the generator says.
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        Engine::Application::Instance().ResetEngine();
        prefs.Relaunch();
        Engine::Random::InitState(seed);
        ABTestingManager& again = Build(TwoTests(true));
        EXPECT_EQ(again.GetPlayerSample(), group);
        // Dropping the first two characters turns "3-bonuses" into "bonuses", the key a caller
        // asks with. This relies on a version of one digit.
        EXPECT_EQ(again.IsPlayerSample(group.substr(2)), true);
    }
}

TEST_F(ABTestingManagerTest, OnlyTheMatchingTestKeyAnswersTrue)
{
    Store().SetString("QV_PLAYER_SAMPLE", "3-bonuses");
    ABTestingManager& ab = Build(TwoTests(true));
    EXPECT_TRUE(ab.IsPlayerSample("bonuses"));
    EXPECT_TRUE(ab.IsPlayerSample(" bonuses ")); // blanks around a key do not count
    EXPECT_FALSE(ab.IsPlayerSample("custom_maps_order"));
    EXPECT_FALSE(ab.IsPlayerSample("control_missing"));
    EXPECT_FALSE(ab.IsPlayerSample("Bonuses"));
    // This question is content with a part of the name, where IsPlayerSample wants all of it.
    EXPECT_TRUE(ab.IsPlayerSampleContaine("bonus"));
    EXPECT_TRUE(ABTestingManager::ABSamplesContain({"a", "bonuses"}, "bonuses"));
    // The list entries are compared as they stand, without the trimming that IsPlayerSample gives
    // its key.
    EXPECT_FALSE(ABTestingManager::ABSamplesContain({"a", " bonuses"}, "bonuses"));
}

TEST_F(ABTestingManagerTest, AGroupOfAnOlderVersionMatchesNoTestAndIsNotRedrawn)
{
    // The configuration is at version 3, so the same test name under version 2 is a different
    // group.
    Store().SetString("QV_PLAYER_SAMPLE", "2-bonuses");
    ABTestingManager& ab = Build(TwoTests(true));
    EXPECT_FALSE(ab.IsPlayerSample("bonuses"));
    EXPECT_FALSE(ab.IsPlayerSampleContaine("bonuses"));
    EXPECT_EQ(Store().GetString("QV_PLAYER_SAMPLE", ""), "2-bonuses");
}

TEST_F(ABTestingManagerTest, AnswersStayTheSameForTheWholeRun)
{
    Store().SetString("QV_PLAYER_SAMPLE", "3-bonuses");
    ABTestingManager& ab = Build(TwoTests(true));
    EXPECT_TRUE(ab.IsPlayerSample("bonuses"));
    // Changing the store after the first question shows that the answer comes from memory.
    Store().SetString("QV_PLAYER_SAMPLE", "3-custom_maps_order");
    EXPECT_TRUE(ab.IsPlayerSample("bonuses"));
    EXPECT_FALSE(ab.IsPlayerSample("custom_maps_order"));
    EXPECT_EQ(ab.GetPlayerSample(), "3-bonuses");
}

TEST_F(ABTestingManagerTest, WithoutTestsEveryPlayerGetsTheEmptyGroup)
{
    ABTestingManager& ab = Build(std::make_shared<QVConfig>());
    EXPECT_EQ(ab.GetPlayerSample(), "");
    // The key is written even when there is no group to give, so the player counts as already
    // drawn.
    EXPECT_TRUE(Store().HasKey("QV_PLAYER_SAMPLE"));
    EXPECT_FALSE(ab.IsPlayerSample("bonuses"));
    EXPECT_FALSE(ab.IsPlayerSample("control"));
}

TEST_F(ABTestingManagerTest, AForcedGroupAppliesOnlyToDevelopmentBuildsAndIsNotStored)
{
    Store().SetString("QV_PLAYER_SAMPLE", "3-control");
    auto config = TwoTests(true);
    config->ABForcedSample = "custom_maps_order";
    // Without developmentBuild the forced name is ignored and the stored control group decides.
    EXPECT_FALSE(Build(config).IsPlayerSample("custom_maps_order"));

    Engine::Application::Instance().ResetEngine();
    config = TwoTests(true);
    config->ABForcedSample = "custom_maps_order";
    config->developmentBuild = true;
    EXPECT_TRUE(Build(config).IsPlayerSample("custom_maps_order"));
    // Forcing a group leaves the player's real one in place for later runs.
    EXPECT_EQ(Store().GetString("QV_PLAYER_SAMPLE", ""), "3-control");
}

TEST_F(ABTestingManagerTest, TheStartStepLogsTheGroup)
{
    Store().SetString("QV_PLAYER_SAMPLE", "3-bonuses");
    Build(TwoTests(true));
    // Building alone logs nothing; the line comes with the first scene step, and only once.
    EXPECT_FALSE(log.Contains("[AB Testing] : "));
    scene.Step();
    EXPECT_EQ(log.Count("[AB Testing] : 3-bonuses"), 1);
}

} // namespace
