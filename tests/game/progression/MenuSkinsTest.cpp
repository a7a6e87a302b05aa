// The skin shop of the shipped main scene with the shipped characters, opened from the home screen and pressed
// the way a player presses it: taps at the controls' centres, delivered by the next frame's input, with the
// framework's real ads manager and house videos.
#include "game/services/FrameworkFixture.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/ResourcesManager.h"
#include "game/core/Score.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/progression/MenuSkins.h"
#include "game/progression/MenuSkinsButton.h"
#include "game/progression/SkinManager.h"
#include "game/services/QVConfig.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"
#include "game/ui/MenuHome.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UiBurst.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Quorvel;
using GameUtils::HouseAdSdk;

// Drives the shop through the loaded main scene and checks both what it shows and what it saves.
// OpenShop writes the diamonds to the save, loads the scene and taps its way in; Tap and
// WatchVideo then press controls and step frames, while the small accessors read the live objects.
// The start-up overrides and the resource cache outlive a single test, so the constructor sets
// them up before a scene loads and the destructor clears them again. Because OpenShop loads the
// scene anew, a test that calls it twice has to fetch its buttons again afterwards.
class MenuSkinsTest : public ServicesTesting::ServicesTest {
protected:
    // Seconds of game time for each step. Tap uses up one such step too, which the timing checks
    // have to count.
    static constexpr double FRAME = 1.0 / 30.0;

    MenuSkinsTest()
    {
        Engine::Screen::SetSize(1080, 2340);
        // No interstitials, so each tap takes effect in its frame.
        std::string error;
        // EXPECT and not ASSERT: a fatal assertion returns from its function, which GoogleTest
        // does not support in a constructor.
        EXPECT_TRUE(GameUtils::QVConfig::SetStartupOverrides(
            {"AndroidInterstitial="}, error))
            << error;
        Engine::Resources::UnloadAll();
    }
    ~MenuSkinsTest() override
    {
        std::string error;
        // An empty list takes back the interstitial override, so the next test does not inherit
        // it.
        GameUtils::QVConfig::SetStartupOverrides({}, error);
        Engine::Resources::UnloadAll();
    }

    /// The main scene with this many diamonds saved, on the home screen with the shop open.
    void OpenShop(int gems = 0)
    {
        // The diamonds must be in the store before the scene loads, as the shop is checked against
        // what was saved. The key is the constant with "1" appended.
        Store().SetInt(std::string(DataManager::COINS) + "1", gems);
        std::string error;
        // A failed ASSERT leaves only this helper; the test that called it still runs on.
        ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
        scene.Step(FRAME);
        ASSERT_EQ(QVBehaviour::GAME->GetState(), Game::States::Home);
        Tap(Home().bSkins.Get());
        ASSERT_TRUE(Shop().GetGameObject().ActiveInHierarchy());
        scene.Step(FRAME); // the buttons show their state from their first frame
    }

    // Looked up through GAME on each call, so after a reload the accessors lead to the new scene's
    // objects and not to the old ones.
    MenuHome& Home() { return *dynamic_cast<MenuHome*>(QVBehaviour::GAME->menuHome.Get()); }
    MenuSkins& Shop() { return *dynamic_cast<MenuSkins*>(QVBehaviour::GAME->menuSkins.Get()); }
    DataManager& Data() { return *QVBehaviour::DATAMANAGER; }
    std::vector<MenuSkinsButton*> Buttons() { return Shop().GetMenuSkinsButtons(); }
    std::string ShopCounter() { return Shop().tGem->GetText(); }
    // Reads the label from the shop entry on the runner's own object, so it tells which character
    // is in the scene and not merely which one is saved. Without a runner or an entry it gives a
    // text that no label equals, so the comparison fails with a readable message.
    std::string RunnerLabel()
    {
        const Character* runner = QVBehaviour::PLAYER->GetCurrentCharacter();
        const SkinManager* entry = runner ? runner->GetGameObject().GetComponent<SkinManager>() : nullptr;
        return entry ? entry->label : "(no runner)";
    }

