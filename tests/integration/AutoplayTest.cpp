// The shipped game played headless by the autoplay bot: the main scene with the real maps, runner, menus and
// framework, stepped at a coarse frame time with a fixed seed.
#include "game/services/FrameworkFixture.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/ui/AutoPlayer.h"

#include "engine/assets/SceneLoader.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/physics/Collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Quorvel::AutoPlayer;
using Quorvel::Game;
using Quorvel::QVBehaviour;

/// Every error line written so far, one per line.
std::string Errors(const Engine::LogCapture& log)
{
    std::string out;
    for (const Engine::LogCapture::Line& line : log.Lines())
        if (line.level == Engine::LogLevel::Error)
            out += line.text + "\n";
    return out;
}

class AutoplayTest : public ServicesTesting::ServicesTest {
protected:
    // Coarse frames keep the runs quick; at 6 units per second the runner moves 0.2 units a frame, well
    // within the depth of every obstacle, hole and the finish.
    static constexpr double FRAME = 1.0 / 30.0;
    // Real seconds one attempt may take at most: the longest map runs for 40 s, menus and ads add a few.
    static constexpr double ATTEMPT_LIMIT = 70.0;

    AutoplayTest()
    {
        Engine::Random::InitState(7);
        Engine::Screen::SetSize(1080, 2340);
    }

    /// The main scene with the saved level at `level`, and the bot on its own object.
    AutoPlayer& Start(int level, bool steer)
    {
        Store().SetInt(std::string(Quorvel::DataManager::LEVEL) + "1", level);
        std::string error;
        EXPECT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
        auto* bot = Engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
        bot->steer = steer;
        return *bot;
    }

    /// Steps until the bot has finished `count` attempts, or the time runs out.
    void PlayAttempts(AutoPlayer& bot, size_t count)
    {
        const double limit = Engine::Time::RealtimeSinceStartup() + ATTEMPT_LIMIT * static_cast<double>(count);
        while (bot.Attempts().size() < count && Engine::Time::RealtimeSinceStartup() < limit)
            scene.Step(FRAME);
        ASSERT_EQ(bot.Attempts().size(), count) << "the bot got stuck in state "
                                                << static_cast<int>(QVBehaviour::GAME->GetState());
    }
};

TEST_F(AutoplayTest, TheBotWinsEveryAuthoredMapInTurn)
{
    AutoPlayer& bot = Start(1, true);
    PlayAttempts(bot, 3);
    for (size_t i = 0; i < bot.Attempts().size(); ++i) {
        const AutoPlayer::Attempt& attempt = bot.Attempts()[i];
        SCOPED_TRACE(attempt.map);
        EXPECT_TRUE(attempt.won);
        EXPECT_EQ(attempt.level, static_cast<int>(i) + 1);
        EXPECT_EQ(attempt.map, "Map" + std::to_string(i));
        // Every map is 25 to 40 seconds of running.
        EXPECT_GE(attempt.seconds, 25.0f);
        EXPECT_LE(attempt.seconds, 41.0f);
    }
    // Three wins advanced the saved level past the last map; the next one is the first map again.
    EXPECT_EQ(QVBehaviour::DATAMANAGER->GetLevel(), 4);
    EXPECT_EQ(Errors(log), "");
}

TEST_F(AutoplayTest, TheBotSeesAnObstacleThatMovedIntoItsWay)
{
    AutoPlayer& bot = Start(1, true);
    Game& game = *QVBehaviour::GAME;
    auto runner = [] { return QVBehaviour::PLAYER->GetCurrentCharacter(); };
    auto running = [&] { return game.GetState() == Game::States::Playing; };
    for (int i = 0; i < 600 && !(running() && runner()->GetTransform().Position().z > 6.0f); ++i)
        scene.Step(FRAME);
    ASSERT_EQ(game.GetState(), Game::States::Playing);
    // By now it has chosen its side of the first block (in the middle of the track, 18 units in).
    const float side = runner()->GetTransform().Position().x;
    ASSERT_GT(std::fabs(side), 0.7f);
    Engine::GameObject* block = nullptr;
    for (Engine::Collider* collider : game.map->GetGameObject().GetComponentsInChildren<Engine::Collider>())
        if (collider->GetGameObject().CompareTag("Obstacle") && std::fabs(collider->Bounds().center.z - 18.0f) < 0.5f)
            block = &collider->GetGameObject();
    ASSERT_NE(block, nullptr);

    // The block slides over to that side.
    Engine::Vector3 moved = block->GetTransform().Position();
    moved.x = side;
    block->GetTransform().SetPosition(moved);
    while (running() && runner()->GetTransform().Position().z < 22.0f)
        scene.Step(FRAME);
    EXPECT_EQ(game.GetState(), Game::States::Playing) << "it ran into the block";
    EXPECT_GT(std::fabs(runner()->GetTransform().Position().x - side), 0.7f);
    EXPECT_TRUE(bot.Attempts().empty());
}

class UnsteeredRunTest : public AutoplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnsteeredRunTest, RunningStraightLosesTheMap)
{
    const int level = GetParam();
    AutoPlayer& bot = Start(level, false);
    PlayAttempts(bot, 1);
    const AutoPlayer::Attempt& attempt = bot.Attempts().front();
    EXPECT_EQ(attempt.map, "Map" + std::to_string(level - 1));
    EXPECT_FALSE(attempt.won);
    // Lost on the way, well before the finish.
    EXPECT_LT(attempt.seconds, 20.0f);
    EXPECT_EQ(QVBehaviour::DATAMANAGER->GetLevel(), level);
}

INSTANTIATE_TEST_SUITE_P(EachMap, UnsteeredRunTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& map) {
                             return "Map" + std::to_string(map.param - 1);
                         });

} // namespace
