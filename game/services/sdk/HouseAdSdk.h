#pragma once

#include "engine/scene/FrameSystem.h"
#include "engine/scene/Event.h"
#include "engine/base/Random.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quorvel::GameUtils {

class HouseAdBannerView;
class HouseAdView;

/// The game's ad-mediation service. No ad network is reachable, so it serves house ads: cards that advertise
/// the game's own features, shown full screen over the game (interstitials, rewarded videos) or as a strip at
/// the bottom of the screen (banner). It has the operations and events of a mediation SDK, and its load
/// latency, fill rate and failure rates are settings, so every path of the ads code can be driven.
///
/// Timing is real time: ads pause the game (time scale 0 while a full-screen ad is up) and must still count
/// down. Events are raised on the main thread from the service's tick in the Input stage, after the
/// interface's button callbacks, and never inside the call that caused them, except:
///   - "displayed" (and "revenue paid") come from inside the show call, since the ad is on screen when it returns;
///   - "clicked", "reward received" and "hidden" come from the ad's own buttons and countdown.
class HouseAdSdk final : public Engine::FrameSystem {
public:
    static constexpr size_t SDK_KEY_LENGTH = 86;
    static constexpr const char* NETWORK_NAME = "HouseAds";

    /// How the service behaves. Seconds are real time; rates are chances between 0 and 1.
    struct Settings {
        float initializeSeconds = 0.3f;  // from InitializeSdk to the initialised event
        float loadSeconds = 1.0f;        // from a load request to its loaded or failed event
        float fillRate = 1.0f;           // chance that a request reaching the service finds an ad ("no fill")
        float loadFailureRate = 0.0f;    // chance that a request never reaches the service (network error)
        float displayFailureRate = 0.0f; // chance that a loaded ad fails to show
        float rewardedSeconds = 5.0f;    // a rewarded video's countdown before it grants the reward
        float bannerRetrySeconds = 10.0f; // a banner that found no ad asks again after this
        bool consentDialogApplies = false; // what the configuration reports: the consent dialog applies
        uint64_t seed = 0;               // of the draws; 0 takes one from the engine's random source

        /// False with `error` naming the first value out of range (rates outside 0..1, negative seconds).
        bool Validate(std::string& error) const;
    };

    enum class ConsentDialogState { Unknown, Applies, DoesNotApply };

    /// Delivered with the initialised event.
    struct SdkConfiguration {
        ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
    };

    enum class AdFormat { Banner, Interstitial, Rewarded };
    enum class BannerPosition { TopCenter, BottomCenter };

    /// What an event says about the ad it concerns.
    struct AdInfo {
        std::string adUnitId;
        AdFormat format = AdFormat::Interstitial;
        std::string creativeId;
        std::string networkName = NETWORK_NAME;
        double revenue = 0.0; // house ads earn nothing
    };

    enum class ErrorCode {
        NotInitialized = -5,  // the service was asked before it finished initialising
        AdNotReady = -24,     // show without a loaded ad
        AdOnScreen = -25,     // show while another full-screen ad is up
        DisplayFailed = -23,  // the ad could not be shown
        NetworkError = -1009, // the request never reached the service
        NoFill = 204,         // the service had no ad for the request
    };
    struct ErrorInfo {
        ErrorCode code = ErrorCode::NoFill;
        std::string message;
    };

    struct Reward {
        std::string label = "level bonus";
        int amount = 1;
    };

    /// Events of the full-screen formats; each passes the ad unit id first.
    struct FullscreenEvents {
        Engine::Event<const std::string&, const AdInfo&> onAdLoaded;
        Engine::Event<const std::string&, const ErrorInfo&> onAdLoadFailed;
        Engine::Event<const std::string&, const AdInfo&> onAdDisplayed;
        Engine::Event<const std::string&, const ErrorInfo&, const AdInfo&> onAdDisplayFailed;
        Engine::Event<const std::string&, const AdInfo&> onAdClicked;
        Engine::Event<const std::string&, const AdInfo&> onAdHidden;
        Engine::Event<const std::string&, const AdInfo&> onAdRevenuePaid;
    };
    struct RewardedEvents : FullscreenEvents {
        Engine::Event<const std::string&, const Reward&, const AdInfo&> onAdReceivedReward;
    };
    struct BannerEvents {
        Engine::Event<const std::string&, const AdInfo&> onAdLoaded;
        Engine::Event<const std::string&, const ErrorInfo&> onAdLoadFailed;
        Engine::Event<const std::string&, const AdInfo&> onAdClicked;
    };

    enum class InitState { NotStarted, Initializing, Initialized, Failed };

    static HouseAdSdk& Instance();

    Engine::Event<const SdkConfiguration&> onSdkInitialized;
    FullscreenEvents interstitialEvents;
    RewardedEvents rewardedEvents;
    BannerEvents bannerEvents;

