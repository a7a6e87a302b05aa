#pragma once

#include "engine/scene/FrameSystem.h"
#include "engine/audio/HapticsBackend.h"

#include <memory>

namespace Engine {

class RecordingHapticsBackend;

/// The device's haptic impacts, behind a backend: the recorder by default (desktop, headless, tests), the
/// phone's vibration service where there is one.
class Haptics final : public FrameSystem {
public:
    static Haptics& Instance();
    ~Haptics() override;
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    /// One impact of that strength; nothing on a device without haptics.
    void Impact(HapticStrength strength);
    bool IsSupported() const { return _backend->IsSupported(); }

    /// Replaces the backend (nullptr means the recorder).
    void UseBackend(std::unique_ptr<HapticsBackend> backend);
    HapticsBackend& Backend() const { return *_backend; }
    /// The backend when it is the recording one, else nullptr.
    RecordingHapticsBackend* Recorder() const;

    void OnStage(FrameStage) override {}
    void OnEngineReset() override { _backend->Reset(); }

private:
    Haptics();
    std::unique_ptr<HapticsBackend> _backend;
};

} // namespace Engine
