#pragma once

#include "game/services/BaseManager.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvel::GameUtils {

/// Puts the installation into one A/B test group, drawn once with the configured shares and kept in the
/// preference store for good, and answers whether the player belongs to the group of a test key.
class ABTestingManager final : public BaseManager {
    QV_COMPONENT(ABTestingManager, BaseManager)
public:
    /// Plain preference-store name (no prefix or version) of the player's group.
    static constexpr const char* PLAYER_SAMPLE = "QV_PLAYER_SAMPLE";

    /// Whether the player is in the group of test `a`. The first answer per key is kept for the process.
    bool IsPlayerSample(const std::string& a);
    /// The player's group name ("3-bonuses"), empty for none; drawn and stored on the first call ever.
    std::string GetPlayerSample();
    /// Whether the player's group belongs to the current version and contains `a` anywhere.
    bool IsPlayerSampleContaine(const std::string& a);
    static bool ABSamplesContain(const std::vector<std::string>& abSamples, const std::string& test);

    /// "version-name" with the name's surrounding white space removed.
    static std::string GroupName(int abVersion, const std::string& name);
    /// The control group first, then one group per configured sample; empty without samples.
    std::vector<std::string> GetGroups() const;
    /// The share of each group of GetGroups().
    float GetShare() const;
    /// The group that draw `r` (0..1) falls into: the first i with r < share x (i + 1), else "".
    std::string GroupForDraw(float r) const;

protected:
    void OnStart() override;

private:
    /// Draws and stores the group when the store has none yet.
    void AssignIfNeeded();

    std::unordered_map<std::string, bool> _results;
    std::optional<std::string> _sample;
};

} // namespace Quorvel::GameUtils
