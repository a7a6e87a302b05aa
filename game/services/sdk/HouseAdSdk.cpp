/*
 * Plays the part of an ad network inside the game, serving ads from the built-in lists and
 * reporting through events. Initialisation, loads and display failures are queued as tasks, and
 * OnStage runs them in a later frame, so their events arrive after the requesting call has
 * returned. An ad unit keeps one format and moves from Idle to Loading to Ready; a full-screen
 * unit goes on to Showing and back to Idle. Showing a full-screen ad stops game time, and
 * OnViewClosed restores it. Settings supply the delays and the chances of failure.
 */
#include "game/services/sdk/HouseAdSdk.h"

#include "game/services/sdk/HouseAdBannerView.h"
#include "game/services/sdk/HouseAdCreative.h"
#include "game/services/sdk/HouseAdView.h"

#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quorvel::GameUtils {

namespace {

constexpr const char* LOG_PREFIX = "[HouseAds] ";
constexpr const char* KEY_CHARACTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";

const char* FormatName(HouseAdSdk::AdFormat format)
{
    switch (format) {
    case HouseAdSdk::AdFormat::Banner:
        return "banner";
    case HouseAdSdk::AdFormat::Interstitial:
        return "interstitial";
    case HouseAdSdk::AdFormat::Rewarded:
        return "rewarded";
    }
    return "ad";
}

// Interstitial leaves the switch by break, so it shares the final return with any value outside
// the enum.
const std::vector<HouseAdCreative>& CreativesFor(HouseAdSdk::AdFormat format)
{
    switch (format) {
    case HouseAdSdk::AdFormat::Banner:
        return HouseAdCreative::Banners();
    case HouseAdSdk::AdFormat::Rewarded:
        return HouseAdCreative::Rewardeds();
    case HouseAdSdk::AdFormat::Interstitial:
        break;
    }
    return HouseAdCreative::Interstitials();
}

// Finds the creative that FinishLoad recorded in the unit's info, so the ad shown is the one
// announced as loaded. An unknown id falls back to the first entry, which relies on the list not
// being empty.
const HouseAdCreative& CreativeById(HouseAdSdk::AdFormat format, const std::string& id)
{
    const std::vector<HouseAdCreative>& creatives = CreativesFor(format);
    for (const HouseAdCreative& creative : creatives)
        if (creative.id == id)
            return creative;
    return creatives.front();
}

bool IsChance(float value)
{
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

// The finite check matters here: infinity passes the comparison with 0, and a task delayed by it
// would never fall due.
bool IsDuration(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

} // namespace

// Stops at the first bad value and names it in the error; the error string is left untouched when
// the settings are good.
bool HouseAdSdk::Settings::Validate(std::string& error) const
{
    const std::pair<const char*, float> chances[] = {
        {"fillRate", fillRate}, {"loadFailureRate", loadFailureRate}, {"displayFailureRate", displayFailureRate}};
    for (const auto& [name, value] : chances)
        if (!IsChance(value)) {
            error = std::string(name) + " must lie between 0 and 1";
            return false;
        }
    const std::pair<const char*, float> durations[] = {{"initializeSeconds", initializeSeconds},
                                                       {"loadSeconds", loadSeconds},
                                                       {"rewardedSeconds", rewardedSeconds},
                                                       {"bannerRetrySeconds", bannerRetrySeconds}};
    for (const auto& [name, value] : durations)
        if (!IsDuration(value)) {
            error = std::string(name) + " must be a number of seconds, 0 or more";
            return false;
        }
    return true;
}

// The first call creates the object and registers it with the frame loop in one step, so the queue
// is served from the start. Later calls return the same object.
HouseAdSdk& HouseAdSdk::Instance()
{
    // Never destroyed: the ads' buttons call back into it until the very last object is gone.
    static HouseAdSdk* sdk = [] {
        auto* made = new HouseAdSdk();
        Engine::FrameLoop::Instance().AddGameSystem(made);
        return made;
    }();
    return *sdk;
}

HouseAdSdk::HouseAdSdk() = default;

// Refused settings leave the current ones in force. A seed of 0 leaves the random generator as it
// is, while any other seed restarts it, which makes a run of draws repeatable.
bool HouseAdSdk::SetSettings(const Settings& settings, std::string& error)
{
    if (!settings.Validate(error)) {
        error = std::string(LOG_PREFIX) + "settings refused: " + error;
        return false;
    }
    _settings = settings;
    if (settings.seed != 0) {
        _random.Seed(settings.seed);
        _seeded = true;
    }
    return true;
}

// Chances of 0 and 1 are settled without using up a random number, so in a seeded run only the
// rates in between advance the sequence. A chance of 0.25 succeeds on a draw of 0.1 and fails on
// 0.7.
bool HouseAdSdk::Draw(float chance)
{
    if (chance <= 0.0f)
        return false;
    if (chance >= 1.0f)
        return true;
    if (!_seeded) {
        _random = Engine::RandomGenerator();
        _seeded = true;
    }
    return _random.NextDouble() < chance;
}

void HouseAdSdk::SetSdkKey(std::string sdkKey)
{
    _sdkKey = std::move(sdkKey);
}

// Checks the form of the key only: first the length, then the characters. The message gives a
// position counted from 1, so a bad character at index 4 is reported as character 5.
bool HouseAdSdk::CheckSdkKey(const std::string& sdkKey, std::string& error)
{
    if (sdkKey.size() != SDK_KEY_LENGTH) {
        error = "the SDK key must be " + std::to_string(SDK_KEY_LENGTH) + " characters long, not " +
                std::to_string(sdkKey.size());
        return false;
    }
    const size_t bad = sdkKey.find_first_not_of(KEY_CHARACTERS);
    if (bad != std::string::npos) {
        error = "the SDK key may hold only letters, digits, '-' and '_' (character " + std::to_string(bad + 1) +
                " is not one)";
        return false;
    }
    return true;
}

// A call during initialisation is ignored, since the pending task will raise the event anyway.
// After success, a further call skips the key check and raises the event again in a later frame.
// After a failure, the key is checked afresh, so setting a good key and calling again works.
void HouseAdSdk::InitializeSdk()
{
    if (_initState == InitState::Initializing)
        return;
    if (_initState != InitState::Initialized) {
        std::string error;
        if (!CheckSdkKey(_sdkKey, error)) {
            _initState = InitState::Failed;
            Engine::Log::Error(std::string(LOG_PREFIX) + "initialisation failed: " + error);
            return;
        }
        _initState = InitState::Initializing;
    }
    Task task;
    task.kind = TaskKind::Initialize;
    // The state is read after the change above: Initializing waits the configured time,
    // Initialized waits none.
    Schedule(std::move(task), _initState == InitState::Initialized ? 0.0f : _settings.initializeSeconds);
}

// A task needs both its time and a later frame. Even with 0 seconds, a task queued in frame 10
// runs in frame 11 at the earliest, so the caller can finish its own work before the event reaches
// it.
void HouseAdSdk::Schedule(Task task, float seconds)
{
    task.due = Engine::Time::RealtimeSinceStartup() + seconds;
    task.notBefore = Engine::Time::FrameCount() + 1;
    _tasks.push_back(std::move(task));
}

// Only a newly inserted unit gets its format and info filled in. A known id returns its unit
// unchanged, whatever format was asked for, which is why callers compare the format afterwards.
HouseAdSdk::Unit& HouseAdSdk::UnitFor(const std::string& adUnitId, AdFormat format)
{
    // A unit keeps the format of its first use; callers refuse other formats.
    auto [it, inserted] = _units.try_emplace(adUnitId);
    if (inserted) {
        it->second.format = format;
        it->second.info.adUnitId = adUnitId;
        it->second.info.format = format;
    }
    return it->second;
}

const HouseAdSdk::Unit* HouseAdSdk::FindUnit(const std::string& adUnitId) const
{
    auto it = _units.find(adUnitId);
    return it == _units.end() ? nullptr : &it->second;
}

// Covers the two full-screen formats only. A banner would end up with the interstitial events, so
// FinishLoad sends banner results to bannerEvents itself.
HouseAdSdk::FullscreenEvents& HouseAdSdk::EventsFor(AdFormat format)
{
    if (format == AdFormat::Rewarded)
        return rewardedEvents;
    return interstitialEvents;
}

// Accepts requests before initialisation too: the state is checked in FinishLoad, so a load queued
// early still succeeds if initialisation completes before it falls due.
void HouseAdSdk::Load(const std::string& adUnitId, AdFormat format)
{
    if (adUnitId.empty()) {
        Engine::Log::Error(std::string(LOG_PREFIX) + "a " + FormatName(format) + " was asked for without an ad unit id");
        return;
    }
    Unit& unit = UnitFor(adUnitId, format);
    if (unit.format != format) {
        Engine::Log::Error(std::string(LOG_PREFIX) + "ad unit \"" + adUnitId + "\" is a " + FormatName(unit.format) +
                           " unit, not a " + FormatName(format) + " one");
        return;
    }
    // One request at a time per unit; a loaded ad stays loaded until shown.
    if (unit.state != UnitState::Idle)
        return;
    unit.state = UnitState::Loading;
    Task task;
    task.kind = TaskKind::Load;
    task.adUnitId = adUnitId;
    Schedule(std::move(task), _settings.loadSeconds);
}

// Runs when a load task falls due and settles its result. The unit is looked up again by id, and
// the task is dropped if the unit is gone or no longer loading.
void HouseAdSdk::FinishLoad(const std::string& adUnitId)
{
    auto it = _units.find(adUnitId);
    if (it == _units.end() || it->second.state != UnitState::Loading)
        return;
    Unit& unit = it->second;
    const AdFormat format = unit.format;

    ErrorInfo error;
    bool failed = true;
    if (_initState != InitState::Initialized) {
        error = {ErrorCode::NotInitialized, "the house-ad service is not initialised"};
    } else if (Draw(_settings.loadFailureRate)) {
        error = {ErrorCode::NetworkError, "the request did not reach the house-ad service"};
    } else if (!Draw(_settings.fillRate)) {
        error = {ErrorCode::NoFill, "no house ad to fill this request"};
    } else {
        failed = false;
    }

    if (failed) {
        // The banner stays in Loading while it waits for the retry, so a CreateBanner call in the
        // meantime does not start a second request.
        if (format == AdFormat::Banner) {
            // Banners keep asking by themselves; the game never reloads them.
            Task retry;
            retry.kind = TaskKind::Load;
            retry.adUnitId = adUnitId;
            Schedule(std::move(retry), _settings.bannerRetrySeconds);
            bannerEvents.onAdLoadFailed.Raise(adUnitId, error);
        } else {
            // Back to Idle before the event, so a handler may ask for the next load at once; in
            // any other state Load would ignore it.
            unit.state = UnitState::Idle;
            EventsFor(format).onAdLoadFailed.Raise(adUnitId, error);
        }
        return;
    }

    const std::vector<HouseAdCreative>& creatives = CreativesFor(format);
    // Each format has its own cursor, which also moves past skipped entries. With three banners,
    // cursor 1 and the second one unavailable, the third is picked and the cursor ends at 3, so
    // the next load starts from the first again.
    size_t& cursor = _creativeCursor[static_cast<int>(format)];
    // The next one in turn that promotes something this build has (every list has such a one).
    const HouseAdCreative* pick = &creatives[cursor++ % creatives.size()];
    for (size_t tries = 1; !pick->IsAvailable() && tries < creatives.size(); ++tries)
        pick = &creatives[cursor++ % creatives.size()];
    const HouseAdCreative& creative = *pick;
    unit.info.creativeId = creative.id;
    unit.state = UnitState::Ready;
    // The events get a copy, so a handler that changes the unit does not alter the info being
    // reported.
    const AdInfo info = unit.info;
    if (format == AdFormat::Banner) {
        // Position and consent are read when the view is built, so they need their values before
        // the first successful load.
        if (!unit.bannerView) {
            unit.bannerView = HouseAdBannerView::Create(creative, unit.position == BannerPosition::TopCenter,
                                                        _hasUserConsent);
            unit.bannerView->onClicked = [this, adUnitId] {
                // The unit is looked up at click time, so the event carries its current info, and
                // a click on a banner whose unit is gone raises nothing.
                if (const Unit* clicked = FindUnit(adUnitId))
                    bannerEvents.onAdClicked.Raise(adUnitId, clicked->info);
            };
        }
        // Applies a ShowBanner call that came before the ad was ready.
        RefreshBanner(unit);
        bannerEvents.onAdLoaded.Raise(adUnitId, info);
        return;
    }
    EventsFor(format).onAdLoaded.Raise(adUnitId, info);
}

// Unlike Load, this refuses to run before initialisation. The empty id is rejected before UnitFor,
// which would otherwise create a unit without a name.
void HouseAdSdk::CreateBanner(const std::string& adUnitId, BannerPosition position)
{
    if (_initState != InitState::Initialized) {
        Engine::Log::Error(std::string(LOG_PREFIX) + "banner \"" + adUnitId + "\" created before initialisation");
        return;
    }
    if (adUnitId.empty()) {
        Engine::Log::Error(std::string(LOG_PREFIX) + "a banner was asked for without an ad unit id");
        return;
    }
    Unit& unit = UnitFor(adUnitId, AdFormat::Banner);
    if (unit.format != AdFormat::Banner) {
        Engine::Log::Error(std::string(LOG_PREFIX) + "ad unit \"" + adUnitId + "\" is a " + FormatName(unit.format) +
                           " unit, not a banner one");
        return;
    }
    // Stored before the load starts, because FinishLoad reads it when it builds the view.
    unit.position = position;
    if (unit.state == UnitState::Idle)
        Load(adUnitId, AdFormat::Banner);
}

// A banner is visible only when the game wants it and an ad is loaded. ShowBanner and HideBanner
// record the wish, FinishLoad brings the ad, and either order gives the same result.
void HouseAdSdk::RefreshBanner(Unit& unit)
{
    if (unit.bannerView)
        unit.bannerView->SetVisible(unit.bannerShown && unit.state == UnitState::Ready);
}

// The unit must exist already, so CreateBanner comes first. It need not have loaded: the wish is
// kept until it has.
void HouseAdSdk::ShowBanner(const std::string& adUnitId)
{
    auto it = _units.find(adUnitId);
    if (it == _units.end() || it->second.format != AdFormat::Banner) {
        Engine::Log::Error(std::string(LOG_PREFIX) + "no banner \"" + adUnitId + "\" to show");
        return;
    }
    it->second.bannerShown = true;
    RefreshBanner(it->second);
}

void HouseAdSdk::HideBanner(const std::string& adUnitId)
{
    auto it = _units.find(adUnitId);
    if (it == _units.end() || it->second.format != AdFormat::Banner) {
        Engine::Log::Error(std::string(LOG_PREFIX) + "no banner \"" + adUnitId + "\" to hide");
        return;
    }
    it->second.bannerShown = false;
    RefreshBanner(it->second);
}

bool HouseAdSdk::IsBannerShowing(const std::string& adUnitId) const
{
    const Unit* unit = FindUnit(adUnitId);
    return unit && unit->format == AdFormat::Banner && unit->bannerView && unit->bannerView->IsVisible();
}

// Null for an unknown id and for a banner that has not loaded yet, as the view is built by the
// first successful load.
HouseAdBannerView* HouseAdSdk::BannerView(const std::string& adUnitId) const
{
    const Unit* unit = FindUnit(adUnitId);
    return unit ? unit->bannerView.Get() : nullptr;
}

void HouseAdSdk::LoadInterstitial(const std::string& adUnitId)
{
    Load(adUnitId, AdFormat::Interstitial);
}

bool HouseAdSdk::IsInterstitialReady(const std::string& adUnitId) const
{
    const Unit* unit = FindUnit(adUnitId);
    return unit && unit->format == AdFormat::Interstitial && unit->state == UnitState::Ready;
}

void HouseAdSdk::ShowInterstitial(const std::string& adUnitId)
{
    Show(adUnitId, AdFormat::Interstitial);
}

void HouseAdSdk::LoadRewardedAd(const std::string& adUnitId)
{
    Load(adUnitId, AdFormat::Rewarded);
}

bool HouseAdSdk::IsRewardedAdReady(const std::string& adUnitId) const
{
    const Unit* unit = FindUnit(adUnitId);
    return unit && unit->format == AdFormat::Rewarded && unit->state == UnitState::Ready;
}

void HouseAdSdk::ShowRewardedAd(const std::string& adUnitId)
{
    Show(adUnitId, AdFormat::Rewarded);
}

HouseAdView* HouseAdSdk::FullscreenView() const
{
    return _fullscreenView.Get();
}

// Reports the failure through the queue rather than at once, so a game that calls Show hears of it
// in a later frame. The error and info travel inside the task, which therefore needs no unit and
// works for ids that were never loaded.
void HouseAdSdk::FailDisplay(const std::string& adUnitId, AdFormat format, ErrorCode code, const std::string& message,
                             const AdInfo& info)
{
    Task task;
    task.kind = TaskKind::DisplayFailed;
    task.adUnitId = adUnitId;
    task.error = {code, message};
    task.info = info;
    // Show passes an empty info when nothing was loaded. The id and format are filled in here
    // because OnStage picks the event set by this format.
    task.info.adUnitId = adUnitId;
    task.info.format = format;
    Schedule(std::move(task), 0.0f);
}

// Puts a loaded full-screen ad on screen or queues a display failure. An unknown id, a wrong
// format and an ad not yet loaded all give AdNotReady.
void HouseAdSdk::Show(const std::string& adUnitId, AdFormat format)
{
    auto it = _units.find(adUnitId);
    if (it == _units.end() || it->second.format != format || it->second.state != UnitState::Ready) {
        FailDisplay(adUnitId, format, ErrorCode::AdNotReady, std::string("no ") + FormatName(format) + " loaded",
                    AdInfo{});
        return;
    }
    Unit& unit = it->second;
    // Only one full-screen ad can be up at a time. The refused unit stays Ready, so it can be
    // shown later without another load.
    if (_fullscreenView) {
        FailDisplay(adUnitId, format, ErrorCode::AdOnScreen, "another ad is on screen", unit.info);
        return;
    }
    // A loaded ad is used once, shown or not.
    const AdInfo info = unit.info;
    if (Draw(_settings.displayFailureRate)) {
        // The ad is spent, so the unit needs a new load before the next attempt.
        unit.state = UnitState::Idle;
        FailDisplay(adUnitId, format, ErrorCode::DisplayFailed, "the house ad could not be shown", info);
        return;
    }
    unit.state = UnitState::Showing;

    const HouseAdView::Kind kind = format == AdFormat::Rewarded ? HouseAdView::Kind::Rewarded
                                                                : HouseAdView::Kind::Interstitial;
    HouseAdView* view = HouseAdView::Create(kind, CreativeById(format, info.creativeId), _settings.rewardedSeconds,
                                            _hasUserConsent, format == AdFormat::Rewarded ? _rewardLabel : "");
    // The label applies to one rewarded ad and is dropped once the view has it. The failure paths
    // above return earlier and keep it for the next attempt.
    if (format == AdFormat::Rewarded)
        _rewardLabel.clear();
    _fullscreenView = view;
    // The id stays set as long as the ad is meant to be up. OnStage compares it with the view to
    // notice one that vanished without reporting its closing.
    _fullscreenUnit = adUnitId;
    // The game stands still while the ad covers it.
    _savedTimeScale = Engine::Time::TimeScale();
    Engine::Time::SetTimeScale(0.0f);

    FullscreenEvents& events = EventsFor(format);
    // A click on a rewarded ad is only reported and leaves the ad open, so the reward can still be
    // earned. On an interstitial the click is reported first, then the ad is told to close, and
    // then the call to action is raised with the creative's id.
    view->onClicked = [this, adUnitId, format, info] {
        EventsFor(format).onAdClicked.Raise(adUnitId, info);
        // The button does what it says: the ad closes, and the game may take the player to what it promoted.
        if (format != AdFormat::Interstitial)
            return;
        if (HouseAdView* shown = _fullscreenView.Get())
            shown->Close();
        onCallToAction.Raise(info.creativeId);
    };
    if (format == AdFormat::Rewarded)
        view->onRewarded = [this, adUnitId, info] {
            rewardedEvents.onAdReceivedReward.Raise(adUnitId, Reward{}, info);
        };
    view->onClosed = [this, adUnitId] { OnViewClosed(adUnitId); };

    // Raised last, with the view, its callbacks and the stopped time in place. A handler that
    // tries to show another loaded unit here is refused with AdOnScreen.
    events.onAdDisplayed.Raise(adUnitId, info);
    events.onAdRevenuePaid.Raise(adUnitId, info);
}

// Ends a full-screen ad, whether the view reports its closing or OnStage finds it gone. The check
// for Showing makes a second call for the same ad harmless, so onAdHidden is raised once per ad.
void HouseAdSdk::OnViewClosed(const std::string& adUnitId)
{
    auto it = _units.find(adUnitId);
    if (it == _units.end() || it->second.state != UnitState::Showing)
        return;
    Unit& unit = it->second;
    // Unit and view are released before onAdHidden, so a handler can load this unit again or show
    // another one straight away. Such a Show then saves the restored time scale, not the 0 set for
    // this ad.
    unit.state = UnitState::Idle;
    const AdInfo info = unit.info;
    const AdFormat format = unit.format;
    _fullscreenView = nullptr;
    _fullscreenUnit.clear();
    // Back to the game's own pace before the game hears of it, so its continuation may set another.
    Engine::Time::SetTimeScale(_savedTimeScale);
    EventsFor(format).onAdHidden.Raise(adUnitId, info);
}

// Does its work in the Input stage only and returns at once in the others. It first ends an ad
// whose view has vanished, then runs the tasks that are due.
void HouseAdSdk::OnStage(Engine::FrameStage stage)
{
    if (stage != Engine::FrameStage::Input)
        return;
    // An ad taken off the screen by anything but its buttons still ends, and gives the game its time back.
    if (!_fullscreenUnit.empty() && !_fullscreenView) {
        // A copy is needed because OnViewClosed clears _fullscreenUnit before raising its event;
        // passed by reference, the id would be empty by then.
        const std::string adUnitId = _fullscreenUnit;
        OnViewClosed(adUnitId);
    }
    if (_tasks.empty())
        return;
    // Real time is used because Show sets the game's time scale to 0, and loads must go on behind
    // an ad.
    const double now = Engine::Time::RealtimeSinceStartup();
    const uint64_t frame = Engine::Time::FrameCount();
    // Take the due tasks out first: their events may schedule new ones.
    std::vector<Task> due;
    // Due tasks keep the order in which they were queued, not the order of their due times. If a
    // long frame makes a 2-second and a 1-second task due together, the one queued first runs
    // first.
    for (auto it = _tasks.begin(); it != _tasks.end();) {
        if (it->due <= now && it->notBefore <= frame) {
            due.push_back(std::move(*it));
            it = _tasks.erase(it);
        } else {
            ++it;
        }
    }
    for (const Task& task : due) {
        switch (task.kind) {
        case TaskKind::Initialize:
            _initState = InitState::Initialized;
            // The consent state is filled in before the event, so handlers receive the finished
            // configuration.
            _configuration.consentDialogState =
                _settings.consentDialogApplies ? ConsentDialogState::Applies : ConsentDialogState::DoesNotApply;
            onSdkInitialized.Raise(_configuration);
            break;
        case TaskKind::Load:
            FinishLoad(task.adUnitId);
            break;
        case TaskKind::DisplayFailed:
            // Uses only what FailDisplay put in the task, since the unit may have changed state in
            // the meantime.
            EventsFor(task.info.format).onAdDisplayFailed.Raise(task.adUnitId, task.error, task.info);
            break;
        }
    }
}

void HouseAdSdk::ClearEvents()
{
    onSdkInitialized.Clear();
    // The casts give both pointers one type, which the braced list needs for the loop to deduce
    // it.
    for (FullscreenEvents* events : {static_cast<FullscreenEvents*>(&interstitialEvents),
                                     static_cast<FullscreenEvents*>(&rewardedEvents)}) {
        events->onAdLoaded.Clear();
        events->onAdLoadFailed.Clear();
        events->onAdDisplayed.Clear();
        events->onAdDisplayFailed.Clear();
        events->onAdClicked.Clear();
        events->onAdHidden.Clear();
        events->onAdRevenuePaid.Clear();
    }
    rewardedEvents.onAdReceivedReward.Clear();
    bannerEvents.onAdLoaded.Clear();
    bannerEvents.onAdLoadFailed.Clear();
    bannerEvents.onAdClicked.Clear();
}

// Units and tasks have to go together with the initialisation state. An Initialize task left in
// the queue would later mark the service as initialised although its key had been cleared.
void HouseAdSdk::OnEngineReset()
{
    // The views went with the scene; everything else starts over as in a fresh process.
    ClearEvents();
    _settings = Settings{};
    _seeded = false;
    _sdkKey.clear();
    _initState = InitState::NotStarted;
    _configuration = SdkConfiguration{};
    _hasUserConsent = true;
    _ageRestricted = false;
    _units.clear();
    _tasks.clear();
    // Rotation begins again at the first entry of each list.
    std::fill(std::begin(_creativeCursor), std::end(_creativeCursor), size_t{0});
    _fullscreenView = nullptr;
    _fullscreenUnit.clear();
    _savedTimeScale = 1.0f;
}

} // namespace Quorvel::GameUtils
