/*
 * Checks the bookkeeping for content packages that arrive while the program runs. Expect names a
 * package and its folders, paths under those folders are pending until Arrive, and the arrival is
 * announced to subscribers. All tests share one instance, so the fixture clears it after each of
 * them.
 */
#include "engine/assets/ContentPackages.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

class ContentPackagesTest : public ::testing::Test {
protected:
    ~ContentPackagesTest() override { packages.Clear(); }

    ContentPackages& packages = ContentPackages::Instance();
    LogCapture log;
};

TEST_F(ContentPackagesTest, OnlyThePackagesFoldersArePendingUntilItArrives)
{
    // One folder is written with a trailing slash and one without; both cover the folder itself
    // and what lies below it.
    packages.Expect("sounds", {"Sounds/", "Voices"});
    const struct {
        const char* path;
        bool pending;
    } cases[] = {
        {"Sounds", true},
        {"Sounds/Musics/Home", true},
        {"Sounds/Effects", true},
        {"Voices/Intro", true},
        {"SoundsExtra/Gems", false}, // a folder of another name that starts the same
        {"Maps/Map0", false},
        {"Sound", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(packages.IsPending(c.path), c.pending) << c.path;
    EXPECT_FALSE(packages.HasArrived("sounds"));

    packages.Arrive("sounds");
    EXPECT_TRUE(packages.HasArrived("sounds"));
    for (const auto& c : cases)
        EXPECT_FALSE(packages.IsPending(c.path)) << c.path;
}

TEST_F(ContentPackagesTest, ArrivalIsAnnouncedOnceAndStrangersAreIgnored)
{
    std::vector<std::string> heard;
    // The list is declared before the connection and so outlives it, as the callback writes to it.
    Connection listening = packages.onArrived.Subscribe([&](const std::string& name) { heard.push_back(name); });
    packages.Expect("sounds", {"Sounds"});
    packages.Expect("levels", {"Maps"});

    packages.Arrive("sounds");
    packages.Arrive("sounds"); // the page fetched it twice
    packages.Arrive("music");  // never expected
    // Three arrivals give one announcement: the repeat and the stranger reach no subscriber.
    EXPECT_EQ(heard, std::vector<std::string>{"sounds"});
    EXPECT_EQ(log.Count("Content: package 'music' arrived but was never expected; ignored"), 1);
    EXPECT_TRUE(packages.IsPending("Maps/Map3")) << "another package still on its way";

    // Expecting an arrived package again changes nothing: its files are in place.
    packages.Expect("sounds", {"Sounds"});
    EXPECT_FALSE(packages.IsPending("Sounds/Effects/Gems"));
    packages.Arrive("levels");
    EXPECT_EQ(heard, (std::vector<std::string>{"sounds", "levels"}));
}

TEST_F(ContentPackagesTest, NothingIsPendingUnlessAProgramSaysSo)
{
    // Without an Expect both answers are false, so "not pending" alone does not mean that a
    // package has arrived.
    EXPECT_FALSE(packages.IsPending("Sounds/Musics/Home"));
    EXPECT_FALSE(packages.HasArrived("sounds"));
}

} // namespace
