#pragma once

namespace Engine {

/// How strong a haptic impact feels; the device maps each to its own pattern.
enum class HapticStrength { Light, Medium, Heavy };

/// Where haptic impacts end up: the phone's vibration service, or a recorder on the desktop and in tests.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual const char* Name() const = 0;
    virtual bool IsSupported() const = 0;
    /// One impact, now. Only called when IsSupported().
    virtual void Impact(HapticStrength strength) = 0;
    /// Forgets what it holds (engine reset).
    virtual void Reset() {}
};

} // namespace Engine
