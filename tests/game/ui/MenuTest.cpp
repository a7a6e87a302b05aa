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
#include "game/services/SoundManager.h"
#include "game/services/QVDataManager.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"
#include "game/ui/MenuGame.h"
#include "game/ui/MenuHome.h"
#include "game/ui/MenuLose.h"
#include "game/ui/MenuPause.h"
#include "game/ui/MenuTransition.h"
#include "game/core/LevelProgress.h"
#include "game/pickups/Diamond.h"
#include "game/ui/MenuWin.h"
#include "game/progression/MenuSkins.h"

#include "engine/app/Application.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Time.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Screen.h"
#include "engine/platform/os/Device.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Quorvel;
using GameUtils::HouseAdSdk;
using GameUtils::HouseAdView;
using States = Game::States;

// Loads the shipped main scene with a chosen save and plays it through taps and frame steps. Load
// has to run before the accessors are used, since they go through the game object of the loaded
// scene.
class MenuTest : public ServicesTesting::ServicesTest {
protected:
    // Thirty frames per second: a tap takes one such frame, and longer waits are split into them.
    static constexpr double FRAME = 1.0 / 30.0;

    MenuTest()
    {
        // Fixes the layout for the tests. The corner press and the draw-list size further down are
        // written for these same 1080 by 2340 pixels.
        Engine::Screen::SetSize(1080, 2340);
        // Interstitials become possible one second after the ads are set up, and load at once, so every
        // navigation after the first can meet one.
        std::string error;
        // Set before a scene is loaded, so the framework starts with these values. The interval of
        // 1 s and the load time of 0.1 s both fit into the 1.5 s that WaitForAnAd steps.
        EXPECT_TRUE(GameUtils::QVConfig::SetStartupOverrides(
            {"InterstitialInterval=1", "HouseAdInitializeSeconds=0", "HouseAdLoadSeconds=0.1"}, error))
            << error;
        // Drops resources that an earlier test loaded, so the scene is read afresh.
        Engine::Resources::UnloadAll();
    }
    // The overrides are static and would outlive the fixture, so they are emptied again for
    // whichever test runs next.
    ~MenuTest() override
    {
        std::string error;
        GameUtils::QVConfig::SetStartupOverrides({}, error);
        Engine::Resources::UnloadAll();
    }

    /// The main scene with this save, through its first frame (the game's first return home).
    void Load(int level = 1, int gems = 0)
    {
        // The save is written before the scene is loaded, because the first frame already shows
        // the level and the diamonds from it.
        Store().SetInt(std::string(DataManager::LEVEL) + "1", level);
        Store().SetInt(std::string(DataManager::COINS) + "1", gems);
        std::string error;
        ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
        scene.Step(FRAME);
        // A failed assert here leaves Load but not the test that called it.
        ASSERT_EQ(State(), States::Home);
    }

    Game& TheGame() { return *QVBehaviour::GAME; }
    States State() { return TheGame().GetState(); }
    // This and the accessors below look the object up on each call, so they stay right when a test
    // loads the scene a second time. A reference kept from before such a load does not.
    MenuHome& Home() { return *dynamic_cast<MenuHome*>(TheGame().menuHome.Get()); }
    MenuGame& InGame() { return *dynamic_cast<MenuGame*>(TheGame().menuGame.Get()); }
    MenuWin& Win() { return *dynamic_cast<MenuWin*>(TheGame().menuWin.Get()); }
    MenuLose& Lose() { return *dynamic_cast<MenuLose*>(TheGame().menuLose.Get()); }
    MenuPause& Pause() { return *InGame().pause; }
    MenuSkins& Shop() { return *dynamic_cast<MenuSkins*>(TheGame().menuSkins.Get()); }
    Character& Runner() { return *QVBehaviour::PLAYER->GetCurrentCharacter(); }
    std::string MapName() { return TheGame().map->GetGameObject().Name(); }
    // Null while no ad fills the screen; the tests use that both as a check and to decide whether
    // there is something to close.
    HouseAdView* Ad() { return HouseAdSdk::Instance().FullscreenView(); }

