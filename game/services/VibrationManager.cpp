/*
 * Sends haptic pulses for named kinds of feedback, each kind being one of three strengths. The
 * public methods all lead to Impact, which checks the build's and the player's switches, applies a
 * repeat guard in game time and then triggers the device. The guard times are kept in one map,
 * under the kind's name plus the caller's key.
 */
#include "game/services/VibrationManager.h"

#include "game/services/QVConfig.h"
#include "game/services/QVDataManager.h"
#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/audio/Haptics.h"
#include "engine/base/Assert.h"
#include "engine/base/Time.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(VibrationManager)
QV_REGISTER_SUB_MANAGER(VibrationManager, vibrationManager)

void VibrationManager::Impact(const char* name, Engine::HapticStrength strength, float delta, const std::string& key)
{
    // The framework and its data store must exist before the first impact, even in a build with
    // vibration switched off, as the assertion comes before that test.
    QVManager* manager = QVMANAGER ? QVMANAGER.Get() : QVManager::instance.Get();
    QV_ASSERT_MSG(manager && manager->dataManager, "vibration manager without the framework's data store");
    if (!Config().Vibration || !manager->dataManager->GetVibration())
        return;
    const std::string id = name + key;
    const float now = Engine::Time::GameTime();
    // With a delta of 0.03, a pulse at 5.00 blocks its name and key until 5.03: one at 5.02 is
    // dropped and does not prolong the wait. A name and key not seen before has no entry and
    // passes.
    if (auto it = _vibrations.find(id); it != _vibrations.end() && now < it->second)
        return;
    _vibrations[id] = now + delta;
    Engine::Haptics::Instance().Impact(strength);
}

void VibrationManager::LightImpact(float delta, const std::string& key)
{
    Impact("LightImpact-", Engine::HapticStrength::Light, delta, key);
}

void VibrationManager::MediumImpact(float delta, const std::string& key)
{
    Impact("MediumImpact-", Engine::HapticStrength::Medium, delta, key);
}

void VibrationManager::HeavyImpact(float delta, const std::string& key)
{
    Impact("HeavyImpact-", Engine::HapticStrength::Heavy, delta, key);
}

// Has the strength of LightImpact but its own name, so the two do not hold each other back.
void VibrationManager::SoftImpact(float delta, const std::string& key)
{
    Impact("SoftImpact-", Engine::HapticStrength::Light, delta, key);
}

void VibrationManager::RigidImpact(float delta, const std::string& key)
{
    Impact("RigidImpact-", Engine::HapticStrength::Heavy, delta, key);
}

void VibrationManager::Failure(float delta, const std::string& key)
{
    Impact("Failure-", Engine::HapticStrength::Heavy, delta, key);
}

void VibrationManager::Selection(float delta, const std::string& key)
{
    Impact("Selection-", Engine::HapticStrength::Light, delta, key);
}

void VibrationManager::Success(float delta, const std::string& key)
{
    Impact("Success-", Engine::HapticStrength::Medium, delta, key);
}

void VibrationManager::Warning(float delta, const std::string& key)
{
    Impact("Warning-", Engine::HapticStrength::Medium, delta, key);
}

// Takes the strength from a number: 0.7 is heavy, 0.5 medium and 0.2 light. The limits themselves
// belong to the weaker side, so 0.66 is medium and 0.33 light, and negative values are light as
// well. The pulse shares its guard with direct calls of the chosen method under the same key,
// while a change of strength moves to another guard and can follow at once.
void VibrationManager::SmartImpact(float impact, float delta, const std::string& key)
{
    if (impact > 0.66f)
        HeavyImpact(delta, key);
    else if (impact > 0.33f)
        MediumImpact(delta, key);
    else
        LightImpact(delta, key);
}

} // namespace Quorvel::GameUtils
