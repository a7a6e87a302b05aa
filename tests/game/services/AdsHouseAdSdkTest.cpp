/*
 * Drives the house ad service through its public calls and checks the events it raises, the views
 * it puts up and what happens to the game's time scale. An event log subscribes to the service and
 * writes events down as text in order of arrival, while the fixture steps a test scene so that
 * delayed answers and simulated presses take effect. The usual path is to apply settings,
 * initialise, load a unit, step until the answer arrives, show the ad and close it. The service is
 * one shared instance, so each test sets the settings it depends on, and the last one puts back
 * those it found.
 */
#include "support/TestScene.h"

#include "game/services/AdsManager.h"
#include "game/services/QVConfig.h"
#include "game/services/sdk/HouseAdBannerView.h"
#include "game/services/sdk/HouseAdCreative.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"

#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Screen.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Quorvel::GameUtils;
using Sdk = HouseAdSdk;

namespace {

// 86 characters is the length the key check demands, and 'k' is one of the characters it accepts.
const std::string VALID_KEY(86, 'k');
constexpr const char* UNIT = "unit";

/// Every event of the service, in the order it came, with the unit and what it carried.
class EventLog {
public:
    // The callbacks capture this, so the log has to stay where it was built for as long as the
    // connections it keeps are alive.
    explicit EventLog(Sdk& sdk)
    {
        Watch(sdk.interstitialEvents, "interstitial");
        Watch(sdk.rewardedEvents, "rewarded");
        // Only rewarded ads have a reward event, so it is subscribed here and not in Watch, which
        // serves both full-screen kinds.
        _connections.push_back(sdk.rewardedEvents.onAdReceivedReward.Subscribe(
            [this](const std::string& unit, const Sdk::Reward& reward, const Sdk::AdInfo&) {
                Add("rewarded reward " + unit + " " + reward.label);
            }));
        _connections.push_back(sdk.bannerEvents.onAdLoaded.Subscribe(
            [this](const std::string& unit, const Sdk::AdInfo&) { Add("banner loaded " + unit); }));
        _connections.push_back(sdk.bannerEvents.onAdLoadFailed.Subscribe(
            [this](const std::string& unit, const Sdk::ErrorInfo& error) { Add("banner failed " + unit, error); }));
        _connections.push_back(sdk.bannerEvents.onAdClicked.Subscribe(
            [this](const std::string& unit, const Sdk::AdInfo&) { Add("banner clicked " + unit); }));
        _connections.push_back(sdk.onSdkInitialized.Subscribe([this](const Sdk::SdkConfiguration& configuration) {
            Add(configuration.consentDialogState == Sdk::ConsentDialogState::Applies ? "initialized applies"
                                                                                      : "initialized");
        }));
    }

    // entries and realTimes grow together, so the same index means the same event in both. errors
    // grows only with failures and creatives only with full-screen loads, so their indexes do not
    // line up with entries.
    std::vector<std::string> entries;
    std::vector<Sdk::ErrorCode> errors;
    std::vector<float> realTimes;
    std::vector<std::string> creatives;

    void Clear()
    {
        entries.clear();
        errors.clear();
        realTimes.clear();
        creatives.clear();
    }

private:
    void Add(const std::string& entry)
    {
        entries.push_back(entry);
        realTimes.push_back(static_cast<float>(Engine::Time::RealtimeSinceStartup()));
    }
    // Going through the plain Add keeps entries and realTimes the same length for failures too.
    void Add(const std::string& entry, const Sdk::ErrorInfo& error)
    {
        Add(entry);
        errors.push_back(error.code);
    }
    // kind is captured by value because the callbacks run long after this call has returned.
    void Watch(Sdk::FullscreenEvents& events, const std::string& kind)
    {
        _connections.push_back(events.onAdLoaded.Subscribe([this, kind](const std::string& unit, const Sdk::AdInfo& info) {
            Add(kind + " loaded " + unit);
            creatives.push_back(info.creativeId);
        }));
        _connections.push_back(events.onAdLoadFailed.Subscribe(
            [this, kind](const std::string& unit, const Sdk::ErrorInfo& error) { Add(kind + " failed " + unit, error); }));
        _connections.push_back(events.onAdDisplayed.Subscribe(
            [this, kind](const std::string& unit, const Sdk::AdInfo&) { Add(kind + " displayed " + unit); }));
        _connections.push_back(events.onAdDisplayFailed.Subscribe(
            [this, kind](const std::string& unit, const Sdk::ErrorInfo& error, const Sdk::AdInfo&) {
                Add(kind + " display failed " + unit, error);
            }));
        _connections.push_back(events.onAdClicked.Subscribe(
            [this, kind](const std::string& unit, const Sdk::AdInfo&) { Add(kind + " clicked " + unit); }));
        _connections.push_back(events.onAdHidden.Subscribe(
            [this, kind](const std::string& unit, const Sdk::AdInfo&) { Add(kind + " hidden " + unit); }));
        _connections.push_back(events.onAdRevenuePaid.Subscribe(
            [this, kind](const std::string& unit, const Sdk::AdInfo& info) {
                // The amount is cut to a whole number, so 0.4 would also be written as 0.
                Add(kind + " revenue " + unit + " " + std::to_string(static_cast<int>(info.revenue)));
            }));
    }
    std::vector<Engine::Connection> _connections;
};

class HouseAdSdkTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so sdk has to stand before events,
    // which takes it as its argument.
    Sdk& sdk = Sdk::Instance();
    Engine::LogCapture log;
    TestScene scene;
    EventLog events{sdk};

