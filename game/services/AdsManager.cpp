#include "game/services/AdsManager.h"

#include "game/services/AnalyticsManager.h"
#include "game/services/QVConfig.h"
#include "game/services/QVDataManager.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/scene/Transform.h"
#include "engine/platform/os/Device.h"
#include "engine/ui/Image.h"

#include <utility>

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(AdsManager)
QV_REGISTER_SUB_MANAGER(AdsManager, adsManager)

namespace {

// Wait before a failed load is tried again, for interstitials and rewarded videos alike.
constexpr float LOAD_RETRY_SECONDS = 2.0f;
// A full turn of the loader takes 360 / 270, about 1.3 seconds.
constexpr float LOADER_DEGREES_PER_SECOND = -270.0f;

// Functions that other code registers. A null pointer means that nobody has, and each use in this
// class tests for it or has a fallback.
struct Hooks {
    AdsManager::ConsentPanelOpener consentPanel = nullptr;
    AdsManager::RatePopupProbe ratePopup = nullptr;
    AdsManager::AttributionStarter attribution = nullptr;
    AdsManager::UrlOpener urlOpener = nullptr;
};

Hooks& Registered()
{
    // A function-local static is built on first use, so a registration made during static
    // initialisation finds it ready whatever the order of the source files.
    static Hooks hooks;
    return hooks;
}

HouseAdSdk& Sdk()
{
    return HouseAdSdk::Instance();
}

} // namespace

bool AdsManager::RegisterConsentPanel(ConsentPanelOpener opener)
{
    // A later registration replaces the earlier one. The constant true lets the call initialise a
    // static variable.
    Registered().consentPanel = opener;
    return true;
}

bool AdsManager::RegisterRatePopup(RatePopupProbe probe)
{
    Registered().ratePopup = probe;
    return true;
}

bool AdsManager::RegisterAttribution(AttributionStarter starter)
{
    Registered().attribution = starter;
    return true;
}

AdsManager::ConsentPanelOpener AdsManager::ConsentPanel()
{
    return Registered().consentPanel;
}

AdsManager::RatePopupProbe AdsManager::RatePopup()
{
    return Registered().ratePopup;
}

AdsManager::AttributionStarter AdsManager::Attribution()
{
    return Registered().attribution;
}

void AdsManager::SetUrlOpener(UrlOpener opener)
{
    // Passing null goes back to the platform's own opener, which OpenPrivacyPolicy falls back on.
    Registered().urlOpener = opener;
}

void AdsManager::Describe(Engine::TypeDescription<AdsManager>& d)
{
    // CallLater finds its target by the names given here, so they must match the strings used
    // below: "_ShowInterstitial", for one, leads to ShowInterstitialNow.
    d.Field("iInterstitial", &AdsManager::iInterstitial)
        .Field("iLoader", &AdsManager::iLoader)
        .Field("iBanner", &AdsManager::iBanner)
        .Method("LoadInterstitial", &AdsManager::LoadInterstitial)
        .Method("LoadRewardedAd", &AdsManager::LoadRewardedAd)
        .Method("_ShowInterstitial", &AdsManager::ShowInterstitialNow);
}

QVManager* AdsManager::Framework() const
{
    // Falls back on QVManager::instance while QVMANAGER is not set. The result can still be null,
    // and Sound, Analytics and Data pass that on, so their callers test for it.
    return QVMANAGER ? QVMANAGER.Get() : QVManager::instance.Get();
}

SoundManager* AdsManager::Sound() const
{
    QVManager* manager = Framework();
    return manager ? manager->soundManager.Get() : nullptr;
}

AnalyticsManager* AdsManager::Analytics() const
{
    QVManager* manager = Framework();
    return manager ? manager->analyticsManager.Get() : nullptr;
}

QVDataManager* AdsManager::Data() const
{
    QVManager* manager = Framework();
    return manager ? manager->dataManager.Get() : nullptr;
}

