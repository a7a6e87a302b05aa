/*
 * Passes impact requests to whichever backend is installed, starting with a recorder; the backend
 * is never null, so the other methods use it unchecked.
 */
#include "engine/audio/Haptics.h"

#include "engine/app/Application.h"
#include "engine/audio/RecordingHapticsBackend.h"

namespace Engine {

Haptics& Haptics::Instance()
{
    static Haptics haptics;
    return haptics;
}

Haptics::Haptics() : _backend(std::make_unique<RecordingHapticsBackend>())
{
    // Registered only to hear engine resets; haptics have no per-frame work.
    Application::Instance().RegisterSystem(this);
}

Haptics::~Haptics() { Application::Instance().UnregisterSystem(this); }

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
