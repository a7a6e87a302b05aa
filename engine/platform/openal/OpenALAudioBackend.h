#pragma once

#include "engine/audio/AudioBackend.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

/// Plays voices on a sound device through OpenAL Soft (the web build's OpenAL on the browser). Distance
/// fading is the audio system's, so the device only pans. Without a device, or after losing it, the backend
/// says so once in the log and the game goes on silently.
class OpenALAudioBackend final : public AudioBackend {
public:
    /// Opens the named output device, or the system's default when `deviceName` is empty.
    explicit OpenALAudioBackend(const std::string& deviceName = "");
    /// A device that mixes only when RenderLoopback asks, at `frequency` Hz in 16-bit stereo: offline checks
    /// of what the device would play. Unavailable (and said once) where OpenAL lacks loopback devices.
    static std::unique_ptr<OpenALAudioBackend> CreateLoopback(int frequency = 44100);
    ~OpenALAudioBackend() override;
    OpenALAudioBackend(const OpenALAudioBackend&) = delete;
    OpenALAudioBackend& operator=(const OpenALAudioBackend&) = delete;

    /// True while a device plays what it is given.
    bool IsAvailable() const;
    /// The device's own name, empty without a device.
    const std::string& DeviceName() const;
    /// Mixes `frames` frames of interleaved 16-bit stereo into `out`; false unless this is a working loopback
    /// device.
    bool RenderLoopback(std::int16_t* out, int frames);
    /// Device voices in use, those still playing out after their end included.
    std::size_t DeviceVoiceCount() const;
    /// Clips uploaded to the device and kept for reuse.
    std::size_t CachedClipCount() const;

    const char* Name() const override { return "openal"; }
    void Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params, float offset,
               bool oneShot) override;
    void Update(VoiceId id, const VoiceParams& params) override;
    void Seek(VoiceId id, float offset) override;
    void Pause(VoiceId id) override;
    void Resume(VoiceId id) override;
    void Stop(VoiceId id) override;
    void Finish(VoiceId id) override;
    void SetListener(const Vector3& position, const Quaternion& rotation) override;
    void SetOutputPaused(bool paused) override;
    void EndFrame() override;
    void Reset() override;

private:
    struct Impl;
    struct LoopbackTag {};
    OpenALAudioBackend(LoopbackTag, int frequency);

    std::unique_ptr<Impl> _impl;
};

} // namespace Engine
