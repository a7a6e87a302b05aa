#pragma once

#include "engine/audio/HapticsBackend.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

/// Feels nothing, writes down the impacts in order: the desktop's haptics and the tests' witness. It keeps the
/// most recent impacts and a count of all, so a long run's memory stays bounded.
class RecordingHapticsBackend final : public HapticsBackend {
public:
    /// Impacts kept by default: far more than a test asks for.
    static constexpr std::size_t DEFAULT_KEEP = 1024;

    struct RecordedImpact {
        HapticStrength strength = HapticStrength::Light;
        std::uint64_t frame = 0; // frame count when it was asked for
        float gameTime = 0.0f;
    };

    /// `supported` is what IsSupported answers, so tests can play a device without haptics.
    /// `keep`: at least this many of the latest impacts stay readable (at least 1).
    explicit RecordingHapticsBackend(bool supported = true, std::size_t keep = DEFAULT_KEEP)
        : _keep(keep > 0 ? keep : 1), _supported(supported)
    {
    }

    const char* Name() const override { return "recording"; }
    bool IsSupported() const override { return _supported; }
    void Impact(HapticStrength strength) override;
    void Reset() override { Clear(); }

    /// The impacts in order: at least the latest Keep() ones.
    const std::vector<RecordedImpact>& Impacts() const { return _impacts; }
    /// The strengths of Impacts(), in order.
    std::vector<HapticStrength> Strengths() const;
    /// Every impact since the last Clear, including those no longer in Impacts().
    std::uint64_t TotalImpacts() const { return _total; }
    std::size_t Keep() const { return _keep; }
    void Clear()
    {
        _impacts.clear();
        _total = 0;
    }

private:
    std::vector<RecordedImpact> _impacts;
    std::size_t _keep = DEFAULT_KEEP;
    std::uint64_t _total = 0;
    bool _supported = true;
};

} // namespace Engine
