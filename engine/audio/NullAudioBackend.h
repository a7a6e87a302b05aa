#pragma once

#include "engine/audio/AudioBackend.h"

namespace Engine {

/// Plays nothing and records nothing: for runs that want silence without the recorder's bookkeeping.
class NullAudioBackend final : public AudioBackend {
public:
    const char* Name() const override { return "null"; }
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
    void Reset() override;
};

} // namespace Engine
