/*
 * Runs AdsManager against the in-process HouseAdSdk and checks when ads open, when callbacks run,
 * and what happens to music, time scale, overlays, counters and analytics. The base fixture swaps
 * the manager's static hooks for recorders and puts them back afterwards; Start applies the
 * service settings, builds the framework with its overlay images and returns the manager. Tests
 * then step the scene to move service and manager along, and tap buttons on the service's own view
 * to end an ad. The parameterised fixtures play one such script over a small table of cases.
 */
#include "game/services/FrameworkFixture.h"

#include "game/services/AdsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/SoundResourcesManager.h"
#include "game/services/sdk/HouseAdBannerView.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"

#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Math.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFramework;
using ServicesTesting::ServicesTest;

namespace {

// Tests count this line in the captured log, so it has to match the manager's message text
// exactly. A start without unit ids logs it, and so does HideBanner when there is no banner to act
// on.
constexpr const char* NOT_INIT = "[GameUtils][CONFIG][Ads] not init";
// Unit ids used to question the service directly. They have to equal the ids a default QVConfig
// carries, because MakeConfig leaves those fields alone and the manager loads under the configured
// ids.
constexpr const char* INTERSTITIAL = "house-interstitial";
constexpr const char* REWARDED = "house-rewarded";
constexpr const char* BANNER = "house-banner";

/// What the framework managers behind the ads manager's hooks did, as test stand-ins record it.
struct Doubles {
    // This state is static and outlives a test, so the fixture calls Reset both when it is built
    // and when it is torn down.
    static inline bool ratePopupShown = false;
    // When false, OpenConsentPanel refuses like a framework that has no panel: nothing is counted
    // and no callback is kept.
    static inline bool hasConsentPanel = true;
    static inline int consentPanelShows = 0;
    // The callback the manager handed over with the panel. Holding it here lets a test decide when
    // the panel closes and change the stored consent before that.
    static inline std::function<void()> closeConsentPanel;
    static inline int attributionStarts = 0;
    static inline std::vector<std::string> openedUrls;

    static void Reset()
    {
        ratePopupShown = false;
        hasConsentPanel = true;
        consentPanelShows = 0;
        closeConsentPanel = nullptr;
        attributionStarts = 0;
        openedUrls.clear();
    }
    // The result tells the manager whether a panel opened. After false it is expected to open the
    // privacy page instead, which AdsPrivacyTest checks.
    static bool OpenConsentPanel(QVManager&, std::function<void()> onClosed)
    {
        if (!hasConsentPanel)
            return false;
        ++consentPanelShows;
        closeConsentPanel = std::move(onClosed);
        return true;
    }
    static bool IsRatePopupShown(const QVManager&) { return ratePopupShown; }
    static void StartAttribution(QVManager&) { ++attributionStarts; }
    // Notes the address instead of opening a browser, and reports success.
    static bool OpenUrl(const std::string& url)
    {
        openedUrls.push_back(url);
        return true;
    }
};

/// Names parameterised cases after their label.
struct CaseName {
    // Works for any case struct with a label member. GoogleTest wants these names unique within a
    // suite and free of spaces and punctuation, so the labels are written as single words.
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& test) const
    {
        return test.param.label;
    }
};

// Base of the ads fixtures. A test normally calls Start first, since the framework pointer and the
// image pointers are null until then.
class AdsManagerTest : public ServicesTest {
protected:
    // The current hooks are read in the initialiser list, which runs before the body registers the
    // recorders. Read any later, the saved values would be the recorders themselves.
    AdsManagerTest()
        : _savedPanel(AdsManager::ConsentPanel()), _savedPopup(AdsManager::RatePopup()),
          _savedAttribution(AdsManager::Attribution())
    {
        Doubles::Reset();
        AdsManager::RegisterConsentPanel(&Doubles::OpenConsentPanel);
        AdsManager::RegisterRatePopup(&Doubles::IsRatePopupShown);
        AdsManager::RegisterAttribution(&Doubles::StartAttribution);
        AdsManager::SetUrlOpener(&Doubles::OpenUrl);
    }
    // The hooks belong to the class, not to one manager, so without this the recorders would stay
    // in place for whatever test runs next. The URL opener has no saved value and goes back to
    // nullptr.
    ~AdsManagerTest() override
    {
        AdsManager::RegisterConsentPanel(_savedPanel);
        AdsManager::RegisterRatePopup(_savedPopup);
        AdsManager::RegisterAttribution(_savedAttribution);
        AdsManager::SetUrlOpener(nullptr);
        Doubles::Reset();
    }

    // The interval is in seconds of game time. Each call makes a fresh object, so a test may
    // change further fields, such as emptying the unit ids, before it passes the config to Start.
    static std::shared_ptr<QVConfig> MakeConfig(float interval = 30.0f, bool bannerOnInit = false)
    {
        auto config = std::make_shared<QVConfig>();
        config->InterstitialInterval = interval;
        config->BannerDisplayOnInit = bannerOnInit;
        return config;
    }
    /// The service answers quickly, so the tests wait for the manager's own timings only.
    static HouseAdSdk::Settings QuickService()
    {
        HouseAdSdk::Settings settings;
        settings.initializeSeconds = 0.0f;
        settings.loadSeconds = 0.5f;
        // Length of the countdown that earns a reward. The reward cases choose their closing times
        // around it, so the two have to change together.
        settings.rewardedSeconds = 5.0f;
        return settings;
    }
    static HouseAdSdk& Sdk() { return HouseAdSdk::Instance(); }

