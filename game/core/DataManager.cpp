#include "game/core/DataManager.h"

#include "game/core/ResourcesManager.h"

#include "game/core/SaturatingMath.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace Quorvel {

QV_REGISTER_COMPONENT(DataManager)

int DataManager::GetCount(const char* key) const
{
    // A count below zero can only come from a damaged or edited save: it reads as none.
    return std::max(GetInt(key, DEFAULT_VALUE), 0);
}

int DataManager::GetGems() const
{
    return GetCount(COINS);
}

void DataManager::SetGems(int value)
{
    SetInt(COINS, value);
}

float DataManager::GetSpeed() const
{
    return GetFloat(SPEED_UPGRADE, 0.0f);
}

void DataManager::SetSpeed(float value)
{
    SetFloat(SPEED_UPGRADE, value);
}

float DataManager::GetTime() const
{
    return GetFloat(TIME_UPGRADE, 0.0f);
}

void DataManager::SetTime(float value)
{
    SetFloat(TIME_UPGRADE, value);
}

int DataManager::GetSpeedLevel() const
{
    return GetCount(SPEED_LEVEL);
}

void DataManager::SetSpeedLevel(int value)
{
    SetInt(SPEED_LEVEL, value);
}

int DataManager::GetTimeLevel() const
{
    return GetCount(TIME_LEVEL);
}

void DataManager::SetTimeLevel(int value)
{
    SetInt(TIME_LEVEL, value);
}

int DataManager::GetLevel() const
{
    const int level = GetInt(LEVEL, DEFAULT_LEVEL);
    if (level >= DEFAULT_LEVEL)
        return level;
    // Levels start at 1: a smaller one has no map, so the player would be stuck on an empty level.
    Engine::Log::Warning("DataManager: saved level " + std::to_string(level) + " read as " +
                         std::to_string(DEFAULT_LEVEL));
    return DEFAULT_LEVEL;
}

int DataManager::NextLevel()
{
    // The last level replays itself rather than wrapping round to a negative one.
    const int level = SaturatingAdd(GetLevel(), 1);
    SetInt(LEVEL, level);
    return level;
}

int DataManager::PrevLevel()
{
    // At level 1 this is max(0, 1), so 1 is written again.
    const int level = std::max(GetLevel() - 1, DEFAULT_LEVEL);
    SetInt(LEVEL, level);
    return level;
}

std::string DataManager::GetPseudo() const
{
    return GetString(PSEUDO, DEFAULT_PSEUDO);
}

void DataManager::SetPseudo(const std::string& pseudo)
{
    SetString(PSEUDO, pseudo);
}

std::string DataManager::FirstCharacterLabel()
{
    return RESOURCESMANAGER->FirstCharacterLabel();
}

std::string DataManager::GetCharacter() const
{
    // The fallback label is computed before the lookup, so the catalogue is consulted even when a
    // choice is saved.
    return GetString(CHARACTER, FirstCharacterLabel());
}

void DataManager::SetCharacter(const std::string& label)
{
    SetString(CHARACTER, label);
}

void DataManager::UnlockCharacter(const std::string& label)
{
    SetInt(CHARACTER + label, 1);
}

bool DataManager::IsUnlockCharacter(const std::string& label)
{
    // The first character is free: every test writes its flag before reading the one asked for.
    if (!RESOURCESMANAGER->characters.empty())
        UnlockCharacter(FirstCharacterLabel());
    // A flag never written reads as 0, hence locked; only exactly 1 counts as unlocked.
    return GetInt(CHARACTER + label, 0) == 1;
}

float DataManager::GetCharacterUnlock() const
{
    return GetFloat(CHARACTERUNLOCK, 0.0f);
}

void DataManager::AddCharacterUnlock(float delta)
{
    // The sum is not clamped: 0.75 plus 0.5 stores 1.25, and it stays until ResetCharacterUnlock.
    SetFloat(CHARACTERUNLOCK, GetCharacterUnlock() + delta);
}

void DataManager::ResetCharacterUnlock()
{
    SetFloat(CHARACTERUNLOCK, 0.0f);
}

} // namespace Quorvel
