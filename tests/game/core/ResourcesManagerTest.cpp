/*
 * Exercises the resource catalogue on a loaded scene: which map a saved level picks, which
 * character a saved label picks, and how templates and JSON records load by path or folder. The
 * tests write the save through Store() or Data(), call Load(), then query Catalogue() and compare
 * template paths and log lines. GetMap() keeps its answer in mapLast, so a test that changes the
 * level and wants a new map must clear that member first. Random picks are compared with a second
 * generator given the same seed.
 */
#include "GameCoreFixture.h"

#include "game/core/AResourcesManager.h"
#include "game/core/JsonUtilityArray.h"

#include "engine/assets/TextAsset.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Quorvel;
using namespace GameCoreTesting;

namespace {

using ResourcesManagerTest = GameCoreTest;

/// A record read from a JSON resource.
struct Tuning {
    std::string name;
    std::vector<int> values;
    // Ties each JSON key to its member. A value of the wrong type is reported under its key, as
    // "/name" is for Json/Broken further down.
    static void Describe(Engine::RecordDescription<Tuning>& d)
    {
        d.Field("name", &Tuning::name).Field("values", &Tuning::values);
    }
};

// Turns an empty reference into "none", so a missing map can be compared as text like any path,
// without dereferencing it.
std::string PathOf(const Engine::TemplateRef& map)
{
    return map ? map.Path() : "none";
}

TEST_F(ResourcesManagerTest, CharactersLoadInIndexOrderUpToTheFirstMissingIndex)
{
    Load();
    const std::vector<Engine::TemplateRef>& characters = Catalogue().characters;
    // Fatal on purpose: the lines below dereference characters[1], which must exist.
    ASSERT_EQ(characters.size(), 3u) << "Skin4 lies past the gap at Skin3";
    for (size_t i = 0; i < characters.size(); ++i)
        EXPECT_EQ(characters[i].Path(), "Skins/Skin" + std::to_string(i));
    EXPECT_EQ(log.Count("[Skins/Skin] : 3 SkinEntryProbe load !"), 1);
    EXPECT_EQ(ResourcesManager::ReadCharacter(*characters[1]).label, "Bear");
    EXPECT_EQ(ResourcesManager::ReadCharacter(*characters[1]).cost, 250);
}

TEST_F(ResourcesManagerTest, TheSavedLevelPicksTheMapAndRandomDrawsBeginAfterTheFirstReplay)
{
    Load();
    ResourcesManager& catalogue = Catalogue();
    // Clearing mapLast matters here: otherwise each call after the first would return the map kept
    // from the first level. Levels 1 to 20 map to index level - 1, so level 20 gives Maps/Map19.
    auto mapForLevel = [&](int level) {
        Store().SetInt("LEVEL1", level);
        catalogue.mapLast = nullptr; // as after a win
        return PathOf(catalogue.GetMap());
    };
    EXPECT_EQ(mapForLevel(1), "Maps/Map0");
    EXPECT_EQ(mapForLevel(2), "Maps/Map1");
    EXPECT_EQ(mapForLevel(20), "Maps/Map19");
    EXPECT_EQ(mapForLevel(21), "Maps/Map0") << "the level after the last map replays the first";

    constexpr uint64_t SEED = 77;
    Engine::Random::InitState(SEED);
    // Runs in step with the engine's generator: same seed, one Range call for each level. It holds
    // only if GetMap() draws exactly once per call and nothing else draws during the loop.
    Engine::RandomGenerator expected(SEED);
    std::set<std::string> drawn;
    for (int level = 22; level < 72; ++level) {
        const std::string map = mapForLevel(level);
        EXPECT_EQ(map, "Maps/Map" + std::to_string(expected.Range(2, 20))) << "level " << level;
        drawn.insert(map);
    }
    EXPECT_FALSE(drawn.count("Maps/Map0") || drawn.count("Maps/Map1")) << "below ignoreFirstMapRandom";
    EXPECT_GT(drawn.size(), 5u);
}

TEST_F(ResourcesManagerTest, TheLastMapIsReturnedUntilTheGameClearsIt)
{
    // Level 30 lies past the first replay, so GetMap() has to draw. At an ordered level a hidden
    // extra draw would go unnoticed.
    Store().SetInt("LEVEL1", 30);
    Load();
    ResourcesManager& catalogue = Catalogue();
    Engine::Random::InitState(5);
    const Engine::TemplateRef first = catalogue.GetMap();
    ASSERT_TRUE(first);
    EXPECT_EQ(catalogue.mapLast, first);
    // No new draw while the last map is kept: the engine's next draw is still the second of the sequence.
    Store().SetInt("LEVEL1", 31);
    EXPECT_EQ(catalogue.GetMap(), first);
    EXPECT_EQ(catalogue.GetMap(), first);
    Engine::RandomGenerator expected(5);
    // Discards the draw that produced `first`. Had the two kept-map calls above drawn as well, the
    // engine would now be at its fourth draw, not its second.
    expected.Range(2, 20);
    const int secondDraw = expected.Range(2, 20);
    catalogue.mapLast = nullptr;
    EXPECT_EQ(PathOf(catalogue.GetMap()), "Maps/Map" + std::to_string(secondDraw));
}

TEST_F(ResourcesManagerTest, MapSlotsFillOnDemandAndStay)
{
    Load();
    ResourcesManager& catalogue = Catalogue();
    ASSERT_EQ(catalogue.Maps().size(), 20u);
    // Loading the scene sizes the list but leaves each slot empty; a template arrives only when a
    // level asks for it.
    for (const Engine::TemplateRef& slot : catalogue.Maps())
        EXPECT_FALSE(slot);
    Store().SetInt("LEVEL1", 6);
    const Engine::TemplateRef map = catalogue.GetMap();
    EXPECT_EQ(catalogue.Maps()[5], map);
    EXPECT_EQ(catalogue.Maps()[5]->Peek<Map>() != nullptr, true);
    // Level 6 uses index 5. The slot before it stays empty, so asking for one map does not pull in
    // its neighbour.
    EXPECT_FALSE(catalogue.Maps()[4]);
}

TEST_F(ResourcesManagerTest, NeighbouringMapsStayWithinTheAuthoredOnes)
{
    Load();
    ResourcesManager& catalogue = Catalogue();
    // GetNextMap(next) looks at index level - 1 + next, GetLastMap(next) at level - 1 - next. For
    // level 3 and next 1 that gives indices 3 and 1. Past index 19, or below 1 for the last map,
    // the result is empty.
    struct Case {
        int level;
        int next;
        std::string nextMap; // GetNextMap(next)
        std::string lastMap; // GetLastMap(next)
    };
    const Case cases[] = {
        {1, 0, "Maps/Map0", "none"}, // the first map is never a last map
        {1, 1, "Maps/Map1", "none"},
        {3, 0, "Maps/Map2", "Maps/Map2"},
        {3, 1, "Maps/Map3", "Maps/Map1"},
        {3, 2, "Maps/Map4", "none"},
        {19, 1, "Maps/Map19", "Maps/Map17"},
        {20, 1, "none", "Maps/Map18"},
        {25, 0, "none", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", next " + std::to_string(c.next));
        Store().SetInt("LEVEL1", c.level);
        EXPECT_EQ(PathOf(catalogue.GetNextMap(c.next)), c.nextMap);
        EXPECT_EQ(PathOf(catalogue.GetLastMap(c.next)), c.lastMap);
    }
    // The chest reads whether the coming map brings a power.
    Store().SetInt("LEVEL1", 3);
    const Map* coming = catalogue.GetNextMap(1)->Peek<Map>();
    ASSERT_NE(coming, nullptr);
    EXPECT_TRUE(coming->HasPower());
    EXPECT_EQ(coming->GetPower().Path(), "Prefabs/EaglePower");
    EXPECT_FALSE(catalogue.GetNextMap(0)->Peek<Map>()->HasPower());
}

TEST_F(ResourcesManagerTest, TheCustomOrderReplacesTheSlotsAndFillsItsGapsByIndex)
{
    JoinSample("custom_maps_order");
    Load("Scenes/CustomOrder");
    ResourcesManager& catalogue = Catalogue();
    // The first two entries come from the scene's own order. The third is a gap, filled by the
    // level's index: level 3 gives index 2, hence Maps/Map2.
    const char* expected[] = {"Maps/Map5", "BonusMaps/Dragon", "Maps/Map2"};
    for (int level = 1; level <= 3; ++level) {
        Store().SetInt("LEVEL1", level);
        catalogue.mapLast = nullptr;
        EXPECT_EQ(PathOf(catalogue.GetMap()), expected[level - 1]);
    }
    EXPECT_EQ(catalogue.Maps()[2].Path(), "Maps/Map2");
    EXPECT_FALSE(log.Contains("custom map order lists"));
}

TEST_F(ResourcesManagerTest, WithoutTheTestGroupTheCustomOrderIsIgnored)
{
    Load("Scenes/CustomOrder");
    // No level is saved here, which reads as level 1. The same scene gives Maps/Map5 for that
    // level once the sample is joined.
    EXPECT_EQ(PathOf(Catalogue().GetMap()), "Maps/Map0");
}

TEST_F(ResourcesManagerTest, TheSavedCharacterIsFoundByItsExactLabel)
{
    Load();
    ResourcesManager& catalogue = Catalogue();
    struct Case {
        const char* saved;
        const char* path;
    };
    // A label that differs only in case, or that no character has, falls back to the first
    // character instead of an empty reference.
    for (const Case& c : {Case{"Bear", "Skins/Skin1"}, Case{"Owl", "Skins/Skin2"}, Case{"bear", "Skins/Skin0"},
                          Case{"Dragon", "Skins/Skin0"}}) {
        Data().SetCharacter(c.saved);
        EXPECT_EQ(catalogue.GetCharacter().Path(), c.path) << c.saved;
    }
}

TEST_F(ResourcesManagerTest, LockedCharactersRandomOrFirstFree)
{
    Load();
    ResourcesManager& catalogue = Catalogue();
    DataManager& data = Data();
    // The pick is random, so it is repeated; the unlocked Skin0 must not turn up in any of the ten
    // draws.
    for (int i = 0; i < 10; ++i) {
        const std::string label = ResourcesManager::ReadCharacter(*catalogue.GetCharacterRandomLock()).label;
        EXPECT_TRUE(label == "Bear" || label == "Owl") << label;
    }
    // Bear costs diamonds: the first free locked one is Owl.
    EXPECT_EQ(catalogue.GetCharacterFirstLock().Path(), "Skins/Skin2");
    // With Owl unlocked only Bear is left, at a cost of 250. The first-free lookup comes back
    // empty while the random one still finds Bear.
    data.UnlockCharacter("Owl");
    EXPECT_FALSE(catalogue.GetCharacterFirstLock());
    EXPECT_EQ(catalogue.GetCharacterRandomLock().Path(), "Skins/Skin1");
    data.UnlockCharacter("Bear");
    EXPECT_FALSE(catalogue.GetCharacterRandomLock());
}

TEST_F(ResourcesManagerTest, GenericLoadsByPathByFolderAndFromJson)
{
    // A component type loads the templates whose root carries one.
    const std::vector<Engine::TemplateRef> maps = AResourcesManager::LoadIterator<Map>("Maps/Map", 18);
    // Counting starts at index 18 and stops at the missing index 20, leaving Map18 and Map19.
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1].Path(), "Maps/Map19");
    EXPECT_EQ(log.Count("[Maps/Map] : 2 Map load !"), 1);
    EXPECT_FALSE(AResourcesManager::Load<Map>("Prefabs/EaglePower")) << "a template without a Map";
    EXPECT_FALSE(AResourcesManager::Load<Map>("Maps/Map99"));

    const auto byName = AResourcesManager::LoadDictionary<Map>("Maps");
    // Keys are bare names without the folder, so Maps/Map7 is found under "Map7".
    EXPECT_EQ(byName.size(), 20u);
    ASSERT_TRUE(byName.count("Map7"));
    EXPECT_EQ(byName.at("Map7").Path(), "Maps/Map7");
    EXPECT_EQ(log.Count("[Maps] : 20 Map load !"), 1);
    const auto texts = AResourcesManager::LoadDictionary<Engine::TextAsset>("Json");
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts.count("Tuning"));
    EXPECT_TRUE(AResourcesManager::LoadDictionary<Engine::TextAsset>("NoSuchFolder").empty());
    EXPECT_EQ(log.Count("[NoSuchFolder] : 0 TextAsset load !"), 1);

    const std::shared_ptr<Tuning> tuning = AResourcesManager::LoadJson<Tuning>("Json/Tuning");
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(tuning->name, "fast");
    EXPECT_EQ(tuning->values, (std::vector<int>{1, 2, 3}));
    // A missing file and a malformed one both return null; only the log tells them apart.
    EXPECT_EQ(AResourcesManager::LoadJson<Tuning>("Json/Nope"), nullptr);
    EXPECT_EQ(log.Count("[ JSON: Json/Nope not found !"), 1);
    EXPECT_EQ(AResourcesManager::LoadJson<Tuning>("Json/Broken"), nullptr);
    EXPECT_TRUE(log.Contains("Json/Broken: at /name: expected a string"));
}