    // Removes the waiting but not the delay itself: with 0 seconds an answer still comes in a
    // later step, never inside the call. The other fields keep their defaults, among them a
    // fillRate of 1.
    static Sdk::Settings Quick()
    {
        Sdk::Settings settings;
        settings.initializeSeconds = 0.0f;
        settings.loadSeconds = 0.0f;
        return settings;
    }
    void Use(const Sdk::Settings& settings)
    {
        std::string error;
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(sdk.SetSettings(settings, error)) << error;
    }
    void Initialize(const Sdk::Settings& settings = Quick())
    {
        Use(settings);
        sdk.SetSdkKey(VALID_KEY);
        sdk.InitializeSdk();
        // The bound ends the loop when initialisation never finishes, and the check after it then
        // reports that.
        for (int i = 0; i < 600 && !sdk.IsInitialized(); ++i)
            scene.Step();
        ASSERT_TRUE(sdk.IsInitialized());
        // The initialisation event is dropped so that tests can count their own events from zero.
        events.Clear();
    }
    /// Steps until the event log has `count` entries (or a few seconds have passed).
    void StepUntil(size_t count)
    {
        // count is the total in the log, not the number of new events, so a caller waiting for one
        // more passes the current size plus one. If the event never comes the loop still ends, and
        // the caller's own check fails.
        for (int i = 0; i < 600 && events.entries.size() < count; ++i)
            scene.Step();
    }
    void Tap(const Engine::Button* button)
    {
        ASSERT_NE(button, nullptr);
        // The press goes through screen coordinates and not straight to onClick, so a button that
        // is covered or hidden is not pressed.
        Tap(button->GetComponent<Engine::RectTransform>()->ScreenRect().Center());
    }
    void Tap(Engine::Vector2 screenPoint)
    {
        Engine::Input::SimulateTap(screenPoint);
        // The simulated tap takes effect during this step, so its results can be checked as soon
        // as Tap returns.
        scene.Step();
    }
    static std::string TextOf(const Engine::Component& root, const std::string& objectName)
    {
        // The search includes inactive objects, so finding a text does not prove that it is
        // visible.
        for (const Engine::Text* text : root.GetGameObject().GetComponentsInChildren<Engine::Text>(true))
            if (text->GetGameObject().Name() == objectName)
                return text->text;
        // A missing object yields a text that names it, so the caller's comparison fails with a
        // readable message.
        return "<no " + objectName + ">";
    }
    static Engine::UIRect RectOf(const Engine::Component& root, const std::string& objectName)
    {
        for (const Engine::RectTransform* rect : root.GetGameObject().GetComponentsInChildren<Engine::RectTransform>(true))
            if (rect->GetGameObject().Name() == objectName)
                return rect->ScreenRect();
        // Records the failure but lets the test go on with an empty rectangle.
        ADD_FAILURE() << "no " << objectName;
        return {};
    }
    // A null button counts as not shown. One whose parent is inactive does too, since the whole
    // hierarchy is asked.
    static bool Shown(const Engine::Button* button) { return button && button->GetGameObject().ActiveInHierarchy(); }
};