    /// The screens on display, by name.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        // The result follows the order of this table, not the order in which the screens opened.
        // The shop and the pause panel are not part of it.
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
        // Tells a disabled button apart from a tap that landed on something else, which would
        // otherwise look the same: nothing happens.
        ASSERT_TRUE(button->IsInteractable()) << button->GetGameObject().Name() << " cannot be pressed";
        // Goes through the real input path, so whatever lies on top at this point takes the tap,
        // as it would for a player.
        Engine::Input::SimulateTap(button->GetComponent<Engine::RectTransform>()->ScreenRect().Center());
        scene.Step(FRAME);
    }

    /// Past the interstitial interval, with an ad loaded.
    void WaitForAnAd() { scene.StepSeconds(1.5, FRAME); }

    /// Starts a run from the home screen; the first request of the gate never shows an ad.
    void Play()
    {
        Tap(Home().bPlay.Get());
        // Fails if an interstitial comes up, since the state would then wait for it. Where an ad
        // may be due, the tests tap the button themselves and close the ad.
        ASSERT_EQ(State(), States::Playing);
    }
};

// A missing text gives a readable placeholder, so the comparison fails with a message instead of a
// crash on null.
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
        // Loads the scene again for each case, with both saved values overwritten.
        Load(c.level, c.gems);
        EXPECT_EQ(Shown(), std::vector<std::string>{"home"});
        EXPECT_EQ(Label(Home().tLevel.Get()), c.levelLabel);
        // The counter is found by the name of its object under the score, so renaming that child
        // in the scene breaks this test.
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
    // Long enough for an ad to be loaded and the interval to be over, so neither can be the reason
    // why no ad appears.
    WaitForAnAd();
    ASSERT_TRUE(HouseAdSdk::Instance().IsInterstitialReady("house-interstitial"));
    // Play steps a single frame and then asserts the new state, which is what proves the change
    // within that frame.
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
        // Starts each case from a new scene, whose first Play must again get through without an
        // ad.
        Load();
        Play();
        // To stand at home with the gate open, the case loses a run and retries. That takes a few
        // frames, far less than the interval of 1 s, so this retry must not meet an ad.
        if (c.from == States::Home) {
            Runner().SetLose();
            Tap(Lose().bRetry.Get());
            ASSERT_EQ(Ad(), nullptr) << "no ad within the interval";
        }
        // The outcome is set on the character directly, so the test does not depend on how the
        // level is played.
        if (c.from == States::Win)
            Runner().SetWin();
        if (c.from == States::Lose)
            Runner().SetLose();
        ASSERT_EQ(State(), c.from);
        WaitForAnAd();
        // Leaving a run asks first: the back button pauses, the panel's home button navigates.
        if (c.from == States::Playing)
            Tap(InGame().bBack.Get());
        // Chosen after the pause panel has opened, because its home button can be pressed only
        // then.
        Engine::Button* button = c.from == States::Home      ? Home().bPlay.Get()
                                 : c.from == States::Playing ? Pause().bHome.Get()
                                 : c.from == States::Win     ? Win().bNext.Get()
                                                             : Lose().bRetry.Get();
        Tap(button);
        ASSERT_NE(Ad(), nullptr) << "an interstitial is shown";
        EXPECT_EQ(State(), c.from) << "the state waits for the ad";
        // Half a second more shows that the state really waits for the ad to be closed and is not
        // just a few frames late.
        scene.StepSeconds(0.5, FRAME);
        EXPECT_EQ(State(), c.from);
        // The tap's own frame closes the ad and completes the navigation it held back.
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
    // An ad is ready and the gate is open, so the settings button stays free of ads by its own
    // rule and not for lack of one.
    ASSERT_TRUE(HouseAdSdk::Instance().IsInterstitialReady("house-interstitial"));

    Tap(Home().bSetting.Get());
    EXPECT_TRUE(QVBehaviour::QVMANAGER->settingManager->IsShow());
    EXPECT_EQ(Ad(), nullptr);
    EXPECT_EQ(State(), States::Home);
}

