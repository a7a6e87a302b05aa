// The bonus choice panel of the shipped main scene, pressed the way a player presses it, with the framework's real
// ads manager and house videos. The panel shows for players in the A/B test "bonuses"; the tests join it through
// the forced group of a development build.
#include "game/services/FrameworkFixture.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/pickups/BonusActivation.h"
#include "game/pickups/BonusManager.h"
#include "game/pickups/Bonuses.h"
#include "game/services/QVConfig.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"
#include "game/ui/MenuHome.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Screen.h"
#include "engine/input/Input.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;
using GameUtils::HouseAdSdk;
using Kind = BonusManager::Bonus;

// Opens the main scene at a chosen level and drives it by simulated taps. The helpers look the
// panel, manager and buttons up through the running game on each call, so Open has to succeed
// before they are used.
class BonusPanelTest : public ServicesTesting::ServicesTest {
protected:
    static constexpr double FRAME = 1.0 / 30.0;

    // Brings the game to its home state with `level` saved. Overrides, asset unloading, the hide
    // flag and the level all come before the scene load, so that the scene starts from them;
    // `inTheTest` adds the two overrides that force the group.
    void Open(int level, bool inTheTest = true)
    {
        Engine::Screen::SetSize(1080, 2340);
        std::vector<std::string> overrides = {"AndroidInterstitial="};
        if (inTheTest) {
            overrides.push_back("developmentBuild=true");
            overrides.push_back("ABForcedSample=bonuses");
        }
        std::string error;
        ASSERT_TRUE(GameUtils::QVConfig::SetStartupOverrides(overrides, error)) << error;
        Engine::Resources::UnloadAll();
        Bonuses::HideBonuses = false;
        Store().SetInt(std::string(DataManager::LEVEL) + "1", level);
        ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
        scene.Step(FRAME);
        ASSERT_EQ(QVBehaviour::GAME->GetState(), Game::States::Home);
        // Counting starts after the load, so anything raised while the scene started is left out.
        raised = 0;
        Manager().OnSetBonus.Subscribe(&Manager(), [this](Kind) { ++raised; });
    }
    // Startup overrides, loaded assets and the static hide flag outlive a test, so they are put
    // back here, even after a failed assertion.
    ~BonusPanelTest() override
    {
        std::string error;
        GameUtils::QVConfig::SetStartupOverrides({}, error);
        Engine::Resources::UnloadAll();
        Bonuses::HideBonuses = false;
    }

    Bonuses& Panel() { return *dynamic_cast<MenuHome&>(*QVBehaviour::GAME->menuHome).bonuses; }
    BonusManager& Manager() { return *QVBehaviour::GAME->bonusManager; }
    Engine::Button& Play() { return *dynamic_cast<MenuHome&>(*QVBehaviour::GAME->menuHome).bPlay; }
    Engine::Button& No() { return *Panel().bNo; }
    // A slot is the place among the drawn offers, not the button's index: bonusIndexes translates
    // it. If bonusIndexes[1] is 4, Offer(1) is the fifth entry of OfferButtons.
    Engine::Button& Offer(int slot) { return *Panel().OfferButtons()[static_cast<size_t>(Panel().bonusIndexes[static_cast<size_t>(slot)])]; }
    static bool Shown(const Engine::Button& button) { return button.GetGameObject().ActiveInHierarchy(); }
    // Lists kinds in the order of OfferButtons, which need not be slot order.
    std::vector<Kind> ShownKinds()
    {
        std::vector<Kind> kinds;
        for (const Engine::Ref<Engine::Button>& button : Panel().OfferButtons())
            if (Shown(*button))
                kinds.push_back(button->GetComponent<BonusActivation>()->bonus);
        return kinds;
    }
    // Counts the bonuses set in the manager; value 0 of the enumeration is left out.
    int Chosen()
    {
        int n = 0;
        for (int i = 1; i < BonusManager::COUNT; ++i)
            n += Manager().GetBonus(static_cast<Kind>(i)) ? 1 : 0;
        return n;
    }