TEST_F(HouseAdSdkTest, TheKeyIsCheckedAtInitialisation)
{
    Use(Quick());
    struct Case {
        std::string key;
        std::string reason;
    };
    // The length is checked first and counted in bytes; then the first unfit character is named,
    // counting from 1. The last key has 40 letters, a two-byte accented letter and 44 more
    // letters. That makes 86 bytes, so it passes the length check and is refused at character 41.
    const Case cases[] = {
        {"", "the SDK key must be 86 characters long, not 0"},
        {std::string(85, 'a'), "the SDK key must be 86 characters long, not 85"},
        {std::string(87, 'a'), "the SDK key must be 86 characters long, not 87"},
        {std::string(85, 'a') + " ", "character 86 is not one"},
        {"!" + std::string(85, 'a'), "character 1 is not one"},
        {std::string(40, 'a') + "\xC3\xA9" + std::string(44, 'a'), "character 41 is not one"},
    };
    for (const Case& c : cases) {
        // Cleared for each key so that exactly one line can be demanded per refusal.
        log.Clear();
        sdk.SetSdkKey(c.key);
        sdk.InitializeSdk();
        EXPECT_EQ(sdk.GetInitState(), Sdk::InitState::Failed) << c.reason;
        ASSERT_EQ(log.Lines().size(), 1u) << c.reason;
        EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Error);
        EXPECT_TRUE(log.Lines()[0].text.starts_with("[HouseAds] initialisation failed: ")) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find(c.reason), std::string::npos) << log.Lines()[0].text;
    }
    scene.StepSeconds(1.0);
    EXPECT_TRUE(events.entries.empty()) << "a refused key starts nothing";

    // Letters, digits, '-' and '_' make a key; it initialises after the set delay of real time, even with the
    // game standing still.
    std::string error;
    // The first part has 11 characters and uses every permitted sort; 75 more bring it to 86.
    const std::string good = "abcXYZ-019_" + std::string(75, 'q');
    EXPECT_TRUE(Sdk::CheckSdkKey(good, error)) << error;
    Sdk::Settings settings = Quick();
    settings.initializeSeconds = 0.3f;
    settings.consentDialogApplies = true;
    Use(settings);
    // With game time stopped, only a delay measured in real time can run out.
    Engine::Time::SetTimeScale(0.0f);
    sdk.SetSdkKey(good);
    sdk.InitializeSdk();
    EXPECT_EQ(sdk.GetInitState(), Sdk::InitState::Initializing);
    // 0.25 s is still short of the 0.3 s delay; the next 0.1 s takes it past.
    scene.StepSeconds(0.25);
    EXPECT_TRUE(events.entries.empty());
    scene.StepSeconds(0.1);
    EXPECT_EQ(events.entries, std::vector<std::string>{"initialized applies"});
    EXPECT_TRUE(sdk.IsInitialized());

    // Asked again once running, it only repeats the event.
    sdk.SetSdkKey("");
    sdk.InitializeSdk();
    // The key has just been emptied, which would fail a first start, but a running service does
    // not check it again.
    EXPECT_TRUE(sdk.IsInitialized());
    scene.Step();
    EXPECT_EQ(events.entries.size(), 2u);
}

TEST_F(HouseAdSdkTest, SettingsOutOfRangeAreRefusedWhole)
{
    Sdk::Settings good = Quick();
    good.loadSeconds = 0.7f;
    Use(good);
    struct Case {
        // Each case damages one field through a lambda without captures, which converts to this
        // plain function pointer.
        void (*spoil)(Sdk::Settings&);
        const char* field;
    };
    // Rates must lie between 0 and 1, and durations must be finite and not negative. The NaN case
    // matters because NaN compares false with everything, so a test for "below 0 or above 1" alone
    // would let it through.
    const Case cases[] = {
        {[](Sdk::Settings& s) { s.fillRate = 1.5f; }, "fillRate"},
        {[](Sdk::Settings& s) { s.loadFailureRate = -0.1f; }, "loadFailureRate"},
        {[](Sdk::Settings& s) { s.displayFailureRate = std::nanf(""); }, "displayFailureRate"},
        {[](Sdk::Settings& s) { s.loadSeconds = -1.0f; }, "loadSeconds"},
        {[](Sdk::Settings& s) { s.rewardedSeconds = INFINITY; }, "rewardedSeconds"},
        {[](Sdk::Settings& s) { s.initializeSeconds = -0.5f; }, "initializeSeconds"},
    };
    for (const Case& c : cases) {
        // Starts from the good settings each time, so the spoiled field is the only reason to
        // refuse.
        Sdk::Settings bad = good;
        bad.fillRate = 0.25f; // a good change that must not slip through with the bad one
        c.spoil(bad);
        std::string error;
        EXPECT_FALSE(sdk.SetSettings(bad, error)) << c.field;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        EXPECT_FLOAT_EQ(sdk.GetSettings().loadSeconds, 0.7f);
        // Still the default of 1 and not 0.25, so nothing of the refused settings was taken over.
        EXPECT_FLOAT_EQ(sdk.GetSettings().fillRate, 1.0f);
    }
}