    /// Replaces the settings; a bad value refuses all of them (false, `error` set, the old ones kept).
    bool SetSettings(const Settings& settings, std::string& error);
    const Settings& GetSettings() const { return _settings; }

    void SetSdkKey(std::string sdkKey);
    /// Checks the key and starts; the initialised event follows after the settings' delay. A bad key fails
    /// with an error line and nothing starts. Asked again once initialised, it raises the event again.
    void InitializeSdk();
    bool IsInitialized() const { return _initState == InitState::Initialized; }
    InitState GetInitState() const { return _initState; }
    /// Whether a key can be used: exactly SDK_KEY_LENGTH letters, digits, '-' or '_'. False with `error`.
    static bool CheckSdkKey(const std::string& sdkKey, std::string& error);

    /// Consent to personalised ads; the ads say when they are not personalised.
    void SetHasUserConsent(bool hasUserConsent) { _hasUserConsent = hasUserConsent; }
    bool HasUserConsent() const { return _hasUserConsent; }
    void SetIsAgeRestrictedUser(bool ageRestricted) { _ageRestricted = ageRestricted; }
    bool IsAgeRestrictedUser() const { return _ageRestricted; }

    /// Makes the banner of a unit (hidden) and loads it; a banner that finds no ad keeps asking.
    void CreateBanner(const std::string& adUnitId, BannerPosition position);
    /// Shows or hides it; a banner shown before it has an ad appears once it has one.
    void ShowBanner(const std::string& adUnitId);
    void HideBanner(const std::string& adUnitId);
    /// The banner is on screen: asked to show and loaded.
    bool IsBannerShowing(const std::string& adUnitId) const;
    HouseAdBannerView* BannerView(const std::string& adUnitId) const;

    void LoadInterstitial(const std::string& adUnitId);
    bool IsInterstitialReady(const std::string& adUnitId) const;
    void ShowInterstitial(const std::string& adUnitId);
    void LoadRewardedAd(const std::string& adUnitId);
    bool IsRewardedAdReady(const std::string& adUnitId) const;
    void ShowRewardedAd(const std::string& adUnitId);

    /// What the next rewarded video gives, as its card says it ("a surprise character"); used once.
    void SetRewardLabel(std::string label) { _rewardLabel = std::move(label); }
    /// Raised with the creative's id after an interstitial's call to action closed it ("shop-runners").
    Engine::Event<const std::string&> onCallToAction;

    /// The full-screen ad on screen, or nullptr.
    HouseAdView* FullscreenView() const;

    void OnStage(Engine::FrameStage stage) override;
    void OnEngineReset() override;

private:
    enum class UnitState { Idle, Loading, Ready, Showing };
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        UnitState state = UnitState::Idle;
        AdInfo info;
        // Banners only.
        BannerPosition position = BannerPosition::BottomCenter;
        bool bannerShown = false;
        Engine::Ref<HouseAdBannerView> bannerView;
    };
    enum class TaskKind { Initialize, Load, DisplayFailed };
    struct Task {
        TaskKind kind = TaskKind::Load;
        std::string adUnitId;
        ErrorInfo error;
        AdInfo info;
        double due = 0.0;        // real time
        uint64_t notBefore = 0;  // first frame allowed to deliver it
    };

    HouseAdSdk();
    Unit& UnitFor(const std::string& adUnitId, AdFormat format);
    const Unit* FindUnit(const std::string& adUnitId) const;
    void Schedule(Task task, float seconds);
    void Load(const std::string& adUnitId, AdFormat format);
    void FinishLoad(const std::string& adUnitId);
    void Show(const std::string& adUnitId, AdFormat format);
    void FailDisplay(const std::string& adUnitId, AdFormat format, ErrorCode code, const std::string& message,
                     const AdInfo& info);
    void OnViewClosed(const std::string& adUnitId);
    void RefreshBanner(Unit& unit);
    FullscreenEvents& EventsFor(AdFormat format);
    bool Draw(float chance);
    void ClearEvents();

    Settings _settings;
    Engine::RandomGenerator _random;
    bool _seeded = false;
    std::string _sdkKey;
    InitState _initState = InitState::NotStarted;
    SdkConfiguration _configuration;
    bool _hasUserConsent = true;
    bool _ageRestricted = false;
    std::map<std::string, Unit> _units;
    std::vector<Task> _tasks;
    size_t _creativeCursor[3] = {0, 0, 0};
    Engine::Ref<HouseAdView> _fullscreenView;
    std::string _fullscreenUnit; // the unit whose ad is on screen
    float _savedTimeScale = 1.0f;
    std::string _rewardLabel;
};

} // namespace Quorvel::GameUtils