    // A tap at the button's centre on the screen, followed by one frame in which the input is
    // handled. It tests visibility and not interactability, so a disabled offer can be tapped too.
    void Tap(Engine::Button& button)
    {
        ASSERT_TRUE(Shown(button)) << button.GetGameObject().Name() << " is hidden";
        Engine::Input::SimulateTap(button.GetComponent<Engine::RectTransform>()->ScreenRect().Center());
        scene.Step(FRAME);
    }
    void WaitForVideo()
    {
        // Gives the video at most 300 frames, 10 s, to become ready.
        for (int i = 0; i < 300 && !HouseAdSdk::Instance().IsRewardedAdReady("house-rewarded"); ++i)
            scene.Step(FRAME);
        ASSERT_TRUE(HouseAdSdk::Instance().IsRewardedAdReady("house-rewarded"));
        scene.Step(FRAME); // the offers see it on their next frame
    }
    /// Presses the offer of `slot` and watches its video to the end, or skips it half a second in.
    void WatchVideo(int slot, bool toTheEnd)
    {
        WaitForVideo();
        Tap(Offer(slot));
        GameUtils::HouseAdView* video = HouseAdSdk::Instance().FullscreenView();
        ASSERT_NE(video, nullptr);
        if (toTheEnd) {
            // The close button becomes active at some point of the video; the wait ends after 600
            // frames, 20 s, at the latest.
            for (int i = 0; i < 600 && !video->CloseButton()->GetGameObject().ActiveSelf(); ++i)
                scene.Step(FRAME);
            Tap(*video->CloseButton());
        } else {
            scene.StepSeconds(0.5, FRAME);
            Tap(*video->SkipButton());
        }
        ASSERT_EQ(HouseAdSdk::Instance().FullscreenView(), nullptr);
    }
    void BackHome()
    {
        QVBehaviour::GAME->SetState(Game::States::Home);
        scene.Step(FRAME);
    }

    int raised = 0;
};

