#include "engine/audio/RecordingHapticsBackend.h"

#include "engine/base/Time.h"

namespace Engine {

void RecordingHapticsBackend::Impact(HapticStrength strength)
{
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
