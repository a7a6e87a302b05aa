#include "engine/audio/RecordingHapticsBackend.h"

#include "engine/base/Time.h"

#include <cstddef>

namespace Engine {

void RecordingHapticsBackend::Impact(HapticStrength strength)
{
    ++_total;
    // Trimmed in batches once twice the window is reached, so each impact costs O(1) on average.
    if (_impacts.size() >= 2 * _keep)
        _impacts.erase(_impacts.begin(), _impacts.end() - static_cast<std::ptrdiff_t>(_keep - 1));
    _impacts.push_back({strength, Time::FrameCount(), Time::GameTime()});
}

std::vector<HapticStrength> RecordingHapticsBackend::Strengths() const
{
    std::vector<HapticStrength> strengths;
    strengths.reserve(_impacts.size());
    for (const RecordedImpact& impact : _impacts)
        strengths.push_back(impact.strength);
    return strengths;
}

} // namespace Engine