    /// The first button whose character matches, for sale or not.
    MenuSkinsButton* FirstButton(bool forSale)
    {
        // The front button is passed over whatever its price, because its character is playable
        // from the start and could show neither a purchase nor a lock.
        for (MenuSkinsButton* button : Buttons())
            if (button != Buttons().front() && button->Character()->IsForSale() == forSale)
                return button;
        // ADD_FAILURE, as FAIL would need a function that returns void. The test is marked as
        // failed and the caller gets null.
        ADD_FAILURE() << "the shop has no character " << (forSale ? "for sale" : "that is not for sale");
        return nullptr;
    }

    // Presses a place on the screen instead of raising onClick, so the button must really be
    // reachable there. The tap waits in the input until the step below delivers it, which means
    // that the effects can be checked as soon as this returns and that one frame has passed.
    void Tap(Engine::Button* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsInteractable()) << button->GetGameObject().Name() << " cannot be pressed";
        Engine::Input::SimulateTap(button->GetComponent<Engine::RectTransform>()->ScreenRect().Center());
        scene.Step(FRAME);
    }

    /// Plays the free video to its end (or skips it) and closes it.
    void WatchVideo(bool toTheEnd)
    {
        // Waits for at most 300 frames, 10 seconds of game time, so a video that never loads fails
        // the assertion below instead of hanging the test.
        for (int i = 0; i < 300 && !HouseAdSdk::Instance().IsRewardedAdReady("house-rewarded"); ++i)
            scene.Step(FRAME); // a video loads
        ASSERT_TRUE(HouseAdSdk::Instance().IsRewardedAdReady("house-rewarded"));
        Tap(Shop().bUnlock.Get());
        GameUtils::HouseAdView* video = HouseAdSdk::Instance().FullscreenView();
        ASSERT_NE(video, nullptr);
        if (toTheEnd) {
            // The close button turns active only when the video has run out. The limit of 600
            // frames is 20 seconds; past it, Tap fails on a button that is not ready.
            for (int i = 0; i < 600 && !video->CloseButton()->GetGameObject().ActiveSelf(); ++i)
                scene.Step(FRAME); // the video's whole length
            Tap(video->CloseButton());
        } else {
            scene.StepSeconds(0.5, FRAME); // the ad fades in before it takes presses
            Tap(video->SkipButton());
        }
        // Both ways out must take the view down within the frame of the tap, or the next press
        // would meet the video and not the shop.
        ASSERT_EQ(HouseAdSdk::Instance().FullscreenView(), nullptr);
    }
};

