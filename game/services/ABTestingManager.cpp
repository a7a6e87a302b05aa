#include "game/services/ABTestingManager.h"

#include "game/services/QVConfig.h"
#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/platform/os/PreferenceStore.h"
#include "engine/base/Random.h"

#include <algorithm>

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(ABTestingManager)
QV_REGISTER_SUB_MANAGER(ABTestingManager, abTestingManager)

std::string ABTestingManager::GroupName(int abVersion, const std::string& name)
{
    const char* blanks = " \t\r\n\v\f";
    const size_t first = name.find_first_not_of(blanks);
    // A name made only of blanks becomes empty, so version 3 gives "3-".
    const std::string trimmed =
        first == std::string::npos ? "" : name.substr(first, name.find_last_not_of(blanks) - first + 1);
    return std::to_string(abVersion) + "-" + trimmed;
}

std::vector<std::string> ABTestingManager::GetGroups() const
{
    const QVConfig& config = Config();
    std::vector<std::string> groups;
    if (config.ABSamples.empty())
        return groups;
    groups.push_back(GroupName(config.ABVersion, "control"));
    for (const std::string& sample : config.ABSamples)
        groups.push_back(GroupName(config.ABVersion, sample));
    return groups;
}

float ABTestingManager::GetShare() const
{
    const QVConfig& config = Config();
    if (!config.ABPercentMax)
        return config.ABPercent;
    // The extra one is the control group: two samples make three groups with a share of 1/3 each.
    const size_t count = config.ABSamples.empty() ? 0 : config.ABSamples.size() + 1;
    return count == 0 ? 0.0f : 1.0f / static_cast<float>(count);
}

std::string ABTestingManager::GroupForDraw(float r) const
{
    // Group i covers the draws from share x i up to share x (i + 1): with three groups at a share
    // of 0.1, a draw of 0.15 gives the second group and 0.5 gives none.
    const std::vector<std::string> groups = GetGroups();
    const float share = GetShare();
    // A draw exactly on a boundary belongs to the next group.
    for (size_t i = 0; i < groups.size(); ++i)
        if (r < share * static_cast<float>(i + 1))
            return groups[i];
    return "";
}

void ABTestingManager::AssignIfNeeded()
{
    Engine::PreferenceStore& store = Engine::PreferenceStore::Instance();
    // Tests for the key, not for a name, so an installation that drew no group is not drawn again.
    if (store.HasKey(PLAYER_SAMPLE))
        return;
    // Drawn once per installation; later builds keep the stored group even if their tests differ.
    store.SetString(PLAYER_SAMPLE, GroupForDraw(Engine::Random::Value()));
}

std::string ABTestingManager::GetPlayerSample()
{
    if (_sample)
        return *_sample;
    AssignIfNeeded();
    _sample = Engine::PreferenceStore::Instance().GetString(PLAYER_SAMPLE, "");
    const QVConfig& config = Config();
    // A forced group is for trying a test out during development; it is never stored.
    if (config.developmentBuild && !config.ABForcedSample.empty())
        _sample = GroupName(config.ABVersion, config.ABForcedSample);
    return *_sample;
}

bool ABTestingManager::IsPlayerSample(const std::string& a)
{
    if (auto it = _results.find(a); it != _results.end())
        return it->second;
    // The version is part of the comparison: a player stored as "2-bonuses" is no longer in the
    // group of "bonuses" once the configured version is 3.
    const bool answer = GetPlayerSample() == GroupName(Config().ABVersion, a);
    _results.emplace(a, answer);
    return answer;
}

bool ABTestingManager::IsPlayerSampleContaine(const std::string& a)
{
    const std::string sample = GetPlayerSample();
    // The dash keeps version 1 from matching a group stored under version 12.
    const std::string version = std::to_string(Config().ABVersion) + "-";
    return sample.starts_with(version) && sample.find(a) != std::string::npos;
}

bool ABTestingManager::ABSamplesContain(const std::vector<std::string>& abSamples, const std::string& test)
{
    return std::find(abSamples.begin(), abSamples.end(), test) != abSamples.end();
}

void ABTestingManager::OnStart()
{
    // Asking here also gets the group drawn and stored at start, even if no test is ever queried.
    Engine::Log::Info("[AB Testing] : " + GetPlayerSample());
}

} // namespace Quorvel::GameUtils