TEST_F(HouseAdSdkTest, LoadsAnswerLaterInRealTimeAsTheSettingsSay)
{
    // Loading before initialisation is not silently dropped; the unit gets a failure event with
    // its own error code.
    sdk.LoadInterstitial(UNIT);
    StepUntil(1);
    EXPECT_EQ(events.entries, std::vector<std::string>{"interstitial failed unit"});
    EXPECT_EQ(events.errors, std::vector<Sdk::ErrorCode>{Sdk::ErrorCode::NotInitialized});

    Sdk::Settings settings = Quick();
    settings.loadSeconds = 1.0f;
    Initialize(settings);
    // Stopping game time shows that the load delay runs in real time.
    Engine::Time::SetTimeScale(0.0f);
    const double asked = Engine::Time::RealtimeSinceStartup();
    sdk.LoadInterstitial(UNIT);
    sdk.LoadInterstitial(UNIT); // one request at a time per unit
    EXPECT_TRUE(events.entries.empty());
    StepUntil(1);
    ASSERT_EQ(events.entries, std::vector<std::string>{"interstitial loaded unit"});
    // The answer comes in the first step at or after 1 s, so it may be up to one frame of 1/60 s
    // late.
    EXPECT_NEAR(events.realTimes[0] - asked, 1.0, 1.0 / 60.0 + 1e-6);
    EXPECT_TRUE(sdk.IsInterstitialReady(UNIT));
    // Readiness is kept for each kind of ad, so the same unit name loaded as an interstitial says
    // nothing about rewarded ads.
    EXPECT_FALSE(sdk.IsRewardedAdReady(UNIT));

    struct Case {
        float fillRate;
        float loadFailureRate;
        const char* outcome;
        Sdk::ErrorCode error;
    };
    // A network failure is decided before the fill: with fillRate 0 and loadFailureRate 1 the
    // error is NetworkError, not NoFill. The error of the first case is not looked at, as that
    // load succeeds.
    const Case cases[] = {
        {1.0f, 0.0f, "rewarded loaded rewarded-unit", Sdk::ErrorCode::NoFill},
        {0.0f, 0.0f, "rewarded failed rewarded-unit", Sdk::ErrorCode::NoFill},
        {1.0f, 1.0f, "rewarded failed rewarded-unit", Sdk::ErrorCode::NetworkError},
        {0.0f, 1.0f, "rewarded failed rewarded-unit", Sdk::ErrorCode::NetworkError},
    };
    Engine::Time::SetTimeScale(1.0f);
    for (const Case& c : cases) {
        settings.loadSeconds = 0.0f;
        settings.fillRate = c.fillRate;
        settings.loadFailureRate = c.loadFailureRate;
        Use(settings);
        events.Clear();
        sdk.LoadRewardedAd("rewarded-unit");
        EXPECT_TRUE(events.entries.empty()) << "even without latency the answer comes later";
        scene.Step();
        ASSERT_EQ(events.entries, std::vector<std::string>{c.outcome});
        if (std::string(c.outcome).find("failed") != std::string::npos) {
            EXPECT_EQ(events.errors, std::vector<Sdk::ErrorCode>{c.error});
            EXPECT_FALSE(sdk.IsRewardedAdReady("rewarded-unit"));
        } else {
            EXPECT_TRUE(sdk.IsRewardedAdReady("rewarded-unit"));
            sdk.ShowRewardedAd("rewarded-unit"); // uses it up
            ASSERT_NE(sdk.FullscreenView(), nullptr);
            // The view has to be gone and the ad spent before the next case, which expects the
            // unit not to be ready after its failed load.
            sdk.FullscreenView()->Close();
            scene.Step();
        }
    }
}