TEST_F(MenuSkinsTest, TheShopListsEveryCharacterInTwoColumnsOverTheHomeScreen)
{
    OpenShop(321);
    EXPECT_TRUE(Home().GetGameObject().ActiveInHierarchy()) << "the home screen stays underneath";
    EXPECT_EQ(ShopCounter(), "321");

    const std::vector<Engine::TemplateRef>& catalogue = QVBehaviour::RESOURCESMANAGER->characters;
    const std::vector<MenuSkinsButton*> buttons = Buttons();
    // Fatal, because the loop below uses the same index for both lists.
    ASSERT_EQ(buttons.size(), catalogue.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Compares addresses: the button must point at the entry on the catalogue's template
        // itself, not at a copy with equal values.
        EXPECT_EQ(buttons[i]->Character(), catalogue[i]->Peek<SkinManager>()) << "catalogue order, button " << i;
        EXPECT_EQ(buttons[i]->iIcon->GetSprite(), buttons[i]->Character()->sprite.get());
        EXPECT_NE(buttons[i]->iIcon->GetSprite(), nullptr) << "every character has an icon";
    }
    EXPECT_FALSE(Shop().pfButton->GetGameObject().ActiveSelf()) << "the model button is put away";

    // Rows of two, 355 units each; the grid hangs from the top of its area.
    const int rows = static_cast<int>(catalogue.size() + 1) / 2;
    // The buttons' parent is the grid. Its height follows the number of rows, rounded up: 7
    // characters make (7 + 1) / 2 = 4 rows, so 1420 units high and a position of -710, half the
    // height down.
    const auto* grid = buttons.front()->GetTransform().Parent()->GetGameObject().GetComponent<Engine::RectTransform>();
    EXPECT_FLOAT_EQ(grid->sizeDelta.y, rows * 355.0f);
    EXPECT_FLOAT_EQ(grid->anchoredPosition.y, -rows * 355.0f / 2.0f);
    // Three buttons are enough to show the order: the second sits to the right of the first, the
    // third starts a new row below it. A smaller y is lower here.
    const Engine::UIRect first = buttons[0]->GetComponent<Engine::RectTransform>()->Rect();
    const Engine::UIRect second = buttons[1]->GetComponent<Engine::RectTransform>()->Rect();
    const Engine::UIRect third = buttons[2]->GetComponent<Engine::RectTransform>()->Rect();
    EXPECT_FLOAT_EQ(first.Center().y, second.Center().y) << "two a row";
    EXPECT_LT(first.Center().x, second.Center().x);
    EXPECT_FLOAT_EQ(third.Center().x, first.Center().x);
    EXPECT_LT(third.Center().y, first.Center().y) << "the next row is lower";

    Tap(Shop().bBack.Get());
    EXPECT_FALSE(Shop().GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(Home().GetGameObject().ActiveInHierarchy());
}

TEST_F(MenuSkinsTest, OnFreshSaveDataOnlyTheFirstCharacterIsPlayableAndPicked)
{
    OpenShop();
    const std::vector<MenuSkinsButton*> buttons = Buttons();
    for (MenuSkinsButton* button : buttons) {
        const SkinManager& character = *button->Character();
        SCOPED_TRACE(character.label);
        const bool first = button == buttons.front();
        // Only the first card can be picked; the others must not react as a pick before they are
        // unlocked.
        EXPECT_EQ(button->bt->IsInteractable(), first);
        if (first) {
            EXPECT_EQ(button->iButton->color, button->colorActive) << "the picked one is tinted";
        } else if (character.IsForSale()) {
            // A character for sale shows its price in place of the lock; one that is not for sale
            // shows the lock in place of the price.
            EXPECT_TRUE(button->iSticker->GetGameObject().ActiveSelf());
            EXPECT_FALSE(button->iLock->GetGameObject().ActiveSelf());
            const auto* price = button->iSticker->GetGameObject().GetComponentInChildren<Engine::Text>(true);
            EXPECT_EQ(price->GetText(), std::to_string(character.cost));
        } else {
            EXPECT_FALSE(button->iSticker->GetGameObject().ActiveSelf()) << "never a price";
            EXPECT_TRUE(button->iLock->GetGameObject().ActiveSelf());
        }
    }
    // The saved pick and the runner in the scene are separate, so both are compared with the first
    // button.
    EXPECT_EQ(Data().GetCharacter(), buttons.front()->Character()->label);
    EXPECT_EQ(RunnerLabel(), buttons.front()->Character()->label);
}

TEST_F(MenuSkinsTest, BuyingWithExactlyThePriceUnlocksPicksAndRebuildsTheRunner)
{
    int price = 0;
    {
        // The shop is opened once only to read the price, then again with exactly that many
        // diamonds. So the test holds whatever the shipped characters cost.
        OpenShop(0);
        price = FirstButton(true)->Character()->cost;
    }
    OpenShop(price);
    MenuSkinsButton* button = FirstButton(true);
    const std::string label = button->Character()->label;

    // Drops the clips recorded while the shop opened. The list must then equal one "Bonus", so a
    // second sound from the same tap would fail as well.
    Audio().Clear();
    Tap(button->iSticker.Get());
    EXPECT_EQ(Audio().ClipNames(), std::vector<std::string>{"Bonus"}) << "a chime for the new character";
    // The saved diamonds and the running score are kept apart; a purchase has to lower both.
    EXPECT_EQ(Data().GetGems(), 0);
    EXPECT_EQ(Score::Instance()->GetScore(), 0);
    EXPECT_TRUE(Data().IsUnlockCharacter(label));
    EXPECT_EQ(Data().GetCharacter(), label);
    EXPECT_EQ(RunnerLabel(), label) << "the new character runs at once";
    EXPECT_FALSE(button->iSticker->GetGameObject().ActiveSelf());
    // A celebration: stars burst out of the card, which pops, and both are over within a second, the card at
    // its own size again.
    auto bursts = [&] { return button->GetGameObject().GetComponentsInChildren<UiBurst>().size(); };
    EXPECT_EQ(bursts(), 1u);
    // Waits a little past the lifetime of the burst, so the count of zero does not hang on the
    // exact last frame.
    scene.StepSeconds(UiBurst::LIFETIME + 0.2, FRAME);
    EXPECT_EQ(bursts(), 0u);
    EXPECT_EQ(button->iButton->GetTransform().LocalScale(), Engine::Vector3(1.0f));
    scene.Step(FRAME);
    EXPECT_TRUE(button->bt->IsInteractable());
    EXPECT_EQ(button->iButton->color, button->colorActive);
    EXPECT_EQ(Buttons().front()->iButton->color, Engine::Color::White()) << "the old pick is no longer tinted";

    // The first character can always be picked again.
    Tap(Buttons().front()->bt.Get());
    EXPECT_EQ(Data().GetCharacter(), Buttons().front()->Character()->label);
    EXPECT_EQ(RunnerLabel(), Buttons().front()->Character()->label);
}

TEST_F(MenuSkinsTest, APurchaseNeedsEnoughDiamondsAndNeverChargesTwice)
{
    int price = 0;
    {
        OpenShop(0);
        price = FirstButton(true)->Character()->cost;
    }
    // One diamond short, the closest case that must still be refused.
    OpenShop(price - 1);
    MenuSkinsButton* button = FirstButton(true);
    Audio().Clear();
    EXPECT_FALSE(button->IsAffordable());
    EXPECT_EQ(button->iSticker->GetTargetGraphic()->color, button->colorExpensive) << "a price out of reach is greyed";
    Engine::RectTransform& sticker = *button->iSticker->GetComponent<Engine::RectTransform>();
    // Read before the tap, since the shake moves the sticker and the resting place could not be
    // told afterwards.
    const float rest = sticker.anchoredPosition.x;
    // Tap insists that the button is interactable, so a sticker out of reach still takes presses.
    // The refusal comes from handling the press, not from a disabled control.
    Tap(button->iSticker.Get());
    EXPECT_TRUE(Audio().ClipNames().empty());
    EXPECT_EQ(Data().GetGems(), price - 1);
    EXPECT_FALSE(Data().IsUnlockCharacter(button->Character()->label));
    EXPECT_TRUE(button->iSticker->GetGameObject().ActiveSelf());
    EXPECT_EQ(ShopCounter(), std::to_string(price - 1)) << "nothing is paid";
    // The refusal shows: the sticker shakes, then rests where it was; the note says what is missing.
    EXPECT_TRUE(button->IsShaking());
    EXPECT_TRUE(button->goNeed->ActiveSelf());
    // The note gives the gap between price and balance: price - (price - 1) = 1.
    EXPECT_EQ(button->tNeed->GetText(), "Need 1 more");
    scene.StepSeconds(MenuSkinsButton::NEED_SECONDS + 0.1, FRAME);
    EXPECT_FALSE(button->IsShaking());
    // Compared exactly, so a shake that left even a small drift behind would fail.
    EXPECT_EQ(sticker.anchoredPosition.x, rest);
    EXPECT_FALSE(button->goNeed->ActiveSelf());

    // Enough for two purchases, so a second charge would show as a balance of 0 instead of the
    // price.
    OpenShop(2 * price);
    button = FirstButton(true);
    EXPECT_EQ(button->iSticker->GetTargetGraphic()->color, button->colorAffordable);
    Tap(button->iButtonPrice.Get()); // the card itself buys too
    EXPECT_EQ(Data().GetGems(), price);
    // The second control pressed once more, as if it were still on screen: the character is already bought.
    button->iButtonPrice->onClick.Raise();
    button->iSticker->onClick.Raise();
    EXPECT_EQ(Data().GetGems(), price);
    EXPECT_EQ(Score::Instance()->GetScore(), price);
}

TEST_F(MenuSkinsTest, AfterAPurchaseTheCounterRunsDownWhileTheSaveChangesAtOnce)
{
    int price = 0;
    {
        OpenShop(0);
        price = FirstButton(true)->Character()->cost;
    }
    // The 100 left over gives the counter an end other than zero, so stopping at the right value
    // differs from running down to nothing.
    const int saved = price + 100;
    OpenShop(saved);
    // Set before the purchase so that the run lasts two seconds, which the expected values below
    // are worked out from.
    Shop().timePrice = 2;
    Tap(FirstButton(true)->iSticker.Get());
    EXPECT_EQ(Data().GetGems(), 100);
    // The tap's frame ran one step already: just under 1/60 of the way down.
    EXPECT_NEAR(Shop().valuePrice, saved - price * FRAME / 2.0, 1.0);

    // One frame less than a second, because the tap's own frame already counted. With a price of
    // 500 the counter would start at 600 and stand near 350 here.
    scene.StepSeconds(1.0 - FRAME, FRAME);
    EXPECT_NEAR(Shop().valuePrice, saved - price / 2.0, 1.0) << "halfway after half the time";
    // The label shows whole diamonds, so it may differ from the running value by up to a half,
    // plus a little for float error.
    EXPECT_NEAR(std::stof(ShopCounter()), Shop().valuePrice, 0.5001f);
    // Brings the total to 2.2 seconds, past the end of the two-second run.
    scene.StepSeconds(1.2, FRAME);
    EXPECT_LE(Shop().timeAnimation, 0.0f);
    EXPECT_EQ(ShopCounter(), "100");
    // More frames after the end would reveal a counter that runs on below the balance.
    scene.StepSeconds(0.5, FRAME);
    EXPECT_EQ(ShopCounter(), "100") << "stopped";
}

TEST_F(MenuSkinsTest, TheFreeVideoUnlocksOneLockedCharacterOnlyWhenWatchedToTheEnd)
{
    OpenShop();
    const std::vector<MenuSkinsButton*> buttons = Buttons();
    // Asks the save data afresh on each call, so the same lambda gives the state before and after
    // a video.
    auto unlocked = [&] {
        std::vector<std::string> labels;
        for (MenuSkinsButton* button : buttons)
            if (Data().IsUnlockCharacter(button->Character()->label))
                labels.push_back(button->Character()->label);
        return labels;
    };
    ASSERT_EQ(unlocked().size(), 1u);

    WatchVideo(false);
    EXPECT_EQ(unlocked().size(), 1u) << "a skipped video gives nothing";

    WatchVideo(true);
    const std::vector<std::string> now = unlocked();
    ASSERT_EQ(now.size(), 2u);
    // Of the two unlocked labels, the gift is the one that is not the first character's, wherever
    // it stands in the list.
    const std::string gift = now[0] == buttons.front()->Character()->label ? now[1] : now[0];
    EXPECT_EQ(Data().GetCharacter(), gift) << "the gift is picked";
    scene.Step(FRAME);
    for (MenuSkinsButton* button : buttons)
        if (button->Character()->label == gift) {
            EXPECT_FALSE(button->iSticker->GetGameObject().ActiveSelf()) << "no price on a gift";
            EXPECT_FALSE(button->iLock->GetGameObject().ActiveSelf());
            EXPECT_TRUE(button->bt->IsInteractable());
        }

    // With everything unlocked, the free video has nothing left to give.
    for (MenuSkinsButton* button : buttons)
        Data().UnlockCharacter(button->Character()->label);
    // The characters were unlocked in the save data alone, so the shop is closed and opened again
    // before its video button is checked.
    Tap(Shop().bBack.Get());
    Tap(Home().bSkins.Get());
    EXPECT_FALSE(Shop().bUnlock->IsInteractable());
}

} // namespace