    /// The framework with the ads and analytics managers and the ads' overlay images, as the first scene has it.
    AdsManager& Start(std::shared_ptr<QVConfig> config = MakeConfig(),
                      const HouseAdSdk::Settings& settings = QuickService())
    {
        std::string error;
        // Settings go in before the framework is built, because the manager starts the service
        // while it is being set up.
        EXPECT_TRUE(Sdk().SetSettings(settings, error)) << error;
        _framework = BuildFramework(std::move(config), [this](Engine::GameObject& root) {
            Engine::GameObject* overlays = Engine::GameObject::Create("AdsOverlays", &root.GetTransform());
            auto image = [](const char* name, Engine::GameObject* parent) {
                return Engine::GameObject::Create(name, &parent->GetTransform())->AddComponent<Engine::Image>();
            };
            _waiting = image("Waiting", overlays);
            _loader = image("Loader", &_waiting->GetGameObject());
            _bannerSpace = image("BannerSpace", overlays);
            auto* ads = Engine::GameObject::Create("AdsManager", &root.GetTransform())->AddComponent<AdsManager>();
            // The manager gets the same images the fixture keeps pointers to, so tests can check
            // visibility without going through the manager.
            ads->iInterstitial = _waiting;
            ads->iLoader = _loader;
            ads->iBanner = _bannerSpace;
            Engine::GameObject::Create("AnalyticsManager", &root.GetTransform())->AddComponent<AnalyticsManager>();
        });
        // Start returns a reference, and GoogleTest's ASSERT macros compile only in functions
        // returning void, hence the EXPECT forms here.
        EXPECT_NE(_framework, nullptr);
        EXPECT_TRUE(_framework->adsManager);
        return *_framework->adsManager;
    }

    /// Steps until both full-screen kinds have an ad loaded.
    void WaitForAds()
    {
        // Stops at the first frame on which both kinds are ready. The cap of 300 steps turns a
        // load that never succeeds into a failed assertion below instead of an endless loop.
        for (int i = 0; i < 300 && !(Sdk().IsInterstitialReady(INTERSTITIAL) && Sdk().IsRewardedAdReady(REWARDED)); ++i)
            scene.Step();
        ASSERT_TRUE(Sdk().IsInterstitialReady(INTERSTITIAL));
        ASSERT_TRUE(Sdk().IsRewardedAdReady(REWARDED));
    }

    /// Presses a button the way a player does: a tap at its centre, delivered by the next frame's input.
    void Tap(const Engine::Button* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsInteractable()) << button->GetGameObject().Name();
        Engine::Input::SimulateTap(button->GetComponent<Engine::RectTransform>()->ScreenRect().Center());
        // One step is enough for the tap to arrive, the ad to close and its callbacks to run, even
        // while the time scale is 0. That is why tests check the results straight after Tap.
        scene.Step();
    }

    // Null while no full-screen ad is up, which tests use as their check that nothing opened.
    // Interstitial and rewarded ads share this one view.
    HouseAdView* View() const { return Sdk().FullscreenView(); }
    QVDataManager& Data() const { return *_framework->dataManager; }
    AnalyticsManager& Analytics() const { return *_framework->analyticsManager; }
    // Pairs of event name and count in the order the session holds them, so comparing with an
    // expected list checks the order as well as the numbers.
    std::vector<std::pair<std::string, int>> AnalyticsEvents() const { return Analytics().GetSession().events; }

    /// Music playing in the background, which ads pause.
    void StartMusic()
    {
        std::string error;
        // The clip is made from constant samples in memory, so the test needs no audio file.
        auto clip = Engine::AudioClip::FromSamples("Theme", 1, 8000, std::vector<int16_t>(80000, 100), error);
        ASSERT_TRUE(clip) << error;
        // PlayMusic is given a name, not a clip, so the clip has to be in the library under that
        // name first.
        _framework->soundManager->Library()->musics["Theme"] = clip;
        _framework->soundManager->PlayMusic("Theme", 1.0f);
        ASSERT_TRUE(MusicPlaying());
    }
    bool MusicPlaying() const
    {
        // A missing music source counts as not playing.
        const Engine::AudioSource* music = _framework->soundManager->MusicSource();
        return music && music->IsPlaying();
    }

    // Filled by Start, or by hand in the fixture-scene test, which loads its own framework. Data,
    // Analytics and the music helpers can be used only after that.
    QVManager* _framework = nullptr;
    Engine::Image* _waiting = nullptr;
    Engine::Image* _loader = nullptr;
    Engine::Image* _bannerSpace = nullptr;

private:
    AdsManager::ConsentPanelOpener _savedPanel;
    AdsManager::RatePopupProbe _savedPopup;
    AdsManager::AttributionStarter _savedAttribution;
};