TEST_F(HouseAdSdkTest, AnInterstitialCoversTheGameUntilItsCloseButtonIsPressed)
{
    Initialize();
    // A game button right in the middle of the screen, under where the ad will be.
    Engine::GameObject* menu = scene.Create("Menu");
    menu->AddComponent<Engine::Canvas>();
    Engine::GameObject* play = scene.Create("Play", &menu->GetTransform());
    play->AddComponent<Engine::RectTransform>()->sizeDelta = Engine::Vector2(1200.0f, 2600.0f);
    play->AddComponent<Engine::Image>();
    int playPresses = 0;
    Engine::Connection pressed = play->AddComponent<Engine::Button>()->onClick.Subscribe([&] { ++playPresses; });
    const Engine::Vector2 middle(Engine::Screen::Width() * 0.5f, Engine::Screen::Height() * 0.5f);
    // Proves that the button works with no ad up. Without this, an unchanged count later could
    // just mean that the tap never reached it.
    Tap(middle);
    ASSERT_EQ(playPresses, 1);

    // Refused consent is what puts "not personalised" into the ad's label below.
    sdk.SetHasUserConsent(false);
    sdk.LoadInterstitial(UNIT);
    StepUntil(1);
    events.Clear();
    // A pace other than 1 tells restoring the old value apart from simply setting the time scale
    // back to 1.
    Engine::Time::SetTimeScale(0.75f);
    sdk.ShowInterstitial(UNIT);
    EXPECT_EQ(events.entries, (std::vector<std::string>{"interstitial displayed unit", "interstitial revenue unit 0"}))
        << "the ad is on screen when the call returns";
    HouseAdView* view = sdk.FullscreenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetKind(), HouseAdView::Kind::Interstitial);
    EXPECT_EQ(TextOf(*view, "Headline"), HouseAdCreative::Interstitials()[0].headline);
    EXPECT_EQ(TextOf(*view, "Headline"), "Unlock new runners in the shop!");
    EXPECT_EQ(TextOf(*view, "AdLabel"), "Ad \u00B7 not personalised");
    // The higher order draws the ad above the menu and lets it take the presses first.
    EXPECT_GT(view->GetComponent<Engine::Canvas>()->sortingOrder, menu->GetComponent<Engine::Canvas>()->sortingOrder);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f) << "the game stands still under the ad";
    EXPECT_FALSE(sdk.IsInterstitialReady(UNIT));
    EXPECT_TRUE(Shown(view->CloseButton()));

    // Presses beside the ad's buttons, on the shade or the card, reach neither the ad nor the game.
    Tap(Engine::Vector2(middle.x, 60.0f));
    Tap(RectOf(*view, "Card").Center());
    EXPECT_EQ(playPresses, 1);
    EXPECT_EQ(sdk.FullscreenView(), view);

    // view is a plain pointer and must not be used once the ad has closed; this reference can
    // still be asked whether the object exists.
    const Engine::Ref<HouseAdView> gone = view;
    Tap(view->CloseButton());
    EXPECT_EQ(events.entries.back(), "interstitial hidden unit");
    EXPECT_EQ(sdk.FullscreenView(), nullptr);
    EXPECT_FALSE(gone) << "removed by the end of the frame";
    EXPECT_EQ(Engine::Time::TimeScale(), 0.75f) << "the game's own pace comes back";
    EXPECT_EQ(playPresses, 1);
    Tap(middle);
    EXPECT_EQ(playPresses, 2);

    // The next ad advertises something else.
    sdk.LoadInterstitial(UNIT);
    StepUntil(events.entries.size() + 1);
    // The log was cleared after the first load, so the single creative here belongs to the second.
    ASSERT_EQ(events.creatives.size(), 1u);
    EXPECT_EQ(events.creatives[0], HouseAdCreative::Interstitials()[1].id);

    // Its call to action does what it says: reported as a click, then the ad closes and the game hears which
    // ad it was, to take the player there.
    std::vector<std::string> actions;
    // The connection is kept in a variable so that the subscription lasts until the button is
    // pressed.
    const Engine::Connection acting = sdk.onCallToAction.Subscribe([&](const std::string& id) { actions.push_back(id); });
    sdk.ShowInterstitial(UNIT);
    ASSERT_NE(sdk.FullscreenView(), nullptr);
    // Cleared after the show, so its displayed and revenue events do not mix with those of the
    // press.
    events.Clear();
    Tap(sdk.FullscreenView()->ActionButton());
    // The click is reported before the ad is hidden.
    EXPECT_EQ(events.entries, (std::vector<std::string>{"interstitial clicked unit", "interstitial hidden unit"}));
    EXPECT_EQ(sdk.FullscreenView(), nullptr);
    EXPECT_EQ(actions, std::vector<std::string>{HouseAdCreative::Interstitials()[1].id});
    EXPECT_EQ(Engine::Time::TimeScale(), 0.75f);
}

TEST_F(HouseAdSdkTest, HouseAdsPromoteOnlyWhatTheBuildHas)
{
    // Two turns through each catalogue: every ad loaded is of a feature the build has, and none is skipped
    // that it has.
    Initialize();
    std::vector<std::string> expected;
    // Builds the expected rotation from the catalogue itself, in its order, so the test holds for
    // builds with different features.
    for (const HouseAdCreative& creative : HouseAdCreative::Interstitials())
        if (creative.IsAvailable())
            expected.push_back(creative.id);
    ASSERT_FALSE(expected.empty());
    // Twice the full catalogue is enough to see the rotation start again. With four creatives of
    // which three are available there are 8 loads, and the last, index 7, must be expected[1].
    const size_t turns = 2 * HouseAdCreative::Interstitials().size();
    for (size_t i = 0; i < turns; ++i) {
        sdk.LoadInterstitial(UNIT);
        StepUntil(events.entries.size() + 1);
        sdk.ShowInterstitial(UNIT);
        ASSERT_NE(sdk.FullscreenView(), nullptr);
        // Each ad must be closed before the next round, because a second one is refused while the
        // first is on screen.
        sdk.FullscreenView()->Close();
        scene.Step();
    }
    ASSERT_EQ(events.creatives.size(), turns);
    for (size_t i = 0; i < turns; ++i)
        EXPECT_EQ(events.creatives[i], expected[i % expected.size()]) << i;
    // A feature the build does not have is never promised.
    const HouseAdCreative missing{"x", "", "", "", "", {}, {}, "NoSuchPowerInThisBuild"};
    // The last field names what the ad needs, and a name that nothing in the build answers to
    // makes it unavailable.
    EXPECT_FALSE(missing.IsAvailable());
}

