#pragma once

#include "game/services/BaseManager.h"
#include "game/services/sdk/HouseAdSdk.h"

#include "engine/scene/Ref.h"

#include <functional>
#include <optional>
#include <string>

namespace Engine {
class Image;
}

namespace Quorvel::GameUtils {

class AnalyticsManager;
class QVDataManager;
class SoundManager;

/// The framework's advertising: an interstitial gate that navigation buttons pass through, rewarded videos
/// that say whether the reward was earned, the banner at the bottom of the screen and the data-privacy entry
/// point of the settings panel. Wraps the house-ad service; pauses the music while an ad is on screen, retries
/// failed loads and counts ad events for analytics.
///
/// The interstitial gate (ShowInterstitial) shows an ad only when all of these hold, else runs the
/// continuation at once:
///   | the gate has been asked once since start  | the very first request only opens it     |
///   | interstitials are set up                  | a unit id is configured, the service ran |
///   | InterstitialInterval has passed           | game time since set-up or the last close |
///   |   (or `force`)                            |                                          |
///   | the rating popup is not on screen         |                                          |
///   | an interstitial is loaded                 |                                          |
///
/// When a started ad fails to display, its continuation still runs (a rewarded one with false) and the music
/// resumes, so a navigation button never leaves the player stuck.
class AdsManager final : public BaseManager {
    QV_COMPONENT(AdsManager, BaseManager)
public:
    /// Hands the house-ad service its timings and rates from the configuration (the program does this at start;
    /// tests set the service directly). False with `error` for a value out of range.
    static bool ConfigureService(const QVConfig& config, std::string& error);
    /// The interstitial gate. `action` runs when the started ad closes, or at once when none is started.
    /// A `delai` of 0 or more shows the waiting overlay; above 0 the ad starts that many seconds later.
    bool ShowInterstitial(std::function<void()> action, float delai = -1.0f, bool force = false);
    /// Whether the gate would show an ad now.
    bool IsInterstitial(bool force) const;
    /// Shows a rewarded video; `action(true)` only if the reward was granted, `action(false)` at once when no
    /// video is ready. True when a video was started.
    /// `reward` names what the video gives ("a surprise character"); its card says so.
    bool ShowRewarded(std::function<void(bool)> action, const std::string& reward = "");
    /// A rewarded video is set up and loaded.
    bool IsRewardBasedVideo() const;
    /// Hides or shows the banner; logs "[Ads] not init" when there is no banner.
    void HideBanner(bool hide);
    /// The settings panel's data-privacy button: the consent panel where the consent dialog applies to this
    /// player, else the privacy-policy page in the browser.
    /// Returns false when nothing could be shown: no consent panel and a privacy page that would not open.
    bool DisplayGDPR();
    /// Tracking authorisation does not exist on this platform.
    std::string GetAppTrackingStatus() const { return ""; }

    /// Called by the manager's own set-up once the service is initialised; a second call changes nothing.
    void InitializeInterstitialAds();
    void InitializeRewardedAds();

    /// A rewarded video is on screen.
    bool RewardedVisible() const { return _rewardedVisible; }

    /// Waiting overlay, shown from an interstitial request with a delay of 0 or more until that ad closes.
    Engine::Ref<Engine::Image> iInterstitial;
    /// Spinner on the overlay, turned continuously.
    Engine::Ref<Engine::Image> iLoader;
    /// Active exactly while the banner is shown (keeps the menus clear of it).
    Engine::Ref<Engine::Image> iBanner;

    /// Continuations of the current rewarded and interstitial requests; each runs once.
    std::function<void(bool)> aRewarded;
    std::function<void()> aInterstitial;

    /// How the manager reaches framework managers whose classes it does not include: the consent panel, the
    /// rating popup and the attribution service. Each registers itself once from its .cpp with the macros at
    /// the end of this file; until one does, its feature counts as absent (no panel: the privacy page opens
    /// instead; no popup: never on screen; no attribution: nothing to start).
    /// The opener shows the panel and returns true, or returns false when the framework has no panel.
    using ConsentPanelOpener = bool (*)(QVManager& manager, std::function<void()> onClosed);
    using RatePopupProbe = bool (*)(const QVManager& manager);
    using AttributionStarter = void (*)(QVManager& manager);
    static bool RegisterConsentPanel(ConsentPanelOpener opener);
    static bool RegisterRatePopup(RatePopupProbe probe);
    static bool RegisterAttribution(AttributionStarter starter);
    /// The registered hooks (null when none), so tests can put their own in and restore them after.
    static ConsentPanelOpener ConsentPanel();
    static RatePopupProbe RatePopup();
    static AttributionStarter Attribution();

