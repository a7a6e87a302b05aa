#pragma once

#include "game/core/ADataManager.h"

#include <string>

namespace Quorvel::GameUtils {

/// The framework's own save data: the player's sound, music and vibration settings, language, ad and
/// analytics consent, ad counters, the advertising id and the time of the installation's first run.
/// Stored with prefix "" and version 1, so "VIBRATION" lives under VIBRATION1.
class QVDataManager final : public Quorvel::ADataManager {
    QV_COMPONENT(QVDataManager, Quorvel::ADataManager)
public:
    QVDataManager() : ADataManager("", 1) {}

    static constexpr const char* VIBRATION = "VIBRATION";
    static constexpr const char* SOUNDEFFECT = "SOUNDEFFECT";
    static constexpr const char* SOUNDMUSIC = "SOUNDMUSIC";
    static constexpr const char* LANGUAGE = "LANGUAGE";
    static constexpr const char* GDPR_ADS = "GDPR_ADS";
    static constexpr const char* GDPR_ANALYTICS = "GDPR_ANALYTICS";
    static constexpr const char* INTERSTITIALS_NB = "INTERSTITIALS_NB";
    static constexpr const char* REWARDEDS_NB = "REWARDEDS_NB";
    static constexpr const char* ADVERTISING_ID = "ADVERTISING_ID";
    static constexpr const char* TIMESTAMP = "TIMESTAMP";

    static constexpr int DEFAULT_VIBRATION = 1;
    static constexpr int DEFAULT_SOUNDEFFECT = 1;
    static constexpr int DEFAULT_SOUNDMUSIC = 1;
    static constexpr const char* DEFAULT_LANGUAGE = "EN";

    /// On exactly when the stored value is 1; a toggle stores 0 when on, 1 when off.
    bool GetVibration() const;
    void ToggleVibration();
    bool GetSoundEffect() const;
    void ToggleSoundEffect();
    bool GetSoundMusic() const;
    void ToggleSoundMusic();

    std::string GetLanguage() const;
    void SetLanguage(const std::string& language);
    /// Whether a language has been stored (reading the default does not store it).
    bool HasLanguage() const;

    /// Consent to personalised ads and to analytics; true until refused.
    bool GetGdprAds() const;
    void SetGdprAds(bool value);
    bool GetGdprAnalytics() const;
    void SetGdprAnalytics(bool value);

    /// Ads shown; counts saturate at INT_MAX and a negative saved one reads as 0.
    int GetInterstitialsNb() const;
    void IncrementInterstitialsNb();
    int GetRewardedsNb() const;
    void IncrementRewardedsNb();

    std::string GetAdvertisingId() const;
    void SetAdvertisingId(const std::string& id);

    /// The current Unix time in seconds (not the stored one).
    int GetTimestamp() const;
    /// Seconds since the installation's first run: now minus the stored first-run time.
    int GetDiffTimestamp() const;

protected:
    /// Writes the first-run time once, on the installation's first run.
    void OnCreate() override;

private:
    /// A saved count: never below 0.
    int GetCount(const char* key) const;
    /// Adds one to a saved count, stopping at INT_MAX.
    void IncrementCount(const char* key);
};

} // namespace Quorvel::GameUtils
