/*
 * Checks how data managers map their keys and values onto a shared preference store. Most tests
 * write through a manager and read the raw store under the full stored name, or plant a raw value
 * and read it back through the manager, so both the naming and the encoding are pinned. The last
 * test builds the whole framework twice over the same preferences to follow a value across
 * launches.
 */
#include "game/services/FrameworkFixture.h"

#include "game/core/ADataManager.h"

#include <gtest/gtest.h>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFramework;
using ServicesTesting::ServicesTest;

namespace {

/// A store of another owner: its names must not collide with the framework's.
class PrefixedData final : public Quorvel::ADataManager {
    QV_COMPONENT(PrefixedData, Quorvel::ADataManager)
public:
    // The prefix goes before the key and the version straight after it with no separator, so
    // "LEVEL" is stored as "RUN_LEVEL12".
    PrefixedData() : ADataManager("RUN_", 12) {}
};

using DataStoreTest = ServicesTest;

TEST_F(DataStoreTest, StoredNamesArePrefixKeyAndVersion)
{
    auto& data = scene.Add<PrefixedData>();
    EXPECT_EQ(data.GetKey("LEVEL"), "RUN_LEVEL12");
    data.SetInt("LEVEL", 4);
    data.SetFloat("SPEED", 1.5f);
    data.SetString("NAME", "Ada");
    // The fallbacks passed to the raw store differ from the values written, so a missing name
    // cannot pass for a stored one.
    EXPECT_EQ(Store().GetInt("RUN_LEVEL12", -1), 4);
    EXPECT_FLOAT_EQ(Store().GetFloat("RUN_SPEED12", -1.0f), 1.5f);
    EXPECT_EQ(Store().GetString("RUN_NAME12", ""), "Ada");
    EXPECT_FALSE(Store().HasKey("LEVEL"));
    EXPECT_TRUE(data.HasKey("LEVEL"));
    data.DeleteKey("LEVEL");
    EXPECT_FALSE(Store().HasKey("RUN_LEVEL12"));
    EXPECT_EQ(data.GetInt("LEVEL", 7), 7);

    // This manager adds no prefix and uses version 1, so only the digit is appended to its keys.
    auto& framework = scene.Add<QVDataManager>();
    EXPECT_EQ(framework.GetKey("VIBRATION"), "VIBRATION1");
}

TEST_F(DataStoreTest, BooleansAreTheIntegersOneAndZero)
{
    auto& data = scene.Add<PrefixedData>();
    data.SetBool("FLAG", true);
    EXPECT_EQ(Store().GetInt("RUN_FLAG12", -1), 1);
    data.SetBool("FLAG", false);
    EXPECT_EQ(Store().GetInt("RUN_FLAG12", -1), 0);
    // Only exactly 1 is true, whatever the default.
    Store().SetInt("RUN_FLAG12", 2);
    // The name is present with the value 2, so the default of true is not consulted and the result
    // is false.
    EXPECT_FALSE(data.GetBool("FLAG", true));
    EXPECT_TRUE(data.GetBool("ABSENT", true));
    EXPECT_FALSE(data.GetBool("ABSENT", false));
}

TEST_F(DataStoreTest, DeleteAllNeedsForceAndThenErasesEveryOwnersKeys)
{
    auto& data = scene.Add<PrefixedData>();
    data.SetInt("LEVEL", 3);
    // Written straight to the store under a name without the RUN_ prefix, so it plays the part of
    // a key that PrefixedData does not own.
    Store().SetInt(QVManager::PLAYER_LAUNCH_COUNT, 5);
    data.DeleteAll(false);
    EXPECT_EQ(Store().Count(), 2u);
    // The count falls from 2 to 0, so a forced delete empties the whole shared store and not just
    // the names of the manager it is called on.
    data.DeleteAll(true);
    EXPECT_EQ(Store().Count(), 0u);
}

TEST_F(DataStoreTest, ForceSaveReachesTheFile)
{
    auto& data = scene.Add<PrefixedData>();
    data.SetInt("LEVEL", 9);
    data.ForceSave();
    EXPECT_FALSE(Store().IsDirty());
    Engine::PreferenceStore reader; // a second store on the same file sees what reached the disk
    ASSERT_TRUE(reader.Open(prefs.Folder()));
    EXPECT_EQ(reader.GetInt("RUN_LEVEL12", 0), 9);
}

/// The three player settings behave alike: on by default, a toggle writes 0 or 1 under KEY1.
struct SettingCase {
    const char* storedName;
    bool (QVDataManager::*get)() const;
    void (QVDataManager::*toggle)();
};

TEST_F(DataStoreTest, PlayerSettingsToggleBetweenOneAndZero)
{
    const SettingCase cases[] = {
        {"VIBRATION1", &QVDataManager::GetVibration, &QVDataManager::ToggleVibration},
        {"SOUNDEFFECT1", &QVDataManager::GetSoundEffect, &QVDataManager::ToggleSoundEffect},
        {"SOUNDMUSIC1", &QVDataManager::GetSoundMusic, &QVDataManager::ToggleSoundMusic},
    };
    auto& data = scene.Add<QVDataManager>();
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.storedName);
        EXPECT_TRUE((data.*c.get)());
        // This must run before the first toggle, which creates the name.
        EXPECT_FALSE(Store().HasKey(c.storedName)); // reading the default stores nothing
        (data.*c.toggle)();
        // Nothing was stored, so the toggle starts from the default of on and writes 0.
        EXPECT_EQ(Store().GetInt(c.storedName, -1), 0);
        EXPECT_FALSE((data.*c.get)());
        (data.*c.toggle)();
        EXPECT_EQ(Store().GetInt(c.storedName, -1), 1);
        EXPECT_TRUE((data.*c.get)());
        // A stored value other than 1 counts as off, so the next toggle turns the setting on.
        Store().SetInt(c.storedName, 2);
        EXPECT_FALSE((data.*c.get)());
        (data.*c.toggle)();
        EXPECT_EQ(Store().GetInt(c.storedName, -1), 1);
    }
}

