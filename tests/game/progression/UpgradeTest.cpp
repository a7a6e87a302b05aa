// The upgrade panel of the shipped main scene, pressed the way a player presses it, with the framework's real ads
// manager and house videos; the setting "Upgrades" switches it on.
#include "game/services/FrameworkFixture.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Score.h"
#include "game/progression/SpeedUpgrade.h"
#include "game/progression/TimeUpgrade.h"
#include "game/progression/UI_Upgrade.h"
#include "game/progression/UpgradeManager.h"
#include "game/services/QVConfig.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;
using GameUtils::HouseAdSdk;

// Checks what upgrades cost and how their panel behaves in the loaded main scene. The price table
// is tested by itself, without a scene. The other tests go through Open, which sets the switch and
// the save data before loading, then tap a card's diamond or video button and compare the card's
// texts, the score and the stored keys. A card offers diamonds when the balance covers its price
// and a video otherwise, so the balance given to Open decides which button a test can press.
TEST(UpgradePriceTest, PriceTriplesToLevelFiveThenClimbsByTwoHundred)
{
    // Levels 0 and 1 cost the same. From there each price is three times the one before, 5 * 3 * 3
    // * 3 * 3 = 405 at level 5; after that it is 200 * (level - 3), so level 6 gives 600 and level
    // 20 gives 3400.
    const std::vector<std::pair<int, int>> table = {
        {0, 5},   {1, 5},   {2, 15},  {3, 45},   {4, 135},  {5, 405},
        {6, 600}, {7, 800}, {8, 1000}, {9, 1200}, {20, 3400},
    };
    for (const auto& [level, price] : table)
        EXPECT_EQ(Upgrade::PriceAt(level), price) << "level " << level;
    // A damaged save with a huge level costs a lot but never wraps round to a cheap or negative price.
    EXPECT_EQ(Upgrade::PriceAt(INT_MAX), INT_MAX);
}

// Unlike a fixture that prepares everything in its constructor, this one leaves the set-up to
// Open, because the switch and the saved levels differ from test to test. Open must run before any
// other helper, since they all look into the loaded scene.
class UpgradeTest : public ServicesTesting::ServicesTest {
protected:
    static constexpr double FRAME = 1.0 / 30.0;

    // The order matters: the overrides and the save data have to be in place before the scene
    // loads. A test may call it again to start over with other values, as each call writes all
    // three saved numbers anew.
    void Open(bool switchedOn, int level, int gems, int speedLevel = 0)
    {
        Engine::Screen::SetSize(1080, 2340);
        // The interstitial setting is emptied in every case, so no such ad comes between a tap and
        // its effect.
        std::vector<std::string> overrides = {"AndroidInterstitial="};
        if (switchedOn)
            overrides.push_back("Upgrades=true");
        std::string error;
        ASSERT_TRUE(GameUtils::QVConfig::SetStartupOverrides(overrides, error)) << error;
        Engine::Resources::UnloadAll();
        Store().SetInt(std::string(DataManager::COINS) + "1", gems);
        Store().SetInt(std::string(DataManager::LEVEL) + "1", level);
        Store().SetInt(std::string(DataManager::SPEED_LEVEL) + "1", speedLevel);
        ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
        scene.Step(FRAME);
        ASSERT_EQ(QVBehaviour::GAME->GetState(), Game::States::Home);
    }
    ~UpgradeTest() override
    {
        // Clears the overrides, or "Upgrades=true" would stay on for a later test that expects the
        // default.
        std::string error;
        GameUtils::QVConfig::SetStartupOverrides({}, error);
        Engine::Resources::UnloadAll();
    }

