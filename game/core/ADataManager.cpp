/*
 * Gives typed access to one shared preference store by passing each caller's key through GetKey
 * first, so instances with different prefixes or versions use the same store through different
 * names. Nothing is cached here: a read asks the store each time, and a setter changes the store
 * without asking for a disk write, which is left to ForceSave or the store's own flush.
 */
#include "game/core/ADataManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/platform/os/PreferenceStore.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(ADataManager)

namespace {
Engine::PreferenceStore& Store()
{
    return Engine::PreferenceStore::Instance();
}
} // namespace

std::string ADataManager::GetKey(const std::string& key) const
{
    // The version is part of the name, so raising it leaves old values behind instead of
    // converting them: with an empty prefix, LEVEL moves from LEVEL1 to LEVEL2 and reads as its
    // default again.
    return _prefix + key + std::to_string(_version);
}

bool ADataManager::HasKey(const std::string& key) const
{
    return Store().HasKey(GetKey(key));
}

void ADataManager::DeleteKey(const std::string& key)
{
    Store().DeleteKey(GetKey(key));
}

int ADataManager::GetInt(const std::string& key, int defaultValue) const
{
    return Store().GetInt(GetKey(key), defaultValue);
}

void ADataManager::SetInt(const std::string& key, int value)
{
    Store().SetInt(GetKey(key), value);
}

float ADataManager::GetFloat(const std::string& key, float defaultValue) const
{
    return Store().GetFloat(GetKey(key), defaultValue);
}

void ADataManager::SetFloat(const std::string& key, float value)
{
    Store().SetFloat(GetKey(key), value);
}

std::string ADataManager::GetString(const std::string& key, const std::string& value) const
{
    return Store().GetString(GetKey(key), value);
}

void ADataManager::SetString(const std::string& key, const std::string& value)
{
    Store().SetString(GetKey(key), value);
}

// The default travels as 1 or 0 too, so a missing key passes the same test as a stored one.
bool ADataManager::GetBool(const std::string& key, bool defaultValue) const
{
    // Only exactly 1 is true: a stored 2 reads as false.
    return Store().GetInt(GetKey(key), defaultValue ? 1 : 0) == 1;
}

void ADataManager::SetBool(const std::string& key, bool value)
{
    Store().SetInt(GetKey(key), value ? 1 : 0);
}

void ADataManager::DeleteAll(bool forceDeletion)
{
    if (forceDeletion)
        Store().DeleteAll();
}

void ADataManager::ForceSave()
{
    // A failed write is logged by the store and the changes stay dirty: the end-of-frame flush tries again.
    (void)Store().Save();
}

} // namespace Quorvel