TEST_F(DataStoreTest, LanguageConsentCountersAndAdvertisingId)
{
    auto& data = scene.Add<QVDataManager>();
    EXPECT_EQ(data.GetLanguage(), "EN");
    // The language reads as "EN" even when none was chosen, so HasLanguage is the way to tell a
    // default from a stored choice.
    EXPECT_FALSE(data.HasLanguage());
    data.SetLanguage("FR");
    EXPECT_TRUE(data.HasLanguage());
    EXPECT_EQ(Store().GetString("LANGUAGE1", ""), "FR");

    EXPECT_TRUE(data.GetGdprAds());
    EXPECT_TRUE(data.GetGdprAnalytics());
    data.SetGdprAds(false);
    EXPECT_FALSE(data.GetGdprAds());
    EXPECT_EQ(Store().GetInt("GDPR_ADS1", -1), 0);
    // The two consents are stored separately: refusing ads leaves analytics at its default of
    // true.
    EXPECT_TRUE(data.GetGdprAnalytics());
    data.SetGdprAnalytics(false);
    EXPECT_EQ(Store().GetInt("GDPR_ANALYTICS1", -1), 0);

    // An absent counter reads as 0, so the first increment stores 1 and the second 2.
    EXPECT_EQ(data.GetInterstitialsNb(), 0);
    data.IncrementInterstitialsNb();
    data.IncrementInterstitialsNb();
    data.IncrementRewardedsNb();
    EXPECT_EQ(Store().GetInt("INTERSTITIALS_NB1", -1), 2);
    EXPECT_EQ(Store().GetInt("REWARDEDS_NB1", -1), 1);

    EXPECT_EQ(data.GetAdvertisingId(), "");
    data.SetAdvertisingId("ad-42");
    EXPECT_EQ(Store().GetString("ADVERTISING_ID1", ""), "ad-42");
}

TEST_F(DataStoreTest, FirstRunTimeIsWrittenOnceAndKeptOnLaterRuns)
{
    BuildFramework();
    // The store holds whole seconds in an int, so the millisecond constant is divided before the
    // cast.
    const int firstRun = static_cast<int>(FIRST_RUN_MS / 1000);
    EXPECT_EQ(Store().GetInt("TIMESTAMP1", 0), firstRun);

    // The next launch, 500 s later.
    Engine::Application::Instance().ResetEngine();
    prefs.Relaunch();
    // The clock moves before the framework is rebuilt, so a second write of the first run time
    // would show up as firstRun + 500. The extra 999 ms would give 501 if the time were rounded
    // instead of cut. The exact 500 also relies on FIRST_RUN_MS being a whole number of seconds.
    Engine::WallClock::ForceUnixTimeMilliseconds(FIRST_RUN_MS + 500'999);
    QVManager* manager = BuildFramework();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Store().GetInt("TIMESTAMP1", 0), firstRun);
    EXPECT_EQ(manager->dataManager->GetTimestamp(), firstRun + 500); // milliseconds are cut off
    // The difference is the current time minus the stored first run time: (firstRun + 500) -
    // firstRun.
    EXPECT_EQ(manager->dataManager->GetDiffTimestamp(), 500);
}

} // namespace