    UpgradeManager* Manager() { return UpgradeManager::Instance().Get(); }
    // Goes down from the "UI" root by path, which also reaches the panel while it is hidden;
    // several tests look at it in just that state.
    Engine::GameObject& Panel()
    {
        return Engine::GameObject::Find("UI")->GetTransform().Find("Menus/Home/Upgrades")->GetGameObject();
    }
    UI_Upgrade& Card(const char* name)
    {
        return *Panel().GetTransform().Find(name)->GetGameObject().GetComponent<UI_Upgrade>();
    }
    // The child may be a path, such as "Gem/Price" for a text inside the diamond button.
    static std::string Shown(const UI_Upgrade& card, const char* child)
    {
        return card.GetTransform().Find(child)->GetGameObject().GetComponent<Engine::Text>()->GetText();
    }
    // Looks at the button's own active flag, so the answer tells which of the two offers the card
    // has chosen even if a parent is hidden.
    static bool GemShown(const UI_Upgrade& card) { return card.GemButton()->GetGameObject().ActiveSelf(); }
    static bool VideoShown(const UI_Upgrade& card) { return card.VideoButton()->GetGameObject().ActiveSelf(); }
    int Diamonds() { return Score::Instance()->GetScore(); }

    // Requires the button to be visible with all its parents, as the tap is aimed at a screen
    // position. The step delivers it, so the effects can be checked on return.
    void Tap(Engine::Button* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->GetGameObject().ActiveInHierarchy()) << button->GetGameObject().Name() << " is hidden";
        Engine::Input::SimulateTap(button->GetComponent<Engine::RectTransform>()->ScreenRect().Center());
        scene.Step(FRAME);
    }

    // Takes the button as a parameter because each card has its own. It waits up to 10 seconds of
    // game time for a video to load, and up to 20 for it to play out.
    void WatchVideo(Engine::Button* button, bool toTheEnd)
    {
        for (int i = 0; i < 300 && !HouseAdSdk::Instance().IsRewardedAdReady("house-rewarded"); ++i)
            scene.Step(FRAME);
        ASSERT_TRUE(HouseAdSdk::Instance().IsRewardedAdReady("house-rewarded"));
        Tap(button);
        GameUtils::HouseAdView* video = HouseAdSdk::Instance().FullscreenView();
        ASSERT_NE(video, nullptr);
        if (toTheEnd) {
            for (int i = 0; i < 600 && !video->CloseButton()->GetGameObject().ActiveSelf(); ++i)
                scene.Step(FRAME);
            Tap(video->CloseButton());
        } else {
            // Half a second lets the ad fade in, before which it takes no presses.
            scene.StepSeconds(0.5, FRAME);
            Tap(video->SkipButton());
        }
        ASSERT_EQ(HouseAdSdk::Instance().FullscreenView(), nullptr);
    }
};

TEST_F(UpgradeTest, OffByDefaultThePanelStaysHiddenAndNoUpgradeExists)
{
    // Level 3 and 500 diamonds would be enough for the panel, so only the setting can be what
    // keeps it hidden.
    Open(false, 3, 500);
    EXPECT_FALSE(Panel().ActiveSelf());
    ASSERT_NE(Manager(), nullptr);
    // The manager itself is in the scene, but it holds no upgrade, and the extra time must then
    // read as zero.
    EXPECT_EQ(Manager()->GetUpgrade(UpgradeType::Time), nullptr);
    EXPECT_EQ(UpgradeManager::ExtraTime(), 0.0f);
    EXPECT_FALSE(QVBehaviour::GAME->AB_Upgrades());
}

TEST_F(UpgradeTest, SwitchedOnThePanelWaitsForTheSecondLevelAndHidesDuringPlay)
{
    Open(true, 1, 500);
    EXPECT_FALSE(Panel().ActiveSelf()) << "never on the first level";
    // The level is raised while the game runs; the panel appears only once the state comes back to
    // Home.
    QVBehaviour::DATAMANAGER->NextLevel();
    QVBehaviour::GAME->SetState(Game::States::Playing);
    EXPECT_FALSE(Panel().ActiveSelf());
    QVBehaviour::GAME->SetState(Game::States::Home);
    EXPECT_TRUE(Panel().ActiveInHierarchy());
    // Fresh save data: level 1, price 5, nothing bought.
    for (const char* name : {"Speed", "Time"}) {
        EXPECT_EQ(Shown(Card(name), "Level"), "1") << name;
        EXPECT_EQ(Shown(Card(name), "Gem/Price"), "5") << name;
        EXPECT_TRUE(GemShown(Card(name)));
        EXPECT_FALSE(VideoShown(Card(name)));
    }
    // An upgrade at level 1 counts as not bought and adds no speed.
    EXPECT_EQ(dynamic_cast<SpeedUpgrade*>(Manager()->GetUpgrade(UpgradeType::Speed))->Speed(), 0.0f);
}