// Map names count from 0 and levels from 1: level 1 runs on Map0, level 2 on Map1. A win moves
// both on by one, a loss moves neither.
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
    // Whether an ad is due here depends on the time stepped so far, so the test accepts both and
    // closes the ad if there is one.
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
    // Playing has reported the start to the framework; the test checks the same flag again after
    // leaving.
    ASSERT_TRUE(framework.HasGameStarted());
    scene.StepSeconds(0.5, FRAME);
    Tap(InGame().bBack.Get());
    ASSERT_EQ(State(), States::Playing) << "the back button asks first";
    Tap(Pause().bHome.Get());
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
    // Forces the reachability for the whole process and gives it back to the device in the
    // destructor, also when an assert ends the test early.
    struct Offline {
        ~Offline() { Engine::Device::ForceReachability(std::nullopt); }
        void Set(bool offline)
        {
            Engine::Device::ForceReachability(offline ? Engine::NetworkReachability::NotReachable
                                                      : Engine::NetworkReachability::ReachableViaLocalArea);
        }
    } network;
    // Set to online before loading, so the network of the machine that runs the test plays no
    // part.
    network.Set(false);
    Load();
    GameUtils::NoInternetManager& overlay = *QVBehaviour::QVMANAGER->noInternetManager;
    EXPECT_FALSE(overlay.IsShown());
    Play();
    network.Set(true);
    // Several frames, to give the overlay time to react if it wrongly watched the network during a
    // run.
    scene.StepFrames(5, FRAME);
    EXPECT_FALSE(overlay.IsShown()) << "never during a run";

    Runner().SetLose();
    Tap(Lose().bRetry.Get());
    ASSERT_EQ(State(), States::Home);
    // The overlay looks at the network once per frame, so it gets one frame at home before it is
    // checked.
    scene.Step(FRAME);
    EXPECT_TRUE(overlay.IsShown());
    network.Set(false);
    scene.Step(FRAME);
    EXPECT_FALSE(overlay.IsShown());
}

TEST_F(MenuTest, LosingFocusStopsTheRunAndItGoesOnAfterACountdown)
{
    Load();
    Play();
    scene.StepSeconds(0.5, FRAME);
    // Minimised for three seconds (the pause arrives between frames, after the one it happens in): nothing
    // moves, and the run is not lost meanwhile.
    Engine::Application::Instance().SetPaused(true);
    // The position is read after this frame, because the pause takes hold between frames; from
    // here on it must stay exactly the same.
    scene.Step(FRAME);
    const float z = Runner().GetTransform().Position().z;
    // Without this, a runner that had not moved at all would pass the checks that it stands still.
    ASSERT_GT(z, 0.0f) << "the run had started";
    scene.StepSeconds(3.0, FRAME);
    EXPECT_FLOAT_EQ(Runner().GetTransform().Position().z, z);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_EQ(State(), States::Playing);

    // Back: the countdown runs in real time while the game's time still stands.
    Engine::Application::Instance().SetPaused(false);
    scene.Step(FRAME);
    EXPECT_TRUE(Pause().IsCountingDown());
    EXPECT_TRUE(Pause().tCountdown->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(Pause().tCountdown->GetText(), "3");
    // Stops 0.2 s short of the whole countdown, so the last number is still showing and the runner
    // has not moved.
    scene.StepSeconds(MenuPause::COUNTDOWN_STEP * MenuPause::COUNTDOWN_FROM - 0.2, FRAME);
    EXPECT_EQ(Pause().tCountdown->GetText(), "1");
    EXPECT_FLOAT_EQ(Runner().GetTransform().Position().z, z);

    // Covers the remaining 0.2 s and leaves about 0.3 s of running, enough for the position to
    // grow.
    scene.StepSeconds(0.5, FRAME);
    EXPECT_FALSE(Pause().IsHolding());
    EXPECT_FALSE(Pause().tCountdown->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_GT(Runner().GetTransform().Position().z, z) << "running again";
    EXPECT_EQ(State(), States::Playing);
}

TEST_F(MenuTest, TheBackButtonPausesAndOffersToResumeOrLeave)
{
    Load();
    Play();
    scene.StepSeconds(0.5, FRAME);
    Tap(InGame().bBack.Get());
    const float z = Runner().GetTransform().Position().z;
    EXPECT_EQ(State(), States::Playing);
    EXPECT_TRUE(Pause().panel->ActiveInHierarchy());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);

    // A choice the player opened stays up across a focus loss; it does not count down by itself.
    Engine::Application::Instance().SetPaused(true);
    scene.Step(FRAME);
    Engine::Application::Instance().SetPaused(false);
    // Three seconds in real time would show a countdown if one had started; the panel stays
    // because the player opened it.
    scene.StepSeconds(3.0, FRAME);
    EXPECT_TRUE(Pause().panel->ActiveInHierarchy());
    EXPECT_FALSE(Pause().IsCountingDown());
    EXPECT_FLOAT_EQ(Runner().GetTransform().Position().z, z);

    Tap(Pause().bResume.Get());
    EXPECT_FALSE(Pause().panel->ActiveInHierarchy());
    EXPECT_TRUE(Pause().IsCountingDown());
    // The extra 0.3 s lets the runner move on after the countdown, so the position can be compared
    // with the one at the pause.
    scene.StepSeconds(MenuPause::COUNTDOWN_STEP * MenuPause::COUNTDOWN_FROM + 0.3, FRAME);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_GT(Runner().GetTransform().Position().z, z);

    // Leaving from the pause: home, with the clock running again for the next run.
    Tap(InGame().bBack.Get());
    Tap(Pause().bHome.Get());
    if (Ad())
        Tap(Ad()->CloseButton());
    EXPECT_EQ(State(), States::Home);
    // The pause set the time scale to 0, so leaving has to set it back, or the next run would
    // stand still.
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Pause().IsHolding());
}

