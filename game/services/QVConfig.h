#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::GameUtils {

/// The framework's build configuration: ads, sound and vibration switches, A/B test groups, the game's
/// identity on the statistics server and the outside addresses. Read from the resource "Config/QVConfig"
/// (Src/Resources/Config/QVConfig.json), whose keys are the field names below; a key may be left out (it
/// keeps the default here), but an unknown key, a wrong type or a value out of range refuses the file.
/// Single values can be overridden from the command line with "key=value".
class QVConfig {
public:
    /// The framework's version as the statistics server sees it.
    static constexpr const char* VERSION = "1.13.0";
    static constexpr const char* RESOURCE_PATH = "Config/QVConfig";

    // Ads. An empty unit id switches that kind of ad off; the defaults name the local house-ad units.
    float InterstitialInterval = 30.0f; // seconds of game time between two interstitials, >= 0
    bool BannerDisplayOnInit = false;
    std::string AndroidInterstitial = "house-interstitial";
    std::string AndroidRewarded = "house-rewarded";
    std::string AndroidBanner = "house-banner";
    /// Key handed to the ad service before it starts: exactly 86 letters, digits, '-' or '_'.
    std::string SDK_KEY = "qvHouseAds-local-service-key_0123456789-abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKLMNOPQRS";
    // The local house-ad service: seconds are real time, rates chances between 0 and 1 (tests and players
    // can make ads slow, scarce or failing from the command line).
    float HouseAdInitializeSeconds = 0.3f;
    float HouseAdLoadSeconds = 1.0f;
    float HouseAdFillRate = 1.0f;
    float HouseAdLoadFailureRate = 0.0f;
    float HouseAdDisplayFailureRate = 0.0f;
    float HouseAdRewardedSeconds = 5.0f;
    float HouseAdBannerRetrySeconds = 10.0f;
    bool HouseAdConsentDialog = false;
    /// Opened in the browser by the data-privacy button when the consent panel does not apply (http or https).
    std::string DATA_PRIVACY_URL = "https://quorvel.example/runner/privacy";

    // Features the build offers at all; the player's own settings come on top.
    bool SoundEffect = true;
    bool SoundMusic = true;
    bool Vibration = true;

    // A/B test groups.
    int ABVersion = 1;                   // prefixed to every group name: "1-bonuses"
    std::vector<std::string> ABSamples;  // test groups besides the control group; empty: no tests
    bool ABPercentMax = true;            // equal shares for all groups, control included
    float ABPercent = 0.0f;              // share of each group when ABPercentMax is off, 0..1
    std::string ABForcedSample;          // group forced in development builds; empty for none
    bool developmentBuild = false;       // a development build: ABForcedSample applies

    // Game features that the game's fixed switches leave off, for testing and for players who want them.
    bool Upgrades = false; // the upgrade panel on the home screen (speed and level time)

    // Identity on the statistics server.
    std::string gameQvId = "quorvel-runner";
    std::string gameVersion = "1.0.0";
    /// Base addresses of the statistics server, each ending in "/v"; empty sends nothing anywhere.
    std::string URL_PROD;
    std::string URL_DEV;

    /// Logs the warning "[GameUtils][CONFIG]" followed by `msg`.
    static void LogWarning(const std::string& msg);

    /// Parses a configuration file's text. Null with `error` naming `file` and the key on a problem.
    static std::shared_ptr<QVConfig> FromJson(const std::string& text, const std::string& file, std::string& error);
    /// Loads the configuration resource at `path` (without the cache of the resource system), applying the
    /// startup overrides. Null with `error` set when the file is missing or refused.
    static std::shared_ptr<QVConfig> Load(const std::string& path, std::string& error);

    /// Sets one value from "key=value": numbers and bool ("true"/"false") as written, text as it is, lists as
    /// comma-separated text or a JSON array. False with `error` set for an unknown key, a value of the wrong
    /// type or out of range; the configuration is then unchanged. Without `error`, the problem is logged.
    bool ApplyOverride(const std::string& assignment, std::string* error = nullptr);
    /// Applies every assignment in order and stops at the first bad one (the earlier ones stay applied).
    bool ApplyOverrides(const std::vector<std::string>& assignments, std::string* error = nullptr);

    /// Overrides that every configuration loaded from now on gets (the runner's --config options). They are
    /// checked here against a default configuration: false with `error` for the first bad one, and none is kept.
    static bool SetStartupOverrides(const std::vector<std::string>& assignments, std::string& error);
    static const std::vector<std::string>& StartupOverrides();

    /// The keys a file or an override may set, in file order.
    static std::vector<std::string> Keys();

    /// Checks the values that have a range or a format; false with `error` naming the first bad key.
    bool Validate(std::string& error) const;
};

} // namespace Quorvel::GameUtils
