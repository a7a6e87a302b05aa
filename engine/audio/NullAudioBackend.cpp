/*
 * Gives every backend call an empty body, so no voice leaves state behind and calls may come in
 * any order, even for an id that was never started.
 */
#include "engine/audio/NullAudioBackend.h"

namespace Engine {

void NullAudioBackend::Start(VoiceId, const std::shared_ptr<const AudioClip>&, const VoiceParams&, float, bool) {}
void NullAudioBackend::Update(VoiceId, const VoiceParams&) {}
void NullAudioBackend::Seek(VoiceId, float) {}
void NullAudioBackend::Pause(VoiceId) {}
void NullAudioBackend::Resume(VoiceId) {}
void NullAudioBackend::Stop(VoiceId) {}
void NullAudioBackend::Finish(VoiceId) {}
void NullAudioBackend::SetListener(const Vector3&, const Quaternion&) {}
void NullAudioBackend::SetOutputPaused(bool) {}
void NullAudioBackend::Reset() {}

} // namespace Engine
