#pragma once

#include "engine/base/Math.h"

#include <cstdint>
#include <memory>

namespace Engine {

class AudioClip;

/// One playing sound, as the audio system names it to its backend. Ids are never reused.
using VoiceId = std::uint64_t;

/// What a backend needs to render one voice. The audio system has already applied the source's settings:
/// the backend multiplies volume by attenuation and pans by position when spatial.
struct VoiceParams {
    float volume = 1.0f;       // the source's volume times a one-shot's scale
    float attenuation = 1.0f;  // distance factor, 0..1, with the spatial blend applied; 1 for 2D sounds
    float pitch = 1.0f;        // playback speed, 0..3
    bool loop = false;
    bool spatial = false;      // placed in the world (spatial blend above 0)
    Vector3 position{0.0f};    // world position of the source

    float Gain() const { return volume * attenuation; }
    bool operator==(const VoiceParams&) const = default;
};

/// Where the audio system's voices end up: a device, a recorder for tests, or nothing. Every call comes from
/// the main thread; a backend that lost its device keeps accepting calls and does nothing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* Name() const = 0;
    /// Starts `clip` as voice `id`, `offset` seconds into the clip. One-shots never loop.
    virtual void Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
                       float offset, bool oneShot) = 0;
    /// New settings for a started voice (sent only when something changed).
    virtual void Update(VoiceId id, const VoiceParams& params) = 0;
    /// Moves the voice to `offset` seconds into its clip.
    virtual void Seek(VoiceId id, float offset) = 0;
    virtual void Pause(VoiceId id) = 0;
    virtual void Resume(VoiceId id) = 0;
    /// Cuts the voice off now and forgets it.
    virtual void Stop(VoiceId id) = 0;
    /// The voice has reached the end of its clip in game time: the device may play out what it still has
    /// buffered, then frees it.
    virtual void Finish(VoiceId id) = 0;
    /// The listener's world pose, sent whenever it changes.
    virtual void SetListener(const Vector3& position, const Quaternion& rotation) = 0;
    /// Silences or restores the whole output without changing any voice (the application lost focus).
    virtual void SetOutputPaused(bool paused) = 0;
    /// Called once per frame after that frame's changes.
    virtual void EndFrame() {}
    /// Stops and forgets every voice (engine reset).
    virtual void Reset() = 0;
};

} // namespace Engine
