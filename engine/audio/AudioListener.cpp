/*
 * Passes a listener component's enable, disable and application pause events straight to the audio
 * system, which keeps the list of listeners itself.
 */
#include "engine/audio/AudioListener.h"

#include "engine/assets/TypeDescription.h"
#include "engine/audio/AudioSystem.h"

namespace Engine {

QV_REGISTER_COMPONENT(AudioListener)

void AudioListener::OnEnable() { AudioSystem::Instance().AddListener(*this); }

void AudioListener::OnDisable() { AudioSystem::Instance().RemoveListener(*this); }

void AudioListener::OnApplicationPause(bool paused) { AudioSystem::Instance().SetOutputPaused(paused); }

} // namespace Engine
