#include "engine/audio/Haptics.h"

#include "engine/audio/RecordingHapticsBackend.h"

namespace Engine {

Haptics& Haptics::Instance()
{
    static Haptics haptics;
    return haptics;
}

// A frame system only to hear engine resets; haptics have no per-frame work.
Haptics::Haptics() : _backend(std::make_unique<RecordingHapticsBackend>()) {}

Haptics::~Haptics() = default;

void Haptics::Impact(HapticStrength strength)
{
    if (_backend->IsSupported())
        _backend->Impact(strength);
}

void Haptics::UseBackend(std::unique_ptr<HapticsBackend> backend)
{
    // The old backend is destroyed here with whatever it recorded, so a pointer from Recorder() or
    // Backend() must not outlive the swap.
    _backend = backend ? std::move(backend) : std::make_unique<RecordingHapticsBackend>();
}

RecordingHapticsBackend* Haptics::Recorder() const
{
    return dynamic_cast<RecordingHapticsBackend*>(_backend.get());
}

} // namespace Engine
