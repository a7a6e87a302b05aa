#pragma once

#include "game/services/BaseManager.h"

#include "engine/audio/HapticsBackend.h"

#include <string>
#include <unordered_map>

namespace Quorvel::GameUtils {

/// Haptic impacts with a repeat guard per impact name and key, in game time. Nothing happens when the
/// build or the player has switched vibration off.
class VibrationManager final : public BaseManager {
    QV_COMPONENT(VibrationManager, BaseManager)
public:
    void LightImpact(float delta = 0.03f, const std::string& key = "");
    void MediumImpact(float delta = 0.03f, const std::string& key = "");
    void HeavyImpact(float delta = 0.03f, const std::string& key = "");
    // The device knows three strengths; these other patterns map onto the nearest one.
    void SoftImpact(float delta = 0.03f, const std::string& key = "");
    void RigidImpact(float delta = 0.03f, const std::string& key = "");
    void Failure(float delta = 0.03f, const std::string& key = "");
    void Selection(float delta = 0.03f, const std::string& key = "");
    void Success(float delta = 0.03f, const std::string& key = "");
    void Warning(float delta = 0.03f, const std::string& key = "");
    /// Heavy above 0.66, medium above 0.33, else light.
    void SmartImpact(float impact, float delta = 0.03f, const std::string& key = "");

private:
    /// `name` is the impact's name with its trailing "-"; the key follows it.
    void Impact(const char* name, Engine::HapticStrength strength, float delta, const std::string& key);

    std::unordered_map<std::string, float> _vibrations;
};

} // namespace Quorvel::GameUtils