TEST_F(ResourcesManagerTest, UnloadingLetsUnusedResourcesGoAtTheNextFrame)
{
    Load();
    const std::shared_ptr<Engine::Template> held = Engine::Resources::Load<Engine::Template>("Maps/Map1");
    // The shared pointer returned by Load dies at the end of this statement. From then on only the
    // engine can keep Map7 alive, and the weak pointer shows when it lets go.
    const std::weak_ptr<Engine::Template> unused = Engine::Resources::Load<Engine::Template>("Maps/Map7");
    Catalogue().UnloadUnusedAssets();
    EXPECT_FALSE(unused.expired()) << "not before the next frame";
    scene.Step();
    EXPECT_TRUE(unused.expired());
    // Pointer equality is the point: a template dropped and loaded again would have the same path
    // but be another object.
    EXPECT_EQ(Engine::Resources::Load<Engine::Template>("Maps/Map1"), held) << "what the game holds stays the one";
}

TEST(JsonUtilityArray, BareArraysBothWays)
{
    EXPECT_EQ(JsonUtilityArray::FromJson<int>("[1,2]"), (std::vector<int>{1, 2}));
    EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<int>{1, 2}), "[1,2]");
    EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<int>{}), "[]");
    const std::vector<std::string> words = {"a", "b \"c\""};
    EXPECT_EQ(JsonUtilityArray::FromJson<std::string>(JsonUtilityArray::ToJson(words)), words);

    Engine::LogCapture log;
    // Filled beforehand, so that a partial write of the valid first element, 1, would show.
    std::vector<int> out = {9};
    std::string error;
    EXPECT_FALSE(JsonUtilityArray::TryFromJson<int>("[1,\"x\"]", out, error));
    // The bare array is read as a member called "data", which is why the path starts there; 1 is
    // the index of the bad element.
    EXPECT_NE(error.find("/data/1"), std::string::npos) << error;
    EXPECT_EQ(out, (std::vector<int>{9})) << "a failed read leaves the target alone";
    EXPECT_TRUE(JsonUtilityArray::FromJson<int>("{").empty());
    // Only FromJson logs its failure. TryFromJson ran under the same capture and reported through
    // `error` alone.
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