TEST_F(AdsManagerTest, WithoutAnyUnitIdNothingStartsAndEveryRequestAnswersAtOnce)
{
    // An interval of 0 and a banner wanted on start would both favour showing something, so the
    // empty unit ids are what holds everything back.
    auto config = MakeConfig(0.0f, true);
    config->AndroidInterstitial = config->AndroidRewarded = config->AndroidBanner = "";
    AdsManager& ads = Start(config);
    EXPECT_EQ(log.Count(NOT_INIT), 1);
    EXPECT_FALSE(_waiting->GetGameObject().ActiveSelf());
    EXPECT_FALSE(_bannerSpace->GetGameObject().ActiveSelf());

    // Two seconds is well beyond the quick service's timings, so a service that had been started
    // would have left NotStarted by now.
    scene.StepSeconds(2.0);
    EXPECT_EQ(Sdk().GetInitState(), HouseAdSdk::InitState::NotStarted);
    EXPECT_EQ(Doubles::attributionStarts, 0);

    int continued = 0;
    // Repeated because the first request since the start has a rule of its own. Without unit ids
    // the later ones must be refused in the same way.
    for (int request = 0; request < 3; ++request) {
        EXPECT_FALSE(ads.ShowInterstitial([&] { ++continued; }));
        EXPECT_EQ(continued, request + 1) << "the continuation runs inside the call";
    }
    std::vector<bool> answers;
    EXPECT_FALSE(ads.ShowRewarded([&](bool earned) { answers.push_back(earned); }));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(ads.IsRewardBasedVideo());
    EXPECT_EQ(View(), nullptr);

    // False asks for the banner to be shown. With no banner the call adds a second log line to the
    // one from the start, and the reserved space stays hidden.
    ads.HideBanner(false);
    EXPECT_EQ(log.Count(NOT_INIT), 2);
    EXPECT_FALSE(_bannerSpace->GetGameObject().ActiveSelf());
}

// Loads the framework from its template file instead of building it in code, so the references
// inside the scene and the shipped settings are tested too. Start is not used, and the images are
// reached through the manager's own fields.
TEST_F(AdsManagerTest, TheFixtureSceneStartsTheServiceWithTheShippedConfiguration)
{
    std::string text;
    ASSERT_TRUE(Engine::FileSystem::ReadFile(RUNNER_TEST_FIXTURES_DIR "/ads/AdsFramework.json", text));
    std::string error;
    std::shared_ptr<Engine::Template> framework = Engine::Template::Parse(text, "ads/AdsFramework", error);
    ASSERT_TRUE(framework) << error;
    Engine::GameObject* root = framework->Instantiate();
    ASSERT_NE(root, nullptr);
    _framework = root->GetComponent<QVManager>();
    ASSERT_TRUE(_framework && _framework->adsManager);
    AdsManager& ads = *_framework->adsManager;
    ASSERT_TRUE(ads.iInterstitial && ads.iLoader && ads.iBanner);
    EXPECT_EQ(ads.iLoader->GetGameObject().Name(), "Loader");
    EXPECT_FALSE(ads.iInterstitial->GetGameObject().ActiveSelf());
    EXPECT_FALSE(ads.iBanner->GetGameObject().ActiveSelf());
    EXPECT_EQ(Sdk().GetInitState(), HouseAdSdk::InitState::Initializing) << "the shipped key is accepted";

    // The service's own pace: it initialises and then loads, in real time.
    scene.StepSeconds(1.5);
    EXPECT_TRUE(Sdk().IsInitialized());
    EXPECT_TRUE(Sdk().IsInterstitialReady(INTERSTITIAL));
    EXPECT_TRUE(ads.IsRewardBasedVideo());
    EXPECT_NE(Sdk().BannerView(BANNER), nullptr) << "the banner is made and loaded";
    EXPECT_FALSE(Sdk().IsBannerShowing(BANNER)) << "the shipped configuration keeps the banner off";
    EXPECT_FALSE(ads.iBanner->GetGameObject().ActiveSelf());
    // DelayInterstitial is what remains of the interval. No ad has been shown, so it simply runs
    // down from the shipped 60 seconds as game time passes.
    EXPECT_NEAR(ads.DelayInterstitial(), 60.0f - (Engine::Time::GameTime() - 0.3f), 0.05f) << "counted since set-up";
    EXPECT_EQ(log.Count(NOT_INIT), 0);

    // The spinner turns about its own z axis at -270 degrees per second of game time.
    const Engine::Quaternion before = ads.iLoader->GetTransform().LocalRotation();
    // Twenty frames of 1/60 s make a third of a second, and a third of -270 degrees is the -90
    // degrees expected below.
    scene.StepFrames(20, 1.0 / 60.0);
    const Engine::Quaternion expected = before * Engine::Math::Euler(Engine::Vector3(0.0f, 0.0f, -90.0f));
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(ads.iLoader->GetTransform().LocalRotation(), expected)), 1.0f, 1e-4f);
}