void AdsManager::OnCreate()
{
    BaseManager::OnCreate();
    // Both overlays are switched off before the early return below, so they stay hidden even when
    // no ads are configured.
    SetOverlay(iBanner.Get(), false);
    SetOverlay(iInterstitial.Get(), false);

    const QVConfig& config = Config();
    // One unit id is enough to start the service; each Initialize method then skips its own type
    // if its id is empty.
    if (config.AndroidInterstitial.empty() && config.AndroidRewarded.empty() && config.AndroidBanner.empty()) {
        QVConfig::LogWarning("[Ads] not init");
        return;
    }
    HouseAdSdk& sdk = Sdk();
    // Subscribed before InitializeSdk is called, so the event cannot be missed however soon it
    // comes.
    sdk.onSdkInitialized.Subscribe(this, [this](const HouseAdSdk::SdkConfiguration& configuration) {
        OnSdkInitialized(configuration);
    });
    sdk.SetSdkKey(config.SDK_KEY);
    sdk.InitializeSdk();
}

void AdsManager::OnSdkInitialized(const HouseAdSdk::SdkConfiguration& configuration)
{
    // The service repeats the event to anyone who asks it to initialise again; the ads are set up once.
    const bool first = !_sdkConfiguration;
    _sdkConfiguration = configuration;
    if (!first)
        return;
    if (QVManager* manager = Framework(); manager && Registered().attribution)
        Registered().attribution(*manager);
    if (configuration.consentDialogState == HouseAdSdk::ConsentDialogState::Applies)
        _hasDataPrivacy = true;
    // Consent goes to the service before the ads are created and loaded, so the first requests are
    // already made under the player's choice.
    ApplyConsent();
    InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void AdsManager::ApplyConsent()
{
    // Without a data manager consent counts as given.
    const QVDataManager* data = Data();
    // Consent is given until the player refuses it.
    Sdk().SetHasUserConsent(data ? data->GetGdprAds() : true);
    Sdk().SetIsAgeRestrictedUser(false);
}

void AdsManager::InitializeBannerAds()
{
    const std::string& id = Config().AndroidBanner;
    // An empty id leaves the banner off for good. The flag keeps a second call from creating the
    // banner and subscribing its handlers twice.
    if (id.empty() || _isEnableBanner)
        return;
    _bannerId = id;
    _isEnableBanner = true;
    HouseAdSdk& sdk = Sdk();
    sdk.CreateBanner(_bannerId, HouseAdSdk::BannerPosition::BottomCenter);
    // Events carry the id of their unit, and each handler drops those that are not for its own.
    sdk.bannerEvents.onAdClicked.Subscribe(this, [this](const std::string& unit, const HouseAdSdk::AdInfo&) {
        if (unit != _bannerId)
            return;
        if (AnalyticsManager* analytics = Analytics())
            analytics->BannerClick();
    });
    sdk.bannerEvents.onAdLoaded.Subscribe(this, [this](const std::string& unit, const HouseAdSdk::AdInfo&) {
        if (unit != _bannerId)
            return;
        if (AnalyticsManager* analytics = Analytics())
            analytics->BannerShow();
    });
    // Without this setting the banner exists but waits for a HideBanner(false) from elsewhere.
    if (Config().BannerDisplayOnInit)
        HideBanner(false);
}

void AdsManager::HideBanner(bool hide)
{
    if (!_isEnableBanner) {
        QVConfig::LogWarning("[Ads] not init");
        return;
    }
    // Remembered so that DisplayGDPR can tell whether to bring the banner back after the consent
    // panel.
    _bannerHide = hide;
    if (hide)
        Sdk().HideBanner(_bannerId);
    else
        Sdk().ShowBanner(_bannerId);
    SetOverlay(iBanner.Get(), !hide);
}

void AdsManager::InitializeInterstitialAds()
{
    const std::string& id = Config().AndroidInterstitial;
    if (id.empty() || _isEnableInterstitial)
        return;
    _interstitialId = id;
    _isEnableInterstitial = true;
    // The interval already counts from set-up, so an unforced interstitial cannot show until it
    // has run out once.
    _delayInterstitial = Config().InterstitialInterval;

    HouseAdSdk::FullscreenEvents& events = Sdk().interstitialEvents;
    // Each handler below keeps its own copy of this check, which refers only to the component and
    // so may outlive this method.
    auto mine = [this](const std::string& unit) { return unit == _interstitialId; };
    // A failed load is tried again after LOAD_RETRY_SECONDS, and again after each further failure,
    // with no limit on the attempts.
    events.onAdLoadFailed.Subscribe(this, [this, mine](const std::string& unit, const HouseAdSdk::ErrorInfo&) {
        if (mine(unit))
            CallLater("LoadInterstitial", LOAD_RETRY_SECONDS);
    });
    events.onAdDisplayFailed.Subscribe(
        this, [this, mine](const std::string& unit, const HouseAdSdk::ErrorInfo&, const HouseAdSdk::AdInfo&) {
            if (mine(unit))
                OnInterstitialDisplayFailed();
        });
    events.onAdDisplayed.Subscribe(this, [this, mine](const std::string& unit, const HouseAdSdk::AdInfo&) {
        if (mine(unit))
            OnInterstitialDisplayed();
    });
    events.onAdClicked.Subscribe(this, [this, mine](const std::string& unit, const HouseAdSdk::AdInfo&) {
        if (!mine(unit))
            return;
        if (AnalyticsManager* analytics = Analytics())
            analytics->InterstitialClick();
    });
    events.onAdHidden.Subscribe(this, [this, mine](const std::string& unit, const HouseAdSdk::AdInfo&) {
        if (mine(unit))
            OnInterstitialHidden();
    });
    // Comes last so that the handlers are in place before the load can answer.
    LoadInterstitial();
}

void AdsManager::InitializeRewardedAds()
{
    const std::string& id = Config().AndroidRewarded;
    if (id.empty() || _isEnableRewarded)
        return;
    _rewardedId = id;
    _isEnableRewarded = true;

    HouseAdSdk::RewardedEvents& events = Sdk().rewardedEvents;
    auto mine = [this](const std::string& unit) { return unit == _rewardedId; };
    // The reward only raises a flag. The caller gets its answer when the video closes, in
    // OnRewardedHidden.
    events.onAdReceivedReward.Subscribe(
        this, [this, mine](const std::string& unit, const HouseAdSdk::Reward&, const HouseAdSdk::AdInfo&) {
            if (mine(unit))
                _finishRewarded = true;
        });
    events.onAdLoadFailed.Subscribe(this, [this, mine](const std::string& unit, const HouseAdSdk::ErrorInfo&) {
        if (mine(unit))
            CallLater("LoadRewardedAd", LOAD_RETRY_SECONDS);
    });
    events.onAdDisplayFailed.Subscribe(
        this, [this, mine](const std::string& unit, const HouseAdSdk::ErrorInfo&, const HouseAdSdk::AdInfo&) {
            if (mine(unit))
                OnRewardedDisplayFailed();
        });
    events.onAdDisplayed.Subscribe(this, [this, mine](const std::string& unit, const HouseAdSdk::AdInfo&) {
        if (mine(unit))
            OnRewardedDisplayed();
    });
    events.onAdClicked.Subscribe(this, [this, mine](const std::string& unit, const HouseAdSdk::AdInfo&) {
        if (!mine(unit))
            return;
        if (AnalyticsManager* analytics = Analytics())
            analytics->RewardedClick();
    });
    events.onAdHidden.Subscribe(this, [this, mine](const std::string& unit, const HouseAdSdk::AdInfo&) {
        if (mine(unit))
            OnRewardedHidden();
    });
    LoadRewardedAd();
}

void AdsManager::LoadInterstitial()
{
    // Also reached late by a named call: harmless, the service ignores a unit that is loading or loaded.
    if (_isEnableInterstitial)
        Sdk().LoadInterstitial(_interstitialId);
}

void AdsManager::LoadRewardedAd()
{
    if (_isEnableRewarded)
        Sdk().LoadRewardedAd(_rewardedId);
}

void AdsManager::OnInterstitialDisplayed()
{
    // Counted once the ad is on screen, so requests that fail to display are left out of the
    // numbers.
    if (AnalyticsManager* analytics = Analytics())
        analytics->InterstitialShow();
    if (QVDataManager* data = Data())
        data->IncrementInterstitialsNb();
}

void AdsManager::OnInterstitialDisplayFailed()
{
    LoadInterstitial();
    // No ad came, so the interval does not restart; the player goes on as if the gate had stayed closed.
    if (!aInterstitial)
        return;
    ResumeMusic();
    SetOverlay(iInterstitial.Get(), false);
    std::exchange(aInterstitial, nullptr)();
}

void AdsManager::OnInterstitialHidden()
{
    LoadInterstitial();
    ResumeMusic();
    SetOverlay(iInterstitial.Get(), false);
    // Taken out before it runs: it may well ask the gate again.
    if (std::function<void()> action = std::exchange(aInterstitial, nullptr))
        action();
    // Restarted only after the action has run, so a request made from inside it is still judged by
    // the old interval.
    _delayInterstitial = Config().InterstitialInterval;
}

void AdsManager::OnRewardedDisplayed()
{
    if (AnalyticsManager* analytics = Analytics())
        analytics->RewardedShow();
    if (QVDataManager* data = Data())
        data->IncrementRewardedsNb();
    _rewardedVisible = true;
}

void AdsManager::OnRewardedDisplayFailed()
{
    LoadRewardedAd();
    // With no request waiting there is nobody to answer, and music and flags stay as they are.
    if (!aRewarded)
        return;
    ResumeMusic();
    _rewardedVisible = false;
    // A video that could not be shown is answered as not completed.
    std::exchange(aRewarded, nullptr)(false);
}

void AdsManager::OnRewardedHidden()
{
    LoadRewardedAd();
    ResumeMusic();
    // The answer is true only if the reward event came after ShowRewarded cleared the flag; a
    // video closed before that gives false.
    if (std::function<void(bool)> action = std::exchange(aRewarded, nullptr))
        action(_finishRewarded);
    _rewardedVisible = false;
}

// Tells whether an interstitial may show now. The service must have one ready, an earlier
// ShowInterstitial call must have opened the gate, the interval must have run out and the rating
// popup must not claim the moment.
bool AdsManager::IsInterstitial(bool force) const
{
    if (!_canDisplayInterstitial || !_isEnableInterstitial)
        return false;
    // Force skips the interval and nothing else: a forced request still needs the open gate and a
    // loaded ad.
    if (_delayInterstitial > 0.0f && !force)
        return false;
    // The probe is asked only after the tests above, so it is not called when no ad could be due
    // anyway.
    if (const QVManager* manager = Framework(); manager && Registered().ratePopup && Registered().ratePopup(*manager))
        return false;
    return Sdk().IsInterstitialReady(_interstitialId);
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float delai, bool force)
{
    if (!IsInterstitial(force)) {
        // The first request after start never shows an ad: it only opens the gate for later ones.
        _canDisplayInterstitial = true;
        // With the gate closed the continuation runs right here, so the caller's flow goes on with
        // or without an ad; the return value tells which it was.
        if (action)
            action();
        return false;
    }
    // A delai of 1.5 shows the overlay now and the ad 1.5 seconds later, 0 brings both at once,
    // and a negative value shows the ad without the overlay.
    SetOverlay(iInterstitial.Get(), delai >= 0.0f);
    PauseMusic();
    // Stored before the ad is asked for, so that the event that ends the ad finds it.
    aInterstitial = std::move(action);
    if (delai > 0.0f)
        CallLater("_ShowInterstitial", delai);
    else
        ShowInterstitialNow();
    return true;
}

void AdsManager::ShowInterstitialNow()
{
    if (_isEnableInterstitial)
        Sdk().ShowInterstitial(_interstitialId);
}

bool AdsManager::IsRewardBasedVideo() const
{
    // The flag is tested first because there is no unit id to ask about until
    // InitializeRewardedAds has run.
    return _isEnableRewarded && Sdk().IsRewardedAdReady(_rewardedId);
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action, const std::string& reward)
{
    if (!IsRewardBasedVideo()) {
        // Answered at once; a video already on screen keeps its own continuation.
        if (action)
            action(false);
        return false;
    }
    aRewarded = std::move(action);
    PauseMusic();
    _finishRewarded = false;
    Sdk().SetRewardLabel(reward);
    Sdk().ShowRewardedAd(_rewardedId);
    return true;
}

bool AdsManager::DisplayGDPR()
{
    if (!_hasDataPrivacy)
        return OpenPrivacyPolicy();
    const bool bannerWasShown = !_bannerHide;
    if (bannerWasShown)
        HideBanner(true);
    Engine::Ref<AdsManager> self = this;
    auto onClosed = [self, bannerWasShown] {
        AdsManager* ads = self.Get();
        if (!ads)
            return;
        ads->ApplyConsent();
        if (bannerWasShown) {
            ads->HideBanner(true);
            ads->HideBanner(false);
        }
    };
    QVManager* manager = Framework();
    if (manager && Registered().consentPanel && Registered().consentPanel(*manager, onClosed))
        return true;
    Engine::Log::Warning("[Ads] no consent panel in the framework; opening the privacy policy instead");
    if (bannerWasShown)
        HideBanner(false);
    return OpenPrivacyPolicy();
}

bool AdsManager::OpenPrivacyPolicy()
{
    const std::string& url = Config().DATA_PRIVACY_URL;
    if (url.empty()) {
        Engine::Log::Warning("[Ads] no privacy-policy address is configured");
        return false;
    }
    UrlOpener opener = Registered().urlOpener ? Registered().urlOpener : &Engine::Device::OpenUrl;
    if (opener(url))
        return true;
    Engine::Log::Warning("[Ads] the privacy policy could not be opened: " + url);
    return false;
}

void AdsManager::PauseMusic()
{
    if (SoundManager* sound = Sound())
        sound->PauseMusic();
}

void AdsManager::ResumeMusic()
{
    // A request that failed while another ad is up leaves the music to that ad's close.
    if (Sdk().FullscreenView())
        return;
    if (SoundManager* sound = Sound())
        sound->UnPauseMusic();
}

void AdsManager::SetOverlay(Engine::Image* image, bool active)
{
    // The overlay images are optional; a missing one is passed over.
    if (image)
        image->GetGameObject().SetActive(active);
}

void AdsManager::OnUpdate(float dt)
{
    if (Engine::Image* loader = iLoader.Get())
        loader->GetTransform().Rotate(Engine::Vector3(0.0f, 0.0f, LOADER_DEGREES_PER_SECOND * dt));
    // The last step may end a little below 0, which the gate treats as run out.
    if (_delayInterstitial > 0.0f)
        _delayInterstitial -= dt;
}

bool AdsManager::ConfigureService(const QVConfig& config, std::string& error)
{
    HouseAdSdk& sdk = HouseAdSdk::Instance();
    // Starts from the service's current settings, so those that QVConfig has no value for stay as
    // they are.
    HouseAdSdk::Settings settings = sdk.GetSettings();
    settings.initializeSeconds = config.HouseAdInitializeSeconds;
    settings.loadSeconds = config.HouseAdLoadSeconds;
    settings.fillRate = config.HouseAdFillRate;
    settings.loadFailureRate = config.HouseAdLoadFailureRate;
    settings.displayFailureRate = config.HouseAdDisplayFailureRate;
    settings.rewardedSeconds = config.HouseAdRewardedSeconds;
    settings.bannerRetrySeconds = config.HouseAdBannerRetrySeconds;
    settings.consentDialogApplies = config.HouseAdConsentDialog;
    // Whether the settings were accepted is the service's answer, passed on unchanged together
    // with its error text.
    return sdk.SetSettings(settings, error);
}

} // namespace Quorvel::GameUtils
