/*
 * Checks how DataManager's values reach the preference store: defaults, key names, level steps,
 * character flags and deletion. Each test calls Load() first, because Data() dereferences a shared
 * service reference that has to be set by then. The tests change a value through one side,
 * DataManager or the raw store, and read it back through the other. Raw reads of a present key
 * pass a fallback unlike the expected value, so a missing key cannot pass for a written one.
 */
#include "GameCoreFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quorvel;
using namespace GameCoreTesting;

namespace {

using DataManagerTest = GameCoreTest;

TEST_F(DataManagerTest, AFreshInstallationReadsTheDefaultsWithoutWritingAnything)
{
    Load();
    DataManager& data = Data();
    // Counted after Load(), because building the framework stores keys of its own. The comparison
    // at the end then covers the getters alone.
    const size_t before = Store().Count();
    EXPECT_EQ(data.GetLevel(), 1);
    EXPECT_EQ(data.GetGems(), 0);
    EXPECT_EQ(data.GetSpeed(), 0.0f);
    EXPECT_EQ(data.GetTime(), 0.0f);
    EXPECT_EQ(data.GetSpeedLevel(), 0);
    EXPECT_EQ(data.GetTimeLevel(), 0);
    EXPECT_EQ(data.GetPseudo(), "Player");
    EXPECT_EQ(data.GetCharacter(), "Fox") << "the catalogue's first character";
    EXPECT_EQ(data.GetCharacterUnlock(), 0.0f);
    EXPECT_EQ(Store().Count(), before);
}

TEST_F(DataManagerTest, EveryValueLivesUnderItsKeyAndVersion)
{
    Load();
    DataManager& data = Data();
    data.SetGems(7);
    data.SetSpeed(1.5f);
    data.SetTime(2.25f);
    data.SetSpeedLevel(3);
    data.SetTimeLevel(4);
    data.SetPseudo("Zed");
    data.SetCharacter("Bear");
    data.UnlockCharacter("Fox");
    data.AddCharacterUnlock(0.25f);
    // The second add shows that progress accumulates: 0.25 + 0.25 gives 0.5. These fractions are
    // exact in binary, so the float comparison below can be exact.
    data.AddCharacterUnlock(0.25f);

    EXPECT_EQ(Store().GetInt("COINS1", -1), 7);
    EXPECT_EQ(Store().GetFloat("SPEED_UPGRADE1", -1.0f), 1.5f);
    EXPECT_EQ(Store().GetFloat("TIME_UPGRADE1", -1.0f), 2.25f);
    EXPECT_EQ(Store().GetInt("SPEED_LEVEL1", -1), 3);
    EXPECT_EQ(Store().GetInt("TIME_LEVEL1", -1), 4);
    EXPECT_EQ(Store().GetString("PSEUDO1", ""), "Zed");
    EXPECT_EQ(Store().GetString("CHARACTER1", ""), "Bear");
    EXPECT_EQ(Store().GetInt("CHARACTERFox1", -1), 1);
    EXPECT_EQ(Store().GetFloat("CHARACTERUNLOCK1", -1.0f), 0.5f);
    data.ResetCharacterUnlock();
    EXPECT_EQ(Store().GetFloat("CHARACTERUNLOCK1", -1.0f), 0.0f);

    // What another part writes stays as written, but a negative count reads as none.
    data.SetGems(-5);
    EXPECT_EQ(Store().GetInt("COINS1", 0), -5);
    EXPECT_EQ(data.GetGems(), 0);

    // The next launch finds it all on disk.
    prefs.Relaunch();
    EXPECT_EQ(data.GetCharacter(), "Bear");
    EXPECT_EQ(data.GetSpeedLevel(), 3);
}

TEST_F(DataManagerTest, LevelsGrowWithoutBoundAndNeverDropBelowTheFirst)
{
    Load();
    DataManager& data = Data();
    // On an empty store the level reads as 1. Stepping back stays there, but still writes the key.
    EXPECT_EQ(data.PrevLevel(), 1);
    EXPECT_EQ(Store().GetInt("LEVEL1", 0), 1);
    EXPECT_EQ(data.NextLevel(), 2);
    EXPECT_EQ(Store().GetInt("LEVEL1", 0), 2);
    // Written straight to the store to jump far ahead. Each step then moves by one and returns the
    // new level: 400 to 401 and back to 400.
    Store().SetInt("LEVEL1", 400);
    EXPECT_EQ(data.NextLevel(), 401);
    EXPECT_EQ(data.PrevLevel(), 400);
}

TEST_F(DataManagerTest, TheFirstCharacterIsAlwaysUnlocked)
{
    Load();
    DataManager& data = Data();
    // Loading must not have written the flag already, or the check after the question would prove
    // nothing.
    EXPECT_FALSE(Store().HasKey("CHARACTERFox1"));
    // Asking about any character writes the first one's flag.
    EXPECT_FALSE(data.IsUnlockCharacter("Bear"));
    EXPECT_EQ(Store().GetInt("CHARACTERFox1", 0), 1);
    EXPECT_TRUE(data.IsUnlockCharacter("Fox"));

    data.UnlockCharacter("Bear");
    EXPECT_TRUE(data.IsUnlockCharacter("Bear"));
    // Only exactly 1 unlocks.
    Store().SetInt("CHARACTEROwl1", 2);
    EXPECT_FALSE(data.IsUnlockCharacter("Owl"));
    // Even a cleared flag of the first character comes back at the next question.
    Store().SetInt("CHARACTERFox1", 0);
    EXPECT_TRUE(data.IsUnlockCharacter("Fox"));
}

TEST_F(DataManagerTest, TheLabelUnlockOverwritesTheUnlockProgress)
{
    Load();
    DataManager& data = Data();
    data.AddCharacterUnlock(0.75f);
    // CHARACTER + "UNLOCK" is the progress value's own name: the float becomes the integer 1 ...
    data.UnlockCharacter("UNLOCK");
    EXPECT_EQ(Store().GetInt("CHARACTERUNLOCK1", 0), 1);
    // ... which a float read does not see: the progress reads as its default, and the next add replaces it.
    EXPECT_EQ(data.GetCharacterUnlock(), 0.0f);
    EXPECT_TRUE(data.IsUnlockCharacter("UNLOCK"));
    data.AddCharacterUnlock(0.5f);
    EXPECT_EQ(Store().GetFloat("CHARACTERUNLOCK1", 0.0f), 0.5f);
    // The key holds a float again, so the flag no longer reads as the integer 1.
    EXPECT_FALSE(data.IsUnlockCharacter("UNLOCK"));
}

TEST_F(DataManagerTest, AccessLayerBooleansAndDeletion)
{
    Load();
    DataManager& data = Data();
    EXPECT_EQ(data.GetKey("LEVEL"), "LEVEL1");
    data.SetBool("FLAG", true);
    EXPECT_EQ(Store().GetInt("FLAG1", 0), 1);
    Store().SetInt("FLAG1", 2);
    // The default of true does not help here: the key exists, so its stored 2 is compared with 1
    // and gives false.
    EXPECT_FALSE(data.GetBool("FLAG", true)) << "only a stored 1 is true";

    data.SetGems(3);
    data.DeleteAll(false);
    EXPECT_EQ(data.GetGems(), 3);
    // Shows that a framework key is present beforehand, so the count of zero below also proves its
    // removal.
    EXPECT_TRUE(Store().HasKey(Quorvel::GameUtils::QVManager::PLAYER_LAUNCH_COUNT));
    data.DeleteAll(true);
    EXPECT_EQ(Store().Count(), 0u) << "the framework's keys go too";
}

} // namespace