// Follows one interval from set-up to the end of the next: the opening request, a refusal, an ad,
// its close and a second wait.
TEST_F(AdsManagerTest, TheFirstRequestOnlyOpensTheGateThenTheIntervalDecides)
{
    AdsManager& ads = Start(MakeConfig(30.0f));
    WaitForAds();
    StartMusic();
    int continued = 0;
    auto next = [&] { ++continued; };

    EXPECT_FALSE(ads.IsInterstitial(true)) << "not even forced before the first request";
    // This request shows nothing even though an ad is loaded, and its continuation runs at once.
    // What it changes is that later requests are judged by the interval.
    EXPECT_FALSE(ads.ShowInterstitial(next));
    EXPECT_EQ(continued, 1);

    // The second argument is the step length. Steps of 0.1 s keep the waits of 20 s and 10 s down
    // to 200 and 100 frames.
    scene.StepSeconds(20.0, 0.1); // about 20.5 s since set-up
    EXPECT_FALSE(ads.ShowInterstitial(next));
    EXPECT_EQ(continued, 2);
    EXPECT_EQ(View(), nullptr);

    scene.StepSeconds(10.0, 0.1); // past 30 s since set-up
    // Neither the opening request nor the refusal restarted the interval. About 30.5 s have passed
    // since set-up but only about 10 s since the refusal, so a restart there would make this
    // request fail.
    EXPECT_TRUE(ads.ShowInterstitial(next));
    EXPECT_EQ(continued, 2) << "the continuation waits for the ad";
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->GetKind(), HouseAdView::Kind::Interstitial);
    EXPECT_FALSE(_waiting->GetGameObject().ActiveSelf()) << "no overlay for a delay of -1";
    EXPECT_FALSE(MusicPlaying());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_EQ(Data().GetInterstitialsNb(), 1);
    // Read straight from the store: the count has to be written when the ad opens, not when it
    // closes.
    EXPECT_EQ(Store().GetInt("INTERSTITIALS_NB1", 0), 1);

    const float gameTime = Engine::Time::GameTime();
    scene.StepSeconds(3.0);
    EXPECT_EQ(continued, 2);
    // Exact equality is right for these floats, since a time scale of 0 adds nothing to game time
    // during the three seconds.
    EXPECT_EQ(Engine::Time::GameTime(), gameTime) << "the game stands still under the ad";

    Tap(View()->CloseButton());
    EXPECT_EQ(continued, 3);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_NEAR(ads.DelayInterstitial(), 30.0f, 0.05f) << "the interval starts again at the close";

    // Within the interval after the close every request goes straight through, although a new ad is loaded.
    scene.StepSeconds(29.0, 0.1);
    EXPECT_TRUE(Sdk().IsInterstitialReady(INTERSTITIAL));
    EXPECT_FALSE(ads.ShowInterstitial(next));
    EXPECT_EQ(continued, 4);
    scene.StepSeconds(1.5, 0.1);
    // 29 s and 1.5 s make 30.5 s since the close, just past the interval. IsInterstitial only
    // asks, so the count below stays at 1.
    EXPECT_TRUE(ads.IsInterstitial(false));
    EXPECT_EQ(Data().GetInterstitialsNb(), 1);
}

TEST_F(AdsManagerTest, TheIntervalCountsGameTimeAndTheAdHandsTheGameItsPaceBack)
{
    AdsManager& ads = Start(MakeConfig(10.0f));
    WaitForAds();
    ads.ShowInterstitial(nullptr);
    Engine::Time::SetTimeScale(0.5f);
    scene.StepSeconds(18.0, 0.1); // 9 s of game time since about set-up
    EXPECT_FALSE(ads.IsInterstitial(false));
    // About 0.5 s went by while the ads loaded, and 18 s at half pace add 9 s, which leaves 9.5 s
    // short of the interval of 10. These 3 s add another 1.5 s and take it to about 11 s.
    scene.StepSeconds(3.0, 0.1);
    EXPECT_TRUE(ads.IsInterstitial(false));

    // Starts at a value the check below rejects, so a continuation that never ran fails the test.
    float scaleInContinuation = -1.0f;
    EXPECT_TRUE(ads.ShowInterstitial([&] { scaleInContinuation = Engine::Time::TimeScale(); }));
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    Tap(View()->CloseButton());
    // The scale must return to the 0.5 the game had set, not to 1, and it must do so before the
    // continuation runs.
    EXPECT_EQ(scaleInContinuation, 0.5f) << "the game's own scale is back before it continues";
    EXPECT_EQ(Engine::Time::TimeScale(), 0.5f);
}

// One row per condition an interstitial depends on. Rows that expect a refusal use an interval of
// 0, so the interval cannot be the reason for it.
struct GateCase {
    const char* label;
    bool firstRequestMade;
    float interval;
    bool ratePopupShown;
    // Passed to the service: at 1 a load brings an ad, at 0 it brings none.
    float fillRate;
    bool expectAd;
};

class AdsGateTest : public AdsManagerTest, public ::testing::WithParamInterface<GateCase> {};

