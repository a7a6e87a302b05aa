/*
 * Gives typed access to the framework's saved values: player settings, consent, ad counts and the
 * time of the first run. Getters supply a default when a key is absent, and the toggles and
 * counters write back a value derived from their getter. OnCreate must run the base step before it
 * stores the first-run time that GetDiffTimestamp measures from.
 */
#include "game/services/QVDataManager.h"

#include "game/core/SaturatingMath.h"
#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/platform/os/WallClock.h"

#include <algorithm>

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(QVDataManager)
QV_REGISTER_SUB_MANAGER(QVDataManager, dataManager)

void QVDataManager::OnCreate()
{
    ADataManager::OnCreate();
    // The first run of the installation: kept for good, so later runs can tell how long it has been.
    if (!HasKey(TIMESTAMP))
        SetInt(TIMESTAMP, GetTimestamp());
}

bool QVDataManager::GetVibration() const
{
    // Only a stored 1 means on; any other number reads as off, and the next toggle then writes 1.
    return GetInt(VIBRATION, DEFAULT_VIBRATION) == 1;
}

void QVDataManager::ToggleVibration()
{
    // Going through the getter makes the first toggle flip the default even though nothing is
    // stored yet.
    SetInt(VIBRATION, GetVibration() ? 0 : 1);
}

bool QVDataManager::GetSoundEffect() const
{
    return GetInt(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) == 1;
}

void QVDataManager::ToggleSoundEffect()
{
    SetInt(SOUNDEFFECT, GetSoundEffect() ? 0 : 1);
}

bool QVDataManager::GetSoundMusic() const
{
    return GetInt(SOUNDMUSIC, DEFAULT_SOUNDMUSIC) == 1;
}

void QVDataManager::ToggleSoundMusic()
{
    SetInt(SOUNDMUSIC, GetSoundMusic() ? 0 : 1);
}

std::string QVDataManager::GetLanguage() const
{
    return GetString(LANGUAGE, DEFAULT_LANGUAGE);
}

void QVDataManager::SetLanguage(const std::string& language)
{
    SetString(LANGUAGE, language);
}

bool QVDataManager::HasLanguage() const
{
    // Tells a stored choice from the default, which GetLanguage returns alike.
    return HasKey(LANGUAGE);
}

bool QVDataManager::GetGdprAds() const
{
    return GetBool(GDPR_ADS, true);
}

void QVDataManager::SetGdprAds(bool value)
{
    SetBool(GDPR_ADS, value);
}

bool QVDataManager::GetGdprAnalytics() const
{
    return GetBool(GDPR_ANALYTICS, true);
}

void QVDataManager::SetGdprAnalytics(bool value)
{
    SetBool(GDPR_ANALYTICS, value);
}

int QVDataManager::GetInterstitialsNb() const
{
    return GetCount(INTERSTITIALS_NB);
}

void QVDataManager::IncrementInterstitialsNb()
{
    IncrementCount(INTERSTITIALS_NB);
}

int QVDataManager::GetRewardedsNb() const
{
    return GetCount(REWARDEDS_NB);
}

void QVDataManager::IncrementRewardedsNb()
{
    IncrementCount(REWARDEDS_NB);
}

int QVDataManager::GetCount(const char* key) const
{
    // Counts only grow from 0: a negative one comes from a damaged save and reads as none.
    return std::max(GetInt(key, 0), 0);
}

// Starting from the cleaned count also repairs a damaged save: a stored -5 reads as 0 and is
// written back as 1.
void QVDataManager::IncrementCount(const char* key)
{
    // At the top of the range the count stays there instead of wrapping negative.
    SetInt(key, SaturatingAdd(GetCount(key), 1));
}

std::string QVDataManager::GetAdvertisingId() const
{
    return GetString(ADVERTISING_ID, "");
}

void QVDataManager::SetAdvertisingId(const std::string& id)
{
    SetString(ADVERTISING_ID, id);
}

int QVDataManager::GetTimestamp() const
{
    // Divides before narrowing, since the millisecond count is far too large for an int:
    // 1700000000123 becomes 1700000000.
    return static_cast<int>(Engine::WallClock::UnixTimeMilliseconds() / 1000);
}

int QVDataManager::GetDiffTimestamp() const
{
    // Seconds since the first run, or 0 when no start was stored, as the fallback is the current
    // time. Negative if the device clock was set back before the stored time.
    return GetTimestamp() - GetInt(TIMESTAMP, GetTimestamp());
}

} // namespace Quorvel::GameUtils