TEST_F(MenuTest, NothingPausesOutsideARun)
{
    Load();
    Engine::Application::Instance().SetPaused(true);
    scene.Step(FRAME);
    Engine::Application::Instance().SetPaused(false);
    scene.Step(FRAME);
    // A pause at home must leave the time scale alone, as there is no countdown there that would
    // bring it back.
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    Play();
    Runner().SetLose();
    Engine::Application::Instance().SetPaused(true);
    scene.Step(FRAME);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "the lose screen has nothing to stop";
    // The application outlives the test, so it is not left paused.
    Engine::Application::Instance().SetPaused(false);
    scene.Step(FRAME);
}

// Starts with 5 diamonds and adds 4 in each of two lost runs: 5 + 4 + 4 = 13. A lost run keeps
// what it collected, and the counter, the shop and the saved amount must agree on it.
TEST_F(MenuTest, TheShopAndTheCounterShowOneDiamondCountAfterLostRuns)
{
    Load(1, 5);
    for (int run = 0; run < 2; ++run) {
        Play();
        // Added straight to the score, so the sum does not depend on which pickups the runner
        // reaches.
        Score::Instance()->AddScore(4);
        Runner().SetLose();
        Tap(Lose().bRetry.Get());
        if (Ad())
            Tap(Ad()->CloseButton());
        ASSERT_EQ(State(), States::Home);
    }
    ASSERT_EQ(Score::Instance()->GetScore(), 13);
    Tap(Home().bSkins.Get());
    if (Ad())
        Tap(Ad()->CloseButton());
    ASSERT_TRUE(Shop().GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(Label(Shop().tGem.Get()), "13");
    EXPECT_EQ(QVBehaviour::DATAMANAGER->GetGems(), 13) << "what the shop shows is what can be spent";
}

TEST_F(MenuTest, TheWinScreenTalliesTheDiamondsTakenAndLightsStarsForTheirShare)
{
    struct Case {
        const char* name;
        int taken; // -1: all of them
    };
    // The value -2 stands for just over half, worked out below as total / 2 + 1; 0 is taken as it
    // is.
    for (const Case& c : {Case{"none", 0}, Case{"half", -2}, Case{"all", -1}}) {
        SCOPED_TRACE(c.name);
        Load();
        Play();
        std::vector<Diamond*> diamonds = TheGame().map->GetGameObject().GetComponentsInChildren<Diamond>();
        const int total = static_cast<int>(diamonds.size());
        // With at least five diamonds the three cases stay apart: for a total of 5 they take 0, 3
        // and 5.
        ASSERT_GT(total, 4);
        // The progress must count the same diamonds as the map holds, since the share for the
        // stars is worked out from its total.
        ASSERT_EQ(LevelProgress::Instance()->DiamondsTotal(), total);
        const int taken = c.taken == -1 ? total : c.taken == -2 ? total / 2 + 1 : c.taken;
        for (int i = 0; i < taken; ++i)
            diamonds[static_cast<size_t>(i)]->Consume();
        // Gives the pickups a frame before the run is won and the tally takes its numbers.
        scene.Step(FRAME);
        Runner().SetWin();
        ASSERT_EQ(State(), States::Win);

        // Comes from the game's own rule, so the test checks that the screen follows it and does
        // not fix the thresholds itself.
        const int stars = LevelProgress::Stars(taken, total);
        EXPECT_EQ(Win().EarnedStars(), stars);
        EXPECT_EQ(Label(Win().tDiamonds.Get()), "0 / " + std::to_string(total)) << "the tally starts from nothing";
        EXPECT_EQ(Win().LitStars(), 0);
        EXPECT_TRUE(Win().confetti->ActiveInHierarchy());
        scene.StepSeconds(MenuWin::TALLY_SECONDS / 2, FRAME);
        // With none taken there is no number strictly between 0 and the amount taken, so the check
        // halfway is left out.
        if (taken > 1) {
            EXPECT_GT(Win().TalliedDiamonds(), 0) << "counting up";
            EXPECT_LT(Win().TalliedDiamonds(), taken);
        }
        // The second half of the tally, then one step for each of the three stars, and 0.1 s to
        // spare.
        scene.StepSeconds(MenuWin::TALLY_SECONDS / 2 + MenuWin::STAR_STEP * 3 + 0.1, FRAME);
        EXPECT_EQ(Label(Win().tDiamonds.Get()), std::to_string(taken) + " / " + std::to_string(total));
        EXPECT_EQ(Win().LitStars(), stars);
        // Stars light up in order from index 0: with two earned, stars 0 and 1 have full alpha and
        // star 2 does not.
        for (size_t i = 0; i < Win().stars.size(); ++i)
            EXPECT_EQ(Win().stars[i]->color.a == 1.0f, static_cast<int>(i) < stars) << "star " << i;

        Tap(Win().bNext.Get());
        if (Ad())
            Tap(Ad()->CloseButton());
        EXPECT_FALSE(Win().confetti->ActiveInHierarchy()) << "no confetti over the home screen";
    }
}

TEST_F(MenuTest, TheLoseScreenShowsHowFarTheRunWent)
{
    Load();
    Play();
    Engine::Image& bar = *LevelProgress::Instance()->bar;
    EXPECT_EQ(bar.fillAmount, 0.0f);
    scene.StepSeconds(2.0, FRAME);
    EXPECT_GT(bar.fillAmount, 0.0f) << "the level's bar follows the runner";
    // The bar has no progress of its own; it shows what LevelProgress reports.
    EXPECT_FLOAT_EQ(bar.fillAmount, LevelProgress::Instance()->GetProgress());
    Runner().SetLose();
    // Read right at the loss and compared exactly after another second, so a progress that went on
    // counting would be noticed.
    const float progress = LevelProgress::Instance()->GetProgress();
    EXPECT_GT(progress, 0.0f);
    EXPECT_LT(progress, 0.5f) << "two seconds is not close to the end";
    scene.StepSeconds(1.0, FRAME);
    EXPECT_EQ(LevelProgress::Instance()->GetProgress(), progress) << "kept as the run ended";
    EXPECT_EQ(Label(Lose().tProgress.Get()), LevelProgress::PercentLabel(progress));
    EXPECT_EQ(Label(Lose().tMessage.Get()), LevelProgress::LoseMessage(progress));
    // Holds because the progress was checked to be below one half; it guards against a screen that
    // shows the same message for each loss.
    EXPECT_NE(Label(Lose().tMessage.Get()), "So close! Give it another go.");
    EXPECT_FLOAT_EQ(Lose().iProgress->fillAmount, progress);
}

TEST_F(MenuTest, ScreensEaseInAndEndAsTheyWere)
{
    // Every screen and popup with an entrance: it starts small and faded, and ends on exactly its own scale and
    // alpha, the second time as the first; a press finishes it at once.
    Load();
    // Has to be called in the frame in which the screen opened, since it first expects the
    // entrance to be under way. It then ends the entrance by a press or by waiting and checks the
    // final look.
    auto check = [&](const char* name, MenuTransition* transition, bool skip) {
        SCOPED_TRACE(name);
        ASSERT_NE(transition, nullptr);
        const Engine::CanvasGroup* group = transition->GetComponent<Engine::CanvasGroup>();
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(transition->IsPlaying());
        EXPECT_LT(transition->GetTransform().LocalScale().x, 1.0f);
        EXPECT_LT(group->alpha, 1.0f);
        if (skip) {
            // A press away from every button, in a bottom corner.
            Engine::Input::SimulatePointer(Engine::PointerPhase::Down, {60.0f, 2280.0f});
            // Press and release go in separate frames, so the input sees them as two phases.
            scene.Step(FRAME);
            Engine::Input::SimulatePointer(Engine::PointerPhase::Up, {60.0f, 2280.0f});
            scene.Step(FRAME);
        } else {
            // The entrance's own length plus 0.1 s, so a changed duration needs no change here.
            scene.StepSeconds(transition->duration + 0.1, FRAME);
        }
        EXPECT_FALSE(transition->IsPlaying());
        // Compared exactly, not nearly: a small remainder would build up each time the screen
        // opens.
        EXPECT_EQ(transition->GetTransform().LocalScale(), Engine::Vector3(1.0f));
        EXPECT_EQ(group->alpha, 1.0f);
    };
    // Both rounds run in the same loaded scene, so the second one also proves that each entrance
    // starts small and faded again.
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "played out");
        Play();
        Tap(InGame().bBack.Get());
        check("pause", Pause().panel->GetComponent<MenuTransition>(), skip);
        Tap(Pause().bResume.Get());
        scene.StepSeconds(2.0, FRAME);
        Runner().SetLose();
        check("lose", Lose().GetComponent<MenuTransition>(), skip);
        Tap(Lose().bRetry.Get());
        if (Ad())
            Tap(Ad()->CloseButton());
        check("home", Home().GetComponent<MenuTransition>(), skip);
        Tap(Home().bSkins.Get());
        if (Ad())
            Tap(Ad()->CloseButton());
        check("shop", Shop().GetComponent<MenuTransition>(), skip);
        Tap(Shop().bBack.Get());
        if (Ad())
            Tap(Ad()->CloseButton());
        // Lets the home screen come to rest before the next round taps its play button.
        scene.StepSeconds(0.5, FRAME);
    }
}