TEST_F(HouseAdSdkTest, ARewardedAdSaysWhatItGivesAndItsButtonCollectsIt)
{
    Sdk::Settings settings = Quick();
    settings.rewardedSeconds = 2.0f;
    Initialize(settings);
    sdk.LoadRewardedAd(UNIT);
    StepUntil(1);
    events.Clear();
    // The label has to be set before the show call, which builds it into the headline.
    sdk.SetRewardLabel("a surprise character");
    sdk.ShowRewardedAd(UNIT);
    HouseAdView* view = sdk.FullscreenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TextOf(*view, "Headline"), "Your reward:\na surprise character");
    EXPECT_FALSE(view->ActionButton()->IsInteractable()) << "nothing to collect yet";
    // 2.1 s is just past the 2 s countdown, which is when the button becomes usable.
    scene.StepSeconds(2.1);
    ASSERT_TRUE(view->IsRewardGranted());
    EXPECT_TRUE(view->ActionButton()->IsInteractable());
    Tap(view->ActionButton());
    // Collecting also closes the ad, so no separate press on the close button is needed.
    EXPECT_EQ(events.entries.back(), "rewarded hidden unit");
    EXPECT_EQ(sdk.FullscreenView(), nullptr);

    // The name is for that video only: the next one without a name thanks the player in general.
    sdk.LoadRewardedAd(UNIT);
    StepUntil(events.entries.size() + 1);
    sdk.ShowRewardedAd(UNIT);
    ASSERT_NE(sdk.FullscreenView(), nullptr);
    // No label was set for this show, so the headline falls back to the creative's own text.
    EXPECT_EQ(TextOf(*sdk.FullscreenView(), "Headline"), sdk.FullscreenView()->Creative().headline);
}

TEST_F(HouseAdSdkTest, ARewardedAdCountsDownInRealTimeBeforeItRewards)
{
    Sdk::Settings settings = Quick();
    settings.rewardedSeconds = 5.0f;
    Initialize(settings);
    sdk.LoadRewardedAd(UNIT);
    StepUntil(1);
    events.Clear();
    sdk.ShowRewardedAd(UNIT);
    HouseAdView* view = sdk.FullscreenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetKind(), HouseAdView::Kind::Rewarded);
    EXPECT_EQ(view->StatusText()->text, "Reward in 5 s");
    // Until the reward is granted the ad can only be skipped; the close button takes the skip
    // button's place afterwards.
    EXPECT_TRUE(Shown(view->SkipButton()));
    EXPECT_FALSE(Shown(view->CloseButton()));

    scene.StepSeconds(2.5);
    // The display rounds up: with 2.5 s left it says 3, so it does not reach 0 while there is
    // still time to wait.
    EXPECT_EQ(view->StatusText()->text, "Reward in 3 s");
    EXPECT_NEAR(view->SecondsLeft(), 2.5f, 0.02f);
    EXPECT_EQ(events.entries, (std::vector<std::string>{"rewarded displayed unit", "rewarded revenue unit 0"}));

    // Together with the first 2.5 s this makes 5.05 s, just past the 5 s countdown.
    scene.StepSeconds(2.55);
    ASSERT_EQ(events.entries.size(), 3u);
    // Without SetRewardLabel the reward event carries this default label.
    EXPECT_EQ(events.entries[2], "rewarded reward unit level bonus");
    // Measured from the displayed event. One frame of delay is allowed, plus a little for times
    // stored as float.
    EXPECT_NEAR(events.realTimes[2] - events.realTimes[0], 5.0f, 1.0f / 60.0f + 1e-4f);
    EXPECT_TRUE(view->IsRewardGranted());
    EXPECT_TRUE(Shown(view->CloseButton()));
    EXPECT_FALSE(Shown(view->SkipButton()));

    // The close button also answers the back key; the reward came once.
    scene.StepSeconds(1.0);
    Engine::Input::SimulateKey(Engine::Key::Escape, true);
    Engine::Input::SimulateKey(Engine::Key::Escape, false);
    scene.Step();
    // Four entries after another second on screen: the three from before and the hidden event, so
    // no second reward.
    EXPECT_EQ(events.entries.size(), 4u);
    EXPECT_EQ(events.entries.back(), "rewarded hidden unit");
    EXPECT_EQ(sdk.FullscreenView(), nullptr);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST_F(HouseAdSdkTest, SkippingARewardedAdForfeitsTheReward)
{
    Initialize();
    sdk.LoadRewardedAd(UNIT);
    StepUntil(1);
    events.Clear();
    sdk.ShowRewardedAd(UNIT);
    // One second in, the countdown is still running and the back key means skip.
    scene.StepSeconds(1.0);
    Engine::Input::SimulateKey(Engine::Key::Escape, true); // the skip button takes the back key meanwhile
    Engine::Input::SimulateKey(Engine::Key::Escape, false);
    scene.Step();
    EXPECT_EQ(events.entries, (std::vector<std::string>{"rewarded displayed unit", "rewarded revenue unit 0",
                                                        "rewarded hidden unit"}));
    // Time goes on well after the ad has closed, and no late reward may arrive.
    scene.StepSeconds(6.0);
    EXPECT_EQ(events.entries.size(), 3u);
}

