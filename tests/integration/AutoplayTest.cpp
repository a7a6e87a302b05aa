// The shipped game played headless by the autoplay bot: the main scene with the real maps, runner, menus and
// framework, stepped at a coarse frame time with a fixed seed.
#include "game/services/FrameworkFixture.h"

#include "game/autoplay/AutoPlayer.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/ResourcesManager.h"
#include "game/core/Score.h"
#include "game/pickups/Bonus.h"
#include "game/pickups/BonusManager.h"
#include "game/services/QVConfig.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/ui/AMenu.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/base/Random.h"
#include "engine/base/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/physics/Collider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Quorvel::AutoPlayer;
using Quorvel::Game;
using Quorvel::QVBehaviour;

class AutoplayTest : public ServicesTesting::ServicesTest {
protected:
    // The game's own frame: a charging rhino covers up to 21 units a second, 0.35 a frame, still within the
    // depth of every obstacle, hole and the finish.
    static constexpr double FRAME = 1.0 / 60.0;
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

    /// The main scene at the level that plays `Maps/Map<index>`. A map above the run of maps the levels count
    /// (numbered ahead of one still to come) is put in place of the first level's at home, before the play.
    AutoPlayer& StartOnMap(int index, bool steer)
    {
        AutoPlayer& bot = Start(index + 1, steer);
        scene.Step(FRAME);
        if (index < QVBehaviour::RESOURCESMANAGER->NumberMaps())
            return bot;
        Game& game = *QVBehaviour::GAME;
        EXPECT_EQ(game.GetState(), Game::States::Home);
        if (game.map)
            Engine::Object::DestroyImmediate(&game.map->GetGameObject());
        const Engine::TemplateRef map = Engine::TemplateRef::Load(Quorvel::ResourcesManager::MAPS_PATH + std::to_string(index));
        EXPECT_TRUE(map);
        game.map = map->Instantiate(&game.GetTransform())->GetComponent<Quorvel::Map>();
        return bot;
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

    /// A copy of a shipped template below `parent`, at `position` and `scale`.
    static Engine::GameObject& Put(const std::string& path, Engine::Transform& parent, const Engine::Vector3& position,
                                   const Engine::Vector3& scale = Engine::Vector3(1.0f))
    {
        std::string error;
        std::shared_ptr<Engine::Template> source = Engine::Template::LoadChecked(path, error);
        EXPECT_NE(source, nullptr) << error;
        Engine::GameObject* object = source->Instantiate(position, source->LocalRotation(), &parent);
        EXPECT_NE(object, nullptr) << path;
        object->GetTransform().SetLocalScale(scale);
        return *object;
    }

    /// Replaces the placed map with a short stage built by `build`: a straight track from z -10 to 90 with a gap
    /// from `gapFrom` to `gapTo` (none when equal) and the finish at 80. Called at home, before the play.
    Engine::Transform& Stage(float gapFrom = 0.0f, float gapTo = 0.0f)
    {
        Game& game = *QVBehaviour::GAME;
        if (game.map)
            Engine::Object::DestroyImmediate(&game.map->GetGameObject());
        Engine::GameObject* stage = Engine::GameObject::Create("Stage");
        stage->GetTransform().SetParent(&game.GetTransform());
        game.map = stage->AddComponent<Quorvel::Map>();
        Engine::Transform& root = stage->GetTransform();
        auto floor = [&](float from, float to) {
            Put("Prefabs/Track/Floor", root, {0.0f, -0.5f, (from + to) * 0.5f}, {3.6f, 1.0f, to - from});
        };
        if (gapTo > gapFrom) {
            floor(-10.0f, gapFrom);
            floor(gapTo, 90.0f);
        } else {
            floor(-10.0f, 90.0f);
        }
        Put("Prefabs/Track/Finish", root, {0.0f, 0.0f, 80.0f});
        return root;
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
    // Every authored map of the unbroken run from Map0 is in the catalogue, so a run through the levels meets
    // each of them once (a map numbered past a gap waits for the maps before it).
    const std::vector<std::string> listed = Engine::Resources::List<Engine::Template>("Maps");
    int maps = 0;
    while (std::find(listed.begin(), listed.end(), "Maps/Map" + std::to_string(maps)) != listed.end())
        ++maps;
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
    // Saved and on the counter, as diamonds the player has banked are.
    QVBehaviour::DATAMANAGER->SetGems(price + 10);
    Quorvel::Score::Instance()->SetScore(price + 10);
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

// Maps that introduce an animal the way does not need (the leopards' sprint, the kangaroo's size never open a
// way): a runner who keeps out of their pickups gets through too.
const std::vector<std::string> INTRODUCTIONS = {"Map17", "Map18"};

TEST_F(AutoplayTest, OnEveryMapWithAPowerTheBotLosesWithoutItAndWinsWithIt)
{
    int powered = 0;
    for (const std::string& path : Engine::Resources::List<Engine::Template>("Maps")) {
        const std::string name = path.substr(path.rfind('/') + 1);
        // The level maps only: the bonus maps' folder is listed too.
        if (name.rfind("Map", 0) != 0)
            continue;
        const int i = std::stoi(name.substr(3));
        const Engine::TemplateRef map = Engine::TemplateRef::Load(Quorvel::ResourcesManager::MAPS_PATH + std::to_string(i));
        ASSERT_TRUE(map) << name;
        const Quorvel::Map* root = map->Peek<Quorvel::Map>();
        ASSERT_NE(root, nullptr) << name;
        if (!root->HasPower())
            continue;
        ++powered;
        SCOPED_TRACE(name);
        const bool introduction = std::find(INTRODUCTIONS.begin(), INTRODUCTIONS.end(), name) != INTRODUCTIONS.end();
        // Told to keep off pickups it never turns, even where the map funnels the runner into one: it loses, but
        // for an introduction, which it wins steering round the pickups.
        AutoPlayer& plain = StartOnMap(i, true);
        plain.takePickups = false;
        PlayAttempts(plain, 1);
        EXPECT_EQ(plain.Attempts().front().map, name);
        EXPECT_EQ(plain.Attempts().front().won, introduction);
        EXPECT_TRUE(plain.Attempts().front().powers.empty());

        // With the pickups taken off the map, the way is shut past the first of them: the power is needed.
        if (!introduction) {
            AutoPlayer& powerless = StartOnMap(i, true);
            powerless.takePickups = false;
            float firstPickup = std::numeric_limits<float>::infinity();
            for (Quorvel::Bonus* bonus : QVBehaviour::GAME->map->GetGameObject().GetComponentsInChildren<Quorvel::Bonus>()) {
                firstPickup = std::min(firstPickup, bonus->GetTransform().Position().z);
                Engine::Object::DestroyImmediate(&bonus->GetGameObject());
            }
            PlayAttempts(powerless, 1);
            EXPECT_FALSE(powerless.Attempts().front().won);
            EXPECT_GT(QVBehaviour::PLAYER->GetCurrentCharacter()->GetTransform().Position().z, firstPickup);
        }

        // With it the bot comes through, having turned into the animals of the map's pickups.
        AutoPlayer& bot = StartOnMap(i, true);
        std::vector<std::string> kinds;
        for (const Quorvel::Bonus* bonus : QVBehaviour::GAME->map->GetGameObject().GetComponentsInChildren<Quorvel::Bonus>())
            kinds.emplace_back(Quorvel::PowerTypeName(bonus->_powerType));
        ASSERT_FALSE(kinds.empty()) << "a map with a power has a pickup of it";
        PlayAttempts(bot, 1);
        const AutoPlayer::Attempt& attempt = bot.Attempts().front();
        EXPECT_EQ(attempt.map, name);
        EXPECT_TRUE(attempt.won);
        EXPECT_FALSE(attempt.powers.empty());
        for (const std::string& power : attempt.powers)
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), power), kinds.end()) << power;
    }
    EXPECT_GT(powered, 0) << "no map introduces a power";
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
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

INSTANTIATE_TEST_SUITE_P(EachMap, UnsteeredRunTest, ::testing::Range(1, 15),
                         [](const ::testing::TestParamInfo<int>& map) {
                             return "Map" + std::to_string(map.param - 1);
                         });

// Short stages that need a power: a pickup at z 20, and after it, across the whole track, what only that power
// gets through (breakable walls, solid walls, a chasm). Without pickups the bot loses there; with them it takes
// the pickup (not the decoy beside it) and wins.
struct Piece {
    const char* prefab = nullptr;
    float x = 0.0f;
    float z = 0.0f;
};
struct PowerStage {
    const char* name;
    Piece pickups[2];
    const char* power; // the kind it must turn into
    float gapFrom;     // a chasm from gapFrom to gapTo
    float gapTo;
    Piece across[3];
};

const PowerStage POWER_STAGES[] = {
    {"BullAndWall", {{"Prefabs/Pickups/PowerTaurus", -0.7f, 20.0f}}, "Taurus", 0, 0,
     {{"Prefabs/Breakables/BreakableWall", 0.0f, 42.0f}}},
    {"GoldBullAndTwoWalls", {{"Prefabs/Pickups/PowerTaurusGold", 0.8f, 20.0f}}, "TaurusGold", 0, 0,
     {{"Prefabs/Breakables/BreakableWall", 0.0f, 36.0f}, {"Prefabs/Breakables/BreakableWall", 0.0f, 56.0f}}},
    {"RhinoAndRocks", {{"Prefabs/Pickups/PowerRhino", 0.0f, 20.0f}}, "Rhino", 0, 0,
     {{"Prefabs/Obstacles/Wall", -0.6f, 34.0f}, {"Prefabs/Obstacles/Wall", 0.6f, 34.6f}}},
    {"BearAndWall", {{"Prefabs/Pickups/PowerBear", 0.5f, 20.0f}}, "Bear", 0, 0,
     {{"Prefabs/Breakables/BreakableWall", 0.0f, 36.0f}}},
    {"GoldBearAndTwoWalls", {{"Prefabs/Pickups/PowerBearGold", -0.5f, 20.0f}}, "BearGold", 0, 0,
     {{"Prefabs/Breakables/BreakableWall", 0.0f, 34.0f}, {"Prefabs/Breakables/BreakableWall", 0.0f, 50.0f}}},
    {"RamAndChasm", {{"Prefabs/Pickups/PowerRam", 0.0f, 20.0f}}, "Ram", 35.0f, 44.0f, {}},
    {"SnakeUnderBars", {{"Prefabs/Pickups/PowerSnake", 0.4f, 20.0f}}, "Snake", 0, 0,
     {{"Prefabs/Obstacles/LowBar", 0.0f, 30.0f}, {"Prefabs/Obstacles/LowBar", 0.0f, 35.0f},
      {"Prefabs/Obstacles/LowBar", 0.0f, 40.0f}}},
    {"BullBesideADecoy",
     {{"Prefabs/Pickups/PowerFake", -0.8f, 20.0f}, {"Prefabs/Pickups/PowerTaurus", 0.8f, 20.0f}}, "Taurus", 0, 0,
     {{"Prefabs/Breakables/BreakableWall", 0.0f, 40.0f}}},
    {"EagleAndChasm", {{"Prefabs/Pickups/PowerEagle", 0.5f, 20.0f}}, "Eagle", 30.0f, 56.0f, {}},
    {"GoldEagleAndLongerChasm", {{"Prefabs/Pickups/PowerEagleGold", -0.5f, 20.0f}}, "EagleGold", 30.0f, 62.0f, {}},
    {"BeetleOverChasmIntoWall", {{"Prefabs/Pickups/PowerBeetle", 0.0f, 20.0f}}, "Beetle", 30.0f, 50.0f,
     {{"Prefabs/Breakables/BreakableWall", 0.0f, 56.0f}}},
    {"GoldBeetleOverChasmIntoWall", {{"Prefabs/Pickups/PowerBeetleGold", 0.6f, 20.0f}}, "BeetleGold", 30.0f, 58.0f,
     {{"Prefabs/Breakables/BreakableWall", 0.0f, 64.0f}}},
    {"DragonOverChasm", {{"Prefabs/Pickups/PowerDragon", 0.0f, 20.0f}}, "Dragon", 30.0f, 54.0f, {}},
    {"BatsThroughRocksAndChasm", {{"Prefabs/Pickups/PowerBats", 0.0f, 20.0f}}, "Bats", 40.0f, 45.0f,
     {{"Prefabs/Obstacles/Wall", -0.6f, 34.0f}, {"Prefabs/Obstacles/Wall", 0.6f, 34.6f}}},
    {"GoldBatsThroughRocksAndChasm", {{"Prefabs/Pickups/PowerBatsGold", 0.8f, 20.0f}}, "BatsGold", 40.0f, 52.0f,
     {{"Prefabs/Obstacles/Wall", -0.6f, 34.0f}, {"Prefabs/Obstacles/Wall", 0.6f, 34.6f}}},
    {"SharkAndGap", {{"Prefabs/Pickups/PowerShark", 0.6f, 20.0f}}, "Shark", 35.0f, 60.0f, {}},
    {"SquidAndGap", {{"Prefabs/Pickups/PowerSquid", -0.6f, 20.0f}}, "Squid", 35.0f, 60.0f, {}},
    {"PenguinAndIce", {{"Prefabs/Pickups/PowerPenguin", 0.0f, 20.0f}}, "Penguin", 0, 0,
     {{"Prefabs/Breakables/Ice", 0.0f, 32.0f}, {"Prefabs/Breakables/Ice", 0.0f, 44.5f}}},
    {"WolfOverHurdles", {{"Prefabs/Pickups/PowerWolf", 0.0f, 20.0f}}, "Wolf", 0, 0,
     {{"Prefabs/Obstacles/Hurdle", 0.0f, 32.0f}, {"Prefabs/Obstacles/Hurdle", 0.0f, 46.0f}}},
    {"MonkeyOnRopes", {{"Prefabs/Pickups/PowerMonkey", 0.0f, 20.0f}}, "Monkey", 26.0f, 54.0f,
     {{"Prefabs/Level/Rope", 0.0f, 29.0f}, {"Prefabs/Level/Rope", 0.0f, 37.0f}, {"Prefabs/Level/Rope", 0.0f, 45.0f}}},
};

class PowerStageTest : public AutoplayTest, public ::testing::WithParamInterface<std::tuple<PowerStage, bool>> {};

TEST_P(PowerStageTest, TheBotLosesWithoutThePowerAndWinsWithIt)
{
    const auto& [stage, take] = GetParam();
    AutoPlayer& bot = Start(1, true);
    bot.takePickups = take;
    scene.Step(FRAME);
    ASSERT_EQ(QVBehaviour::GAME->GetState(), Game::States::Home);
    Engine::Transform& root = Stage(stage.gapFrom, stage.gapTo);
    for (const Piece& piece : stage.pickups)
        if (piece.prefab)
            Put(piece.prefab, root, {piece.x, 0.0f, piece.z});
    for (const Piece& piece : stage.across)
        if (piece.prefab)
            Put(piece.prefab, root, {piece.x, 0.0f, piece.z});

    PlayAttempts(bot, 1);
    const AutoPlayer::Attempt& attempt = bot.Attempts().front();
    if (take) {
        EXPECT_TRUE(attempt.won);
        EXPECT_EQ(attempt.powers, std::vector<std::string>{stage.power});
    } else {
        EXPECT_FALSE(attempt.won);
        EXPECT_TRUE(attempt.powers.empty());
        // Lost where the power was needed, past the pickup.
        EXPECT_GT(QVBehaviour::PLAYER->GetCurrentCharacter()->GetTransform().Position().z, 25.0f);
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

INSTANTIATE_TEST_SUITE_P(Stages, PowerStageTest, ::testing::Combine(::testing::ValuesIn(POWER_STAGES), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<PowerStage, bool>>& stage) {
                             return std::string(std::get<0>(stage.param).name) +
                                    (std::get<1>(stage.param) ? "WithPickups" : "WithoutPickups");
                         });


// A map bonus swaps its map in at home; the bot wins it with the map's animal, and the level stays.
TEST_F(AutoplayTest, TheBotWinsEachBonusMapAndTheLevelStays)
{
    using Kind = Quorvel::BonusManager::Bonus;
    struct BonusMap {
        Kind kind;
        const char* name;
        std::vector<std::string> powers; // taken one after the other
    };
    const BonusMap maps[] = {{Kind::Dragon, "Dragon", {"Dragon", "Dragon"}},
                             {Kind::Ram, "Ram", {"Ram", "Ram"}},
                             {Kind::Wolf, "Wolf", {"Wolf", "WolfGold"}}};
    for (const auto& [kind, name, powers] : maps) {
        SCOPED_TRACE(name);
        AutoPlayer& bot = Start(3, true);
        scene.Step(FRAME);
        ASSERT_EQ(QVBehaviour::GAME->GetState(), Game::States::Home);
        QVBehaviour::GAME->bonusManager->SetBonus(kind);
        PlayAttempts(bot, 1);
        const AutoPlayer::Attempt& attempt = bot.Attempts().front();
        EXPECT_EQ(attempt.map, name);
        EXPECT_TRUE(attempt.won);
        EXPECT_EQ(attempt.bonus, name);
        EXPECT_EQ(attempt.powers, powers);
        EXPECT_GT(attempt.diamonds, 30);
        EXPECT_EQ(QVBehaviour::DATAMANAGER->GetLevel(), 3);
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

// In the "bonuses" test group the bot meets the offer: on an even level it watches a video for one, on an odd
// one it says no thanks.
TEST_F(AutoplayTest, TheBotWatchesAVideoForABonusOnEvenLevelsAndDeclinesOnOddOnes)
{
    std::string error;
    ASSERT_TRUE(Quorvel::GameUtils::QVConfig::SetStartupOverrides(
        {"developmentBuild=true", "ABForcedSample=bonuses", "AndroidInterstitial="}, error))
        << error;
    Engine::Resources::UnloadAll();
    AutoPlayer& bot = Start(2, true);
    bool watched = false, declined = false;
    for (size_t n = 1; n <= 4 && !(watched && declined); ++n) {
        PlayAttempts(bot, n);
        const AutoPlayer::Attempt& attempt = bot.Attempts().back();
        SCOPED_TRACE(attempt.map);
        EXPECT_TRUE(attempt.won);
        if (attempt.level % 2 == 0) {
            EXPECT_NE(attempt.bonus, "");
            EXPECT_NE(attempt.bonus, "declined");
            watched = true;
        } else {
            EXPECT_EQ(attempt.bonus, "declined");
            declined = true;
        }
    }
    EXPECT_TRUE(watched && declined);
    Quorvel::GameUtils::QVConfig::SetStartupOverrides({}, error);
    Engine::Resources::UnloadAll();
}


// With the upgrade panel switched on, the bot spends its diamonds on upgrades at home before it plays.
TEST_F(AutoplayTest, WithUpgradesOnTheBotBuysWhatItsDiamondsPayFor)
{
    std::string error;
    ASSERT_TRUE(Quorvel::GameUtils::QVConfig::SetStartupOverrides({"Upgrades=true", "AndroidInterstitial="}, error))
        << error;
    Engine::Resources::UnloadAll();
    Store().SetInt(std::string(Quorvel::DataManager::COINS) + "1", 20);
    AutoPlayer& bot = Start(2, true);
    PlayAttempts(bot, 1);
    EXPECT_EQ(Store().GetInt(std::string(Quorvel::DataManager::SPEED_LEVEL) + "1", 1) +
                  Store().GetInt(std::string(Quorvel::DataManager::TIME_LEVEL) + "1", 1),
              4)
        << "two purchases from level 1 each: 5 and 15 for one card, or 5 for each";
    EXPECT_LT(bot.Attempts().front().totalDiamonds - bot.Attempts().front().diamonds, 5);
    Quorvel::GameUtils::QVConfig::SetStartupOverrides({}, error);
    Engine::Resources::UnloadAll();
}

} // namespace