TEST_F(MenuTest, AScreenLeftEasesOutWithoutTakingPressesAndThenIsGone)
{
    // The home screen the play button leaves: gone for the game at once, still drawn, shrinking and fading,
    // for its exit, and then not drawn at all.
    Load();
    // Lets the entrance finish, so the label is fully opaque for the first measurement.
    scene.StepSeconds(0.5, FRAME);
    Engine::UISystem& ui = Engine::UISystem::Instance();
    MenuHome& home = Home();
    const auto* transition = home.GetComponent<MenuTransition>();
    ASSERT_NE(transition, nullptr);
    ASSERT_GT(transition->exitDuration, 0.0f);
    // Kept while the screen is shown, because the same spot is looked at after the screen has
    // gone.
    const Engine::Vector2 play = home.bPlay->GetComponent<Engine::RectTransform>()->ScreenRect().Center();
    const Engine::Vector2 screen(1080.0f, 2340.0f);
    // The play button's label, white and opaque while the screen is shown.
    auto labelAlpha = [&]() {
        float alpha = 0.0f;
        // Builds the frame's draw list and keeps the highest alpha among the light text quads that
        // reach into the area from 200 pixels left of the centre up to it, within 40 pixels above
        // or below. The result is 0 when no such quad is drawn.
        for (const Engine::UIQuad& q : ui.BuildDrawList(screen).quads)
            if (q.fontAtlas && q.min.x <= play.x && q.max.x >= play.x - 200.0f && q.min.y <= play.y + 40.0f &&
                q.max.y >= play.y - 40.0f && q.color.r > 0.9f && q.color.g > 0.9f)
                alpha = std::max(alpha, q.color.a);
        return alpha;
    };
    EXPECT_GT(labelAlpha(), 0.95f);
    Play();
    // The object is switched off at once while the UI goes on drawing it, so game code and the
    // picture on screen differ during the exit.
    EXPECT_FALSE(home.GetGameObject().ActiveSelf()) << "the game sees it gone at once";
    EXPECT_TRUE(ui.IsFadingOut(home.GetGameObject()));
    scene.Step(FRAME);
    const float leaving = labelAlpha();
    EXPECT_GT(leaving, 0.0f) << "still drawn";
    EXPECT_LT(leaving, 0.95f) << "and fading";
    // Without this a quick second tap could press play again on a screen the game has already
    // left.
    EXPECT_NE(ui.RaycastButton(play), home.bPlay.Get()) << "a leaving screen takes no presses";
    scene.StepSeconds(transition->exitDuration + 0.05, FRAME);
    EXPECT_FALSE(ui.IsFadingOut(home.GetGameObject()));
    EXPECT_EQ(labelAlpha(), 0.0f) << "and then it is not drawn";

    // Shown again before its exit ends, the exit is dropped: only its entrance plays.
    home.Display();
    scene.Step(FRAME);
    // Hidden and shown again with no frame in between; showing it has to cancel the exit at once,
    // or the screen would fade out and in together.
    home.Hide();
    EXPECT_TRUE(ui.IsFadingOut(home.GetGameObject()));
    home.Display();
    EXPECT_FALSE(ui.IsFadingOut(home.GetGameObject()));
    scene.StepSeconds(transition->duration + 0.1, FRAME);
    EXPECT_GT(labelAlpha(), 0.95f);
}