    /// Opens a web address in the browser; the platform's by default. Tests put a recorder in (null restores).
    using UrlOpener = bool (*)(const std::string& url);
    static void SetUrlOpener(UrlOpener opener);

    /// Seconds of game time before an interstitial may show again (0 or less: it may).
    float DelayInterstitial() const { return _delayInterstitial; }

    static void Describe(Engine::TypeDescription<AdsManager>& d);

protected:
    void OnCreate() override;
    void OnUpdate(float dt) override;

private:
    QVManager* Framework() const;
    SoundManager* Sound() const;
    AnalyticsManager* Analytics() const;
    QVDataManager* Data() const;

    void OnSdkInitialized(const HouseAdSdk::SdkConfiguration& configuration);
    /// Hands the player's ad consent to the service.
    void ApplyConsent();
    void InitializeBannerAds();
    /// Named calls: retries after failed loads, and the delayed start of an interstitial.
    void LoadInterstitial();
    void LoadRewardedAd();
    void ShowInterstitialNow();
    void PauseMusic();
    void ResumeMusic();
    void SetOverlay(Engine::Image* image, bool active);
    bool OpenPrivacyPolicy();

    void OnInterstitialDisplayed();
    void OnInterstitialDisplayFailed();
    void OnInterstitialHidden();
    void OnRewardedDisplayed();
    void OnRewardedDisplayFailed();
    void OnRewardedHidden();

    bool _rewardedVisible = false;
    bool _finishRewarded = false;
    float _delayInterstitial = 0.0f;
    bool _isEnableRewarded = false;
    bool _isEnableInterstitial = false;
    bool _isEnableBanner = false;
    bool _bannerHide = true;
    bool _hasDataPrivacy = false;
    bool _canDisplayInterstitial = false;
    std::optional<HouseAdSdk::SdkConfiguration> _sdkConfiguration;
    // The unit ids as configured when each kind was set up.
    std::string _interstitialId;
    std::string _rewardedId;
    std::string _bannerId;
};

} // namespace Quorvel::GameUtils

/// Makes the consent panel reachable: put it in the panel class's .cpp, inside namespace Quorvel::GameUtils,
/// with the QVManager field that holds it. The class needs `void Show(std::function<void()> onClosed)`.
#define QV_REGISTER_CONSENT_PANEL(Class, field)                                                                \
    static const bool g_registerConsentPanel##Class = ::Quorvel::GameUtils::AdsManager::RegisterConsentPanel(  \
        [](::Quorvel::GameUtils::QVManager& manager, std::function<void()> onClosed) {                        \
            Class* panel = manager.field.Get();                                                                \
            if (!panel)                                                                                        \
                return false;                                                                                  \
            panel->Show(std::move(onClosed));                                                                  \
            return true;                                                                                       \
        });

/// Makes the rating popup reachable; the class needs `bool IsShow() const`.
#define QV_REGISTER_RATE_POPUP(Class, field)                                                                   \
    static const bool g_registerRatePopup##Class = ::Quorvel::GameUtils::AdsManager::RegisterRatePopup(        \
        [](const ::Quorvel::GameUtils::QVManager& manager) {                                                   \
            const Class* popup = manager.field.Get();                                                          \
            return popup != nullptr && popup->IsShow();                                                        \
        });

/// Makes the attribution service reachable; the class needs `void Init()`, called once the ads are ready.
#define QV_REGISTER_ATTRIBUTION(Class, field)                                                                  \
    static const bool g_registerAttribution##Class = ::Quorvel::GameUtils::AdsManager::RegisterAttribution(    \
        [](::Quorvel::GameUtils::QVManager& manager) {                                                         \
            if (Class* service = manager.field.Get())                                                          \
                service->Init();                                                                               \
        });