TEST_F(HouseAdSdkTest, FailedDisplaysAreReportedLaterAndLeaveTheGameAlone)
{
    Initialize();
    struct Case {
        const char* label;
        float displayFailureRate;
        bool load;
        bool otherAdUp;
        Sdk::ErrorCode error;
    };
    // The order matters: the first case uses up its ad, so the second, which loads none, finds the
    // unit empty.
    const Case cases[] = {
        {"the display fails", 1.0f, true, false, Sdk::ErrorCode::DisplayFailed},
        {"nothing loaded", 0.0f, false, false, Sdk::ErrorCode::AdNotReady},
        {"another ad on screen", 0.0f, true, true, Sdk::ErrorCode::AdOnScreen},
    };
    for (const Case& c : cases) {
        Sdk::Settings settings = Quick();
        settings.displayFailureRate = c.displayFailureRate;
        Use(settings);
        if (c.load) {
            sdk.LoadInterstitial(UNIT);
            scene.Step();
        }
        HouseAdView* other = nullptr;
        if (c.otherAdUp) {
            sdk.LoadRewardedAd("other");
            scene.Step();
            sdk.ShowRewardedAd("other");
            other = sdk.FullscreenView();
            ASSERT_NE(other, nullptr) << c.label;
        }
        // With another ad up the scale is already 0, so the test compares with the value before
        // the call and not with 1.
        const float scale = Engine::Time::TimeScale();
        // Drops the load events, and those of the other ad, so that only the failed show is
        // counted.
        events.Clear();
        sdk.ShowInterstitial(UNIT);
        // A failure is reported in the next step, unlike a successful show, whose events arrive
        // before the call returns.
        EXPECT_TRUE(events.entries.empty()) << c.label;
        EXPECT_EQ(sdk.FullscreenView(), other) << c.label;
        EXPECT_EQ(Engine::Time::TimeScale(), scale) << c.label;
        scene.Step();
        EXPECT_EQ(events.entries, std::vector<std::string>{"interstitial display failed unit"}) << c.label;
        EXPECT_EQ(events.errors, std::vector<Sdk::ErrorCode>{c.error}) << c.label;
        if (c.displayFailureRate > 0.0f) {
            EXPECT_FALSE(sdk.IsInterstitialReady(UNIT)) << "a failed ad is used up";
        }
        if (other) {
            EXPECT_TRUE(sdk.IsInterstitialReady(UNIT)) << "the refused ad stays loaded";
            other->Close();
            scene.Step();
            // Showing the refused ad once the screen is free proves that it was really kept, and
            // also uses it up.
            sdk.ShowInterstitial(UNIT);
            ASSERT_NE(sdk.FullscreenView(), nullptr);
            sdk.FullscreenView()->Close();
            scene.Step();
        }
    }
}