TEST_F(UpgradeTest, BuyingWithExactlyThePriceSpendsEverythingAndSwitchesBothCardsToVideo)
{
    // Five diamonds are exactly the price at level 1, the smallest balance that can still pay.
    Open(true, 2, 5);
    Tap(Card("Time").GemButton());
    EXPECT_EQ(Diamonds(), 0);
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(Store().GetInt("COINS1", -1), 0) << "the diamonds are saved at once";
    EXPECT_EQ(Shown(Card("Time"), "Level"), "2");
    EXPECT_EQ(Shown(Card("Time"), "Gem/Price"), "15");
    EXPECT_EQ(Store().GetInt("TIME_LEVEL1", -1), 2);
    EXPECT_EQ(Store().GetFloat("TIME_UPGRADE1", -1.0f), 1.0f);
    EXPECT_EQ(UpgradeManager::ExtraTime(), 1.0f) << "the end rush's extra seconds";
    // Neither card can be paid any more: both offer the video.
    for (const char* name : {"Speed", "Time"}) {
        // With 0 diamonds left, neither the 15 for Time nor the 5 for Speed can be paid, so the
        // purchase on one card has to refresh the other too.
        EXPECT_FALSE(GemShown(Card(name))) << name;
        EXPECT_TRUE(VideoShown(Card(name))) << name;
    }
    EXPECT_EQ(Shown(Card("Speed"), "Level"), "1");
}

TEST_F(UpgradeTest, AtLevelFiveItCosts405AndTheNextPriceIs600)
{
    // Speed starts at saved level 5, the last tripled price. 1000 - 405 leaves 595, just 5 short
    // of the next price.
    Open(true, 4, 1000, 5);
    EXPECT_EQ(Shown(Card("Speed"), "Gem/Price"), "405");
    Tap(Card("Speed").GemButton());
    EXPECT_EQ(Diamonds(), 595);
    EXPECT_EQ(Shown(Card("Speed"), "Level"), "6");
    EXPECT_EQ(Shown(Card("Speed"), "Gem/Price"), "600");
    EXPECT_FALSE(GemShown(Card("Speed"))) << "595 does not pay 600";
    // Time is still at level 1 and costs 5, so its diamond button stays.
    EXPECT_TRUE(GemShown(Card("Time")));
    // Open saves a level but no speed bonus, so this value has to be stored by the game.
    EXPECT_EQ(Store().GetFloat("SPEED_UPGRADE1", -1.0f), 2.0f);
}

TEST_F(UpgradeTest, AVideoWatchedToTheEndGrantsALevelAndOneClosedEarlyGrantsNothing)
{
    // With no diamonds both cards offer the video from the start.
    Open(true, 2, 0);
    ASSERT_TRUE(VideoShown(Card("Speed")));
    WatchVideo(Card("Speed").VideoButton(), false);
    EXPECT_EQ(Shown(Card("Speed"), "Level"), "1");
    EXPECT_EQ(Shown(Card("Speed"), "Gem/Price"), "5");
    // The same card is used again, so the skipped video must neither grant the level nor use up
    // the offer.
    WatchVideo(Card("Speed").VideoButton(), true);
    EXPECT_EQ(Shown(Card("Speed"), "Level"), "2");
    EXPECT_EQ(Shown(Card("Speed"), "Gem/Price"), "15");
    // The level is a gift of the video; the balance must not go below zero to pay for it.
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_EQ(Store().GetInt("SPEED_LEVEL1", -1), 2);
}

TEST_F(UpgradeTest, SavedLevelsOfZeroAndOneBothLoadAsOne)
{
    for (int saved : {0, 1}) {
        // Loads the whole scene again for each saved value. Level 0, which Open also writes by
        // default, must come out as level 1 with the price of 5.
        Open(true, 2, 0, saved);
        EXPECT_EQ(Manager()->GetUpgrade(UpgradeType::Speed)->Level(), 1) << saved;
        EXPECT_EQ(Shown(Card("Speed"), "Gem/Price"), "5") << saved;
    }
}

} // namespace
