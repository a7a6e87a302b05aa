#pragma once

#include "engine/audio/HapticsBackend.h"

#include <cstdint>
#include <vector>

namespace Engine {

/// Feels nothing, writes down every impact in order: the desktop's haptics and the tests' witness.
class RecordingHapticsBackend final : public HapticsBackend {
public:
    struct RecordedImpact {
        HapticStrength strength = HapticStrength::Light;
        std::uint64_t frame = 0; // frame count when it was asked for
        float gameTime = 0.0f;
    };

    /// `supported` is what IsSupported answers, so tests can play a device without haptics.
    explicit RecordingHapticsBackend(bool supported = true) : _supported(supported) {}

    const char* Name() const override { return "recording"; }
    bool IsSupported() const override { return _supported; }
    void Impact(HapticStrength strength) override;
    void Reset() override { Clear(); }

    const std::vector<RecordedImpact>& Impacts() const { return _impacts; }
    /// The strengths of Impacts(), in order.
    std::vector<HapticStrength> Strengths() const;
    void Clear() { _impacts.clear(); }

private:
    std::vector<RecordedImpact> _impacts;
    bool _supported = true;
};

} // namespace Engine