TEST_F(HouseAdSdkTest, TheBannerIsAStripAlongTheBottomThatKeepsAskingForAnAd)
{
    Sdk::Settings settings = Quick();
    settings.fillRate = 0.0f;
    settings.bannerRetrySeconds = 3.0f;
    Initialize(settings);
    sdk.CreateBanner(UNIT, Sdk::BannerPosition::BottomCenter);
    // The request is remembered, and the banner appears by itself once an ad has loaded.
    sdk.ShowBanner(UNIT); // asked before it has an ad
    StepUntil(1);
    EXPECT_EQ(events.entries, std::vector<std::string>{"banner failed unit"});
    EXPECT_FALSE(sdk.IsBannerShowing(UNIT));

    settings.fillRate = 1.0f;
    // New settings apply to the retry that is already waiting, so its next attempt finds an ad.
    Use(settings);
    // 2.9 s is still short of the 3 s retry interval; the next 0.2 s crosses it.
    scene.StepSeconds(2.9);
    EXPECT_EQ(events.entries.size(), 1u);
    scene.StepSeconds(0.2);
    ASSERT_EQ(events.entries, (std::vector<std::string>{"banner failed unit", "banner loaded unit"}));
    EXPECT_TRUE(sdk.IsBannerShowing(UNIT)) << "the earlier show request is kept";

    HouseAdBannerView* banner = sdk.BannerView(UNIT);
    ASSERT_NE(banner, nullptr);
    const Engine::UIRect strip = banner->StripButton()->GetComponent<Engine::RectTransform>()->ScreenRect();
    const float scale = banner->GetComponent<Engine::Canvas>()->ScaleFactor();
    // Screen y grows downwards here, so the strip's largest y is the bottom edge of the screen.
    EXPECT_NEAR(strip.max.y, static_cast<float>(Engine::Screen::Height()), 0.5f);
    EXPECT_NEAR(strip.min.x, 0.0f, 0.5f);
    EXPECT_NEAR(strip.max.x, static_cast<float>(Engine::Screen::Width()), 0.5f);
    // HEIGHT is in canvas units and has to be scaled before it is compared with screen pixels.
    EXPECT_NEAR(strip.Height(), HouseAdBannerView::HEIGHT * scale, 0.5f);
    EXPECT_EQ(TextOf(*banner, "Headline"), HouseAdCreative::Banners()[0].headline);

    // From the centre, 0.4 of the width reaches 90 % across the strip and 0.45 back reaches 5 %.
    // Both taps count as clicks, so the whole strip is one button.
    Tap(strip.Center() + Engine::Vector2(strip.Width() * 0.4f, 0.0f)); // on the call to action
    Tap(strip.Center() - Engine::Vector2(strip.Width() * 0.45f, 0.0f)); // on the badge
    EXPECT_EQ(events.entries.size(), 4u);
    EXPECT_EQ(events.entries.back(), "banner clicked unit");

    sdk.HideBanner(UNIT);
    EXPECT_FALSE(sdk.IsBannerShowing(UNIT));
    // strip was measured while the banner was visible, so this presses the very spot that took
    // clicks before.
    Tap(strip.Center());
    EXPECT_EQ(events.entries.size(), 4u) << "a hidden banner takes no presses";
    sdk.ShowBanner(UNIT);
    EXPECT_TRUE(sdk.IsBannerShowing(UNIT));
    // Longer than the 3 s retry interval, so a retry left running would show up as another entry.
    scene.StepSeconds(5.0);
    EXPECT_EQ(events.entries.size(), 4u) << "a loaded banner does not load again";
}

} // namespace

// Works without the fixture, as applying settings needs neither a scene nor an initialised
// service.
TEST(HouseAdSdkConfiguration, TheProgramHandsTheServiceItsTimingsAndRatesFromTheConfiguration)
{
    QVConfig config;
    std::string error;
    ASSERT_TRUE(config.ApplyOverride("HouseAdLoadSeconds=2.5", &error)) << error;
    ASSERT_TRUE(config.ApplyOverride("HouseAdFillRate=0.25", &error)) << error;
    ASSERT_TRUE(config.ApplyOverride("HouseAdRewardedSeconds=3", &error)) << error;
    // Has to be a copy: a reference would show the new values after ConfigureService, and there
    // would be nothing to put back.
    const HouseAdSdk::Settings before = HouseAdSdk::Instance().GetSettings();
    ASSERT_TRUE(AdsManager::ConfigureService(config, error)) << error;
    const HouseAdSdk::Settings& now = HouseAdSdk::Instance().GetSettings();
    EXPECT_FLOAT_EQ(now.loadSeconds, 2.5f);
    EXPECT_FLOAT_EQ(now.fillRate, 0.25f);
    EXPECT_FLOAT_EQ(now.rewardedSeconds, 3.0f);
    // This field was not overridden, so the check shows that configuration defaults are handed
    // over as well.
    EXPECT_FLOAT_EQ(now.loadFailureRate, config.HouseAdLoadFailureRate);
    // The service outlives this test, so the old settings go back for whatever runs next.
    ASSERT_TRUE(HouseAdSdk::Instance().SetSettings(before, error)) << error;
}
