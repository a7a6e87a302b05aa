// The shipped game played headless by the autoplay bot: the main scene with the real maps, runner, menus and
// framework, stepped at a coarse frame time with a fixed seed.
#include "game/services/FrameworkFixture.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/ResourcesManager.h"
#include "game/core/Score.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/ui/AMenu.h"
#include "game/ui/AutoPlayer.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/physics/Collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Quorvel::AutoPlayer;
using Quorvel::Game;
using Quorvel::QVBehaviour;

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

    /// Steps until the runner is `z` along the track, or the attempt ends.
    void RunTo(float z)
    {
        for (int i = 0; i < 3000; ++i) {
            const Quorvel::Character* runner = QVBehaviour::PLAYER->GetCurrentCharacter();
            if (QVBehaviour::GAME->GetState() == Game::States::Playing && runner &&
                runner->GetTransform().Position().z >= z)
                return;
            scene.Step(FRAME);
        }
        FAIL() << "the runner never got to z " << z;
    }

    /// The solid collider of the placed map whose object is called `name`, the one nearest to `z`.
    static Engine::Collider* ColliderNamed(const std::string& name, float z)
    {
        Engine::Collider* found = nullptr;
        const Engine::GameObject& map = QVBehaviour::GAME->map->GetGameObject();
        for (Engine::Collider* collider : map.GetComponentsInChildren<Engine::Collider>())
            if (!collider->IsTrigger() && collider->GetGameObject().Name() == name &&
                (!found || std::fabs(collider->Bounds().center.z - z) < std::fabs(found->Bounds().center.z - z)))
                found = collider;
        return found;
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

TEST_F(AutoplayTest, TheBotWinsEveryAuthoredMapInTurnAndBanksItsDiamonds)
{
    // Every authored map is in the catalogue, so a run through the levels meets each of them once.
    const int maps = static_cast<int>(Engine::Resources::List<Engine::Template>("Maps").size());
    AutoPlayer& bot = Start(1, true);
    ASSERT_EQ(QVBehaviour::RESOURCESMANAGER->NumberMaps(), maps);
    for (int i = 0; i < maps; ++i) {
        PlayAttempts(bot, static_cast<size_t>(i) + 1);
        const AutoPlayer::Attempt& attempt = bot.Attempts().back();
        SCOPED_TRACE(attempt.map);
        EXPECT_TRUE(attempt.won);
        EXPECT_EQ(attempt.level, i + 1);
        EXPECT_EQ(attempt.map, "Map" + std::to_string(i));
        // Every map is 25 to 40 seconds of running.
        EXPECT_GE(attempt.seconds, 25.0f);
        EXPECT_LE(attempt.seconds, 41.0f);
        // Diamonds lie along the way on every map, and the win banks the count with the save data.
        EXPECT_GT(attempt.diamonds, 0);
        EXPECT_EQ(Quorvel::Score::Instance()->GetScore(), attempt.totalDiamonds);
        EXPECT_EQ(QVBehaviour::DATAMANAGER->GetGems(), attempt.totalDiamonds);
    }
    // The wins advanced the saved level past the last map; the next one is the first map again.
    EXPECT_EQ(QVBehaviour::DATAMANAGER->GetLevel(), maps + 1);
    // What the next launch finds: the store written and read back.
    const int banked = bot.Attempts().back().totalDiamonds;
    prefs.Relaunch();
    EXPECT_EQ(Store().GetInt(std::string(Quorvel::DataManager::COINS) + "1", -1), banked);
    EXPECT_EQ(QVBehaviour::DATAMANAGER->GetGems(), banked);
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(AutoplayTest, TheShoppingBotBuysTheCheapestCharacterItCanAffordAndRunsWithIt)
{
    // Enough for the cheapest character for sale, not for two.
    std::string cheapest;
    int price = 0;
    AutoPlayer& bot = Start(2, false);
    scene.Step(FRAME);
    for (const Engine::TemplateRef& character : QVBehaviour::RESOURCESMANAGER->characters) {
        const Quorvel::ResourcesManager::CharacterEntry entry = Quorvel::ResourcesManager::ReadCharacter(*character);
        if (entry.cost > 0 && (price == 0 || entry.cost < price)) {
            price = entry.cost;
            cheapest = entry.label;
        }
    }
    ASSERT_GT(price, 0);
    QVBehaviour::DATAMANAGER->SetGems(price + 10);
    bot.shop = true;
    std::vector<AutoPlayer::Purchase> bought;
    const Engine::Connection listening =
        bot.onPurchase.Subscribe([&](const AutoPlayer::Purchase& purchase) { bought.push_back(purchase); });

    PlayAttempts(bot, 1);
    ASSERT_EQ(bought.size(), 1u) << "one purchase a visit";
    EXPECT_EQ(bought[0].label, cheapest);
    EXPECT_EQ(bought[0].cost, price);
    EXPECT_EQ(bought[0].diamondsLeft, 10);
    EXPECT_EQ(QVBehaviour::DATAMANAGER->GetCharacter(), cheapest) << "and it ran with it";
    EXPECT_FALSE(QVBehaviour::GAME->menuSkins->GetGameObject().ActiveInHierarchy()) << "the shop was left";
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

TEST_F(AutoplayTest, TheBotLearnsHowLongEachMovingObstacleTakesToRepeat)
{
    // Map3 shows each kind on its own; 15 s after it appears the bot has watched them all go round.
    const AutoPlayer& bot = Start(4, true);
    RunTo(84.0f);
    ASSERT_EQ(QVBehaviour::GAME->map->GetGameObject().Name(), "Map3");
    // The slowest kinds repeat through routines whose waits may each end a frame late.
    struct Case {
        const char* collider;
        float z;
        float period;
        float late;
    };
    const Case cases[] = {
        {"SlidingBar", 52.0f, 4.0f, 2.0f * FRAME},
        {"Head", 74.0f, 2.4f, 0.0f},        // the hammer swinging along the track
        {"Crusher", 96.0f, 5.5f, 4.0f * FRAME},
        {"SlidingBar", 108.0f, 4.0f, 2.0f * FRAME},
        {"Blade", 118.0f, 1.5f, 0.0f},      // a paddle looks the same after half a turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.collider) + " at z " + std::to_string(c.z));
        Engine::Collider* collider = ColliderNamed(c.collider, c.z);
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(AutoPlayer::IsMoving(*collider));
        EXPECT_GE(bot.PeriodOf(*collider), c.period - 1.01f * FRAME);
        EXPECT_LE(bot.PeriodOf(*collider), c.period + c.late + 1.01f * FRAME);
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(AutoplayTest, IceIsAHazardOnlyForAHeavyRunnerAndMovingObstaclesAreLeftToThePrediction)
{
    Start(4, true);
    RunTo(1.0f);
    const uint32_t ground = QVBehaviour::PLAYER->GetCurrentCharacter()->mask;
    // Map3: an ice lane covers x -0.2 to 1.8 from z 34 to 46; a sliding bar stands at x 0, z 52.
    ASSERT_NE(ColliderNamed("IceLane", 40.0f), nullptr);
    EXPECT_FALSE(AutoPlayer::IsClear(0.5f, 40.0f, ground));
    EXPECT_FALSE(AutoPlayer::IsClear(-0.5f, 40.0f, ground)); // beside it, but within the runner's reach
    EXPECT_TRUE(AutoPlayer::IsClear(-1.0f, 40.0f, ground));
    EXPECT_TRUE(AutoPlayer::IsClear(0.5f, 40.0f, ground, false));
    Engine::Collider* bar = ColliderNamed("SlidingBar", 52.0f);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(AutoPlayer::IsClear(bar->Bounds().center.x, 52.0f, ground));
    // A standing obstacle is still one.
    Engine::Collider* block = ColliderNamed("Block", 14.0f);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(AutoPlayer::IsMoving(*block));
    EXPECT_FALSE(AutoPlayer::IsClear(0.0f, 14.0f, ground));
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

INSTANTIATE_TEST_SUITE_P(EachMap, UnsteeredRunTest, ::testing::Values(1, 2, 3, 4, 5, 6),
                         [](const ::testing::TestParamInfo<int>& map) {
                             return "Map" + std::to_string(map.param - 1);
                         });

} // namespace