// Forcing an ad skips the wait between ads. An earlier request, no rating popup on screen and a
// loaded ad are still required.
TEST_P(AdsGateTest, ForceSkipsOnlyTheInterval)
{
    const GateCase& c = GetParam();
    HouseAdSdk::Settings settings = QuickService();
    settings.fillRate = c.fillRate;
    AdsManager& ads = Start(MakeConfig(c.interval), settings);
    // A fixed second covers the half-second load. WaitForAds would not do here, because it fails
    // the test for the row in which no ad ever loads.
    scene.StepSeconds(1.0);
    if (c.firstRequestMade)
        ads.ShowInterstitial(nullptr);
    // Set after the opening request, so the popup affects just the calls being checked.
    Doubles::ratePopupShown = c.ratePopupShown;

    // The question and the request that follows it have to agree for the same forced call.
    EXPECT_EQ(ads.IsInterstitial(true), c.expectAd);
    int continued = 0;
    EXPECT_EQ(ads.ShowInterstitial([&] { ++continued; }, -1.0f, true), c.expectAd);
    EXPECT_EQ(View() != nullptr, c.expectAd);
    // With an ad on screen the continuation is still waiting for the close; without one it has
    // already run inside the call.
    EXPECT_EQ(continued, c.expectAd ? 0 : 1);
    if (c.expectAd) {
        Tap(View()->CloseButton());
        EXPECT_EQ(continued, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdsGateTest,
    ::testing::Values(GateCase{"WithinTheInterval", true, 30.0f, false, 1.0f, true},
                      GateCase{"FirstRequestSinceStart", false, 0.0f, false, 1.0f, false},
                      GateCase{"RatingPopupOnScreen", true, 0.0f, true, 1.0f, false},
                      GateCase{"NoAdLoaded", true, 0.0f, false, 0.0f, false}),
    CaseName());

struct DelayCase {
    const char* label;
    // -1 starts the ad at once without the overlay, 0 starts it at once with the overlay, and a
    // positive value shows the overlay and waits that many seconds.
    float delai;
    bool overlay;
    float adAfter; // seconds of game time
};

class AdsDelayTest : public AdsManagerTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(AdsDelayTest, TheOverlayAndTheDelayedStartFollowTheDelay)
{
    const DelayCase& c = GetParam();
    AdsManager& ads = Start(MakeConfig(0.0f));
    WaitForAds();
    // Uses up the opening request. With an interval of 0 the next one can then show an ad.
    ads.ShowInterstitial(nullptr);
    int continued = 0;
    EXPECT_TRUE(ads.ShowInterstitial([&] { ++continued; }, c.delai));
    EXPECT_EQ(_waiting->GetGameObject().ActiveSelf(), c.overlay);
    // The delayed start waits as a named call on the manager, so this string has to follow the
    // name used there.
    EXPECT_EQ(ads.IsCallPending("_ShowInterstitial"), c.adAfter > 0.0f);
    if (c.adAfter > 0.0f) {
        EXPECT_EQ(View(), nullptr);
        // For the half-second case this looks at 0.45 s, when nothing may be up yet, and again at
        // 0.55 s, when the ad must be.
        scene.StepSeconds(c.adAfter - 0.05);
        EXPECT_EQ(View(), nullptr);
        scene.StepSeconds(0.1);
    }
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(continued, 0);
    Tap(View()->CloseButton());
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(_waiting->GetGameObject().ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsDelayTest,
                         ::testing::Values(DelayCase{"MinusOne", -1.0f, false, 0.0f},
                                           DelayCase{"Zero", 0.0f, true, 0.0f},
                                           DelayCase{"HalfASecond", 0.5f, true, 0.5f}),
                         CaseName());

TEST_F(AdsManagerTest, FailedLoadsOfBothKindsRetryEveryTwoSecondsOfGameTime)
{
    HouseAdSdk::Settings settings = QuickService();
    settings.loadSeconds = 0.0f;
    settings.loadFailureRate = 1.0f;
    std::vector<float> interstitialFailures;
    std::vector<float> rewardedFailures;
    // Subscribed before Start so that the very first failure is recorded too. The times are game
    // time, the clock the retries run on.
    Engine::Connection a = Sdk().interstitialEvents.onAdLoadFailed.Subscribe(
        [&](const std::string&, const HouseAdSdk::ErrorInfo&) { interstitialFailures.push_back(Engine::Time::GameTime()); });
    Engine::Connection b = Sdk().rewardedEvents.onAdLoadFailed.Subscribe(
        [&](const std::string&, const HouseAdSdk::ErrorInfo&) { rewardedFailures.push_back(Engine::Time::GameTime()); });
    AdsManager& ads = Start(MakeConfig(), settings);

    // Failures come at about 0, 2, 4 and 6 s, so 6.5 s contains four of them and the next is not
    // due until about 8 s.
    scene.StepSeconds(6.5);
    ASSERT_EQ(interstitialFailures.size(), 4u) << "the first load and three retries";
    ASSERT_EQ(rewardedFailures.size(), 4u);
    for (size_t i = 1; i < interstitialFailures.size(); ++i) {
        // Retried 2.0 s after the failure; the service answers the retry one frame later.
        EXPECT_NEAR(interstitialFailures[i] - interstitialFailures[i - 1], 2.0f + 1.0f / 60.0f, 1.5f / 60.0f) << i;
        // A tolerance of one and a half frames allows for where within a frame the retry falls
        // due.
        EXPECT_NEAR(rewardedFailures[i] - rewardedFailures[i - 1], 2.0f + 1.0f / 60.0f, 1.5f / 60.0f) << i;
    }
    EXPECT_TRUE(ads.IsCallPending("LoadInterstitial"));
    EXPECT_TRUE(ads.IsCallPending("LoadRewardedAd"));
    EXPECT_FALSE(ads.IsRewardBasedVideo());

    // With the game standing still, so do the retries; once it runs again and the network is back, ads come.
    settings.loadFailureRate = 0.0f;
    std::string error;
    // New settings reach the running service, so the retry that is already pending becomes the
    // first load to succeed.
    ASSERT_TRUE(Sdk().SetSettings(settings, error)) << error;
    Engine::Time::SetTimeScale(0.0f);
    // Five seconds of real time would be more than enough for a two-second retry, but at a time
    // scale of 0 it does not come due.
    scene.StepSeconds(5.0);
    EXPECT_FALSE(Sdk().IsInterstitialReady(INTERSTITIAL));
    Engine::Time::SetTimeScale(1.0f);
    // No more than 2 s of the pending retry can be left, and the extra 0.1 s gives the service
    // time to answer.
    scene.StepSeconds(2.1);
    EXPECT_TRUE(Sdk().IsInterstitialReady(INTERSTITIAL));
    EXPECT_TRUE(ads.IsRewardBasedVideo());
    // Still four: the load after the pause succeeded, and nothing tried and failed during it.
    EXPECT_EQ(interstitialFailures.size(), 4u);
}

TEST_F(AdsManagerTest, ADisplayFailureStillCompletesTheRequest)
{
    HouseAdSdk::Settings settings = QuickService();
    // Ads load normally and then fail when they are shown, so WaitForAds still works with these
    // settings.
    settings.displayFailureRate = 1.0f;
    AdsManager& ads = Start(MakeConfig(0.0f), settings);
    WaitForAds();
    StartMusic();
    ads.ShowInterstitial(nullptr);

    int continued = 0;
    // A delay of 0 puts the overlay up, which lets the test see that the failure takes it down
    // again.
    EXPECT_TRUE(ads.ShowInterstitial([&] { ++continued; }, 0.0f));
    EXPECT_EQ(continued, 0) << "the failure is reported later";
    EXPECT_TRUE(_waiting->GetGameObject().ActiveSelf());
    scene.Step();
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(_waiting->GetGameObject().ActiveSelf());
    EXPECT_TRUE(MusicPlaying());
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);

    std::vector<bool> answers;
    // True means that a loaded video was started. That it could not be displayed is known only a
    // frame later, through the answer false.
    EXPECT_TRUE(ads.ShowRewarded([&](bool earned) { answers.push_back(earned); }));
    EXPECT_TRUE(answers.empty());
    scene.Step();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(ads.RewardedVisible());
    EXPECT_TRUE(MusicPlaying());

    // Nothing was seen, nothing is counted; new ads are asked for at once and nothing answers twice.
    scene.StepSeconds(0.6);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(Data().GetInterstitialsNb(), 0);
    EXPECT_EQ(Data().GetRewardedsNb(), 0);
    // The 0.6 s since the failures is just over the half-second load time. Ads are ready again
    // only because they were requested straight away; waiting for the two-second retry would be
    // too late.
    EXPECT_TRUE(ads.IsInterstitial(false));
    EXPECT_TRUE(ads.IsRewardBasedVideo());
}

struct RewardCase {
    const char* label;
    double watchSeconds; // real time before the player closes the ad
    bool skip;           // with the skip button, else with the close button
    bool earned;
};

class AdsRewardTest : public AdsManagerTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(AdsRewardTest, TheRewardedCallbackSaysOnceWhetherTheRewardWasEarned)
{
    const RewardCase& c = GetParam();
    AdsManager& ads = Start();
    WaitForAds();
    StartMusic();
    std::vector<bool> answers;
    EXPECT_TRUE(ads.ShowRewarded([&](bool earned) { answers.push_back(earned); }));
    EXPECT_TRUE(ads.RewardedVisible());
    EXPECT_FALSE(MusicPlaying());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    // Counted when the video opens, so a skipped video counts as well.
    EXPECT_EQ(Data().GetRewardedsNb(), 1);

    scene.StepSeconds(c.watchSeconds);
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(answers.empty());
    // The expected result doubles as the sign that the countdown has ended, because the row that
    // earns the reward is the one closed after it.
    EXPECT_EQ(View()->CloseButton()->GetGameObject().ActiveSelf(), c.earned) << "the close button waits for the reward";
    Tap(c.skip ? View()->SkipButton() : View()->CloseButton());

    EXPECT_EQ(answers, std::vector<bool>{c.earned});
    EXPECT_FALSE(ads.RewardedVisible());
    EXPECT_TRUE(MusicPlaying());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    // Six seconds outlast the whole countdown, so a reward still arriving after a skip would
    // appear as a second answer. They also leave time for the next video to load.
    scene.StepSeconds(6.0);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(ads.IsRewardBasedVideo()) << "a new video is asked for either way";
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsRewardTest,
                         ::testing::Values(RewardCase{"SkippedAfterTwoSeconds", 2.0, true, false},
                                           RewardCase{"SkippedJustBeforeTheEnd", 4.9, true, false},
                                           RewardCase{"WatchedToTheEnd", 5.1, false, true}),
                         CaseName());

// Earned first and skipped second, in that order: a result left over from the first video would
// turn the second answer into true.
TEST_F(AdsManagerTest, EachVideoEarnsItsOwnReward)
{
    AdsManager& ads = Start();
    WaitForAds();
    std::vector<bool> answers;
    auto record = [&](bool earned) { answers.push_back(earned); };
    ASSERT_TRUE(ads.ShowRewarded(record));
    scene.StepSeconds(5.1);
    Tap(View()->CloseButton());
    // The first video has been used, so the next one has to finish loading before it can be shown.
    WaitForAds();
    ASSERT_TRUE(ads.ShowRewarded(record));
    scene.StepSeconds(1.0);
    Tap(View()->SkipButton());
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(Data().GetRewardedsNb(), 2);
}

TEST_F(AdsManagerTest, WithoutALoadedVideoTheAnswerIsFalseBeforeShowRewardedReturns)
{
    HouseAdSdk::Settings settings = QuickService();
    settings.fillRate = 0.0f;
    AdsManager& ads = Start(MakeConfig(0.0f), settings);
    scene.StepSeconds(1.0);
    std::vector<bool> answers;
    EXPECT_FALSE(ads.ShowRewarded([&](bool earned) { answers.push_back(earned); }));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(ads.RewardedVisible());
    EXPECT_EQ(View(), nullptr);
    // Gives a late second answer time to appear before the count is checked again.
    scene.StepSeconds(1.0);
    EXPECT_EQ(answers.size(), 1u);
}

// The parameter is the value of BannerDisplayOnInit.
class AdsBannerTest : public AdsManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AdsBannerTest, TheBannerShowsOnStartExactlyWhenConfigured)
{
    const bool onInit = GetParam();
    AdsManager& ads = Start(MakeConfig(30.0f, onInit));
    scene.StepSeconds(1.0);
    EXPECT_EQ(Sdk().IsBannerShowing(BANNER), onInit);
    EXPECT_EQ(_bannerSpace->GetGameObject().ActiveSelf(), onInit);
    EXPECT_EQ(AnalyticsEvents(), (std::vector<std::pair<std::string, int>>{{"banner_show", 1}}))
        << "the banner counts as shown once it loaded, seen or not";

    // True hides the banner and false shows it, so passing the starting state turns it round in
    // both cases.
    ads.HideBanner(onInit); // the other way round
    EXPECT_EQ(Sdk().IsBannerShowing(BANNER), !onInit);
    EXPECT_EQ(_bannerSpace->GetGameObject().ActiveSelf(), !onInit);
    EXPECT_EQ(log.Count(NOT_INIT), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsBannerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& shown) {
                             // Without this function the two cases would be named by their index.
                             return std::string(shown.param ? "DisplayOnInit" : "HiddenOnInit");
                         });

TEST_F(AdsManagerTest, HideBannerWithoutABannerLogsAndChangesNothing)
{
    HouseAdSdk::Settings settings = QuickService();
    // Half a second of starting leaves a period in which the manager is set up but the service has
    // no banner yet.
    settings.initializeSeconds = 0.5f;
    AdsManager& ads = Start(MakeConfig(30.0f, false), settings);
    ads.HideBanner(false); // the service is still starting
    EXPECT_EQ(log.Count(NOT_INIT), 1);
    EXPECT_FALSE(_bannerSpace->GetGameObject().ActiveSelf());
    scene.StepSeconds(1.5);
    EXPECT_FALSE(Sdk().IsBannerShowing(BANNER)) << "the early request was not kept";
    // The same call works now that the banner exists, and it adds no further log line.
    ads.HideBanner(false);
    EXPECT_TRUE(Sdk().IsBannerShowing(BANNER));
    EXPECT_EQ(log.Count(NOT_INIT), 1);
}

TEST_F(AdsManagerTest, HideBannerWithoutABannerUnitLogsOnceSetUp)
{
    auto config = MakeConfig(30.0f, true);
    // Just the banner id is missing, so the service still starts for the other two kinds. That is
    // why Start logs nothing here, unlike the test in which the three ids are empty.
    config->AndroidBanner = "";
    AdsManager& ads = Start(config);
    scene.StepSeconds(1.0);
    EXPECT_TRUE(Sdk().IsInterstitialReady(INTERSTITIAL));
    EXPECT_EQ(log.Count(NOT_INIT), 0) << "BannerDisplayOnInit has no banner to show and says nothing";
    ads.HideBanner(false);
    EXPECT_EQ(log.Count(NOT_INIT), 1);
    EXPECT_FALSE(_bannerSpace->GetGameObject().ActiveSelf());
    EXPECT_EQ(Sdk().BannerView(BANNER), nullptr);
}

TEST_F(AdsManagerTest, AdEventsReachAnalyticsInTheOrderTheyHappen)
{
    AdsManager& ads = Start(MakeConfig(0.0f, true));
    WaitForAds();
    StartMusic();
    ads.ShowInterstitial(nullptr);

    // What the continuation finds: the music back, the overlay gone, the game running, and the interval not
    // yet restarted (that comes last).
    bool music = false;
    // Overlay, scale and music begin with values that the checks below reject, so they pass only
    // if the continuation really ran.
    bool overlay = true;
    float scale = -1.0f;
    float delay = -1.0f;
    ASSERT_TRUE(ads.ShowInterstitial(
        [&] {
            music = MusicPlaying();
            overlay = _waiting->GetGameObject().ActiveSelf();
            scale = Engine::Time::TimeScale();
            delay = ads.DelayInterstitial();
        },
        0.0f));
    // The call to action is a click that closes the ad.
    Tap(View()->ActionButton());
    EXPECT_EQ(View(), nullptr);
    EXPECT_TRUE(music);
    EXPECT_FALSE(overlay);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_LE(delay, 0.0f);

    // Null callbacks are accepted for rewarded videos, as they are for interstitials above.
    ASSERT_TRUE(ads.ShowRewarded(nullptr));
    EXPECT_FALSE(View()->ActionButton()->IsInteractable()) << "nothing to collect during the countdown";
    // Passes the five-second countdown, after which the action button can be tapped.
    scene.StepSeconds(5.1);
    Tap(View()->ActionButton()); // collects the reward and closes
    EXPECT_EQ(View(), nullptr);
    Tap(Sdk().BannerView(BANNER)->StripButton());

    // The banner comes first because it loaded during the wait for the other ads. The opening
    // interstitial request has no entry, since it showed nothing.
    const std::vector<std::pair<std::string, int>> expected = {
        {"banner_show", 1},   {"interstitial_show", 1}, {"interstitial_click", 1},
        {"rewarded_show", 1}, {"rewarded_click", 1},    {"banner_click", 1},
    };
    EXPECT_EQ(AnalyticsEvents(), expected);
    EXPECT_EQ(Data().GetInterstitialsNb(), 1);
    EXPECT_EQ(Data().GetRewardedsNb(), 1);
    EXPECT_EQ(Store().GetInt("REWARDEDS_NB1", 0), 1);
}

TEST_F(AdsManagerTest, ConsentIsHandedToTheServiceAtStartAndWhenThePanelCloses)
{
    HouseAdSdk::Settings settings = QuickService();
    // Makes the consent dialog apply. Without it DisplayGDPR would go to the privacy page and
    // never ask for the panel.
    settings.consentDialogApplies = true;
    AdsManager& ads = Start(MakeConfig(30.0f, true), settings);
    // Stored before the first step, because the service finishes starting during the steps and the
    // manager passes the consent on at that point.
    Data().SetGdprAds(false); // refused in an earlier run
    EXPECT_EQ(Doubles::attributionStarts, 0);
    scene.StepSeconds(1.0);
    EXPECT_EQ(Doubles::attributionStarts, 1) << "attribution starts once the ads are ready";
    EXPECT_FALSE(Sdk().HasUserConsent());
    EXPECT_FALSE(Sdk().IsAgeRestrictedUser());
    ASSERT_TRUE(Sdk().IsBannerShowing(BANNER));

    ads.DisplayGDPR();
    EXPECT_EQ(Doubles::consentPanelShows, 1);
    EXPECT_TRUE(Doubles::openedUrls.empty());
    EXPECT_FALSE(Sdk().IsBannerShowing(BANNER)) << "the banner makes room for the panel";
    EXPECT_FALSE(_bannerSpace->GetGameObject().ActiveSelf());
    scene.StepSeconds(0.5);

    // The player gives consent in the panel, which stores it and then calls back.
    Data().SetGdprAds(true);
    ASSERT_TRUE(Doubles::closeConsentPanel);
    // Exchanging the callback for null empties the field before the call, so the next panel has to
    // supply a callback of its own.
    std::exchange(Doubles::closeConsentPanel, nullptr)();
    EXPECT_TRUE(Sdk().HasUserConsent());
    EXPECT_TRUE(Sdk().IsBannerShowing(BANNER));
    EXPECT_TRUE(_bannerSpace->GetGameObject().ActiveSelf());

    // Refused again: applied as soon as the panel closes; a hidden banner stays hidden.
    ads.HideBanner(true);
    ads.DisplayGDPR();
    Data().SetGdprAds(false);
    std::exchange(Doubles::closeConsentPanel, nullptr)();
    EXPECT_FALSE(Sdk().HasUserConsent());
    EXPECT_FALSE(Sdk().IsBannerShowing(BANNER));
    // Closing the panel passes the consent on again but does not start attribution a second time.
    EXPECT_EQ(Doubles::attributionStarts, 1);
    EXPECT_EQ(log.Count(NOT_INIT), 0);
}

struct PrivacyCase {
    const char* label;
    bool dialogApplies;
    bool hasPanel;
};

class AdsPrivacyTest : public AdsManagerTest, public ::testing::WithParamInterface<PrivacyCase> {};

// Two ways lead to the page: the service says the dialog does not apply although a panel exists,
// or the dialog applies and the hook reports that there is no panel.
TEST_P(AdsPrivacyTest, WithoutTheConsentPanelThePrivacyPageOpens)
{
    const PrivacyCase& c = GetParam();
    HouseAdSdk::Settings settings = QuickService();
    settings.consentDialogApplies = c.dialogApplies;
    Doubles::hasConsentPanel = c.hasPanel;
    auto config = MakeConfig(30.0f, true);
    config->DATA_PRIVACY_URL = "https://quorvel.example/test/privacy";
    AdsManager& ads = Start(config, settings);
    scene.StepSeconds(1.0);

    ads.DisplayGDPR();
    EXPECT_EQ(Doubles::openedUrls, std::vector<std::string>{"https://quorvel.example/test/privacy"});
    EXPECT_EQ(Doubles::consentPanelShows, 0);
    // The banner is hidden for the consent panel but stays where it is when the page opens.
    EXPECT_TRUE(Sdk().IsBannerShowing(BANNER));
    EXPECT_TRUE(_bannerSpace->GetGameObject().ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsPrivacyTest,
                         ::testing::Values(PrivacyCase{"DialogDoesNotApply", false, true},
                                           PrivacyCase{"FrameworkHasNoPanel", true, false}),
                         CaseName());

TEST_F(AdsManagerTest, RequestsDuringAnAdNeitherStackAdsNorLoseTheFirstContinuation)
{
    AdsManager& ads = Start(MakeConfig(0.0f));
    WaitForAds();
    StartMusic();
    ads.ShowInterstitial(nullptr);
    std::vector<std::string> order;
    ASSERT_TRUE(ads.ShowInterstitial([&] { order.push_back("first"); }));
    // The second request is refused and continues at once, without touching the continuation the
    // first one left waiting.
    EXPECT_FALSE(ads.ShowInterstitial([&] { order.push_back("during"); })) << "the loaded ad is on screen";
    EXPECT_EQ(order, std::vector<std::string>{"during"});

    // A rewarded video is loaded, so it is started, but the service shows one full-screen ad at a time.
    std::vector<bool> answers;
    EXPECT_TRUE(ads.ShowRewarded([&](bool earned) { answers.push_back(earned); }));
    scene.Step();
    EXPECT_EQ(answers, std::vector<bool>{false});
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->GetKind(), HouseAdView::Kind::Interstitial);
    EXPECT_FALSE(MusicPlaying()) << "the interstitial is still up";

    Tap(View()->CloseButton());
    // The close runs the continuation of the request that opened the ad, so "first" comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"during", "first"}));
    EXPECT_TRUE(MusicPlaying());
    // Closing the interstitial must not answer the rewarded request again.
    EXPECT_EQ(answers.size(), 1u);
}

} // namespace
