// The four screens of the shipped main scene, pressed the way a player presses them: taps at the buttons'
// centres, delivered by the next frame's input, with the framework's real ads manager and house ads in between.
#include "game/services/FrameworkFixture.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/Score.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/services/QVConfig.h"
#include "game/services/NoInternetManager.h"
#include "game/services/QVManager.h"
#include "game/services/SettingManager.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"
#include "game/ui/MenuGame.h"
#include "game/ui/MenuHome.h"
#include "game/ui/MenuLose.h"
#include "game/ui/MenuWin.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Screen.h"
#include "engine/platform/os/Device.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Quorvel;
using GameUtils::HouseAdSdk;
using GameUtils::HouseAdView;
using States = Game::States;

class MenuTest : public ServicesTesting::ServicesTest {
protected:
    static constexpr double FRAME = 1.0 / 30.0;

    MenuTest()
    {
        Engine::Screen::SetSize(1080, 2340);
        // Interstitials become possible one second after the ads are set up, and load at once, so every
        // navigation after the first can meet one.
        std::string error;
        EXPECT_TRUE(GameUtils::QVConfig::SetStartupOverrides(
            {"InterstitialInterval=1", "HouseAdInitializeSeconds=0", "HouseAdLoadSeconds=0.1"}, error))
            << error;
        Engine::Resources::UnloadAll();
    }
    ~MenuTest() override
    {
        std::string error;
        GameUtils::QVConfig::SetStartupOverrides({}, error);
        Engine::Resources::UnloadAll();
    }

    /// The main scene with this save, through its first frame (the game's first return home).
    void Load(int level = 1, int gems = 0)
    {
        Store().SetInt(std::string(DataManager::LEVEL) + "1", level);
        Store().SetInt(std::string(DataManager::COINS) + "1", gems);
        std::string error;
        ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
        scene.Step(FRAME);
        ASSERT_EQ(State(), States::Home);
    }

    Game& TheGame() { return *QVBehaviour::GAME; }
    States State() { return TheGame().GetState(); }
    MenuHome& Home() { return *dynamic_cast<MenuHome*>(TheGame().menuHome.Get()); }
    MenuGame& InGame() { return *dynamic_cast<MenuGame*>(TheGame().menuGame.Get()); }
    MenuWin& Win() { return *dynamic_cast<MenuWin*>(TheGame().menuWin.Get()); }
    MenuLose& Lose() { return *dynamic_cast<MenuLose*>(TheGame().menuLose.Get()); }
    Character& Runner() { return *QVBehaviour::PLAYER->GetCurrentCharacter(); }
    std::string MapName() { return TheGame().map->GetGameObject().Name(); }
    HouseAdView* Ad() { return HouseAdSdk::Instance().FullscreenView(); }

    /// The screens on display, by name.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        const std::pair<const char*, AMenu*> menus[] = {
            {"home", &Home()}, {"game", &InGame()}, {"win", &Win()}, {"lose", &Lose()}};
        for (const auto& [name, menu] : menus)
            if (menu->GetGameObject().ActiveInHierarchy())
                shown.emplace_back(name);
        return shown;
    }

    /// A tap at the button's centre; the frame that follows delivers it.
    void Tap(Engine::Button* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsInteractable()) << button->GetGameObject().Name() << " cannot be pressed";
        Engine::Input::SimulateTap(button->GetComponent<Engine::RectTransform>()->ScreenRect().Center());
        scene.Step(FRAME);
    }

    /// Past the interstitial interval, with an ad loaded.
    void WaitForAnAd() { scene.StepSeconds(1.5, FRAME); }

    /// Starts a run from the home screen; the first request of the gate never shows an ad.
    void Play()
    {
        Tap(Home().bPlay.Get());
        ASSERT_EQ(State(), States::Playing);
    }
};

std::string Label(const Engine::Text* text)
{
    return text ? text->GetText() : "(no label)";
}

TEST_F(MenuTest, TheHomeScreenShowsTheLevelToPlayAndTheDiamonds)
{
    struct Case {
        int level;
        int gems;
        const char* levelLabel;
        const char* gemsLabel;
    };
    for (const Case& c :
         {Case{1, 0, "LEVEL 1", "0"}, Case{3, 57, "LEVEL 3", "57"}, Case{12, 1250, "LEVEL 12", "1250"}}) {
        SCOPED_TRACE(c.levelLabel);
        Load(c.level, c.gems);
        EXPECT_EQ(Shown(), std::vector<std::string>{"home"});
        EXPECT_EQ(Label(Home().tLevel.Get()), c.levelLabel);
        const Engine::Transform* count = Score::Instance()->GetTransform().Find("Count");
        ASSERT_NE(count, nullptr);
        const Engine::Text* counter = count->GetGameObject().GetComponent<Engine::Text>();
        EXPECT_EQ(Label(counter), c.gemsLabel);
        EXPECT_TRUE(Home().bPlay->GetGameObject().ActiveInHierarchy());
        EXPECT_TRUE(Home().bPlay->IsInteractable());
    }
}

TEST_F(MenuTest, TheRunningLevelShowsItsNumber)
{
    Load(4);
    Play();
    EXPECT_EQ(Label(InGame().tLevel.Get()), "LEVEL 4");
}

TEST_F(MenuTest, TheFirstNavigationNeverShowsAnAdAndChangesTheStateInItsFrame)
{
    Load();
    WaitForAnAd();
    ASSERT_TRUE(HouseAdSdk::Instance().IsInterstitialReady("house-interstitial"));
    Play();
    EXPECT_EQ(Ad(), nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"game"});
}