// The group is asked once per run, so each case has a run of its own.
TEST_F(BonusPanelTest, TheFirstLevelStartsFromThePlayButton)
{
    // The forced group is on here, so it is the level that keeps the panel away.
    Open(1);
    EXPECT_FALSE(Panel().GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(Shown(Play()));
    EXPECT_EQ(Chosen(), 0);
}

TEST_F(BonusPanelTest, OutsideTheTestThePlayButtonStartsAndTheFlagsAreLeftAlone)
{
    Open(2, false);
    EXPECT_FALSE(Panel().GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(Shown(Play()));
    // A flag set by hand survives the return home here, whereas in the group an attempt followed
    // by a return clears it.
    Manager().SetBonus(Kind::Gold);
    BackHome();
    EXPECT_TRUE(Manager().GetBonus(Kind::Gold));
    EXPECT_TRUE(Shown(Play()));
}

TEST_F(BonusPanelTest, TwoDifferentOffersThenNoThanksAfterOneAndAHalfSecondsStartsTheLevelWithoutABonus)
{
    Open(2);
    ASSERT_TRUE(Panel().GetGameObject().ActiveInHierarchy());
    const std::vector<Kind> kinds = ShownKinds();
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_NE(kinds[0], kinds[1]);
    EXPECT_FALSE(Shown(Play()));
    // With the frame stepped in Open this is about 1.33 s, short of 1.5; the next 0.3 s bring it
    // to about 1.63 and past the limit.
    scene.StepSeconds(1.3, FRAME);
    EXPECT_FALSE(Shown(No())) << "not before 1.5 s";
    scene.StepSeconds(0.3, FRAME);
    ASSERT_TRUE(Shown(No()));
    Tap(No());
    EXPECT_EQ(QVBehaviour::GAME->GetState(), Game::States::Playing);
    EXPECT_EQ(Chosen(), 0);
}

TEST_F(BonusPanelTest, AVideoWatchedToTheEndChoosesItsOfferCancelsNoThanksAndFadesInPlay)
{
    Open(2);
    const Kind kind = Offer(1).GetComponent<BonusActivation>()->bonus;
    WatchVideo(1, true);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Chosen(), 1);
    EXPECT_TRUE(Manager().GetBonus(kind));
    EXPECT_FALSE(Panel().GetGameObject().ActiveInHierarchy());
    ASSERT_TRUE(Shown(Play()));
    // Two seconds pass the 1.5 s mark, so a no-thanks button still pending would show by now.
    scene.StepSeconds(2.0, FRAME);
    EXPECT_FALSE(Shown(No())) << "the pending no-thanks was cancelled";
    Tap(Play());
    EXPECT_EQ(QVBehaviour::GAME->GetState(), Game::States::Playing);
}

TEST_F(BonusPanelTest, AVideoClosedEarlyGrantsNothingAndTheOfferStays)
{
    Open(2);
    const std::vector<Kind> before = ShownKinds();
    WatchVideo(0, false);
    EXPECT_EQ(Chosen(), 0);
    EXPECT_EQ(ShownKinds(), before);
    EXPECT_TRUE(Panel().GetGameObject().ActiveInHierarchy());
    scene.StepSeconds(1.6, FRAME);
    EXPECT_TRUE(Shown(No())) << "no thanks is still the way in";
}

TEST_F(BonusPanelTest, WithoutAVideoTheOffersCannotBePressed)
{
    HouseAdSdk::Settings none = HouseAdSdk::Instance().GetSettings();
    // The SDK instance is shared by the tests of a process, so its settings are kept and restored
    // at the end. The fill rate drops to 0 before the scene opens, so that no video is ready when
    // the offers appear.
    const HouseAdSdk::Settings before = none;
    none.fillRate = 0.0f;
    std::string error;
    ASSERT_TRUE(HouseAdSdk::Instance().SetSettings(none, error)) << error;
    Open(2);
    scene.StepSeconds(2.0, FRAME);
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_FALSE(Offer(slot).IsInteractable());
    Tap(Offer(0));
    EXPECT_EQ(HouseAdSdk::Instance().FullscreenView(), nullptr);
    EXPECT_EQ(Chosen(), 0);
    ASSERT_TRUE(HouseAdSdk::Instance().SetSettings(before, error)) << error;
}

TEST_F(BonusPanelTest, APressAfterASecondVisitMakesOneRequestAndTheBonusIsClearedAfterItsAttempt)
{
    Open(2);
    BackHome(); // a second display of the panel: its offers must not carry the first one's handlers too
    WatchVideo(0, true);
    // A handler left over from the first visit would make this 2.
    EXPECT_EQ(raised, 1);
    Tap(Play());
    BackHome();
    EXPECT_EQ(Chosen(), 0) << "a bonus lasts one attempt";
    EXPECT_EQ(ShownKinds().size(), 2u) << "and the next visit offers again";
}

TEST_F(BonusPanelTest, TheMapsExclusionsAndWhatCannotBeLaunchedAreNeverOffered)
{
    Open(2);
    Map& map = *QVBehaviour::GAME->map;
    map.excludedBonus = {Kind::Gold, Kind::Ghost, Kind::Dragon};
    std::set<Kind> seen;
    // Four kinds remain after the exclusions and two are shown per visit. If the pairs are drawn
    // evenly, a given kind is absent from half the visits, so sixty visits practically surely
    // bring all four.
    for (int visit = 0; visit < 60; ++visit) {
        Panel().Reset();
        Panel().Activate();
        const std::vector<Kind> kinds = ShownKinds();
        ASSERT_EQ(kinds.size(), 2u);
        EXPECT_NE(kinds[0], kinds[1]);
        seen.insert(kinds.begin(), kinds.end());
    }
    // Equality works in both directions: an excluded kind or one that cannot be launched would be
    // an extra member, a kind never drawn a missing one.
    EXPECT_EQ(seen, (std::set<Kind>{Kind::DiamondPop, Kind::PowerBoost, Kind::Ram, Kind::Wolf}));
    // Everything but one excluded: that one alone, never twice, never an empty card.
    map.excludedBonus = {Kind::Gold, Kind::Ghost, Kind::Dragon, Kind::DiamondPop, Kind::PowerBoost, Kind::Wolf};
    Panel().Reset();
    Panel().Activate();
    EXPECT_EQ(ShownKinds(), (std::vector<Kind>{Kind::Ram}));
    // Nothing left: the panel goes and the level starts from the play button.
    map.excludedBonus.push_back(Kind::Ram);
    Panel().Reset();
    Panel().Activate();
    EXPECT_FALSE(Panel().GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(Shown(Play()));
}

} // namespace