TEST_F(MenuTest, EachScreenHasItsMusicWhichFollowsTheSettingAndThePause)
{
    auto music = [] { return QVBehaviour::QVMANAGER->soundManager->MusicSource(); };
    // Gives the name of the loop being heard, or an empty text when there is no player, it is
    // paused or it has no clip.
    auto playing = [&]() -> std::string {
        const Engine::AudioSource* source = music();
        return source && source->IsPlaying() && source->Clip() ? source->Clip()->Name() : "";
    };
    Load();
    EXPECT_EQ(playing(), "Home");
    Play();
    EXPECT_EQ(playing(), "Level");
    Tap(InGame().bBack.Get());
    EXPECT_EQ(playing(), "") << "the pause holds the music";
    Tap(Pause().bResume.Get());
    EXPECT_EQ(playing(), "") << "still counting down";
    // The whole countdown plus 0.2 s; the music comes back with the run and not with the tap on
    // resume.
    scene.StepSeconds(MenuPause::COUNTDOWN_STEP * MenuPause::COUNTDOWN_FROM + 0.2, FRAME);
    EXPECT_EQ(playing(), "Level");
    Runner().SetLose();
    Tap(Lose().bRetry.Get());
    if (Ad())
        Tap(Ad()->CloseButton());
    EXPECT_EQ(playing(), "Home");

    // Music switched off before the game starts: nothing plays until the switch is turned on, which starts the
    // loop of the screen showing.
    Engine::Application::Instance().ResetEngine();
    // Written before the scene is loaded, so the framework starts with music already off.
    Store().SetInt("SOUNDMUSIC1", 0);
    Load();
    EXPECT_EQ(playing(), "");
    // Taken after the second load, since the settings of the first scene are gone with it.
    GameUtils::SettingManager& settings = *QVBehaviour::QVMANAGER->settingManager;
    Tap(Home().bSetting.Get());
    ASSERT_TRUE(settings.IsShow());
    Tap(settings.bSoundMusic.Get());
    EXPECT_TRUE(QVBehaviour::QVMANAGER->dataManager->GetSoundMusic());
    // Gives the showing screen a frame to ask for its music again, now that the setting allows it.
    scene.Step(FRAME);
    EXPECT_EQ(playing(), "Home");
    // Switching off gets no extra frame: after the tap's own one the loop must already be silent.
    Tap(settings.bSoundMusic.Get());
    EXPECT_EQ(playing(), "") << "and off stops it at once";
}

TEST_F(MenuTest, TheShopsHouseAdOpensTheShop)
{
    Load();
    Play();
    Runner().SetLose();
    // The first Play has opened the gate, so after this wait the retry below has to meet an ad.
    WaitForAnAd();
    Tap(Lose().bRetry.Get());
    ASSERT_NE(Ad(), nullptr);
    ASSERT_EQ(Ad()->Creative().id, MenuHome::SHOP_AD);
    // The action button has two effects: it closes the ad, which lets the held retry go home, and
    // then opens what the ad offers. The checks below cover both.
    Tap(Ad()->ActionButton());
    EXPECT_EQ(Ad(), nullptr);
    EXPECT_EQ(State(), States::Home) << "the retry went on";
    EXPECT_TRUE(Shop().GetGameObject().ActiveInHierarchy()) << "and the ad's button kept its word";
}

} // namespace