TEST_F(MenuTest, LaterNavigationsWaitForTheInterstitialToClose)
{
    // Each screen's button after a first navigation has opened the gate: play at home (after a quick lost
    // run), back during a run, next after a win, retry after a loss.
    struct Case {
        const char* name;
        States from;
        States to;
    };
    for (const Case& c : {Case{"play", States::Home, States::Playing}, Case{"back", States::Playing, States::Home},
                          Case{"next", States::Win, States::Home}, Case{"retry", States::Lose, States::Home}}) {
        SCOPED_TRACE(c.name);
        Load();
        Play();
        if (c.from == States::Home) {
            Runner().SetLose();
            Tap(Lose().bRetry.Get());
            ASSERT_EQ(Ad(), nullptr) << "no ad within the interval";
        }
        if (c.from == States::Win)
            Runner().SetWin();
        if (c.from == States::Lose)
            Runner().SetLose();
        ASSERT_EQ(State(), c.from);
        WaitForAnAd();
        Engine::Button* button = c.from == States::Home      ? Home().bPlay.Get()
                                 : c.from == States::Playing ? InGame().bBack.Get()
                                 : c.from == States::Win     ? Win().bNext.Get()
                                                             : Lose().bRetry.Get();
        Tap(button);
        ASSERT_NE(Ad(), nullptr) << "an interstitial is shown";
        EXPECT_EQ(State(), c.from) << "the state waits for the ad";
        scene.StepSeconds(0.5, FRAME);
        EXPECT_EQ(State(), c.from);
        Tap(Ad()->CloseButton());
        EXPECT_EQ(State(), c.to);
    }
}

TEST_F(MenuTest, TheSettingsButtonOpensTheSettingsWithoutAnAd)
{
    Load();
    // Open the gate with a first navigation, then come back home with an ad ready.
    Play();
    Runner().SetLose();
    Tap(Lose().bRetry.Get());
    ASSERT_EQ(State(), States::Home);
    WaitForAnAd();
    ASSERT_TRUE(HouseAdSdk::Instance().IsInterstitialReady("house-interstitial"));

    Tap(Home().bSetting.Get());
    EXPECT_TRUE(QVBehaviour::QVMANAGER->settingManager->IsShow());
    EXPECT_EQ(Ad(), nullptr);
    EXPECT_EQ(State(), States::Home);
}

TEST_F(MenuTest, NextLeadsHomeToTheNextLevelAndRetryToTheSameOne)
{
    Load();
    EXPECT_EQ(MapName(), "Map0");
    Play();
    Runner().SetWin();
    ASSERT_EQ(State(), States::Win);
    EXPECT_EQ(Shown(), std::vector<std::string>{"win"});

    Tap(Win().bNext.Get());
    // Home first, not straight into the next level.
    EXPECT_EQ(State(), States::Home);
    EXPECT_EQ(Label(Home().tLevel.Get()), "LEVEL 2");
    EXPECT_EQ(MapName(), "Map1");

    Tap(Home().bPlay.Get());
    if (Ad())
        Tap(Ad()->CloseButton());
    ASSERT_EQ(State(), States::Playing);
    Runner().SetLose();
    EXPECT_EQ(Shown(), std::vector<std::string>{"lose"});
    Tap(Lose().bRetry.Get());
    if (Ad())
        Tap(Ad()->CloseButton());
    EXPECT_EQ(State(), States::Home);
    EXPECT_EQ(Label(Home().tLevel.Get()), "LEVEL 2");
    EXPECT_EQ(MapName(), "Map1");
}

TEST_F(MenuTest, BackAbandonsTheRunWithoutAResult)
{
    Load();
    Play();
    GameUtils::QVManager& framework = *QVBehaviour::QVMANAGER;
    ASSERT_TRUE(framework.HasGameStarted());
    scene.StepSeconds(0.5, FRAME);
    Tap(InGame().bBack.Get());
    if (Ad())
        Tap(Ad()->CloseButton());
    ASSERT_EQ(State(), States::Home);
    // Neither won nor lost: the framework still holds the start, and the level stays.
    EXPECT_TRUE(framework.HasGameStarted());
    EXPECT_EQ(QVBehaviour::DATAMANAGER->GetLevel(), 1);
    EXPECT_EQ(MapName(), "Map0");
}

TEST_F(MenuTest, TheOfflineOverlayFollowsTheNetworkOnlyOnTheHomeScreen)
{
    struct Offline {
        ~Offline() { Engine::Device::ForceReachability(std::nullopt); }
        void Set(bool offline)
        {
            Engine::Device::ForceReachability(offline ? Engine::NetworkReachability::NotReachable
                                                      : Engine::NetworkReachability::ReachableViaLocalArea);
        }
    } network;
    network.Set(false);
    Load();
    GameUtils::NoInternetManager& overlay = *QVBehaviour::QVMANAGER->noInternetManager;
    EXPECT_FALSE(overlay.IsShown());
    Play();
    network.Set(true);
    scene.StepFrames(5, FRAME);
    EXPECT_FALSE(overlay.IsShown()) << "never during a run";

    Runner().SetLose();
    Tap(Lose().bRetry.Get());
    ASSERT_EQ(State(), States::Home);
    scene.Step(FRAME);
    EXPECT_TRUE(overlay.IsShown());
    network.Set(false);
    scene.Step(FRAME);
    EXPECT_FALSE(overlay.IsShown());
}

} // namespace
